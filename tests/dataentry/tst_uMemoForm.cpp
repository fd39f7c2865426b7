/*
 * Runs TMemoForm without a user: show() queues a function with the scripted presenter, showModal()
 * has it called on the form, and the dialog's result comes back as the return value. A caller's
 * text, flags and captions go in through public members, and FormShow() sets the controls from
 * them. When the showing ends, the edited text, the two check boxes and the chosen regions are
 * read from the members again. Tests of layout call FormShow() directly on a form that is not on
 * screen. The last ones take the XML colouring, the print job and the plain text window.
 */
#include "TScriptedPresenter.h"
#include "dataentry/forms/uMemoForm.h"
#include "foundation/uPresenter.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "risk/uManchester.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QMouseEvent>
#include <QPageLayout>
#include <QScrollBar>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <functional>
#include <string>

// The text-results window: it shows the caller's text and ends with the action the user chose.

namespace {

/** The entries of a list joined by "|", so that a failure reads as text. */
std::string lines(const QStringList &list)
{
    return list.join(QLatin1Char('|')).toStdString();
}

class MemoForm : public ::testing::Test
{
protected:
    // The presenter is shared by the tests, so it is cleared on both sides of each. An answer
    // still pending at the end means that a window the test counted on did not open.
    MemoForm() { scriptedPresenter().reset(); }
    ~MemoForm() override
    {
        EXPECT_EQ(scriptedPresenter().pending(), 0u);
        scriptedPresenter().reset();
    }

    /** Shows the form modally; `act` works on it and ends it. */
    int show(TMemoForm &form, const std::function<void(TMemoForm &)> &act)
    {
        // act has to end the dialog itself, by a button, close() or reject(), since the result
        // read right after it is what showModal() returns. The cast holds because form is the
        // dialog being shown.
        scriptedPresenter().answerModal([&](QDialog &dialog) {
            act(static_cast<TMemoForm &>(dialog));
            return dialog.result();
        });
        return form.showModal();
    }

    // Looks the control up by type and object name. A miss is reported with EXPECT because the
    // fatal ASSERT macros work only in functions that return void.
    template <typename T> static T *control(TMemoForm &form, const char *name)
    {
        auto *found = form.findChild<T *>(QLatin1String(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }

    /** Selects the characters [start, end) of the main memo. */
    static void select(TMemoForm &form, int start, int end)
    {
        // The first setPosition() moves the anchor too, and KeepAnchor then stretches the
        // selection to end. This cursor is separate from the editor's own, so nothing is selected
        // there until setTextCursor().
        QTextCursor cursor(form.Memo()->document());
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        form.Memo()->setTextCursor(cursor);
    }

    /** The mouse button comes up on the main memo, with or without Ctrl. */
    static void release(TMemoForm &form, bool ctrl)
    {
        // An editor's mouse events arrive at its viewport, so the event goes there. Qt::NoButton
        // is the state after the release, with nothing held down. processEvents() lets queued work
        // finish before the test looks.
        QWidget *viewport = form.Memo()->viewport();
        const QPointF at(5, 5);
        QMouseEvent event(QEvent::MouseButtonRelease,
                          at,
                          viewport->mapToGlobal(at),
                          Qt::LeftButton,
                          Qt::NoButton,
                          ctrl ? Qt::ControlModifier : Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
        QCoreApplication::processEvents();
    }
};

TEST_F(MemoForm, eachButtonEndsWithItsResultAndHandsBackTheTextAndTheChecks)
{
    // The six rows cover the four combinations of the two check boxes, so one box read in place of
    // the other would be noticed.
    const struct
    {
        const char *button; // null: the window's frame
        int result;
        bool store;
        bool snapshot;
    } kCases[] = {
        {"CloseBtn", 1, true, false},
        {nullptr, 2, false, true},
        {"PrinterBtn", -1, true, true},
        {"NewFileBtn", -2, false, false},
        {"AppendBtn", -3, true, false},
        {"AddBtn", -4, false, true},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.button ? c.button : "frame");
        TMemoForm form;
        form.forResults = true;
        form.Lines = {QStringLiteral("Risk 12%"), QStringLiteral("Lifetime")};
        const int result = show(form, [&](TMemoForm &shown) {
            shown.Memo()->appendPlainText(QStringLiteral("added"));
            control<QCheckBox>(shown, "StoreCB")->setChecked(c.store);
            control<QCheckBox>(shown, "SnapshotCB")->setChecked(c.snapshot);
            if (!c.button) {
                // The window is shown first because QDialog turns a close into a rejection only
                // while it is visible.
                shown.show();
                shown.close();
                return;
            }
            auto *button = control<QPushButton>(shown, c.button);
            // Printing waits for a printer; the button's answer is what is tested here.
            button->setEnabled(true);
            button->click();
        });
        EXPECT_EQ(result, c.result);
        // Text and checks come back whatever ended the window: leaving by the frame does not
        // discard the added line.
        EXPECT_EQ(lines(form.Lines), "Risk 12%|Lifetime|added");
        EXPECT_EQ(form.storeResults, c.store);
        EXPECT_EQ(form.storeSnapshot, c.snapshot);
    }
}

TEST_F(MemoForm, resultsModeAndTheFlagsDecideWhichControlsShow)
{
    const char *const kResultsControls[] = {
        "PrinterBtn", "NewFileBtn", "AppendBtn", "AddBtn", "StoreCB", "SnapshotCB"};
    // The annotation controls need forResults on and hideAnnotation off, while the output button
    // follows showOutput even for a plain text.
    const struct
    {
        const char *name;
        bool forResults;
        bool hideAnnotation;
        bool showOutput;
        bool annotation; // the annotation button and its note
    } kCases[] = {
        {"plain text", false, false, false, false},
        {"plain text with output", false, false, true, false},
        {"results", true, false, false, true},
        {"results without annotation", true, true, true, false},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        TMemoForm form;
        form.forResults = c.forResults;
        form.hideAnnotation = c.hideAnnotation;
        form.ShowOutput = c.showOutput;
        // The form is not on screen, so isVisible() would be false throughout. isVisibleTo() tells
        // whether a control would appear if the form did.
        form.FormShow();
        for (const char *name : kResultsControls)
            EXPECT_EQ(control<QWidget>(form, name)->isVisibleTo(&form), c.forResults) << name;
        EXPECT_EQ(control<QWidget>(form, "AnnotationBtn")->isVisibleTo(&form), c.annotation);
        EXPECT_EQ(control<QWidget>(form, "NoteLabel")->isVisibleTo(&form), c.annotation);
        EXPECT_EQ(control<QWidget>(form, "ShowOutputBtn")->isVisibleTo(&form), c.showOutput);
        EXPECT_TRUE(control<QWidget>(form, "CloseBtn")->isVisibleTo(&form));
        EXPECT_TRUE(control<QWidget>(form, "BitBtn1")->isVisibleTo(&form));
        EXPECT_EQ(form.helpContext(), c.forResults ? 179 : 177);
    }
}

// A report that names hidden individuals (as the Manchester scores do) shows every line whole
// in the results window as it opens: nothing runs off to the right.
TEST_F(MemoForm, aReportNamingHiddenIndividualsFitsTheResultsWindow)
{
    TPedigree family;
    for (const bool shown : {true, false}) {
        TSymbol *symbol = family.addSymbol();
        symbol->setSex(female);
        symbol->setFirstName(shown ? QStringLiteral("Dora") : QStringLiteral("Olive"));
        symbol->setLastName(QStringLiteral("Smith"));
        symbol->setVisible(shown);
    }
    TManchesterScores scores;
    scores.affectedInds = {0, 1};
    TMemoForm form;
    form.forResults = true;
    form.Lines = manchesterReport(family, scores, 0);
    // Fatal, because without a line marked hidden the width check below would pass without testing
    // what it is for.
    ASSERT_TRUE(form.Lines.contains(QStringLiteral("      Olive Smith [1] (hidden)")))
        << lines(form.Lines);
    show(form, [](TMemoForm &shown) {
        // The memo has its final width only once the form is shown and its events are processed. A
        // scroll bar maximum of 0 then means there is nothing to the right to scroll to.
        shown.show();
        QApplication::processEvents();
        EXPECT_EQ(shown.Memo()->horizontalScrollBar()->maximum(), 0) << lines(shown.Lines);
        shown.reject();
    });
}

TEST_F(MemoForm, theAddAndEditButtonShowsOneAmpersandAndUnderlinesTheE)
{
    TMemoForm form;
    // "&&" is a literal ampersand, "&E" the mnemonic.
    EXPECT_EQ(control<QPushButton>(form, "AddBtn")->text(), "Add&&&Edit file");
    // The doubled ampersand is passed over and the third one marks the E, so the button reads
    // Add&Edit file and answers to Alt+E.
    EXPECT_EQ(QKeySequence::mnemonic(control<QPushButton>(form, "AddBtn")->text()),
              QKeySequence(Qt::ALT | Qt::Key_E));
}

TEST_F(MemoForm, printingIsOfferedWithOrWithoutAPrinterQueue)
{
    // Without a queue the results print to a PDF file.
    TMemoForm form;
    form.forResults = true;
    form.FormShow();
    EXPECT_TRUE(control<QPushButton>(form, "PrinterBtn")->isVisibleTo(&form));
    EXPECT_TRUE(control<QPushButton>(form, "PrinterBtn")->isEnabled());
}

TEST_F(MemoForm, linesKeepCrLfForCallersAndLineBreaksInsideEntriesBecomeLines)
{
    TMemoForm form;
    // Three entries go in and four come out: the break inside the first splits it, and the empty
    // second one is kept as a line. The editor itself separates lines by a plain newline.
    form.Lines = {QStringLiteral("first\r\nsecond"), QString(), QStringLiteral("third")};
    const int result = show(form, [](TMemoForm &shown) {
        EXPECT_EQ(shown.Memo()->toPlainText(), "first\nsecond\n\nthird");
        shown.reject();
    });
    EXPECT_EQ(result, TMemoForm::mrMemoCancel);
    EXPECT_EQ(lines(form.Lines), "first|second||third");
    // Each line ends in CR LF, the last one too, and the empty line leaves two in a row.
    // setLinesText() takes both kinds of line ending.
    EXPECT_EQ(form.linesText(), "first\r\nsecond\r\n\r\nthird\r\n");

    form.setLinesText(QStringLiteral("a\r\nb\nc"));
    EXPECT_EQ(lines(form.Lines), "a|b|c");
}

TEST_F(MemoForm, ctrlSelectionsAndTheAnnotationGiveEveryRegionOnceInOrder)
{
    // "alpha beta\ngamma delta\nepsilon"
    //  0     6    11    17    23
    const struct
    {
        const char *name;
        bool ctrlOnThird; // the third region was also released with Ctrl
    } kCases[] = {{"third chosen by the annotation alone", false},
                  {"third released with Ctrl first", true}};
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        TMemoForm form;
        form.forResults = true;
        form.Lines = {QStringLiteral("alpha beta"), QStringLiteral("gamma delta"),
                      QStringLiteral("epsilon")};
        const int result = show(form, [&](TMemoForm &shown) {
            auto *annotation = shown.findChild<QAction *>(QStringLiteral("AnnotationAction"));
            ASSERT_NE(annotation, nullptr);
            EXPECT_FALSE(annotation->isEnabled()) << "nothing selected";
            EXPECT_FALSE(control<QPushButton>(shown, "AnnotationBtn")->isEnabled());
            // Positions refer to the text numbered above: 6 to 10 is beta, while 17 to 30 runs
            // from delta over the break at 22 to the end of epsilon and yields two entries.
            select(shown, 6, 10); // beta
            release(shown, true);
            select(shown, 17, 30); // "delta\nepsilon": two lines
            release(shown, true);
            // Until the annotation is chosen, alpha is a mere selection, and the annotation has to
            // pick it up. In the second case Ctrl has taken it already, and it must not be added
            // again.
            select(shown, 0, 5); // alpha, without Ctrl: not taken yet
            release(shown, false);
            EXPECT_EQ(lines(shown.selection), "beta|delta|epsilon");
            if (c.ctrlOnThird)
                release(shown, true);
            EXPECT_TRUE(annotation->isEnabled());
            // The button stands for the action.
            auto *button = control<QPushButton>(shown, "AnnotationBtn");
            EXPECT_TRUE(button->isEnabled());
            button->click();
        });
        EXPECT_EQ(result, TMemoForm::mrMemoAnnotation);
        EXPECT_EQ(lines(form.selection), "beta|delta|epsilon|alpha");
    }
}

TEST_F(MemoForm, aNewShowingStartsWithAnEmptySelection)
{
    TMemoForm form;
    // Regions from an earlier showing must not reach the next result. A caller therefore has to
    // read selection before showing the same form again.
    form.selection = {QStringLiteral("left over")};
    form.FormShow();
    EXPECT_TRUE(form.selection.isEmpty());
}

TEST_F(MemoForm, theOutputPagesFollowTheirCaptionsAndTheButtonTogglesThem)
{
    // An empty caption hides the second or third page, while the first page stays and falls back
    // to the title Output 1.
    const struct
    {
        const char *name;
        const char *captions[3];
        const char *firstTab;
        bool second;
        bool third;
    } kCases[] = {
        {"one caption", {"Request", "", ""}, "Request", false, false},
        {"three captions", {"Request", "Reply", "Log"}, "Request", true, true},
        {"no first caption", {"", "Reply", ""}, "Output 1", true, false},
    };
    for (const auto &c : kCases) {
        SCOPED_TRACE(c.name);
        TMemoForm form;
        form.ShowOutput = true;
        form.OutputCaption1 = QLatin1String(c.captions[0]);
        form.OutputCaption2 = QLatin1String(c.captions[1]);
        form.OutputCaption3 = QLatin1String(c.captions[2]);
        form.OutputLines1 = {QStringLiteral("<a>1</a>")};
        form.OutputLines2 = {QStringLiteral("two"), QStringLiteral("lines")};
        form.OutputLines3 = {QStringLiteral("three")};
        form.Lines = {QStringLiteral("main")};
        form.FormShow();
        auto *pages = control<QTabWidget>(form, "PageControl1");
        auto *button = control<QPushButton>(form, "ShowOutputBtn");
        EXPECT_FALSE(pages->isVisibleTo(&form));
        EXPECT_EQ(pages->tabText(0), QLatin1String(c.firstTab));
        EXPECT_TRUE(pages->isTabVisible(0));
        EXPECT_EQ(pages->isTabVisible(1), c.second);
        EXPECT_EQ(pages->isTabVisible(2), c.third);
        EXPECT_EQ(pages->currentIndex(), 0);

        // Memo and pages take turns in the window, and the button's caption names what the next
        // click brings.
        form.ShowOutputBtnClick();
        EXPECT_TRUE(pages->isVisibleTo(&form));
        EXPECT_FALSE(form.Memo()->isVisibleTo(&form));
        EXPECT_EQ(button->text(), "Show results");
        EXPECT_EQ(form.Memo1()->toPlainText(), "<a>1</a>");
        EXPECT_EQ(form.Memo2()->toPlainText(), "two\nlines");
        EXPECT_EQ(form.Memo3()->toPlainText(), "three");

        form.ShowOutputBtnClick();
        EXPECT_FALSE(pages->isVisibleTo(&form));
        EXPECT_TRUE(form.Memo()->isVisibleTo(&form));
        EXPECT_EQ(button->text(), "Show output");
    }
}

TEST_F(MemoForm, editorsUseFixedPitchAndOnlyTheFirstPageWraps)
{
    TMemoForm form;
    for (QPlainTextEdit *editor : {form.Memo(), form.Memo1(), form.Memo2(), form.Memo3()})
        EXPECT_EQ(editor->font().styleHint(), QFont::TypeWriter) << qPrintable(editor->objectName());
    EXPECT_EQ(form.Memo1()->lineWrapMode(), QPlainTextEdit::WidgetWidth);
    EXPECT_EQ(form.Memo2()->lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_EQ(form.Memo3()->lineWrapMode(), QPlainTextEdit::NoWrap);
}

/** The format the styler gave the character at `position` of the block. */
QTextCharFormat formatAt(const QTextBlock &block, int position)
{
    // A syntax highlighter keeps its formats in the block's layout, not in the document, so a text
    // cursor would not find them. A character outside the ranges gets an empty format, which has
    // no brush.
    for (const QTextLayout::FormatRange &range : block.layout()->formats())
        if (position >= range.start && position < range.start + range.length)
            return range.format;
    return {};
}

TEST_F(MemoForm, theXmlStylerColoursTagsAttributesValuesEntitiesAndComments)
{
    TMemoForm form;
    auto *styler = new TXmlHighlighter(form.Memo1()->document());
    form.Memo1()->setPlainText(QStringLiteral("<reply kind=\"risk\">12 &amp; 3</reply>\n"
                                              "<!-- a comment\n"
                                              "still <b>comment</b> -->after"));
    const QTextBlock first = form.Memo1()->document()->firstBlock();
    const auto colourAt = [](const QTextBlock &block, int position) {
        return formatAt(block, position).foreground().color();
    };
    // Offsets in the first line: reply is 1 to 5, kind 7 to 10, the quoted value 12 to 17, the
    // number 19 and 20, and the entity starts at 22.
    EXPECT_EQ(colourAt(first, 1), styler->tagFormat.foreground().color()); // reply
    EXPECT_EQ(colourAt(first, 7), styler->attributeFormat.foreground().color()); // kind
    EXPECT_EQ(colourAt(first, 13), styler->valueFormat.foreground().color()); // "risk"
    EXPECT_EQ(colourAt(first, 22), styler->entityFormat.foreground().color()); // &amp;
    EXPECT_EQ(formatAt(first, 19).foreground().style(), Qt::NoBrush); // 12: plain text
    const QTextBlock second = first.next();
    const QTextBlock third = second.next();
    // The comment opened in the second line is still open in the third, so this state has to pass
    // from block to block. Offset 7 is the b of the tag, which keeps the comment's colour; the
    // comment ends at 23, and 25 lies in the word after it.
    EXPECT_EQ(colourAt(second, 5), styler->commentFormat.foreground().color());
    EXPECT_EQ(colourAt(third, 7), styler->commentFormat.foreground().color()) << "inside <b>";
    EXPECT_EQ(formatAt(third, 25).foreground().style(), Qt::NoBrush) << "after the comment";
}

TEST_F(MemoForm, resultsPrintOnTheirOwnPortraitJob)
{
    const std::unique_ptr<QPrinter> job = makeResultsPrinter();
    EXPECT_EQ(job->pageLayout().orientation(), QPageLayout::Portrait);
    EXPECT_EQ(job->docName(), "Printing results");

    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString fileName = folder.filePath(QStringLiteral("results.pdf"));
    // Format and file name are set before printing starts, so the job goes into the temporary
    // folder and not to a device.
    job->setOutputFormat(QPrinter::PdfFormat);
    job->setOutputFileName(fileName);
    printResultLines({QStringLiteral("Risk of carrying: 12%"), QStringLiteral("Lifetime: 30%")},
                     *job);
    // The printer object is still alive here, so the file has to be there by the time
    // printResultLines() returns. A PDF file starts with %PDF.
    QFile pdf(fileName);
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.readAll().startsWith("%PDF"));
}

TEST_F(MemoForm, aPresenterTextShowsAsAPlainTextWithoutAnnotation)
{
    bool checked = false;
    scriptedPresenter().answerModal([&checked](QDialog &dialog) {
        auto &form = static_cast<TMemoForm &>(dialog);
        EXPECT_EQ(form.windowTitle(), "Batch log");
        EXPECT_EQ(form.Memo()->toPlainText(), "line one\nline two");
        EXPECT_FALSE(form.forResults);
        EXPECT_TRUE(form.hideAnnotation);
        checked = true;
        return int(TMemoForm::mrMemoClose);
    });
    // The text is one string here and is split into two lines; the final CR LF adds no empty third
    // one.
    showTextInMemoForm({QStringLiteral("Batch log"), QStringLiteral("line one\r\nline two\r\n")});
    EXPECT_TRUE(checked);
    ASSERT_EQ(scriptedPresenter().modals.size(), 1u);
    EXPECT_EQ(scriptedPresenter().modals[0], "TMemoForm");
}

} // namespace
