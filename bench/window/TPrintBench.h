#pragma once

#include "foundation/uPresenter.h"

#include <QDialog>
#include <QString>

#include <functional>
#include <optional>

// What the print benchmarks share: the presenter that answers every dialog at once (`answer`
// chooses a modal form's result, `file` the name a file dialog gives) and the family sizes.
namespace printbench {

class TPresenterAnswers final : public TPresenter
{
public:
    int showMessage(const TMessageRequest &) override { return mrOk; }
    std::optional<QString> input(const TInputRequest &) override { return std::nullopt; }
    QString chooseFile(const TFileRequest &) override { return file; }
    void showText(const TTextRequest &) override {}
    int execModal(QDialog &dialog) override { return answer ? answer(dialog) : mrCancel; }

    std::function<int(QDialog &)> answer;
    QString file;
};

/** The one presenter of the program run. */
TPresenterAnswers &presenterAnswers();

/** A folder of the program run's temporary root, for the files the benchmarks write. */
QString outputFolder();

} // namespace printbench
