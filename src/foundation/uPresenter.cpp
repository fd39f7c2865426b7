#include "uPresenter.h"

#include "uOpenPresentations.h"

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

// What presenter() answers: asks the installed presenter, counting what is open meanwhile.
class TCountingPresenter final : public TPresenter
{
public:
    int showMessage(const TMessageRequest &request) override
    {
        const TPresentationOpen open;
        return target().showMessage(request);
    }
    std::optional<QString> input(const TInputRequest &request) override
    {
        const TPresentationOpen open;
        return target().input(request);
    }
    QString chooseFile(const TFileRequest &request) override
    {
        const TPresentationOpen open;
        return target().chooseFile(request);
    }
    QStringList chooseFiles(const TFileRequest &request) override
    {
        const TPresentationOpen open;
        return target().chooseFiles(request);
    }
    void showText(const TTextRequest &request) override
    {
        const TPresentationOpen open;
        target().showText(request);
    }
    int execModal(QDialog &dialog) override
    {
        const TPresentationOpen open;
        return target().execModal(dialog);
    }

private:
    static TPresenter &target()
    {
        static TSilentPresenter silentPresenter;
        return TScopedInstance<TPresenter>::installedOr(silentPresenter);
    }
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
    static TCountingPresenter countingPresenter;
    return countingPresenter;
}

bool hasPresenter()
{
    return TScopedInstance<TPresenter>::installed() != nullptr;
}
