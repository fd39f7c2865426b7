#include "TEditingInDatabase.h"
#include "TRecordingCanvas.h"
#include "TScriptedPresenter.h"
#include "database/uPedigreeDB.h"
#include "dataentry/forms/uIndDataForm.h"
#include "foundation/uAttributes.h"
#include "foundation/uCurrentUser.h"
#include "model/uManifestations.h"
#include "model/uModelForms.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "model/uTestResults.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uUndoManager.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>

// The pedigree window on the stored family "10": what its commands read and write there.

namespace {

QString q(const char *text)
{
    return QString::fromUtf8(text);
}

const QString kReadOnlyLine = q("Changes to this pedigree will not be saved (it is Read Only)");

/** The statements that change stored rows, while it lives. */
class TWriteRecorder
{
public:
    TWriteRecorder()
    {
        fRecording.emplace([this](const QString &sql, const QVariantList &) {
            const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
            if (verb == q("INSERT") || verb == q("UPDATE") || verb == q("DELETE"))
                writes << sql;
            return true;
        });
    }
    TWriteRecorder(const TWriteRecorder &) = delete;
    TWriteRecorder &operator=(const TWriteRecorder &) = delete;

    QStringList writes;

private:
    std::optional<TFreshInstance<TStatementRecorder>> fRecording;
};

class StoredFamilyWindow : public FormEditingInDatabase
{
protected:
    QStringList paintedTexts()
    {
        TRecordingCanvas canvas;
        fWindow->DisplayBoxPaint(canvas);
        QStringList texts;
        for (const TCanvasRecord &record : canvas.records())
            if (record.op == TCanvasOp::TextOut)
                texts << record.text;
        return texts;
    }
    TSymbol &person(const char *id)
    {
        const int idx = indexOfID(id);
        EXPECT_GE(idx, 0) << id;
        return *window().Pedigree().getSymbol(idx);
    }
    void selectAlone(const char *id)
    {
        window().Pedigree().clearSelections();
        window().Pedigree().selectSymbol(indexOfID(id), true);
    }
};

/** The same window opened by a user who may only read. */
class ReaderWindow : public StoredFamilyWindow
{
protected:
    void beforeOpening() override { logOnReadOnly(); }
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(StoredFamilyWindow::SetUp());
        fForm.emplace(fWindow.get());
        fForm->basePedigree = &window().Pedigree();
        fFormInPlace.emplace(*fForm);
    }
    void TearDown() override
    {
        fFormInPlace.reset();
        fForm.reset();
        StoredFamilyWindow::TearDown();
    }

    std::optional<TIndDataForm> fForm;
    std::optional<TScopedInstance<IModelForms>> fFormInPlace;
};

/** The controls of the form's first page a user could change something with. */
QStringList changeableControls(QDialog &form)
{
    QStringList open;
    for (QWidget *control :
         form.findChild<QWidget *>(q("IdentifyingPage"))->findChildren<QWidget *>()) {
        bool changeable = control->isEnabled();
        if (auto *edit = qobject_cast<QLineEdit *>(control))
            changeable = changeable && !edit->isReadOnly();
        else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
            changeable = changeable && !memo->isReadOnly();
        else if (!qobject_cast<QComboBox *>(control) && !qobject_cast<QAbstractButton *>(control))
            continue;
        if (changeable && !control->objectName().isEmpty())
            open << control->objectName();
    }
    return open;
}

} // namespace

// A reader may try every edit on screen: the window says that nothing is kept, and nothing is.
TEST_F(ReaderWindow, ShowsTheReadOnlyLineAndWritesNothing)
{
    ASSERT_TRUE(currentUser().UserCanReadOnly());
    EXPECT_TRUE(paintedTexts().contains(kReadOnlyLine));
    const int stored = scalar(q("SELECT COUNT(*) FROM Individuals")).toInt();
    const QString knownAs = column("OtherNameKnownAs", person("10013")).toString();
    const int size = window().Pedigree().numSymbols();
    const TWriteRecorder recorder;

    selectAlone("10013");
    fWindow->AddDauActionExecute(Qt::NoModifier);
    EXPECT_EQ(window().Pedigree().numSymbols(), size + 1);

    QStringList open;
    scriptedPresenter().answerModal([&](QDialog &form) {
        open = changeableControls(form);
        form.findChild<QLineEdit *>(q("propKnownAs"))->setText(q("Typed by a reader"));
        form.findChild<QPushButton *>(q("OKBtn"))->click();
        return form.result();
    });
    selectAlone("10013");
    fWindow->IndEditActionExecute();
    EXPECT_EQ(open, QStringList());
    EXPECT_NE(person("10013").knownAs(), q("Typed by a reader"));

    EXPECT_TRUE(paintedTexts().contains(kReadOnlyLine));
    EXPECT_EQ(recorder.writes, QStringList());
    EXPECT_EQ(scalar(q("SELECT COUNT(*) FROM Individuals")).toInt(), stored);
    EXPECT_EQ(column("OtherNameKnownAs", person("10013")).toString(), knownAs);
}

TEST_F(StoredFamilyWindow, AnEditorsWindowShowsNoReadOnlyLine)
{
    ASSERT_FALSE(currentUser().UserCanReadOnly());
    EXPECT_FALSE(paintedTexts().contains(kReadOnlyLine));
}

// "Symbol meanings..." edits the family's own meanings and stores them with it; the default
// meanings go to the user's meanings, which new families take.
TEST_F(StoredFamilyWindow, TheSymbolMeaningsCommandsEditTheFamilysAndTheDefaultMeanings)
{
    const TSymbolMeanings userBefore = symbolMeanings();
    const TSymbolMeanings globalBefore = globalSymbolMeanings();
    const bool flagBefore = useDiseaseSymbols();
    setUseDiseaseSymbols(false);
    fWindow->updateActions();
    const int familyID = window().Pedigree().DBPedigreeID();
    struct Case
    {
        const char *action;
        const char *caption;
        const char *typed;
    };
    const Case cases[] = {
        {"SymbolsMeaningAction", "Edit pedigree symbol meanings", "Carrier in this family"},
        {"DefMeaningsAction", "Edit default symbol meanings", "Carrier by default"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.action);
        EXPECT_TRUE(fWindow->action(q(c.action))->isEnabled());
        QString caption;
        scriptedPresenter().answerModal([&](QDialog &form) {
            caption = form.windowTitle();
            form.findChild<QTableWidget *>(q("SymbolGrid"))->item(eCarrier, 1)->setText(q(c.typed));
            form.findChild<QPushButton *>(q("OKBtn"))->click();
            return form.result();
        });
        fWindow->runAction(q(c.action));
        EXPECT_EQ(caption, q(c.caption));
    }
    EXPECT_EQ(window().Pedigree().symbolMeaning(eCarrier), q("Carrier in this family"));
    EXPECT_EQ(scalar(q("SELECT SymbolMeaning FROM SymbolMeanings WHERE PedigreeID=%1 AND "
                       "SymbolID=%2")
                         .arg(familyID)
                         .arg(int(eCarrier)))
                  .toString(),
              q("Carrier in this family"));
    EXPECT_EQ(symbolMeanings()[eCarrier], q("Carrier by default"));
    EXPECT_TRUE(scriptedPresenter().messages.empty());

    // With the installation's disease meanings in force there are no defaults to edit.
    setUseDiseaseSymbols(true);
    fWindow->updateActions();
    EXPECT_FALSE(fWindow->action(q("DefMeaningsAction"))->isEnabled());
    symbolMeanings() = userBefore;
    globalSymbolMeanings() = globalBefore;
    setUseDiseaseSymbols(flagBefore);
}

// The family's test results carry the test-date display: F2 reads them again after OK when
// that display changed, and only then.
TEST_F(StoredFamilyWindow, TheSettingsDialogReadsTheTestResultsAgainWhenTheirDateDisplayChanged)
{
    struct Case
    {
        const char *name;
        bool toggled;
        int answer;
        bool readAgain;
    };
    const Case cases[] = {
        {"display changed, OK", true, mrOk, true},
        {"display kept, OK", false, mrOk, false},
        {"display changed, Cancel", true, mrCancel, false},
        {"display changed back, OK", true, mrOk, true},
    };
    const auto detail = [this] {
        const auto &results = person("10013").testResults();
        return results.empty() ? QString() : results.front()->ttDetail;
    };
    ASSERT_EQ(detail(), q("c.68_69del"));
    int round = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = detail();
        const QString stored = q("c.%1del").arg(++round);
        exec(q("UPDATE IndividualTestResults SET Description='%1' WHERE IndividualTestID=911")
                 .arg(stored));
        scriptedPresenter().answerModal([&c](QDialog &) {
            if (c.toggled)
                settings().setShowTestDate(!settings().ShowTestDate());
            return c.answer;
        });
        fWindow->runAction(q("AttributesAction"));
        EXPECT_EQ(detail(), c.readAgain ? stored : shown);
    }
}

namespace {

/** The family in the window, individual by individual: what the edits below may change. */
QStringList familyOnScreen(TPedigree &pedigree)
{
    QStringList rows;
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol &s = *pedigree.getSymbol(i);
        rows << q("%1 shown%2 info%3 s%4 a%5 pb%6 p%7 t%8 @%9,%10 anchor%11")
                    .arg(s.getDBID(PedigreeDB))
                    .arg(s.visible())
                    .arg(s.HideInfo())
                    .arg(int(s.IndState()))
                    .arg(int(s.AdoptionStatus()))
                    .arg(int(s.probandStatus()))
                    .arg(s.PregnancyNum())
                    .arg(s.TwinID())
                    .arg(s.col())
                    .arg(s.row())
                    .arg(s.anchorToSymbol());
    }
    return rows;
}

/** Every stored individual of the family, its columns joined. */
QStringList storedIndividuals(const QSqlDatabase &db)
{
    QStringList rows;
    QSqlQuery query(db);
    EXPECT_TRUE(query.exec(q("SELECT * FROM Individuals ORDER BY InternalIndividualID")));
    while (query.next()) {
        QStringList cells;
        for (int c = 0; c < query.record().count(); ++c)
            cells << query.value(c).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

} // namespace

// The database refuses every change of an individual's row while the family is open: each edit
// of marks and places says in plain words that the change could not be stored, and the family
// on screen, its stored rows and Undo are as they were before it.
TEST_F(StoredFamilyWindow, AnEditWhoseRowIsRefusedIsToldAndTakenBack)
{
    struct Case
    {
        const char *name;
        const char *selected;
        std::function<void(TPedigreeForm &)> run;
    };
    const Case cases[] = {
        {"hide", "10014", [](TPedigreeForm &f) { f.HideSymbolActionExecute(); }},
        {"hide information", "10014", [](TPedigreeForm &f) { f.HideInfoActionExecute(); }},
        {"keyboard move",
         "10014",
         [](TPedigreeForm &f) {
             f.FormKeyUp(Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
         }},
        {"twins broken", "10013", [](TPedigreeForm &f) { f.BreakPregnancyActionExecute(); }},
        {"proband", "10014", [](TPedigreeForm &f) { f.ProbandActionExecute(); }},
        {"adopted", "10014", [](TPedigreeForm &f) { f.AdoptedActionExecute(); }},
        {"alive or dead by key", "10017", [](TPedigreeForm &f) { f.FormKeyUp(Qt::Key_E, {}); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        selectAlone(c.selected);
        TPedigree &pedigree = window().Pedigree();
        const QStringList family = familyOnScreen(pedigree);
        const QStringList stored = storedIndividuals(pedigreeDB());
        const int steps = undoManager() ? undoManager()->CanUndo() : -1;
        scriptedPresenter().reset();
        for (int i = 0; i < 8; ++i)
            scriptedPresenter().answerMessage(mrOk);
        {
            const TFreshInstance<TStatementRecorder> refusing(
                [](const QString &sql, const QVariantList &) {
                    return !sql.trimmed().startsWith(q("UPDATE individuals"), Qt::CaseInsensitive);
                });
            c.run(*fWindow);
        }
        int plain = 0;
        for (const TMessageRequest &message : scriptedPresenter().messages)
            if (message.instruction == q("The change could not be stored in the database."))
                ++plain;
        EXPECT_EQ(plain, 1);
        EXPECT_EQ(familyOnScreen(pedigree), family);
        EXPECT_EQ(storedIndividuals(pedigreeDB()), stored);
        EXPECT_EQ(undoManager() ? undoManager()->CanUndo() : -1, steps);
    }
}

// Partnership lines past the drawing's left edge: the paint moves the family right until they
// are in. The paint itself writes, asks and tells nothing; the places are stored after it. When
// the database refuses them, the user is told once, after the paint, and the family stays as
// drawn: the next paints neither move it again nor tell again.
TEST_F(StoredFamilyWindow, PlacesMovedByAPaintAreStoredAfterItOrToldOnce)
{
    struct Case
    {
        const char *name;
        bool refused;
    };
    const Case cases[] = {{"stored", false}, {"refused", true}};
    TPedigree &pedigree = window().Pedigree();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The family as placed far left, its lines past the edge: in memory only.
        pedigree.shiftObjects({-60 * settings().SeparationUnits(), 0}, true);
        const QStringList placedLeft = familyOnScreen(pedigree);
        const QStringList stored = storedIndividuals(pedigreeDB());
        scriptedPresenter().reset();
        for (int i = 0; i < 8; ++i)
            scriptedPresenter().answerMessage(mrOk);
        std::optional<TFreshInstance<TStatementRecorder>> refusing;
        if (c.refused)
            refusing.emplace([](const QString &sql, const QVariantList &) {
                return !sql.trimmed().startsWith(q("UPDATE individuals"), Qt::CaseInsensitive);
            });

        EXPECT_NO_THROW(paintedTexts());
        EXPECT_TRUE(scriptedPresenter().messages.empty()) << "nothing is told in the paint";
        EXPECT_EQ(storedIndividuals(pedigreeDB()), stored);
        const QStringList drawn = familyOnScreen(pedigree);
        EXPECT_NE(drawn, placedLeft) << "the family moved right";

        QCoreApplication::sendPostedEvents(fWindow.get());
        int plain = 0;
        for (const TMessageRequest &message : scriptedPresenter().messages)
            if (message.instruction == q("The change could not be stored in the database."))
                ++plain;
        EXPECT_EQ(plain, c.refused ? 1 : 0);
        EXPECT_EQ(familyOnScreen(pedigree), drawn);
        const int toldAfterPaint = int(scriptedPresenter().messages.size());
        EXPECT_NO_THROW(paintedTexts());
        QCoreApplication::sendPostedEvents(fWindow.get());
        EXPECT_EQ(int(scriptedPresenter().messages.size()), toldAfterPaint);
        EXPECT_EQ(familyOnScreen(pedigree), drawn);
        refusing.reset();
        // Stored as drawn, or left as they were.
        if (c.refused) {
            EXPECT_EQ(storedIndividuals(pedigreeDB()), stored);
        } else {
            EXPECT_NE(storedIndividuals(pedigreeDB()), stored);
            for (const char *id : {"10011", "10013", "10017"})
                EXPECT_EQ(column("pX", person(id)).toInt(), person(id).col()) << id;
        }
    }
}
