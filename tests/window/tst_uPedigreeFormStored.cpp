#include "TEditingInDatabase.h"
#include "TRecordingCanvas.h"
#include "TRefusedStepSequences.h"
#include "TScriptedPresenter.h"
#include "database/uPedigreeDB.h"
#include "dataentry/forms/uIndDataForm.h"
#include "dataentry/forms/uManifestationsPage.h"
#include "foundation/uAttributes.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uDrawingOriginScope.h"
#include "model/uAnnotations.h"
#include "model/uManifestations.h"
#include "model/uModelForms.h"
#include "model/uPartnershipEditor.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "model/uTestResults.h"
#include "window/forms/uHideUnhide.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uUndoManager.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTableWidget>
#include <QTabWidget>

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

QStringList familyOnScreen(TPedigree &pedigree);

class StoredFamilyWindow : public FormEditingInDatabase
{
protected:
    TSymbol &person(const char *id)
    {
        const int idx = indexOfID(id);
        EXPECT_GE(idx, 0) << id;
        return *window().Pedigree().getSymbol(idx);
    }
    /**
     * The individual data form in place of the window's, and `run` for each case with 10014
     * selected alone and the family on screen as it was then.
     */
    template <typename Cases, typename Run> void eachOnTheDataForm(const Cases &cases, Run run)
    {
        TIndDataForm form(fWindow.get());
        form.basePedigree = &window().Pedigree();
        const TScopedInstance<IModelForms> formInPlace(form);
        for (const auto &c : cases) {
            SCOPED_TRACE(c.name);
            selectAlone("10014");
            run(c, familyOnScreen(window().Pedigree()));
        }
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
        rows << q("%1 %12 shown%2 info%3 s%4 a%5 pb%6 p%7 t%8 @%9,%10 anchor%11 m%13 d%14")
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
                    .arg(s.anchorToSymbol())
                    .arg(s.FirstName())
                    .arg(s.MumID())
                    .arg(s.DadID());
    }
    return rows;
}

/**
 * The rest of the drawing an edit may change: each annotation's place, anchor, row and text,
 * each individual's marks, and the individuals drawn off their generation's row.
 */
QStringList restOfDrawing(TPedigree &pedigree)
{
    QStringList rows;
    for (int k = 0; k < pedigree.numAnnotations(); ++k) {
        const TAnnotation &a = *pedigree.getAnnotation(k);
        // Where it stands in the drawing, as the next paint measures it, however scrolled.
        const TRect placed = a.calculatedPosition();
        rows << q("%1 @%2,%3 anchor%4 %5,%6 %7 drawn at %8,%9")
                    .arg(a.PedigreeDBID())
                    .arg(a.position().X)
                    .arg(a.position().Y)
                    .arg(a.anchorToSymbol())
                    .arg(a.anchorXDev())
                    .arg(a.anchorYDev())
                    .arg(QString::fromLatin1(a.stream()))
                    .arg(placed.Left)
                    .arg(placed.Top);
    }
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        rows << q("marks %1").arg(pedigree.getSymbol(i)->SymbolSet().mask());
    for (const auto &pair : pedigree.GenerationDeviationPairs())
        rows << q("off its row %1 by %2").arg(pair->SymID()).arg(pair->Deviation());
    return rows;
}

/**
 * The individual data form for the selection, by F6 or by a double-click, on which the user
 * types a first name and presses OK; meanwhile runs while the form is open.
 */
void typedOnIndividualForm(TPedigreeForm &window,
                           bool byDoubleClick,
                           const std::function<void()> &meanwhile = {})
{
    TIndDataForm form(&window);
    form.basePedigree = &window.PedigreeObject().Pedigree();
    const TScopedInstance<IModelForms> formInPlace(form);
    // The form comes before the messages the failure brings.
    scriptedPresenter().reset();
    scriptedPresenter().answerModal([&meanwhile](QDialog &dialog) {
        if (meanwhile)
            meanwhile();
        dialog.findChild<QLineEdit *>(q("propFirstName"))->setText(q("Typed"));
        dialog.findChild<QPushButton *>(q("OKBtn"))->click();
        return dialog.result();
    });
    for (int i = 0; i < 8; ++i)
        scriptedPresenter().answerMessage(mrOk);
    if (byDoubleClick)
        window.DisplayBoxDblClick();
    else
        window.FormKeyUp(Qt::Key_F6, {});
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

// The database refuses every change of an individual's row (or of a drawn object's row) while
// the family is open: each edit of marks, places and annotations says in plain words that the
// change could not be stored, and the family on screen, its stored rows and Undo are as they
// were before it.
TEST_F(StoredFamilyWindow, AnEditWhoseRowIsRefusedIsToldAndTakenBack)
{
    struct Case
    {
        const char *name;
        const char *selected;
        std::function<void(TPedigreeForm &)> run;
        // The statements refused, by how they begin; with a row, only the one on that row.
        const char *refused = "UPDATE individuals";
        int row = -1;
    };
    // The note added below (the last one), or the stored note 941, joins the selection.
    const auto selectNote = [](TPedigreeForm &f, bool stored = false) {
        f.repaintDrawing();
        TPedigree &pedigree = f.PedigreeObject().Pedigree();
        TAnnotation *note = pedigree.getAnnotation(pedigree.numAnnotations() - 1);
        for (int k = 0; stored && k < pedigree.numAnnotations(); ++k)
            if (pedigree.getAnnotation(k)->PedigreeDBID() == 941)
                note = pedigree.getAnnotation(k);
        const TRect box = note->objectRect();
        pedigree.checkObjectsSelected(true, TRect{box.Left, box.Top, box.Left, box.Top});
        ASSERT_EQ(pedigree.getSelection(pedigree.numSelectedObjects() - 1), note);
    };
    const auto drag = [](TPedigreeForm &f, int dy) {
        f.repaintDrawing();
        const TRect box = f.PedigreeObject().firstSelectedSymbol()->objectRect();
        const TPoint at{(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2};
        f.DisplayBoxMouseDown(Qt::LeftButton, Qt::NoModifier, at.X, at.Y);
        f.DisplayBoxMouseMove(Qt::NoModifier, at.X + 40, at.Y + dy);
        f.DisplayBoxMouseUp(Qt::LeftButton, Qt::NoModifier, at.X + 40, at.Y + dy);
    };
    // The editor comes before the messages the failure brings.
    const auto editorGives = [](const char *text) {
        scriptedPresenter().reset();
        scriptedPresenter().answerModal([text](QDialog &dialog) {
            dynamic_cast<IAnnotationEditor &>(dialog).annotationStream() = QByteArray(text);
            return int(mrOk);
        });
        for (int i = 0; i < 8; ++i)
            scriptedPresenter().answerMessage(mrOk);
    };
    const auto storedNotes = [this] {
        return scalar(q("SELECT GROUP_CONCAT(ObjectID || ':' || pX || ',' || pY || ':' || "
                        "COALESCE(lockToSymbol, '') || ':' || COALESCE(content, ''), '|') "
                        "FROM PedigreeObjects"));
    };
    // What is selected, individuals and notes, by their stored ids.
    const auto selection = [](TPedigreeForm &f) {
        TPedigree &pedigree = f.PedigreeObject().Pedigree();
        QStringList selected;
        for (int i = 0; i < pedigree.numSelectedObjects(); ++i) {
            TScreenObject *object = pedigree.getSelection(i);
            if (auto *symbol = dynamic_cast<TSymbol *>(object))
                selected << q("individual ") + symbol->getDBID(PedigreeDB);
            else if (auto *note = dynamic_cast<TAnnotation *>(object))
                selected << q("note %1").arg(note->PedigreeDBID());
        }
        selected.sort();
        return selected;
    };
    // The edit runs on what is selected; when it is taken back, the same is selected again.
    const auto selectionKept = [&selection](TPedigreeForm &f, const std::function<void()> &edit) {
        const QStringList before = selection(f);
        edit();
        EXPECT_EQ(selection(f), before);
    };
    // A note of this session, which its editor can open again.
    editorGives("{\\rtf1 Stored note}");
    window().Pedigree().clearSelections();
    fWindow->AnnotationActionExecute();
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
        {"mouse drag", "10014", [&](TPedigreeForm &f) { drag(f, 0); }},
        {"mouse drag to another row", "10014", [&](TPedigreeForm &f) { drag(f, 120); }},
        {"mouse drag with a note",
         "10014",
         [&](TPedigreeForm &f) {
             selectNote(f);
             selectionKept(f, [&] { drag(f, 0); });
         }},
        {"keyboard move with a note",
         "10014",
         [&](TPedigreeForm &f) {
             selectNote(f);
             selectionKept(
                 f, [&] { f.FormKeyUp(Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier); });
         }},
        {"hide information with two notes",
         "10014",
         [&](TPedigreeForm &f) {
             selectNote(f, true);
             selectNote(f);
             selectionKept(f, [&] { f.HideInfoActionExecute(); });
         }},
        {"mark with a note",
         "10014",
         [&](TPedigreeForm &f) {
             selectNote(f, true);
             selectionKept(f, [&] { f.SymbolsClick(5); });
         }},
        {"mark", "10014", [](TPedigreeForm &f) { f.SymbolsClick(5); }},
        {"note added",
         "10014",
         [&](TPedigreeForm &f) {
             f.PedigreeObject().Pedigree().clearSelections();
             editorGives("{\\rtf1 Another note}");
             f.AnnotationActionExecute();
         },
         "INSERT INTO PedigreeObjects"},
        {"note edited",
         "10014",
         [&](TPedigreeForm &f) {
             f.PedigreeObject().Pedigree().clearSelections();
             selectNote(f);
             editorGives("{\\rtf1 Changed}");
             f.DisplayBoxDblClick();
         },
         "UPDATE pedigreeObjects"},
        {"note emptied",
         "10014",
         [&](TPedigreeForm &f) {
             f.PedigreeObject().Pedigree().clearSelections();
             selectNote(f);
             editorGives("");
             f.AnnotationActionExecute();
         },
         "DELETE FROM PedigreeObjects"},
        {"note deleted",
         "10014",
         [&](TPedigreeForm &f) {
             f.PedigreeObject().Pedigree().clearSelections();
             selectNote(f);
             f.FormKeyUp(Qt::Key_Delete, {});
         },
         "DELETE FROM PedigreeObjects"},
        // The last selected goes first: the second deletion is refused after the first was done.
        {"two notes deleted",
         "10014",
         [&](TPedigreeForm &f) {
             f.PedigreeObject().Pedigree().clearSelections();
             selectNote(f, true);
             selectNote(f);
             selectionKept(f, [&] { f.FormKeyUp(Qt::Key_Delete, {}); });
         },
         "DELETE FROM PedigreeObjects",
         941},
        {"individual data form",
         "10014",
         [](TPedigreeForm &f) { typedOnIndividualForm(f, false); }},
        // The window under the form is painted scrolled elsewhere while the edit is under way.
        {"individual data form over a scrolled drawing",
         "10014",
         [](TPedigreeForm &f) {
             typedOnIndividualForm(f, false, [&f] {
                 const TDrawingOriginScope scrolled(-400, -100);
                 TRecordingCanvas canvas;
                 f.PedigreeObject().PaintTo(canvas);
             });
         }},
        {"individual data form by double-click",
         "10017",
         [](TPedigreeForm &f) { typedOnIndividualForm(f, true); }},
        {"links broken", "10014", [](TPedigreeForm &f) { f.BreakPedigreeLinksActionExecute(); }},
        {"unhide all", "10014", [](TPedigreeForm &f) { f.ShowAllActionExecute(); }},
        {"proband by key",
         "10014",
         [](TPedigreeForm &f) { f.FormKeyUp(Qt::Key_R, Qt::ControlModifier); }},
        {"the only proband by key",
         "10013",
         [](TPedigreeForm &f) { f.FormKeyUp(Qt::Key_R, Qt::ShiftModifier | Qt::ControlModifier); }},
        {"hidden on the hide and show form",
         "10014",
         [](TPedigreeForm &f) {
             const int idx = f.PedigreeObject().Pedigree().indexOfSymbol(
                 f.PedigreeObject().firstSelectedSymbol());
             scriptedPresenter().reset();
             scriptedPresenter().answerModal([idx](QDialog &dialog) {
                 auto *list = dialog.findChild<QListWidget *>(q("HiddenCheckList"));
                 for (int i = 0; i < list->count(); ++i)
                     if (list->item(i)->text().section(QLatin1Char('-'), 0, 0).trimmed().toInt()
                         == idx)
                         list->item(i)->setCheckState(Qt::Checked);
                 dialog.findChild<QPushButton *>(q("OKBtn"))->click();
                 return dialog.result();
             });
             for (int i = 0; i < 8; ++i)
                 scriptedPresenter().answerMessage(mrOk);
             TWindowHideUnhideForm hideUnhide;
             const TScopedInstance<IHideUnhideForm> formInPlace(hideUnhide);
             f.HideUnhideActionExecute();
             EXPECT_EQ(scriptedPresenter().modals, std::vector<QString>{q("THideUnhideForm")});
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        selectAlone(c.selected);
        TPedigree &pedigree = window().Pedigree();
        const QStringList family = familyOnScreen(pedigree);
        const QStringList notes = restOfDrawing(pedigree);
        const QStringList stored = storedIndividuals(pedigreeDB());
        const QVariant notesStored = storedNotes();
        const int steps = undoManager() ? undoManager()->CanUndo() : -1;
        scriptedPresenter().reset();
        for (int i = 0; i < 8; ++i)
            scriptedPresenter().answerMessage(mrOk);
        {
            const QString refused = q(c.refused);
            const TFreshInstance<TStatementRecorder> refusing(
                [&refused, &c](const QString &sql, const QVariantList &values) {
                    return !sql.trimmed().startsWith(refused, Qt::CaseInsensitive)
                           || (c.row != -1 && (values.isEmpty() || values[0].toInt() != c.row));
                });
            c.run(*fWindow);
        }
        int plain = 0;
        QStringList told;
        for (const TMessageRequest &message : scriptedPresenter().messages) {
            if (message.instruction == q("The change could not be stored in the database."))
                ++plain;
            told << message.title + u'|' + message.instruction + u'|' + message.content;
        }
        EXPECT_EQ(plain, 1);
        // The database's own report is told once too, not again for every object written.
        QStringList toldOnce = told;
        toldOnce.removeDuplicates();
        EXPECT_EQ(toldOnce, told);
        EXPECT_EQ(familyOnScreen(pedigree), family);
        EXPECT_EQ(restOfDrawing(pedigree), notes);
        EXPECT_EQ(storedIndividuals(pedigreeDB()), stored);
        EXPECT_EQ(storedNotes(), notesStored);
        EXPECT_EQ(undoManager() ? undoManager()->CanUndo() : -1, steps);
    }
}

namespace {

/** The couples in the window with the values the partnership form edits. */
QStringList couplesOnScreen(TPedigree &pedigree)
{
    QStringList rows;
    for (int r = 0; r < pedigree.numRelationships(); ++r) {
        const TRelationship &couple = *pedigree.getRelationship(r);
        rows << q("%1+%2 #%3 %4 [%5]")
                    .arg(couple.Mum() ? couple.Mum()->getDBID(PedigreeDB) : QString(),
                         couple.Dad() ? couple.Dad()->getDBID(PedigreeDB) : QString())
                    .arg(couple.PedigreeDBID())
                    .arg(couple.name(), couple.Comments());
    }
    rows.sort();
    return rows;
}

/** Every stored partnership, its columns joined. */
QStringList storedCouples(const QSqlDatabase &db)
{
    QStringList rows;
    QSqlQuery query(db);
    EXPECT_TRUE(query.exec(q("SELECT * FROM Relationships ORDER BY RelationshipID")));
    while (query.next()) {
        QStringList cells;
        for (int c = 0; c < query.record().count(); ++c)
            cells << query.value(c).toString();
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

/** The partnership form, on which the user renames the couple and presses OK. */
class TRenamingPartnershipForm final : public IPartnershipEditor
{
public:
    int editPartnership(TFamAttributes &attributes, setRelInfo &changed) override
    {
        attributes.setName(q("Renamed"));
        changed = setRelInfo{riUserMarriageID};
        return mrOk;
    }
};

} // namespace

// The database refuses every change of a partnership's row: editing or removing the selected
// individual's partnership says once that the change could not be stored, and the couples on
// screen, the stored partnerships and Undo are as they were.
TEST_F(StoredFamilyWindow, APartnershipEditWhoseRowIsRefusedIsToldAndTakenBack)
{
    struct Case
    {
        const char *name;
        std::function<void(TPedigreeForm &)> run;
    };
    const Case cases[] = {
        {"edited",
         [](TPedigreeForm &f) {
             TRenamingPartnershipForm renaming;
             const TScopedInstance<IPartnershipEditor> formInPlace(renaming);
             f.EditMarriageActionExecute();
         }},
        {"removed", [](TPedigreeForm &f) { f.DeleteMarriageActionExecute(); }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // 10013's partnership with 10017 has no children.
        selectAlone("10013");
        TPedigree &pedigree = window().Pedigree();
        const QStringList couples = couplesOnScreen(pedigree);
        const QStringList family = familyOnScreen(pedigree);
        const QStringList stored = storedCouples(pedigreeDB());
        const int steps = undoManager() ? undoManager()->CanUndo() : -1;
        scriptedPresenter().reset();
        for (int i = 0; i < 8; ++i)
            scriptedPresenter().answerMessage(mrOk);
        {
            const TFreshInstance<TStatementRecorder> refusing(
                [](const QString &sql, const QVariantList &) {
                    return !sql.contains(q("Relationships"), Qt::CaseInsensitive)
                           || sql.trimmed().startsWith(q("SELECT"), Qt::CaseInsensitive);
                });
            c.run(*fWindow);
        }
        int plain = 0;
        for (const TMessageRequest &message : scriptedPresenter().messages)
            if (message.instruction == q("The change could not be stored in the database."))
                ++plain;
        EXPECT_EQ(plain, 1);
        EXPECT_EQ(couplesOnScreen(pedigree), couples);
        EXPECT_EQ(familyOnScreen(pedigree), family);
        EXPECT_EQ(storedCouples(pedigreeDB()), stored);
        EXPECT_EQ(undoManager() ? undoManager()->CanUndo() : -1, steps);
    }
}

// Undo and Redo of a stored deletion while the database refuses every change of an
// individual's row: each says once that the change could not be stored, and the family on
// screen, its stored rows and the steps of Undo and Redo are as they were.
TEST_F(StoredFamilyWindow, AnUndoOrRedoWhoseRowIsRefusedKeepsTheFamilyAndItsStep)
{
    selectAlone("10014");
    fWindow->DeleteSymbolClick();
    ASSERT_EQ(undoManager()->CanUndo(), 1);
    for (const bool undo : {true, false}) {
        SCOPED_TRACE(undo ? "undo" : "redo");
        if (!undo) {
            // Stored: the deletion can now be done again.
            scriptedPresenter().reset();
            fWindow->UndoActionExecute();
            ASSERT_EQ(undoManager()->CanRedo(), 1);
        }
        TPedigree &pedigree = window().Pedigree();
        const QStringList family = familyOnScreen(pedigree);
        const QStringList stored = storedIndividuals(pedigreeDB());
        const int undoSteps = undoManager()->CanUndo();
        const int redoSteps = undoManager()->CanRedo();
        scriptedPresenter().reset();
        for (int i = 0; i < 8; ++i)
            scriptedPresenter().answerMessage(mrOk);
        {
            const TFreshInstance<TStatementRecorder> refusing(
                [](const QString &sql, const QVariantList &) {
                    return !sql.trimmed().startsWith(q("UPDATE individuals"), Qt::CaseInsensitive);
                });
            if (undo)
                fWindow->UndoActionExecute();
            else
                fWindow->RedoActionExecute();
        }
        int plain = 0;
        for (const TMessageRequest &message : scriptedPresenter().messages)
            if (message.instruction == q("The change could not be stored in the database."))
                ++plain;
        EXPECT_EQ(plain, 1);
        EXPECT_EQ(familyOnScreen(pedigree), family);
        EXPECT_EQ(storedIndividuals(pedigreeDB()), stored);
        EXPECT_EQ(undoManager()->CanUndo(), undoSteps);
        EXPECT_EQ(undoManager()->CanRedo(), redoSteps);
    }
}

// A disease new to the family, chosen on the individual data form whose individual's row is
// then refused: the disease's row and the diagnosis go with the edit, and the key no longer
// names the row, so a later diagnosis of that disease writes the disease again.
TEST_F(StoredFamilyWindow, ADiseaseChosenOnARefusedIndividualFormLeavesNoRowBehind)
{
    selectAlone("10014");
    const TSymbol &individual = person("10014");
    const int diagnoses = individual.numManifestations();
    const QStringList family = familyOnScreen(window().Pedigree());
    const int diseaseRows = scalar(q("SELECT COUNT(*) FROM Manifestations")).toInt();
    const int diagnosisRows = scalar(q("SELECT COUNT(*) FROM IndividualManifestations")).toInt();

    TIndDataForm form(fWindow.get());
    form.basePedigree = &window().Pedigree();
    const TScopedInstance<IModelForms> formInPlace(form);
    scriptedPresenter().reset();
    scriptedPresenter().answerModal([](QDialog &dialog) {
        dialog.findChild<QLineEdit *>(q("propFirstName"))->setText(q("Typed"));
        dialog.findChild<TManifestationsPage *>()->addManifestationText(q("Typed disease"));
        dialog.findChild<QPushButton *>(q("OKBtn"))->click();
        return dialog.result();
    });
    // The diagnosis details form the new row opens.
    scriptedPresenter().answerModal([](QDialog &) { return int(mrCancel); });
    for (int i = 0; i < 8; ++i)
        scriptedPresenter().answerMessage(mrOk);
    {
        const TFreshInstance<TStatementRecorder> refusing(
            [](const QString &sql, const QVariantList &) {
                return !sql.trimmed().startsWith(q("UPDATE individuals"), Qt::CaseInsensitive);
            });
        fWindow->FormKeyUp(Qt::Key_F6, {});
    }

    int plain = 0;
    for (const TMessageRequest &message : scriptedPresenter().messages)
        if (message.instruction == q("The change could not be stored in the database."))
            ++plain;
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(scalar(q("SELECT COUNT(*) FROM Manifestations")).toInt(), diseaseRows);
    EXPECT_EQ(scalar(q("SELECT COUNT(*) FROM IndividualManifestations")).toInt(), diagnosisRows);
    EXPECT_EQ(individual.numManifestations(), diagnoses);
    EXPECT_EQ(familyOnScreen(window().Pedigree()), family);
    const TManifestations &key = Manifestations();
    const TManifestation *typed = nullptr;
    for (int m = 0; m < key.numManifestations(); ++m)
        if (key.getManifestation(m)->description() == q("Typed disease"))
            typed = key.getManifestation(m);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->DBID(), -1);
}

// The individual data form closed with OK while the table of individuals is away (renamed, as a
// lock wait or a busy file makes a statement fail): whatever the user changed on its pages, the
// store fails as one edit, and the user is told the database's report once and, once, that the
// change could not be stored; the family on screen is as it was.
TEST_F(StoredFamilyWindow, AFailedStoreOfTheIndividualFormIsToldOnce)
{
    struct Case
    {
        const char *name;
        std::function<void(QDialog &)> change;
        // A new diagnosis writes the disease's row at once, whose failure is told before the
        // diagnosis' details form opens, which the user closes.
        bool diagnosis = false;
    };
    const Case cases[] = {
        {"a first name",
         [](QDialog &dialog) {
             dialog.findChild<QLineEdit *>(q("propFirstName"))->setText(q("Typed"));
         }},
        {"a first name and comments",
         [](QDialog &dialog) {
             dialog.findChild<QLineEdit *>(q("propFirstName"))->setText(q("Typed"));
             dialog.findChild<QPlainTextEdit *>(q("CommentEB"))->setPlainText(q("A comment"));
         }},
        {"a first name and a disease",
         [](QDialog &dialog) {
             dialog.findChild<QLineEdit *>(q("propFirstName"))->setText(q("Typed"));
             dialog.findChild<TManifestationsPage *>()->addManifestationText(q("Typed disease"));
         },
         true},
    };
    eachOnTheDataForm(cases, [this](const Case &c, const QStringList &family) {
        const QStringList stored = storedIndividuals(pedigreeDB());
        scriptedPresenter().reset();
        scriptedPresenter().answerModal([&c](QDialog &dialog) {
            c.change(dialog);
            dialog.findChild<QPushButton *>(q("OKBtn"))->click();
            return dialog.result();
        });
        if (c.diagnosis) {
            scriptedPresenter().answerMessage(mrOk);
            scriptedPresenter().answerModal([](QDialog &) { return int(mrCancel); });
        }
        for (int i = 0; i < 16; ++i)
            scriptedPresenter().answerMessage(mrOk);
        {
            // Busy: every write is refused.
            const TFreshInstance<TStatementRecorder> refusing(
                [](const QString &sql, const QVariantList &) {
                    const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
                    return verb != q("UPDATE") && verb != q("INSERT") && verb != q("DELETE");
                });
            fWindow->FormKeyUp(Qt::Key_F6, {});
        }

        QStringList told;
        for (const TMessageRequest &message : scriptedPresenter().messages)
            told << toldAs(message);
        EXPECT_EQ(joined(told),
                  joined({q("the database's report"),
                          q("The change could not be stored in the database.")}));
        EXPECT_EQ(familyOnScreen(window().Pedigree()), family);
        EXPECT_EQ(storedIndividuals(pedigreeDB()), stored);
    });
}

// The database gone while the family is open (every table away, so that the lock, the list of
// tests and the individuals can no longer be read), a name typed on the individual data form and
// OK pressed, on whichever page: the first statement that fails is told with the database's
// report, then once that the change could not be stored, and no read of the form that fails after
// it tells its report again. The family on screen is as it was.
TEST_F(StoredFamilyWindow, AFormOverADatabaseGoneTellsItsFailureOnce)
{
    struct Case
    {
        const char *name;
        const char *page;
    };
    const Case cases[] = {
        {"on the first page", "IdentifyingPage"},
        {"after the test results page", "TestResultsTab"},
        {"after the diagnoses page", "ManifestationsTab"},
    };
    {
        QSqlQuery tables(pedigreeDB());
        ASSERT_TRUE(tables.exec(q("SELECT name FROM sqlite_master WHERE type = 'table' AND "
                                  "name NOT LIKE 'sqlite_%'")));
        QStringList names;
        while (tables.next())
            names << tables.value(0).toString();
        for (const QString &name : names)
            ASSERT_TRUE(QSqlQuery(pedigreeDB())
                            .exec(q("ALTER TABLE \"%1\" RENAME TO \"%1_gone\"").arg(name)))
                << name.toStdString();
    }
    eachOnTheDataForm(cases, [this](const Case &c, const QStringList &family) {
        scriptedPresenter().reset();
        // The form reads the list of tests as it opens: that failure is told first.
        scriptedPresenter().answerMessage(mrOk);
        scriptedPresenter().answerModal([&c](QDialog &dialog) {
            auto *pages = dialog.findChild<QTabWidget *>(q("PageControl"));
            pages->setCurrentWidget(dialog.findChild<QWidget *>(q(c.page)));
            pages->setCurrentIndex(0);
            dialog.findChild<QLineEdit *>(q("propFirstName"))->setText(q("Typed"));
            dialog.findChild<QPushButton *>(q("OKBtn"))->click();
            return dialog.result();
        });
        for (int i = 0; i < 16; ++i)
            scriptedPresenter().answerMessage(mrOk);
        fWindow->FormKeyUp(Qt::Key_F6, {});

        QStringList told;
        for (const TMessageRequest &message : scriptedPresenter().messages)
            told << toldAs(message) + q(": ") + message.content.section(q("Error: "), 1);
        EXPECT_EQ(
            joined(told),
            joined({q("the database's report: no such table: Tests Unable to execute statement"),
                    q("The change could not be stored in the database.: ")}));
        EXPECT_EQ(familyOnScreen(window().Pedigree()), family);
    });
}

// The connection itself closed under the open family (the database is still there): the data
// form's first failure is told once, and its report says that the connection is closed, where
// the driver gives no words of its own.
TEST_F(StoredFamilyWindow, AFormOverAClosedConnectionSaysSoOnce)
{
    struct Case
    {
        const char *name;
    };
    const Case cases[] = {{"a name typed"}};
    eachOnTheDataForm(cases, [this](const Case &, const QStringList &family) {
        scriptedPresenter().reset();
        scriptedPresenter().answerModal([](QDialog &dialog) {
            dialog.findChild<QLineEdit *>(q("propFirstName"))->setText(q("Typed"));
            dialog.findChild<QPushButton *>(q("OKBtn"))->click();
            return dialog.result();
        });
        for (int i = 0; i < 16; ++i)
            scriptedPresenter().answerMessage(mrOk);
        pedigreeDB().close();
        fWindow->FormKeyUp(Qt::Key_F6, {});
        ASSERT_TRUE(pedigreeDB().open());

        QStringList told;
        for (const TMessageRequest &message : scriptedPresenter().messages)
            told << toldAs(message) + q(": ") + message.content.section(q("Error: "), 1);
        EXPECT_EQ(joined(told),
                  joined({q("the database's report: The connection to the database is closed or "
                            "was lost."),
                          q("The change could not be stored in the database.: ")}));
        EXPECT_EQ(familyOnScreen(window().Pedigree()), family);
    });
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

// Scrolling past the drawing's left edge moves the family: as after a paint, the places are
// stored after the scroll, and when the database refuses them the user is told once and the
// family stays as scrolled.
TEST_F(StoredFamilyWindow, PlacesMovedByScrollingAreStoredAfterItOrToldOnce)
{
    TPedigree &pedigree = window().Pedigree();
    const QStringList stored = storedIndividuals(pedigreeDB());
    scriptedPresenter().reset();
    for (int i = 0; i < 8; ++i)
        scriptedPresenter().answerMessage(mrOk);
    TFreshInstance<TStatementRecorder> refusing([](const QString &sql, const QVariantList &) {
        return !sql.trimmed().startsWith(q("UPDATE individuals"), Qt::CaseInsensitive);
    });
    const QStringList before = familyOnScreen(pedigree);
    fWindow->pedXorigin = 0;
    EXPECT_NO_THROW(fWindow->ScrollBarScroll(Qt::Horizontal, TPedigreeForm::scLineUp, 0));
    const QStringList scrolled = familyOnScreen(pedigree);
    EXPECT_NE(scrolled, before) << "the family moved right";
    EXPECT_TRUE(scriptedPresenter().messages.empty()) << "nothing is told in the scroll";

    QCoreApplication::sendPostedEvents(fWindow.get());
    int plain = 0;
    for (const TMessageRequest &message : scriptedPresenter().messages)
        if (message.instruction == q("The change could not be stored in the database."))
            ++plain;
    EXPECT_EQ(plain, 1);
    EXPECT_EQ(familyOnScreen(pedigree), scrolled);
    EXPECT_EQ(storedIndividuals(pedigreeDB()), stored);
}
