#include "uPresenter.h"

#include <QtGlobal>

namespace {

// Stands in until an application installs its own: it answers every question
// with Cancel and says so, so a forgotten installation never hangs a run.
class TSilentPresenter final : public TPresenter
{
public:
    int showMessage(const TMessageRequest &request) override
    {
        qWarning("message not shown (no presenter): %s / %s",
                 qPrintable(request.title),
                 qPrintable(request.instruction));
        return mrCancel;
    }
    std::optional<QString> input(const TInputRequest &) override { return std::nullopt; }
    QString chooseFile(const TFileRequest &) override { return {}; }
    void showText(const TTextRequest &) override {}
    int execModal(QDialog &) override { return mrCancel; }
};

} // namespace

TPresenter::~TPresenter() = default;

QStringList TPresenter::chooseFiles(const TFileRequest &request)
{
    const QString path = chooseFile(request);
    return path.isEmpty() ? QStringList() : QStringList{path};
}

TPresenter &presenter()
{
    static TSilentPresenter silentPresenter;
    return TScopedInstance<TPresenter>::installedOr(silentPresenter);
}

bool hasPresenter()
{
    return TScopedInstance<TPresenter>::installed() != nullptr;
}
