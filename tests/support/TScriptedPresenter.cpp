#include "TScriptedPresenter.h"

#include <QDialog>

#include <gtest/gtest.h>

namespace {

template <typename T, typename Queue>
bool takeAnswer(Queue &answers, T &out, const char *what, const QString &detail)
{
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected " << what << ": " << detail.toStdString();
        return false;
    }
    if (!std::holds_alternative<T>(answers.front())) {
        ADD_FAILURE() << "the script expected another kind of dialog than this " << what << ": "
                      << detail.toStdString();
        answers.pop_front();
        return false;
    }
    out = std::get<T>(answers.front());
    answers.pop_front();
    return true;
}

} // namespace

void TScriptedPresenter::answerMessage(int code)
{
    fAnswers.emplace_back(MessageAnswer([code](const TMessageRequest &) { return code; }));
}

void TScriptedPresenter::answerMessage(MessageAnswer answer)
{
    fAnswers.emplace_back(std::move(answer));
}

void TScriptedPresenter::answerInput(InputAnswer text)
{
    fAnswers.emplace_back(std::move(text));
}

void TScriptedPresenter::answerFile(const QString &path)
{
    fAnswers.emplace_back(FileAnswer(path));
}

void TScriptedPresenter::answerFiles(const QStringList &paths)
{
    fAnswers.emplace_back(FilesAnswer(paths));
}

void TScriptedPresenter::answerModal(int modalResult)
{
    fAnswers.emplace_back(ModalAnswer([modalResult](QDialog &) { return modalResult; }));
}

void TScriptedPresenter::answerModal(ModalAnswer answer)
{
    fAnswers.emplace_back(std::move(answer));
}

void TScriptedPresenter::acceptText()
{
    fAnswers.emplace_back(TextAnswer{});
}

int TScriptedPresenter::showMessage(const TMessageRequest &request)
{
    messages.push_back(request);
    MessageAnswer answer;
    if (!takeAnswer(fAnswers, answer, "message", request.title + QStringLiteral(" / ") + request.instruction))
        return mrCancel;
    return answer(request);
}

std::optional<QString> TScriptedPresenter::input(const TInputRequest &request)
{
    inputs.push_back(request);
    InputAnswer answer;
    if (!takeAnswer(fAnswers, answer, "input dialog", request.title + QStringLiteral(" / ") + request.instruction))
        return std::nullopt;
    return answer;
}

QString TScriptedPresenter::chooseFile(const TFileRequest &request)
{
    files.push_back(request);
    FileAnswer answer;
    if (!takeAnswer(fAnswers, answer, "file dialog", request.title))
        return QString();
    return answer;
}

QStringList TScriptedPresenter::chooseFiles(const TFileRequest &request)
{
    if (!fAnswers.empty() && std::holds_alternative<FileAnswer>(fAnswers.front()))
        return TPresenter::chooseFiles(request);
    files.push_back(request);
    FilesAnswer answer;
    if (!takeAnswer(fAnswers, answer, "file dialog", request.title))
        return {};
    return answer;
}

void TScriptedPresenter::showText(const TTextRequest &request)
{
    texts.push_back(request);
    TextAnswer answer;
    takeAnswer(fAnswers, answer, "text window", request.title);
}

int TScriptedPresenter::execModal(QDialog &dialog)
{
    const QString name = dialog.objectName().isEmpty()
                             ? QString::fromLatin1(dialog.metaObject()->className())
                             : dialog.objectName();
    modals.push_back(name);
    ModalAnswer answer;
    if (!takeAnswer(fAnswers, answer, "modal form", name))
        return mrCancel;
    const int result = answer(dialog);
    dialog.setResult(result);
    return result;
}

void TScriptedPresenter::reset()
{
    fAnswers.clear();
    messages.clear();
    inputs.clear();
    files.clear();
    texts.clear();
    modals.clear();
}

TScriptedPresenter &scriptedPresenter()
{
    static TScriptedPresenter instance;
    return instance;
}
