/*
 * These tests drive the pedigree graph window and the main window's commands that use dot, from
 * the user's action to the picture, file, clipboard or new layout that results. A scripted
 * presenter stands in for the user: answers are queued before an action is triggered, and the
 * messages, file dialogs and modal windows it saw are checked afterwards. Fixtures build on each
 * other, from settings and folders to a separate pedigree for the graph window or the main
 * window's own. Each test starts with no dot available and then asks for the installed program or
 * a script that acts as one.
 */
#include "TLayoutFixture.h"
#include "TScriptedPresenter.h"
#include "TWindowFixture.h"
#include "dataentry/forms/uMemoForm.h"
#include "foundation/forms/uWidgetPresenter.h"
#include "foundation/rezuzViewerUtils.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uIniFile.h"
#include "foundation/uSettingsFiles.h"
#include "model/TRecordingWriter.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/forms/uLibraryHooks.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uPedigreeGraphForm.h"
#include "window/forms/uPreviewForm.h"
#include "window/uPedigreeGraph.h"
#include "window/uPedigreeObject.h"
#include "window/uStructureUtils.h"
#include "window/uStructuredPedigree.h"
#include "window/uUndoManager.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QImageReader>
#include <QLabel>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QSlider>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

namespace {

bool writeFile(const QString &fileName, const QByteArray &bytes)
{
    QFile file(fileName);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

/** A family of a woman (0) with two husbands (1, 2) and a child by each (3, 4). */
void twoHusbands(TPedigree &pedigree)
{
    // Symbols are numbered in the order they are added, and a parent number of -1 means none.
    const auto add = [&pedigree](eSexes sex, int mum, int dad, const char *name) {
        TSymbol *symbol = pedigree.addSymbol();
        symbol->setSex(sex);
        symbol->setMumID(mum);
        symbol->setDadID(dad);
        symbol->setFirstName(QLatin1String(name));
        // Columns rise by 10 with each symbol, and parents and children get rows 10 and 30, so the
        // starting layout is known before a test redraws it.
        symbol->setCol(10 + 10 * pedigree.numSymbols());
        symbol->setRow(mum < 0 ? 10 : 30);
    };
    add(female, -1, -1, "Mary");
    add(male, -1, -1, "Adam");
    add(male, -1, -1, "Brian");
    // The parents must be added first, since the children name them by the numbers 0, 1 and 2 that
    // this order gives.
    add(female, 0, 1, "Cora");
    add(male, 0, 2, "Dan");
    // The number turns up in the file names that the save dialogs propose.
    pedigree.setPedigreeNumber(QStringLiteral("P-17"));
}

class GraphFixture : public WindowFixture
{
protected:
    void SetUp() override
    {
        // A fatal failure inside the base SetUp would merely return from it; the macro makes this
        // one stop as well.
        ASSERT_NO_FATAL_FAILURE(WindowFixture::SetUp());
        ASSERT_TRUE(fPrograms.isValid());
        ASSERT_TRUE(fSaved.isValid());
        // The window puts its settings files in place: the folders chosen are kept there.
        makeForm();
        folders::makeFolder(folders::perUserDataFolder(), true);
        // The path is the same for all tests, so a picture left by an earlier one could otherwise
        // be shown here.
        QFile::remove(TPedigreeGraph::fallbackPicture());
        noDot();
    }

    // Points the settings at the temporary folder, which holds no dot until a test writes one
    // there.
    void noDot() { fSettings.getAnalysis(eaDot).setLocation(fPrograms.path() + QLatin1Char('/')); }
    bool realDot()
    {
        // The location stays set whatever the answer, so a test that goes on after true already
        // uses this dot.
        fSettings.getAnalysis(eaDot).setLocation(QStringLiteral("/usr/bin/"));
        return fSettings.getAnalysis(eaDot).isAvailable();
    }
    void failingDot()
    {
        const QString fileName = fPrograms.filePath(QStringLiteral("dot"));
        // The error text and the exit status reappear in the messages the tests expect, so they
        // have to change together.
        ASSERT_TRUE(writeFile(fileName, "#!/bin/sh\necho 'Error: out of memory' >&2\nexit 2\n"));
        QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        fSettings.getAnalysis(eaDot).setLocation(fPrograms.path() + QLatin1Char('/'));
        ASSERT_TRUE(fSettings.getAnalysis(eaDot).isAvailable());
    }

    TViewAttributes fSettings{nullptr};
    // Must follow fSettings: members are built in this order and destroyed in reverse, so the
    // settings exist for as long as they are installed.
    TScopedInstance<TViewAttributes> fSettingsInPlace{fSettings};
    TFreshInstance<TIndRelsList> fRels;
    TRecordingWriter fWriter;
    QTemporaryDir fPrograms;
    QTemporaryDir fSaved;
};

// Gives the graph window a pedigree of its own, apart from the main window's, and empties it
// before the base fixture is taken down.
class GraphForm : public GraphFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GraphFixture::SetUp());
        twoHusbands(fPedigree);
    }
    void TearDown() override
    {
        fPedigree.FreeObjects();
        GraphFixture::TearDown();
    }
    QAction *action(TPedigreeGraphForm &form, const char *name)
    {
        // Gives null for an unknown name, and the callers use the result at once, so the names
        // passed must match the actions' object names exactly.
        return form.findChild<QAction *>(QLatin1String(name));
    }

    TPedigree fPedigree;
};

} // namespace

TEST_F(GraphForm, showsDotsPictureWithTheExportsAndPrintingEnabled)
{
    if (!realDot())
        GTEST_SKIP() << "GraphViz is not installed";
    // A scale other than 1 is set first so that the check after FormShow proves the window puts it
    // back to full size.
    fSettings.setGraphScale(0.5f);
    TPedigreeGraphForm form(nullptr, fPedigree);
    EXPECT_TRUE(form.windowState() & Qt::WindowMaximized);
    EXPECT_EQ(form.windowTitle(), "Pedigree Directed Graph - ignoring unattached symbols");
    // The windows are not really shown under test, so the step that runs dot and loads the picture
    // is called by hand.
    form.FormShow();
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    ASSERT_FALSE(form.picture().isNull());
    EXPECT_FLOAT_EQ(fSettings.graphScale(), 1.0f);
    EXPECT_TRUE(form.graph().displayNames());
    // The window turns names on by itself. Mary has no last name, so her label ends right after
    // the line break.
    EXPECT_TRUE(form.graph().graphList().join("").contains(R"(label="Mary\n")"));
    for (const char *name : {"SaveJPEGAction",
                             "EMFAction",
                             "CopyAction",
                             "FitAction",
                             "NamesAction",
                             "ViewAction",
                             "PNGAction",
                             "ScaleAction",
                             "PrintAction",
                             "ExitAction"})
        EXPECT_TRUE(action(form, name)->isEnabled()) << name;
    // Equal sizes are right at scale 1 only; the slider check at the end covers another scale.
    EXPECT_EQ(form.findChild<QLabel *>("PedigreeImage")->size(), form.picture().size());

    // "Print": the preview of the picture, from the graph, without the display settings.
    QPrinter printer;
    form.setPrinter(&printer);
    // Queued before the trigger because the preview opens and is answered inside it. The checks
    // run while the preview still exists.
    scriptedPresenter().answerModal([&form](QDialog &dialog) {
        auto &preview = dynamic_cast<TPreviewForm &>(dialog);
        EXPECT_EQ(preview.Source(), oMarriageNode);
        EXPECT_EQ(preview.basePedigree, &form.graph().pedigree());
        EXPECT_FALSE(preview.action("AttributesAction")->isEnabled());
        EXPECT_EQ(QSize(preview.pedWidth, preview.pedHeight), form.picture().size());
        return 2;
    });
    action(form, "PrintAction")->trigger();
    EXPECT_EQ(scriptedPresenter().modals, (std::vector<QString>{"TPreviewForm"}));
    // Drops what the preview left in the presenter's records.
    scriptedPresenter().reset();

    // 57 ends up as a scale of 0.6, not 0.57, and the label follows the rounded scale: a picture
    // 101 wide would be shown 61 wide, from 60.6.
    form.findChild<QSlider *>("ScaleBar")->setValue(57);
    EXPECT_FLOAT_EQ(fSettings.graphScale(), 0.6f);
    EXPECT_EQ(form.findChild<QLabel *>("PedigreeImage")->width(),
              int(std::lround(form.picture().width() * 0.6)));
}

TEST_F(GraphForm, savesTheGraphAsJpegSvgAndPngAndRemembersTheFolders)
{
    if (!realDot())
        GTEST_SKIP() << "GraphViz is not installed";
    TPedigreeGraphForm form(nullptr, fPedigree);
    form.FormShow();
    ASSERT_FALSE(form.picture().isNull());
    struct Case
    {
        const char *action;
        const char *answer;   // the file chosen
        const char *written;  // the file that must hold the graph
        const char *format;   // as QImageReader names it
        const char *proposed; // the name the dialog starts with
        const char *key;      // the folder remembered under "Marriage graphs", if any
    };
    // In the second EMF case the user types m.emf and must get m.svg, and h.bmp likewise becomes
    // h.png: the ending follows what is written, not what was typed. The PNG cases have no key
    // because their folder is kept in the view settings and not in the settings file.
    const Case cases[] = {
        {"SaveJPEGAction",
         "g.jpeg",
         "g.jpeg",
         "jpeg",
         "P-17 marriage node graph.jpeg",
         "JPEG directory"},
        {"EMFAction", "g.svg", "g.svg", "svg", "P-17 marriage node graph.svg", "EMF directory"},
        {"EMFAction", "m.emf", "m.svg", "svg", "P-17 marriage node graph.svg", "EMF directory"},
        {"PNGAction", "g.png", "g.png", "png", "P-17.png", nullptr},
        {"PNGAction", "h.bmp", "h.png", "png", "P-17.png", nullptr},
    };
    TMemIniFile &user = settingsFiles().userSettings();
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.action) + " " + c.answer);
        // Clears the previous case's records, so the single file dialog counted below belongs to
        // this action.
        scriptedPresenter().reset();
        scriptedPresenter().answerFile(fSaved.filePath(QLatin1String(c.answer)));
        action(form, c.action)->trigger();
        ASSERT_EQ(scriptedPresenter().files.size(), 1u);
        EXPECT_EQ(scriptedPresenter().files[0].fileName, QLatin1String(c.proposed));
        EXPECT_TRUE(scriptedPresenter().messages.empty());
        QImageReader reader(fSaved.filePath(QLatin1String(c.written)));
        EXPECT_EQ(reader.format(), QByteArray(c.format));
        // Bitmaps must have the full size of the picture, whatever the display scale. An SVG is
        // drawn at whatever size is asked for, so being readable is enough.
        if (QByteArray(c.format) != "svg")
            EXPECT_EQ(reader.read().size(), form.picture().size());
        else
            EXPECT_TRUE(reader.canRead());
        if (c.key)
            EXPECT_EQ(user.ReadString("Marriage graphs", QLatin1String(c.key), QString()),
                      fSaved.path() + '/');
        else
            EXPECT_EQ(fSettings.PNGDir(), fSaved.path() + '/');
    }

    // Cancel writes nothing and remembers nothing.
    scriptedPresenter().reset();
    // Differs from the folder the cases above saved to, so a cancelled dialog that still stored
    // something would be noticed.
    const QString kept = fSaved.path() + QStringLiteral("/kept/");
    ASSERT_TRUE(QDir().mkpath(kept));
    user.WriteString("Marriage graphs", "JPEG directory", kept);
    // An empty file name is how a cancelled dialog answers.
    scriptedPresenter().answerFile(QString());
    action(form, "SaveJPEGAction")->trigger();
    EXPECT_EQ(user.ReadString("Marriage graphs", "JPEG directory", QString()), kept);
    // Also shows that the dialog opened in the remembered folder.
    EXPECT_EQ(scriptedPresenter().files[0].folder, kept);

    // With no folder remembered, the dialogs open where the program's other file dialogs open
    // (the documents folder, else the home folder), not where the process stands.
    user.WriteString("Marriage graphs", "JPEG directory", QString());
    user.WriteString("Marriage graphs", "EMF directory", QString());
    // The three actions remember their folders in three places, so each has to be cleared.
    fSettings.setPNGDir(QString());
    for (const char *name : {"SaveJPEGAction", "EMFAction", "PNGAction"}) {
        SCOPED_TRACE(name);
        scriptedPresenter().reset();
        scriptedPresenter().answerFile(QString());
        action(form, name)->trigger();
        ASSERT_EQ(scriptedPresenter().files.size(), 1u);
        EXPECT_EQ(scriptedPresenter().files[0].folder, fileDialogFolder(QString()));
        // The line above compares with the program's own choice of folder, and would pass if both
        // were empty.
        EXPECT_FALSE(scriptedPresenter().files[0].folder.isEmpty());
    }
}

TEST_F(GraphForm, copyPutsSvgAndAnImageOnTheClipboard)
{
    if (!realDot())
        GTEST_SKIP() << "GraphViz is not installed";
    TPedigreeGraphForm form(nullptr, fPedigree);
    form.FormShow();
    // Cleared first so that nothing copied earlier can satisfy the checks.
    QGuiApplication::clipboard()->clear();
    action(form, "CopyAction")->trigger();
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    // One copy carries two forms, so a program that cannot take SVG can still paste the bitmap.
    EXPECT_TRUE(data->data("image/svg+xml").contains("<svg"));
    EXPECT_EQ(qvariant_cast<QImage>(data->imageData()).size(), form.picture().size());
}

TEST_F(GraphForm, theTwoViewsShowTheDotLinesAndDotsPlainOutput)
{
    if (!realDot())
        GTEST_SKIP() << "GraphViz is not installed";
    TPedigreeGraphForm form(nullptr, fPedigree);
    form.FormShow();
    // Both show in the window's own text-results window: no results controls, no annotation.
    struct Shown
    {
        QString title;
        QString text;
        bool results;
        bool annotation;
    };
    std::vector<Shown> shown;
    // Copies what the window shows while it is open, since the test cannot look at it after the
    // trigger returns. EXPECT does not stop the function, so the pointer is tested again before
    // use.
    const auto record = [&shown](QDialog &dialog) {
        auto *memo = qobject_cast<TMemoForm *>(&dialog);
        EXPECT_NE(memo, nullptr);
        if (memo)
            shown.push_back({memo->windowTitle(),
                             memo->Memo()->toPlainText(),
                             memo->forResults,
                             !memo->hideAnnotation});
        return int(TMemoForm::mrMemoClose);
    };
    // Queued twice because each of the two actions opens one window, and each window uses up one
    // answer.
    scriptedPresenter().answerModal(record);
    scriptedPresenter().answerModal(record);
    action(form, "ViewAction")->trigger();
    action(form, "DotOutputAction")->trigger();
    ASSERT_EQ(shown.size(), 2u);
    // Nothing may have gone through the presenter's plain text route instead.
    EXPECT_TRUE(scriptedPresenter().texts.empty());
    EXPECT_EQ(shown[0].title, "DOT commands");
    EXPECT_EQ(shown[0].text, form.graph().graphList().join('\n'));
    EXPECT_EQ(shown[1].title, "Output from Dot");
    EXPECT_TRUE(shown[1].text.startsWith("graph "));
    // The closing "stop" comes without a line feed, as the text is joined from separate lines.
    EXPECT_TRUE(shown[1].text.endsWith("stop"));
    for (const Shown &s : shown) {
        EXPECT_FALSE(s.results);
        EXPECT_FALSE(s.annotation);
    }
    // Viewing the output wrote the same single graph again.
    QFile dotFile(TPedigreeGraph::dotFile());
    ASSERT_TRUE(dotFile.open(QIODevice::ReadOnly));
    // A byte comparison with the graph's own text would show a second graph appended to the file
    // or a changed line ending.
    EXPECT_EQ(dotFile.readAll(), form.graph().dotText());
}

TEST_F(GraphForm, withoutAPictureTheUserIsToldOnceAndTheExportsStayOff)
{
    struct Case
    {
        const char *name;
        bool dot;      // a dot that fails, else none
        bool fallback; // "image.jpeg" in the per-user folder
        const char *title;
        const char *instruction;
        const char *content;
    };
    // The case without dot comes first because noDot just names the folder, where failingDot then
    // leaves its script. That case also has a fallback picture on disk, to show that it is not
    // used when there was no dot to run.
    const Case cases[] = {
        {"no dot",
         false,
         true,
         "Using GraphViz",
         "The Graphviz program is not available.",
         "Open the attributes dialog and set it up from the analyses tab."},
        {"a failing dot, a fallback picture",
         true,
         true,
         "Running the graphics processor",
         "dot ended with exit status 2.",
         "Error: out of memory"},
        {"a failing dot, no fallback picture",
         true,
         false,
         "Running the graphics processor",
         "dot ended with exit status 2.",
         "Error: out of memory"},
    };
    // The unusual size of 24 by 16 is what identifies this picture in the window later on.
    QImage fallback(24, 16, QImage::Format_RGB32);
    fallback.fill(Qt::red);
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        scriptedPresenter().reset();
        if (c.dot)
            failingDot();
        else
            noDot();
        QFile::remove(TPedigreeGraph::fallbackPicture());
        if (c.fallback) {
            ASSERT_TRUE(fallback.save(TPedigreeGraph::fallbackPicture(), "JPEG"));
        }
        scriptedPresenter().answerMessage(mrOk);
        TPedigreeGraphForm form(nullptr, fPedigree);
        form.FormShow();
        // Showing the window again must not repeat the message: one answer is queued and one
        // message is counted.
        form.FormShow();
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].title, QLatin1String(c.title));
        EXPECT_EQ(scriptedPresenter().messages[0].instruction, QLatin1String(c.instruction));
        EXPECT_EQ(scriptedPresenter().messages[0].content, QLatin1String(c.content));
        // These stay off even when the fallback picture is on view, because it is not a drawing of
        // this pedigree.
        for (const char *name : {"EMFAction", "CopyAction", "SaveJPEGAction", "ViewAction"})
            EXPECT_FALSE(action(form, name)->isEnabled()) << name;
        // The fallback is used when dot ran and failed and the file exists, as in the second case,
        // which gives 24 by 16. The other two leave an empty picture of size 0 by 0.
        EXPECT_EQ(form.picture().size(), c.dot && c.fallback ? fallback.size() : QSize(0, 0));
    }
}

// ---- the window's routines ----

class GraphWindow : public GraphFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(GraphFixture::SetUp());
        setDrawingOrigin(0, 0);
        twoHusbands(pedigree());
    }
    void TearDown() override
    {
        object().FreeObjects();
        fForm.reset();
        GraphFixture::TearDown();
    }
    // A fingerprint of the whole layout, rows included: a symbol at column 20 and row 10 gives
    // "20,10". Comparing two of them tells whether anything moved.
    QString columns()
    {
        QStringList out;
        for (int i = 0; i < pedigree().numSymbols(); ++i)
            out << QStringLiteral("%1,%2")
                       .arg(pedigree().getSymbol(i)->col())
                       .arg(pedigree().getSymbol(i)->row());
        return out.join(' ');
    }
};

TEST_F(GraphWindow, F3LaysTheFamilyOutFromDotOrSaysWhyNot)
{
    struct Case
    {
        const char *name;
        std::function<bool()> dot; // false: skip the case
        bool laidOut;
        const char *title; // empty: no message
        const char *instruction;
        const char *content;
    };
    // The two failures differ on purpose. With no dot the command stops, so nothing moves and
    // there is nothing to undo. When dot fails the user is told why, but the family is still laid
    // out without its help.
    const Case cases[] = {
        {"no dot",
         [this] {
             noDot();
             return true;
         },
         false,
         "Redraw pedigree",
         "GraphViz has not been installed or dot is missing.",
         "Install Graphviz and use the Attributes dialog Analyses tab to inform the program of "
         "its whereabouts."},
        {"a failing dot",
         [this] {
             failingDot();
             return true;
         },
         true,
         "Running the graphics processor",
         "dot ended with exit status 2.",
         "Error: out of memory"},
        {"the real dot", [this] { return realDot(); }, true, "", "", ""},
    };
    // Connects dot to the automatic layout for the length of the test; the failing case could not
    // report dot's exit status otherwise.
    const TDotLayoutInstalled installed;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.dot())
            continue;
        // Each case starts from the same family in its first positions, as the one before may have
        // moved it.
        object().FreeObjects();
        twoHusbands(pedigree());
        scriptedPresenter().reset();
        // Empties the undo history, so an entry found later was made by this key press.
        undoManager()->startAgain();
        // An answer is queued only where a message is due, since a leftover one would mean the
        // expected message never came.
        if (*c.title)
            scriptedPresenter().answerMessage(mrOk);
        // Taken after the family is rebuilt and before the key, so a difference can come from the
        // layout alone.
        const QString before = columns();
        fForm->FormKeyUp(Qt::Key_F3, Qt::NoModifier);
        if (*c.title) {
            ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
            EXPECT_EQ(scriptedPresenter().messages[0].title, QLatin1String(c.title));
            EXPECT_EQ(scriptedPresenter().messages[0].instruction, QLatin1String(c.instruction));
            EXPECT_EQ(scriptedPresenter().messages[0].content, QLatin1String(c.content));
        } else {
            EXPECT_TRUE(scriptedPresenter().messages.empty());
        }
        EXPECT_EQ(columns() != before, c.laidOut) << columns().toStdString();
        // A redraw must be undoable, and a refused one must leave no empty step behind.
        EXPECT_EQ(undoManager()->CanUndo() > 0, c.laidOut);
        // Rows are compared with each other and not with fixed numbers, because the spacing is up
        // to the layout. The checks apply to the failing dot as well as to the real one.
        if (c.laidOut) {
            // The three parents in the top row, the two children below them.
            for (int i : {1, 2})
                EXPECT_EQ(pedigree().getSymbol(i)->row(), pedigree().getSymbol(0)->row());
            EXPECT_EQ(pedigree().getSymbol(4)->row(), pedigree().getSymbol(3)->row());
            EXPECT_GT(pedigree().getSymbol(3)->row(), pedigree().getSymbol(0)->row());
        }
    }
    // Other modifiers leave F3 alone.
    scriptedPresenter().reset();
    noDot();
    // No answer is queued: with the control key the press must not reach the redraw, which would
    // have something to say.
    fForm->FormKeyUp(Qt::Key_F3, Qt::ControlModifier);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(GraphWindow, theGraphWindowOpensMaximisedAndModalThroughThePresenter)
{
    // The fixture starts without dot, so this first call must end in a message and open no window.
    scriptedPresenter().answerMessage(mrOk);
    fForm->PedigreeGraphActionExecute();
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, "Using GraphViz");
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              "The Graphviz program is not available.");
    EXPECT_TRUE(scriptedPresenter().modals.empty());

    // Skips from here on only; the part above has already run and needs no GraphViz.
    if (!realDot())
        GTEST_SKIP() << "GraphViz is not installed";
    scriptedPresenter().reset();
    // Stays false if the presenter never gets the window, so the later check covers that as well.
    bool drawn = false;
    scriptedPresenter().answerModal([&drawn](QDialog &dialog) {
        auto *form = dynamic_cast<TPedigreeGraphForm *>(&dialog);
        EXPECT_NE(form, nullptr);
        EXPECT_TRUE(dialog.windowState() & Qt::WindowMaximized);
        if (form) {
            // The presenter hands the dialog over without showing it, so the drawing step is
            // started here.
            form->FormShow();
            drawn = !form->picture().isNull();
        }
        return int(mrOk);
    });
    fForm->PedigreeGraphActionExecute();
    EXPECT_TRUE(drawn);
    ASSERT_EQ(scriptedPresenter().modals.size(), 1u);
    EXPECT_EQ(scriptedPresenter().modals[0], "TPedigreeGraphForm");
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(GraphWindow, theLibraryHooksHandDotsLayoutToTheAutomaticLayout)
{
    const QString fileName = fPrograms.filePath(QStringLiteral("dot"));
    // A hand-written answer in dot's plain format, cut down to name, x and y for each node.
    // Parents 0, 1 and 2 have y 2 and children 3 and 4 have y 1, because y grows upwards in this
    // format. The doubled backslashes leave the line feeds for the shell's printf to make, so no
    // GraphViz is needed.
    ASSERT_TRUE(writeFile(fileName,
                          "#!/bin/sh\nprintf 'graph 1 3 3\\nnode 0 1 2\\nnode 1 0 2\\n"
                          "node 2 2 2\\nnode 3 0 1\\nnode 4 2 1\\nstop\\n' > \"${2#-o}\"\n"));
    QFile::setPermissions(fileName, QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    fSettings.getAnalysis(eaDot).setLocation(fPrograms.path() + QLatin1Char('/'));
    // Only the flag matters here, so the layout itself is thrown away.
    const auto layOut = [this] {
        bool usedGraph = false;
        TStructuredPedigree::Create(pedigree(), false, usedGraph, true);
        return usedGraph;
    };
    // Held in an optional so that the hooks can be removed in the middle of the test. The same
    // layout call must use dot while they exist and stop using it once they are gone, though the
    // script is still in place.
    std::optional<TLibraryHooks> hooks(std::in_place, fForm.get());
    EXPECT_TRUE(layOut());
    hooks.reset();
    EXPECT_FALSE(layOut());
}

TEST_F(GraphWindow, whileTheLibraryIsOpenTheProgramsTextsShowInTheTextResultsWindow)
{
    // The real presenter's plain text window gives way to the library's, and comes back.
    TWidgetPresenter widgets;
    struct Shown
    {
        QString title;
        QString text;
        bool results;
        bool annotationShown;
    };
    std::optional<Shown> shown;
    // The answer is queued with the scripted presenter although the text goes to the real one:
    // while the hooks are in place, the text is passed on to a window that opens through the
    // installed presenter.
    scriptedPresenter().answerModal([&shown](QDialog &dialog) {
        auto *memo = qobject_cast<TMemoForm *>(&dialog);
        EXPECT_NE(memo, nullptr);
        if (memo)
            shown = Shown{memo->windowTitle(),
                          memo->Memo()->toPlainText(),
                          memo->forResults,
                          !memo->hideAnnotation};
        return int(TMemoForm::mrMemoClose);
    });
    std::optional<TLibraryHooks> hooks(std::in_place, fForm.get());
    // The text has a carriage return and line feed, but is expected back with a line feed alone,
    // which is how the text box holds its lines.
    widgets.showText({QStringLiteral("Batch log"), QStringLiteral("first\r\nsecond")});
    hooks.reset();
    // Stops here if no window was opened, as the lines below read from the optional.
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->title, "Batch log");
    EXPECT_EQ(shown->text, "first\nsecond");
    EXPECT_FALSE(shown->results);
    EXPECT_FALSE(shown->annotationShown);
    // The text must have reached the library's window alone, not the scripted presenter's text
    // records too.
    EXPECT_TRUE(scriptedPresenter().texts.empty());
    EXPECT_FALSE(TScopedInstance<TTextWindow>::installed())
        << "the library's window outlived the library";
}
