/*
 * Runs the annotation editor without a user and checks what it shows, asks, saves and answers. A
 * test puts an RTF stream into the form, queues answers with the scripted presenter and calls
 * showEditor; the answer queued for the modal run is a function that acts on the form as a user
 * would. Answers have to be queued in the order in which the form makes its requests. Afterwards
 * the test looks at the result, the stream and the recorded messages: 1 means the stream was
 * rewritten, 2 that the session ended as a cancel, 3 that the annotation is to be deleted.
 */
#include "TScriptedPresenter.h"
#include "foundation/uAttributes.h"
#include "foundation/uHelp.h"
#include "model/forms/uAnnotationForm.h"
#include "model/uRtfReader.h"
#include "model/uRtfWriter.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QDropEvent>
#include <QFile>
#include <QKeyEvent>
#include <QMimeData>
#include <QSpinBox>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QToolBar>
#include <QUrl>

#include <gtest/gtest.h>

namespace {

// The quotation marks are part of the name, so window titles and questions are expected to contain
// them.
const QString kName = QStringLiteral("\"Annotation 1\"");

// Goes through the program's own writer, so a stream made here can be compared byte for byte with
// the one the form holds. A newline in the text starts a new paragraph: "ab\ncdef" gives two, both
// in the same character format.
QByteArray rtfOf(const QString &text, bool bold = false, int points = 10)
{
    QTextDocument document;
    QTextCursor cursor(&document);
    QTextCharFormat format;
    format.setFontFamilies({QStringLiteral("Tahoma")});
    format.setFontPointSize(points);
    format.setFontWeight(bold ? QFont::Bold : QFont::Normal);
    cursor.insertText(text, format);
    return rtfFromDocument(document);
}

// Compares by text alone: formatting is lost and the reader's report of dropped content is
// ignored, so tests that care about either read the stream themselves.
QString textOf(const QByteArray &stream)
{
    QTextDocument document;
    readRtf(stream, document);
    return document.toPlainText();
}

// Looks the action up by object name, not by the text shown on the button. An unknown name is
// recorded as a failure and gives null.
QAction *action(const TAnnotationForm &form, const char *name)
{
    auto *found = form.findChild<QAction *>(QString::fromLatin1(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}

// Sends key presses instead of inserting text through a cursor, so the characters pass through the
// editor's own key handling, take the format set at the caret and mark the document as modified.
// Delivery is immediate, so a caller can check the result on the next line.
void type(TAnnotationForm &form, const QString &text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(form.Editor(), &press);
    }
}

// The assertion needs a function that returns void, and it leaves only this function, not the
// calling test. The file closes on return, so its bytes can be read by then.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// Stands in for the desktop's opener of links. Qt calls the handler's slot by its name, so the
// class needs Q_OBJECT, and with it the moc file included at the end, and the slot must keep the
// name given to setUrlHandler.
class TUrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};

// One editor as the library keeps it, with settings whose annotation font is known.
class AnnotationEditor : public ::testing::Test
{
protected:
    // The form is a member and already built when this body runs. Tests that expect this font and
    // background therefore rely on the form reading the settings when it is run, not when it is
    // constructed.
    AnnotationEditor()
    {
        TFont &font = fSettings.AnnotationFont();
        font.Name = QStringLiteral("Tahoma");
        font.setSize(10);
        font.Color = clNavy;
        fSettings.setBkColour(clCream);
        fForm.setAnnotationName(kName);
    }

    // Runs the editor on a stream; `session` acts in it and answers the modal result. The
    // editor's own run is the first request, so `later` scripts what the session then asks.
    int edit(const QByteArray &stream,
             std::function<void(TAnnotationForm &)> session,
             std::function<void()> later = {})
    {
        // The same stream is input and output: the form reads the document from it, and a save
        // replaces its content, so tests look here again after the run.
        fForm.annotationStream() = stream;
        // The session is copied into the answer because it is called later, from within
        // showEditor. It normally ends by triggering a button that closes the form, and the result
        // set by that is passed on.
        scriptedPresenter().answerModal([this, session](QDialog &dialog) {
            EXPECT_EQ(&dialog, &fForm);
            session(fForm);
            return dialog.result();
        });
        if (later)
            later();
        return fForm.showEditor(false);
    }

    // Gives back a function instead of queueing at once. The arguments of edit() are evaluated
    // before its body, so codes queued directly would stand ahead of the answer for the editor's
    // own run.
    static std::function<void()> answers(std::vector<int> codes)
    {
        return [codes] {
            for (const int code : codes)
                scriptedPresenter().answerMessage(code);
        };
    }

    // One line for each message, as title / instruction, so a single comparison covers the
    // wording, the number and the order of the messages.
    QString instructions() const
    {
        QStringList all;
        for (const TMessageRequest &request : scriptedPresenter().messages)
            all << request.title + QStringLiteral(" / ") + request.instruction;
        return all.join(QLatin1Char('\n'));
    }

    // Declared before the form so that the settings are in place while it is built and until it
    // has been destroyed.
    TViewAttributes fSettings{nullptr};
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TAnnotationForm fForm;
    QTemporaryDir fFolder;
};

TEST_F(AnnotationEditor, showsTheFormAsBuiltAndTheDocument)
{
    EXPECT_EQ(fForm.windowTitle(), QStringLiteral("Annotations editor"));
    EXPECT_EQ(fForm.size(), QSize(720, 318));
    const int result = edit(rtfOf(QStringLiteral("Hello")), [](TAnnotationForm &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Edit annotation ") + kName);
        EXPECT_EQ(form.Editor()->toPlainText(), QStringLiteral("Hello"));
        EXPECT_EQ(form.Editor()->palette().color(QPalette::Base), toQColor(clCream));
        EXPECT_EQ(form.statusPanel(0), QStringLiteral("Line:   1   Col:   1"));
        EXPECT_EQ(form.statusPanel(1), QString());
        EXPECT_EQ(form.FontName()->currentText(), QStringLiteral("Tahoma"));
        EXPECT_EQ(form.FontSize()->value(), 10);
        action(form, "CloseButton")->trigger();
    });
    EXPECT_EQ(result, 2); // untouched: nothing asked, nothing to take
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    EXPECT_EQ(scriptedPresenter().modals, std::vector<QString>{QStringLiteral("TAnnotationForm")});
    EXPECT_EQ(fForm.annotationStream(), rtfOf(QStringLiteral("Hello")));
}

TEST_F(AnnotationEditor, toolBarHintsAreTooltipsAndStatusTips)
{
    // The strings are kept apart because they can differ: the bullets button has the tooltip
    // "Bullets" but the status tip "Enter bullet mode". The ampersand in a text marks its shortcut
    // letter and belongs to the string compared.
    struct THint
    {
        const char *name;
        const char *text;
        const char *tip;
        const char *status;
    };
    const THint hints[] = {
        {"CutButton", "Cu&t", "Delete selected item", "Delete selected item"},
        {"CopyButton",
         "&Copy",
         "Copy selected item to clipboard",
         "Copy selected item to clipboard"},
        {"PasteButton", "&Paste", "Paste contents of clipboard", "Paste contents of clipboard"},
        {"UndoButton", "&Undo", "Undo the last action", "Undo the last action"},
        {"ColourButton", "Text colour", "Text colour", "Text colour"},
        {"BulletsButton", "Bullets", "Bullets", "Enter bullet mode"},
        {"CancelButton", "Exit", "Exit", "Exit"},
        {"CloseButton", "Close", "Close", "Close"},
    };
    for (const THint &hint : hints) {
        QAction *button = action(fForm, hint.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->text(), QString::fromUtf8(hint.text)) << hint.name;
        EXPECT_EQ(button->toolTip(), QString::fromUtf8(hint.tip)) << hint.name;
        EXPECT_EQ(button->statusTip(), QString::fromUtf8(hint.status)) << hint.name;
    }
    EXPECT_EQ(fForm.FontName()->toolTip(), QStringLiteral("Font Name"));
    EXPECT_EQ(fForm.FontName()->statusTip(), QStringLiteral("Select font name"));
    EXPECT_EQ(fForm.FontSize()->statusTip(), QStringLiteral("Select font size"));
    EXPECT_EQ(fForm.FontName()->parentWidget(), fForm.StandardToolBar());

    // A hint takes the whole bar; an empty one gives the panels back.
    QStatusTipEvent hint(QStringLiteral("Select font name"));
    // Sent to the font box, not to the form, so the hint has to travel up through the parent
    // widgets before it reaches the status bar.
    QCoreApplication::sendEvent(fForm.FontName(), &hint);
    EXPECT_EQ(fForm.StatusBar()->currentMessage(), QStringLiteral("Select font name"));
    QStatusTipEvent none{QString()};
    QCoreApplication::sendEvent(fForm.FontName(), &none);
    EXPECT_EQ(fForm.StatusBar()->currentMessage(), QString());
}

TEST_F(AnnotationEditor, statusPanelsFollowTheCaretAndTheModifiedFlag)
{
    edit(rtfOf(QStringLiteral("ab\ncdef")), [](TAnnotationForm &form) {
        QTextCursor cursor = form.Editor()->textCursor();
        cursor.movePosition(QTextCursor::NextBlock);
        cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 2);
        form.Editor()->setTextCursor(cursor);
        EXPECT_EQ(form.statusPanel(0), QStringLiteral("Line:   2   Col:   3"));
        EXPECT_EQ(form.statusPanel(1), QString());
        type(form, QStringLiteral("x"));
        EXPECT_EQ(form.statusPanel(0), QStringLiteral("Line:   2   Col:   4"));
        EXPECT_EQ(form.statusPanel(1), QStringLiteral("Modified"));
        action(form, "CancelButton")->trigger();
    });
}

// Closing a changed document asks one question under "Saving annotation"; only Yes takes it.
struct TSaveCase
{
    const char *name;
    // True empties the document, false types at its end; this decides whether the form asks to
    // delete or to save.
    bool emptyIt;
    int answer;
    // Holds %1 where the annotation's name goes.
    const char *question;
    int result;
};

// Joins the editor fixture with a parameter, so each row of the table runs as its own test with a
// new form and new settings.
class AnnotationEditorSaving : public AnnotationEditor,
                               public ::testing::WithParamInterface<TSaveCase>
{
};

TEST_P(AnnotationEditorSaving, closeAsksAndAnswers)
{
    const TSaveCase &c = GetParam();
    const QByteArray original = rtfOf(QStringLiteral("Hello"));
    // Capturing by reference is fine here, since the answer runs inside showEditor below, while
    // the case and the other locals still exist.
    scriptedPresenter().answerModal([&](QDialog &dialog) {
        auto &form = static_cast<TAnnotationForm &>(dialog);
        if (c.emptyIt) {
            // Emptied by selecting all and pressing Backspace, so the document is changed as well
            // as empty when Close is triggered.
            form.Editor()->selectAll();
            QKeyEvent backspace(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
            QCoreApplication::sendEvent(form.Editor(), &backspace);
        } else {
            form.Editor()->moveCursor(QTextCursor::End);
            type(form, QStringLiteral(" world"));
        }
        action(form, "CloseButton")->trigger();
        return dialog.result();
    });
    // Queued after the modal answer, because the question comes up while the editor is running.
    scriptedPresenter().answerMessage(c.answer);
    fForm.annotationStream() = original;
    EXPECT_EQ(fForm.showEditor(false), c.result);
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    const TMessageRequest &asked = scriptedPresenter().messages.front();
    EXPECT_EQ(asked.title, QStringLiteral("Saving annotation"));
    EXPECT_EQ(asked.instruction, QString::fromUtf8(c.question).arg(kName));
    EXPECT_EQ(asked.commonButtons, TCommonButtons(cbYes | cbNo));
    // Only a save touches the stream. After a confirmed delete (result 3) it still holds the
    // original, so acting on the deletion is left to whoever called showEditor.
    if (c.result == 1) {
        EXPECT_EQ(fForm.annotationStream().back(), '\0');
        EXPECT_EQ(textOf(fForm.annotationStream()), QStringLiteral("Hello world"));
    } else {
        EXPECT_EQ(fForm.annotationStream(), original);
    }
}

// Yes gives 3 for an emptied document and 1 for a typed one; No gives 2 for both, the same answer
// as for a session without changes.
const TSaveCase kSaveCases[] = {
    {"emptiedYesDeletes", true, mrYes, "Delete %1?", 3},
    {"emptiedNoKeeps", true, mrNo, "Delete %1?", 2},
    {"typedYesSaves", false, mrYes, "Save changes to %1?", 1},
    {"typedNoKeeps", false, mrNo, "Save changes to %1?", 2},
};

// The first field becomes part of the test's name, so it must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(Cases,
                         AnnotationEditorSaving,
                         ::testing::ValuesIn(kSaveCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(AnnotationEditor, closeWritesTheAnnotationFontAndExitLeavesIt)
{
    // A copy, not a reference, because the sessions below may change the font it is compared with.
    const TFont before = fSettings.AnnotationFont();
    // Builds the same session for both runs, with only the closing button different, so any
    // difference in the outcome comes from that button.
    auto session = [](const char *button) {
        return [button](TAnnotationForm &form) {
            // A new annotation starts in the settings' annotation font.
            EXPECT_EQ(form.FontName()->currentText(), QStringLiteral("Tahoma"));
            EXPECT_EQ(form.FontSize()->value(), 10);
            EXPECT_EQ(form.ColorDialog1()->currentColor(), toQColor(clNavy));
            EXPECT_EQ(form.CurrText().foreground().color(), toQColor(clNavy));
            form.FontName()->setEditText(QStringLiteral("Georgia"));
            // Setting the edit text alone does not emit textActivated, the signal for a user's
            // choice, so it is emitted by hand. The spin box below reports its new value itself.
            Q_EMIT form.FontName()->textActivated(QStringLiteral("Georgia"));
            form.FontSize()->setValue(14);
            action(form, "BoldButton")->trigger();
            // Typed after the font, size and weight are chosen, so they apply to the text through
            // the format at the caret; nothing is selected.
            type(form, QStringLiteral("Note"));
            action(form, button)->trigger();
        };
    };
    // "Exit" after typing: Cancel, nothing asked, the font setting as it was.
    EXPECT_EQ(edit(QByteArray(), session("CancelButton")), 2);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    EXPECT_EQ(fSettings.AnnotationFont(), before);
    EXPECT_TRUE(fForm.annotationStream().isEmpty());

    scriptedPresenter().reset();
    EXPECT_EQ(edit(QByteArray(), session("CloseButton"), answers({mrYes})), 1);
    const TFont &after = fSettings.AnnotationFont();
    EXPECT_EQ(after.Name, QStringLiteral("Georgia"));
    EXPECT_EQ(after.size(), 14);
    // Exactly bold: a further style left on would fail. The colour was not changed in the session,
    // so it must come back as the navy it started with.
    EXPECT_EQ(after.Style, TFontStyles(fsBold));
    EXPECT_EQ(after.Color, clNavy);

    QTextDocument saved;
    readRtf(fForm.annotationStream(), saved);
    EXPECT_EQ(saved.toPlainText(), QStringLiteral("Note"));
    // All of "Note" was typed in one format, so the first fragment of the first block is the whole
    // text.
    const QTextCharFormat run = saved.begin().begin().fragment().charFormat();
    EXPECT_EQ(run.fontFamilies().toStringList().value(0), QStringLiteral("Georgia"));
    EXPECT_EQ(run.fontPointSize(), 14);
    EXPECT_EQ(run.fontWeight(), QFont::Bold);
    EXPECT_EQ(run.foreground().color(), toQColor(clNavy));
}

TEST_F(AnnotationEditor, closeBoxAfterAnExitStillAsksToSave)
{
    // The first run leaves through Exit, which never asks. The form is used again, so this checks
    // that the choice not to ask does not last into the next run.
    EXPECT_EQ(edit(rtfOf(QStringLiteral("Hello")),
                   [](TAnnotationForm &form) { action(form, "CancelButton")->trigger(); }),
              2);
    const int result = edit(
        rtfOf(QStringLiteral("Hello")),
        [](TAnnotationForm &form) {
            form.Editor()->moveCursor(QTextCursor::End);
            type(form, QStringLiteral("!"));
            form.close(); // the window's close box
        },
        answers({mrYes}));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(textOf(fForm.annotationStream()), QStringLiteral("Hello!"));
    EXPECT_EQ(scriptedPresenter().messages.size(), 1u);
}

TEST_F(AnnotationEditor, selectAllSelectsEverythingAndKeepsTheSizes)
{
    edit(rtfOf(QStringLiteral("one\ntwo"), false, 12), [](TAnnotationForm &form) {
        // Kept to show that selecting everything changes neither the editor's font nor the
        // document's default. The text is 12 points while the settings say 10, so a size taken
        // from the settings would be noticed.
        const QFont editorFont = form.Editor()->font();
        const QFont documentFont = form.Editor()->document()->defaultFont();
        action(form, "SelectAllButton")->trigger();
        // A cursor's selected text separates paragraphs with Unicode's paragraph separator, not
        // with a newline.
        EXPECT_EQ(form.Editor()->textCursor().selectedText(),
                  QStringLiteral("one") + QChar(QChar::ParagraphSeparator) + QStringLiteral("two"));
        EXPECT_EQ(form.Editor()->font(), editorFont);
        EXPECT_EQ(form.Editor()->document()->defaultFont(), documentFont);
        EXPECT_EQ(form.CurrText().fontPointSize(), 12);
        EXPECT_EQ(form.FontSize()->value(), 12);
        EXPECT_FALSE(form.Editor()->document()->isModified());
        action(form, "CloseButton")->trigger();
    });
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(AnnotationEditor, formattingCommandsReachTheSavedDocument)
{
    const int result = edit(
        rtfOf(QStringLiteral("first\nsecond")),
        [](TAnnotationForm &form) {
            // The caret is still in the first paragraph, so only that one is centred. After the
            // move to the end, right alignment and bullets go to the second paragraph alone.
            action(form, "CenterAlign")->trigger();
            EXPECT_TRUE(action(form, "CenterAlign")->isChecked());
            EXPECT_FALSE(action(form, "LeftAlign")->isChecked());
            form.Editor()->moveCursor(QTextCursor::End);
            action(form, "RightAlign")->trigger();
            action(form, "BulletsButton")->trigger();
            EXPECT_TRUE(action(form, "BulletsButton")->isChecked());
            // The selection covers both paragraphs, so italic and underline must turn up in each
            // of them after the save.
            form.Editor()->selectAll();
            action(form, "ItalicButton")->trigger();
            action(form, "UnderlineButton")->trigger();
            action(form, "CloseButton")->trigger();
        },
        answers({mrYes}));
    EXPECT_EQ(result, 1);
    QTextDocument saved;
    readRtf(fForm.annotationStream(), saved);
    const QTextBlock first = saved.begin();
    const QTextBlock second = first.next();
    // Alignment also carries vertical bits; the mask leaves the horizontal part for the
    // comparison.
    EXPECT_EQ(first.blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_EQ(first.textList(), nullptr);
    EXPECT_TRUE(second.blockFormat().alignment() & Qt::AlignRight);
    EXPECT_NE(second.textList(), nullptr);
    for (const QTextBlock &block : {first, second}) {
        const QTextCharFormat run = block.begin().fragment().charFormat();
        EXPECT_TRUE(run.fontItalic());
        EXPECT_TRUE(run.fontUnderline());
    }
}

// A selection mixing styled and plain text: each style button is up (the text does not all have
// the style) and sets its style on all of it; a button down clears it from all of it. The styled
// word comes first or last, where the caret stands after Select all.
TEST_F(AnnotationEditor, styleButtonsSetOrClearTheStyleOnAWholeMixedSelection)
{
    // Both orders are run because the caret ends up after the last word. A button that followed
    // the caret's format alone would look right with the plain word last and wrong with the styled
    // word last.
    for (const bool styledLast : {true, false}) {
        SCOPED_TRACE(styledLast ? "styled word last" : "styled word first");
        QTextDocument document;
        QTextCursor cursor(&document);
        QTextCharFormat plain;
        plain.setFontFamilies({QStringLiteral("Tahoma")});
        plain.setFontPointSize(10);
        QTextCharFormat styled = plain;
        styled.setFontWeight(QFont::Bold);
        styled.setFontUnderline(true);
        if (!styledLast)
            cursor.insertText(QStringLiteral("word"), styled);
        cursor.insertText(QStringLiteral(" plain "), plain);
        if (styledLast)
            cursor.insertText(QStringLiteral("word"), styled);

        const int result = edit(
            rtfFromDocument(document),
            [](TAnnotationForm &form) {
                action(form, "SelectAllButton")->trigger();
                EXPECT_FALSE(action(form, "BoldButton")->isChecked());
                EXPECT_FALSE(action(form, "ItalicButton")->isChecked());
                EXPECT_FALSE(action(form, "UnderlineButton")->isChecked());
                action(form, "ItalicButton")->trigger();
                action(form, "UnderlineButton")->trigger();
                EXPECT_TRUE(action(form, "ItalicButton")->isChecked());
                EXPECT_TRUE(action(form, "UnderlineButton")->isChecked());
                action(form, "CloseButton")->trigger();
            },
            answers({mrYes}));
        ASSERT_EQ(result, 1);
        QTextDocument saved;
        readRtf(fForm.annotationStream(), saved);
        for (auto it = saved.begin().begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            SCOPED_TRACE(fragment.text().toStdString());
            EXPECT_TRUE(fragment.charFormat().fontItalic());
            EXPECT_TRUE(fragment.charFormat().fontUnderline());
            // Italic and underline were set on the whole text, but the weight was not touched:
            // "word" must still be bold and " plain " must not.
            EXPECT_EQ(fragment.charFormat().fontWeight() == QFont::Bold,
                      fragment.text() == QStringLiteral("word"));
        }

        // Now all underlined: the button is down and clears the underline from all of it.
        const int cleared = edit(
            fForm.annotationStream(),
            [](TAnnotationForm &form) {
                action(form, "SelectAllButton")->trigger();
                EXPECT_TRUE(action(form, "UnderlineButton")->isChecked());
                action(form, "UnderlineButton")->trigger();
                EXPECT_FALSE(action(form, "UnderlineButton")->isChecked());
                action(form, "CloseButton")->trigger();
            },
            answers({mrYes}));
        ASSERT_EQ(cleared, 1);
        // Reads into the document already filled above, so the text comparison that follows also
        // shows that the old content was replaced, not added to.
        readRtf(fForm.annotationStream(), saved);
        EXPECT_EQ(saved.toPlainText(), document.toPlainText());
        for (auto it = saved.begin().begin(); !it.atEnd(); ++it)
            EXPECT_FALSE(it.fragment().charFormat().fontUnderline())
                << it.fragment().text().toStdString();
    }
}

TEST_F(AnnotationEditor, colourComesFromTheColourDialogThroughThePresenter)
{
    // Passed to edit() as its later step, so these answers follow the editor's run: first the
    // refused colour dialog, then the accepted one, then Yes to saving.
    auto dialogs = [] {
        scriptedPresenter().answerModal([](QDialog &dialog) {
            // Cancelled: nothing changes.
            static_cast<QColorDialog &>(dialog).setCurrentColor(Qt::green);
            return int(QDialog::Rejected);
        });
        scriptedPresenter().answerModal([](QDialog &dialog) {
            static_cast<QColorDialog &>(dialog).setCurrentColor(QColor(255, 0, 0));
            return int(QDialog::Accepted);
        });
        scriptedPresenter().answerMessage(mrYes);
    };
    const int result = edit(
        QByteArray(),
        [](TAnnotationForm &form) {
            action(form, "ColourButton")->trigger();
            // The refused dialog had been moved to green, so navy here means that the colour did
            // not survive the refusal.
            EXPECT_EQ(form.ColorDialog1()->currentColor(), toQColor(clNavy));
            action(form, "ColourButton")->trigger();
            type(form, QStringLiteral("Red"));
            action(form, "CloseButton")->trigger();
        },
        dialogs);
    // The order of the queued answers: the editor's run comes first, then its two dialogs.
    EXPECT_EQ(result, 1);
    EXPECT_EQ(scriptedPresenter().modals,
              (std::vector<QString>{QStringLiteral("TAnnotationForm"),
                                    QStringLiteral("ColorDialog1"),
                                    QStringLiteral("ColorDialog1")}));
    EXPECT_EQ(fSettings.AnnotationFont().Color, clRed);
    QTextDocument saved;
    readRtf(fForm.annotationStream(), saved);
    EXPECT_EQ(saved.begin().begin().fragment().charFormat().foreground().color(),
              QColor(255, 0, 0));
}

TEST_F(AnnotationEditor, pasteTakesRtfThroughTheReaderAndHtmlOnlyAsPlainText)
{
    const int result = edit(
        QByteArray(),
        [](TAnnotationForm &form) {
            QClipboard *clipboard = QGuiApplication::clipboard();

            // The clipboard takes ownership of the data given to setMimeData, so these objects are
            // allocated with new and not deleted here.
            auto *html = new QMimeData;
            html->setHtml(QStringLiteral("<b>html</b><img src=\"file:///etc/hostname\">"));
            html->setText(QStringLiteral("plain "));
            clipboard->setMimeData(html);
            action(form, "PasteButton")->trigger();

            auto *rtf = new QMimeData;
            // Offers RTF and HTML together: the RTF must win. Its picture is left out of the
            // pasted text, and the single queued answer remains for the question on closing.
            rtf->setData(QStringLiteral("text/rtf"),
                         "{\\rtf1\\ansi {\\b Bold}{\\pict\\pngblip 89504e47}}");
            rtf->setHtml(QStringLiteral("<i>not this</i>"));
            clipboard->setMimeData(rtf);
            action(form, "PasteButton")->trigger();

            auto *htmlOnly = new QMimeData;
            htmlOnly->setHtml(QStringLiteral("<b>nothing</b>"));
            clipboard->setMimeData(htmlOnly);
            // HTML without a plain text beside it does not count as something to paste, so the
            // trigger that follows adds nothing.
            EXPECT_FALSE(form.Editor()->canPaste());
            action(form, "PasteButton")->trigger();

            EXPECT_EQ(form.Editor()->toPlainText(), QStringLiteral("plain Bold"));
            // The two pastes differ in weight, so they stay separate fragments: "plain " without
            // bold, then "Bold" with the weight it had in the RTF.
            const QTextBlock block = form.Editor()->document()->begin();
            auto fragment = block.begin();
            EXPECT_EQ(fragment.fragment().text(), QStringLiteral("plain "));
            EXPECT_NE(fragment.fragment().charFormat().fontWeight(), QFont::Bold);
            ++fragment;
            EXPECT_EQ(fragment.fragment().text(), QStringLiteral("Bold"));
            EXPECT_EQ(fragment.fragment().charFormat().fontWeight(), QFont::Bold);

            // What the editor copies carries RTF for the next paste.
            form.Editor()->selectAll();
            action(form, "CopyButton")->trigger();
            // The editor offers RTF and plain text but no HTML, so its formatting travels through
            // the program's own writer and reader.
            const QMimeData *copied = clipboard->mimeData();
            EXPECT_TRUE(copied->hasFormat(QStringLiteral("text/rtf")));
            EXPECT_FALSE(copied->hasHtml());
            EXPECT_EQ(copied->text(), QStringLiteral("plain Bold"));
            EXPECT_TRUE(copied->data(QStringLiteral("text/rtf")).startsWith("{\\rtf1"));
            action(form, "CloseButton")->trigger();
        },
        answers({mrYes}));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(textOf(fForm.annotationStream()), QStringLiteral("plain Bold"));
}

TEST_F(AnnotationEditor, anUntouchedEditorTakesADroppedFileAndCountsAsModified)
{
    const QString path = fFolder.filePath(QStringLiteral("note.rtf"));
    writeFile(path, rtfOf(QStringLiteral("Dropped")));
    const int result = edit(
        rtfOf(QStringLiteral("Hello")),
        [&](TAnnotationForm &form) {
            // Dropped on the text area, as a file manager drops it.
            QMimeData data;
            // Two files are dropped and the second does not exist. Only the first is taken, and no
            // message about the other appears among the instructions checked below.
            data.setUrls(
                {QUrl::fromLocalFile(path), QUrl::fromLocalFile(path + QStringLiteral("2"))});
            // A drop is preceded by a drag entering, which must be accepted. Both events go to the
            // viewport, the widget that receives them in a scrolling text area.
            QDragEnterEvent enter(
                QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(form.Editor()->viewport(), &enter);
            EXPECT_TRUE(enter.isAccepted());
            QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(form.Editor()->viewport(), &drop);
            EXPECT_EQ(form.Editor()->toPlainText(), QStringLiteral("Dropped"));
            EXPECT_EQ(form.statusPanel(1), QStringLiteral("Modified"));
            action(form, "CloseButton")->trigger();
        },
        answers({mrYes}));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(instructions(), QStringLiteral("Saving annotation / Save changes to %1?").arg(kName));
    EXPECT_EQ(textOf(fForm.annotationStream()), QStringLiteral("Dropped"));
}

TEST_F(AnnotationEditor, aModifiedEditorTakesADropOnlyAfterYes)
{
    const QString path = fFolder.filePath(QStringLiteral("plain.txt"));
    // The single byte E9 is an accented e in Windows-1252 but not valid UTF-8 here, so the
    // expected text appears only if the file is read in the Windows code page.
    writeFile(path, "caf\xe9 text"); // plain Windows-1252 text
    const int result = edit(
        rtfOf(QStringLiteral("Hello")),
        [&](TAnnotationForm &form) {
            form.Editor()->moveCursor(QTextCursor::End);
            type(form, QStringLiteral("!"));
            form.dropFiles({path});
            EXPECT_EQ(form.Editor()->toPlainText(), QStringLiteral("Hello!")); // No: kept
            form.dropFiles({path});
            EXPECT_EQ(form.Editor()->toPlainText(), QString::fromUtf8("café text"));
            // Yes saves the typed text into the stream before the file replaces it in the editor.
            // The session then ends with Exit and answers 2, yet the stream keeps what was saved
            // at this point.
            EXPECT_EQ(textOf(form.annotationStream()), QStringLiteral("Hello!")); // saved first
            action(form, "CancelButton")->trigger();
        },
        answers({mrNo, mrYes}));
    EXPECT_EQ(result, 2);
    EXPECT_EQ(scriptedPresenter().messages.size(), 2u);
}

TEST_F(AnnotationEditor, droppedContentIsReportedAndAnUnreadableFileIsAnError)
{
    const QString picture = fFolder.filePath(QStringLiteral("picture.rtf"));
    writeFile(picture, "{\\rtf1\\ansi Text{\\pict\\pngblip 89504e470d0a}}");
    // The warning on the stored document comes before the editor's run; the others within it.
    scriptedPresenter().answerMessage(mrOk);
    const int result = edit(
        "{\\rtf1\\ansi Stored{\\object\\objemb x}}",
        [&](TAnnotationForm &form) {
            EXPECT_EQ(form.Editor()->toPlainText(), QStringLiteral("Stored"));
            // A file that cannot be read leaves the document as it was. No question about saving
            // comes before either drop, because nothing has been changed by then.
            form.dropFiles({fFolder.filePath(QStringLiteral("missing.rtf"))});
            EXPECT_EQ(form.Editor()->toPlainText(), QStringLiteral("Stored"));
            form.dropFiles({picture});
            EXPECT_EQ(form.Editor()->toPlainText(), QStringLiteral("Text"));
            action(form, "CancelButton")->trigger();
        },
        answers({mrOk, mrOk})); // the missing file, the picture of the dropped one
    EXPECT_EQ(result, 2);
    ASSERT_EQ(scriptedPresenter().messages.size(), 3u);
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("Part of this annotation cannot be shown"));
    EXPECT_EQ(scriptedPresenter().messages[0].icon, tiWarning);
    EXPECT_EQ(scriptedPresenter().messages[1].instruction,
              QStringLiteral("The file could not be read"));
    EXPECT_EQ(scriptedPresenter().messages[2].instruction,
              QStringLiteral("Part of this annotation cannot be shown"));
}

TEST_F(AnnotationEditor, readOnlyShowsTheDocumentAndAlwaysAnswersCancel)
{
    const QString path = fFolder.filePath(QStringLiteral("note.rtf"));
    writeFile(path, rtfOf(QStringLiteral("Dropped")));
    const TFont before = fSettings.AnnotationFont();
    // Holds a picture, which brings up a warning when a document is opened for editing.
    const QByteArray original = "{\\rtf1\\ansi Fixed{\\pict\\pngblip 00}}";
    fForm.annotationStream() = original;
    scriptedPresenter().answerModal([&](QDialog &dialog) {
        auto &form = static_cast<TAnnotationForm &>(dialog);
        EXPECT_TRUE(form.Editor()->isReadOnly());
        EXPECT_FALSE(action(form, "BoldButton")->isEnabled());
        EXPECT_FALSE(action(form, "PasteButton")->isEnabled());
        EXPECT_TRUE(action(form, "CopyButton")->isEnabled());
        EXPECT_FALSE(form.FontName()->isEnabled());
        // The key presses and the drop reach the form directly, past the disabled buttons, so the
        // editor itself has to refuse them.
        type(form, QStringLiteral("typed"));
        form.dropFiles({path});
        EXPECT_EQ(form.Editor()->toPlainText(), QStringLiteral("Fixed"));
        action(form, "CloseButton")->trigger();
        // Answers OK on purpose: a read-only run must still give 2, so a caller never takes its
        // document as changed.
        return int(mrOk); // whatever the window answers
    });
    EXPECT_EQ(fForm.showEditor(true), 2);
    EXPECT_TRUE(scriptedPresenter().messages.empty()); // no warning: nothing can be saved over
    EXPECT_EQ(fForm.annotationStream(), original);
    EXPECT_EQ(fSettings.AnnotationFont(), before);

    // The next session edits again.
    const int result = edit(rtfOf(QStringLiteral("Hello")), [](TAnnotationForm &form) {
        EXPECT_FALSE(form.Editor()->isReadOnly());
        EXPECT_TRUE(action(form, "BoldButton")->isEnabled());
        action(form, "CloseButton")->trigger();
    });
    EXPECT_EQ(result, 2);
}

// The tool bar fits the form whether the editor is open for editing or for reading only: no
// button goes to the overflow menu.
TEST_F(AnnotationEditor, toolBarFitsEditableAndReadOnly)
{
    for (const bool readOnly : {false, true}) {
        SCOPED_TRACE(readOnly ? "read only" : "editable");
        fForm.annotationStream() = rtfOf(QStringLiteral("Hello"));
        scriptedPresenter().answerModal([](QDialog &dialog) {
            auto &form = static_cast<TAnnotationForm &>(dialog);
            // The tool bar is laid out only once the window is shown and its events are handled,
            // so visibility cannot be checked before that.
            form.show();
            QCoreApplication::processEvents();
            QToolBar *bar = form.StandardToolBar();
            for (QAction *item : bar->actions()) {
                QWidget *button = bar->widgetForAction(item);
                // Separators, and actions without a widget of their own on the bar, have no button
                // to check.
                if (item->isSeparator() || !button)
                    continue;
                EXPECT_TRUE(button->isVisible()) << item->objectName().toStdString();
            }
            // This is the object name Qt gives its overflow button. The button may not exist,
            // which is as good as its being hidden.
            const auto *more = bar->findChild<QWidget *>(QStringLiteral("qt_toolbar_ext_button"));
            EXPECT_TRUE(more == nullptr || !more->isVisible());
            form.hide();
            return int(mrCancel);
        });
        fForm.showEditor(readOnly);
    }
}

TEST_F(AnnotationEditor, helpOpensTopic120)
{
    // The topic's page is written first, so that there is a file for the button to open.
    QDir().mkpath(helpFolder());
    writeFile(helpFolder() + QStringLiteral("120.html"), "<p>annotations</p>");
    TUrlCatcher catcher;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
    action(fForm, "HelpButton")->trigger();
    // Taken back before the assertion, which can leave the test early: the catcher is a local
    // object, and Qt must not keep it as a handler after it is gone.
    QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
    ASSERT_EQ(catcher.urls.size(), 1);
    EXPECT_EQ(catcher.urls[0].toLocalFile(), helpFolder() + QStringLiteral("120.html"));
}

} // namespace

#include "tst_uAnnotationForm.moc"
