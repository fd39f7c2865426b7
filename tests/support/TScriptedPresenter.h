#pragma once

#include "foundation/uPresenter.h"

#include <QString>

#include <deque>
#include <functional>
#include <variant>
#include <vector>

class QDialog;

/**
 * The presenter of the tests. Each request is recorded and answered by the
 * next scripted answer. A request with no answer left, or an answer of the
 * wrong kind, fails the running test and answers Cancel: nothing blocks.
 */
class TScriptedPresenter final : public TPresenter
{
public:
    using MessageAnswer = std::function<int(const TMessageRequest &)>;
    using InputAnswer = std::optional<QString>;
    using FileAnswer = QString;
    using FilesAnswer = QStringList;
    using ModalAnswer = std::function<int(QDialog &)>;
    struct TextAnswer
    {
    };

    // Scripting, in the order the code under test will ask.
    void answerMessage(int code);
    void answerMessage(MessageAnswer answer);
    void answerInput(InputAnswer text); // std::nullopt: Cancel
    void answerFile(const QString &path); // empty: Cancel
    void answerFiles(const QStringList &paths); // several at once; none: Cancel
    void answerModal(int modalResult);
    void answerModal(ModalAnswer answer);
    void acceptText(); // a read-only text window, closed by the user

    int showMessage(const TMessageRequest &request) override;
    std::optional<QString> input(const TInputRequest &request) override;
    QString chooseFile(const TFileRequest &request) override;
    /** Answered by answerFiles, or by answerFile with that one path. */
    QStringList chooseFiles(const TFileRequest &request) override;
    void showText(const TTextRequest &request) override;
    int execModal(QDialog &dialog) override;

    // What was asked, in order.
    std::vector<TMessageRequest> messages;
    std::vector<TInputRequest> inputs;
    std::vector<TFileRequest> files;
    std::vector<TTextRequest> texts;
    std::vector<QString> modals; // object names (or class names) of the forms shown

    /** Answers not used yet. */
    size_t pending() const { return fAnswers.size(); }
    /** Forgets everything (a fresh script for the next test). */
    void reset();

private:
    using Answer =
        std::variant<MessageAnswer, InputAnswer, FileAnswer, FilesAnswer, ModalAnswer, TextAnswer>;
    std::deque<Answer> fAnswers;
};

/** The presenter the test program installs for every test. */
TScriptedPresenter &scriptedPresenter();
