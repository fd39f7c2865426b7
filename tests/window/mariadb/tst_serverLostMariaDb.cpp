#include "TWindowOnServer.h"
#include "TPauseRecorder.h"
#include "model/TFakeModelForms.h"
#include "TMessagesTold.h"
#include "TRecordingCanvas.h"
#include "TScriptedPresenter.h"
#include "database/uBoundQueryModel.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uAgeCodes.h"
#include "dataentry/forms/uIndDataForm.h"
#include "dataentry/forms/uMarkersPage.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "model/uAnnotations.h"
#include "model/uGeneticMarkerBox.h"
#include "model/uGeneticMarkers.h"
#include "model/uManifestationStatus.h"
#include "model/uManifestations.h"
#include "model/uModelForms.h"
#include "model/uPartnershipEditor.h"
#include "model/uPedigree.h"
#include "model/uPedigreeBox.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "window/forms/uHideUnhide.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uQuickIndForm.h"
#include "window/uPedigreeObject.h"
#include "window/uQuickEditForms.h"
#include "window/uStructureUtils.h"
#include "window/uUndoManager.h"

#include <QCoreApplication>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QObject>
#include <QPushButton>
#include <QSqlError>
#include <QSqlQuery>
#include <QTableView>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <utility>

// The pedigree window on the stored family "10" on the loopback server, whose database is
// dropped, or whose connection is killed, through a second connection while the family is
// open: every kind of edit tells the user the database's error and that the change could not
// be stored, the window goes on, and the edit is taken back whole: the family is the one
// before it and Undo has no step of it.

namespace {

class ServerLostMariaDb;

enum class TLoss {
    databaseDropped, // the tables are gone, the server answers
    connectionKilled // the server ends the window's connection
};

struct TLostEdit
{
    const char *name;
    // Who is selected before the edit, by database id.
    std::vector<const char *> selected;
    std::function<void(ServerLostMariaDb &)> run;
    TLoss loss = TLoss::databaseDropped;
    // What the user did before the server was lost, if anything.
    std::function<void(ServerLostMariaDb &)> before = {};
};

class ServerLostMariaDb : public ::testing::TestWithParam<TLostEdit>,
                          public TWindowOnServer
{
public:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startOnServer(QStringLiteral("lineacor_server_lost")));
        ASSERT_NO_FATAL_FAILURE(openFamilyTen());
    }
    void TearDown() override
    {
        endOnServer();
    }

    TPedigreeObject &window() { return fWindow->PedigreeObject(); }
    TPedigreeForm &form() { return *fWindow; }
    TPedigree &pedigree() { return window().Pedigree(); }
    int indexOfID(const char *id)
    {
        for (int i = 0; i < pedigree().numSymbols(); ++i)
            if (pedigree().getSymbol(i)->getDBID(PedigreeDB) == QLatin1String(id))
                return i;
        return -1;
    }
    void select(const std::vector<const char *> &who)
    {
        pedigree().clearSelections();
        bool add = false;
        for (const char *one : who) {
            const int idx = indexOfID(one);
            ASSERT_GE(idx, 0) << one;
            pedigree().selectSymbol(idx, add);
            add = true;
        }
    }
    /** The messages told, one a line. */
    static QString told() { return messagesTold(); }
    /** The family in the window, individual by individual: what an edit may change. */
    QStringList family()
    {
        QStringList rows;
        for (int i = 0; i < pedigree().numSymbols(); ++i) {
            const TSymbol *s = pedigree().getSymbol(i);
            rows << QStringLiteral("%1 %2 b%14 m%3 d%4 t%5 p%6 del%7 shown%8 info%9 s%10 pb%11 "
                                   "@%12,%13 a%15 x%16 n%17 ni%18")
                        .arg(s->getDBID(PedigreeDB), s->FirstName())
                        .arg(s->MumID())
                        .arg(s->DadID())
                        .arg(s->TwinID())
                        .arg(s->PregnancyNum())
                        .arg(s->isDeleted())
                        .arg(s->visible())
                        .arg(s->HideInfo())
                        .arg(int(s->IndState()))
                        .arg(int(s->probandStatus()))
                        .arg(s->position().X)
                        .arg(s->position().Y)
                        .arg(s->DOB().AsString())
                        .arg(int(s->AdoptionStatus()))
                        .arg(int(s->sex()))
                        .arg(s->numIndsRepresented())
                        .arg(s->NoIssue());
        }
        for (int k = 0; k < pedigree().numAnnotations(); ++k) {
            const TAnnotation *a = pedigree().getAnnotation(k);
            rows << QStringLiteral("note %1 @%2,%3 a%4 x%5,%6 %7")
                        .arg(a->PedigreeDBID())
                        .arg(a->position().X)
                        .arg(a->position().Y)
                        .arg(a->anchorToSymbol())
                        .arg(a->anchorXDev())
                        .arg(a->anchorYDev())
                        .arg(QString::fromLatin1(a->stream().toHex()));
        }
        for (int i = 0; i < pedigree().numSymbols(); ++i)
            rows << QStringLiteral("marks %1").arg(pedigree().getSymbol(i)->SymbolSet().mask());
        for (int i = 0; i < pedigree().numSymbols(); ++i) {
            const TSymbol &s = *pedigree().getSymbol(i);
            QStringList diagnoses;
            for (int d = 0; d < s.numManifestations(); ++d)
                diagnoses << QString::number(s.getManifestation(d)->ID());
            rows << QStringLiteral("diagnoses %1: %2").arg(i).arg(diagnoses.join(u','));
        }
        QStringList key;
        for (int d = 0; d < Manifestations().numManifestations(); ++d)
            if (const TManifestation *disease = Manifestations().getManifestation(d))
                key << QStringLiteral("%1#%2").arg(disease->description()).arg(disease->DBID());
        rows << QStringLiteral("key %1").arg(key.join(u'|'));
        const TGeneticMarkerBox &markerKey = geneticMarkerBox();
        rows << QStringLiteral("marker key %1 @%2,%3 [%4,%5]")
                    .arg(markerKey.PedigreeDBID())
                    .arg(markerKey.position().X)
                    .arg(markerKey.position().Y)
                    .arg(markerKey.posX())
                    .arg(markerKey.posY());
        const TRect box = pedigreeBox().objectRect();
        rows << QStringLiteral("pedigree box @%1,%2 %3,%4")
                    .arg(pedigreeBox().position().X)
                    .arg(pedigreeBox().position().Y)
                    .arg(box.Left)
                    .arg(box.Top);
        return rows;
    }

    /** The marker key and the pedigree box, shown to the right of the family. */
    static std::vector<TDrawnBox *> keyAndBox()
    {
        return {&geneticMarkerBox(), &pedigreeBox()};
    }
    void placeKeyAndBox()
    {
        form().repaintDrawing();
        int x = 0;
        for (int i = 0; i < pedigree().numSymbols(); ++i)
            x = std::max(x, pedigree().getSymbol(i)->objectRect().Right);
        for (TDrawnBox *box : keyAndBox()) {
            x += 40;
            box->setVisible(true);
            box->setObjectRect(TRect{x, 20, x + 20, 40});
            box->setPosition(TPoint{x, 20});
        }
    }
    /** The marker key and the pedigree box join the selection, as a band over them adds them. */
    void selectKeyAndBox()
    {
        for (TDrawnBox *box : keyAndBox()) {
            const TRect r = box->objectRect();
            pedigree().checkObjectsSelected(true, TRect{r.Left + 1, r.Top + 1, r.Left + 1, r.Top + 1});
            ASSERT_EQ(pedigree().getSelection(pedigree().numSelectedObjects() - 1), box);
        }
    }

    /**
     * The stored annotation (the one added last for -1) added to the selection, as a band over
     * its corner adds it.
     */
    void selectAnnotation(int objectID)
    {
        form().repaintDrawing();
        TAnnotation *found = nullptr;
        for (int k = 0; k < pedigree().numAnnotations(); ++k)
            if (objectID == -1 || pedigree().getAnnotation(k)->PedigreeDBID() == objectID)
                found = pedigree().getAnnotation(k);
        ASSERT_NE(found, nullptr) << objectID;
        const int symbols = pedigree().numSymbolsSelected();
        const TPoint corner = found->objectRect().topLeft();
        pedigree().checkObjectsSelected(true, TRect{corner.X, corner.Y, corner.X, corner.Y});
        ASSERT_EQ(pedigree().AnnotationSelected(), found);
        ASSERT_EQ(pedigree().numSymbolsSelected(), symbols);
    }

    /** The selection dragged with the mouse, taken at the individual, dx pixels across. */
    /** The first disease of the manifestations panel given to the selection, at age 31. */
    void addDiagnosisFromThePanel()
    {
        TFakeModelForms forms;
        forms.fillDiagnosis = [](TManifestationStatuses &statuses) {
            statuses.setAgeDiagnosed(1, textToAgeCode(QStringLiteral("31")));
        };
        form().setManifestationsPanel();
        ASSERT_GT(form().manifestationsPanelCaptions().size(), 1);
        form().diagnosisItem(1, Qt::NoModifier);
        EXPECT_FALSE(forms.shown.empty());
    }
    void drag(const char *id, int dx)
    {
        form().repaintDrawing();
        const int idx = indexOfID(id);
        ASSERT_GE(idx, 0) << id;
        const TRect box = pedigree().getSymbol(idx)->objectRect();
        const TPoint at{(box.Left + box.Right) / 2, (box.Top + box.Bottom) / 2};
        form().DisplayBoxMouseDown(Qt::LeftButton, Qt::NoModifier, at.X, at.Y);
        form().DisplayBoxMouseMove(Qt::NoModifier, at.X + dx, at.Y);
        form().DisplayBoxMouseUp(Qt::LeftButton, Qt::NoModifier, at.X + dx, at.Y);
    }

    /** A note added with the window's "Annotation..." and stored, before anything fails. */
    static void addNote(ServerLostMariaDb &t)
    {
        editorGives("{\\rtf1 Stored note}");
        t.form().AnnotationActionExecute();
        ASSERT_GE(t.pedigree().getAnnotation(t.pedigree().numAnnotations() - 1)->PedigreeDBID(), 0);
        t.pedigree().clearSelections();
    }

    /**
     * The annotation editor, in which the user writes the text and presses OK; it comes before
     * the messages the failure brings.
     */
    static void editorGives(const char *text)
    {
        scriptedPresenter().reset();
        scriptedPresenter().answerModal([text](QDialog &dialog) {
            dynamic_cast<IAnnotationEditor &>(dialog).annotationStream() = QByteArray(text);
            return int(mrOk);
        });
        for (int i = 0; i < 16; ++i)
            scriptedPresenter().answerMessage(mrOk);
    }

    static int undoSteps() { return undoManager() ? undoManager()->CanUndo() : -1; }

    /**
     * Key I in quick-edit mode: the quick individual form, in which the user types a first name
     * and a date of birth and presses OK.
     */
    void quickEdit()
    {
        const TScopedInstance<TQuickIndividualFormMaker> makerInPlace(fQuickFormMaker);
        if (settings().QuickEdit())
            window().updateQuickEdit();
        window().updateQuickEdit();
        // The form comes before the messages the failure brings.
        scriptedPresenter().reset();
        scriptedPresenter().answerModal([](QDialog &quick) {
            quick.findChild<QLineEdit *>(QStringLiteral("FNEB"))->setText(QStringLiteral("Quinn"));
            quick.findChild<QLineEdit *>(QStringLiteral("DOBEB"))->setText(QStringLiteral("1970"));
            quick.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
            return quick.result();
        });
        for (int i = 0; i < 16; ++i)
            scriptedPresenter().answerMessage(mrOk);
        form().FormKeyUp(Qt::Key_I, Qt::NoModifier);
        window().updateQuickEdit();
        EXPECT_EQ(scriptedPresenter().modals,
                  std::vector<QString>{QStringLiteral("TQuickIndForm")});
    }

    /**
     * The additional quick edit form, in which the user makes the individual a man standing for
     * three and presses OK.
     */
    void additionalEdit()
    {
        struct TAnsweringForm final : IAdditionalEditForm
        {
            int showAdditionalEdit(TSymbol &sym, bool) override
            {
                sym.setSex(male);
                sym.setNumIndsRepresented(3);
                return mrOk;
            }
        } answering;
        const TScopedInstance<IAdditionalEditForm> formInPlace(answering);
        form().AddActionExecute();
    }

    /** The server ends the window's connection, as when it stops under the open family. */
    ::testing::AssertionResult killWindowConnection()
    {
        QSqlQuery id(fModule->PedigreeDBConnection.database());
        if (!id.exec(QStringLiteral("SELECT CONNECTION_ID()")) || !id.next())
            return ::testing::AssertionFailure() << id.lastError().text().toStdString();
        return onMariaDbServer(fServer, QStringLiteral("KILL ") + id.value(0).toString());
    }

    int fUndoSteps = 0;
    TQuickIndividualFormMaker fQuickFormMaker = quickIndFormMaker();
};

TEST_P(ServerLostMariaDb, theErrorIsToldAndTheWindowGoesOn)
{
    const TLostEdit &edit = GetParam();
    if (edit.before) {
        ASSERT_NO_FATAL_FAILURE(edit.before(*this));
    }
    ASSERT_NO_FATAL_FAILURE(select(edit.selected));
    const QStringList before = family();
    fUndoSteps = undoSteps();
    if (edit.loss == TLoss::connectionKilled) {
        ASSERT_TRUE(killWindowConnection());
    } else {
        ASSERT_TRUE(onMariaDbServer(fServer, QStringLiteral("DROP DATABASE lineacor_server_lost")));
    }

    scriptedPresenter().reset();
    for (int i = 0; i < 16; ++i)
        scriptedPresenter().answerMessage(mrOk);
    edit.run(*this);

    // The database's error was told, then, once, in plain words that the change was not
    // stored, with the database's reason after it.
    EXPECT_TRUE(told().contains(QStringLiteral("An error occurred in the")))
        << told().toStdString();
    if (edit.loss == TLoss::databaseDropped) {
        EXPECT_TRUE(told().contains(QStringLiteral("doesn't exist"))) << told().toStdString();
    }
    int plain = 0;
    for (const TMessageRequest &message : scriptedPresenter().messages) {
        if (message.instruction
            == QLatin1String("The change could not be stored in the database.")) {
            ++plain;
            EXPECT_FALSE(message.content.trimmed().isEmpty()) << "the reason is told";
        }
    }
    EXPECT_EQ(plain, 1) << told().toStdString();
    // The window goes on: it paints, and the family is the one before the edit.
    form().repaintDrawing();
    EXPECT_EQ(family().join(QLatin1Char('\n')).toStdString(),
              before.join(QLatin1Char('\n')).toStdString());
    // Undo has no step of the edit that was taken back.
    EXPECT_EQ(fUndoSteps, undoSteps());
}

void PrintTo(const TLostEdit &edit, std::ostream *os)
{
    *os << edit.name;
}

/** What is selected, individuals and annotations, by their stored ids. */
QStringList selection(ServerLostMariaDb &t)
{
    QStringList selected;
    for (int i = 0; i < t.pedigree().numSelectedObjects(); ++i) {
        TScreenObject *object = t.pedigree().getSelection(i);
        if (auto *symbol = dynamic_cast<TSymbol *>(object))
            selected << QStringLiteral("individual ") + symbol->getDBID(PedigreeDB);
        else if (auto *note = dynamic_cast<TAnnotation *>(object))
            selected << QStringLiteral("note %1").arg(note->PedigreeDBID());
    }
    selected.sort();
    return selected;
}

/** The edit runs on what is selected; when it is taken back, the same is selected again. */
void selectionKept(ServerLostMariaDb &t, const std::function<void()> &edit)
{
    const QStringList before = selection(t);
    edit();
    EXPECT_EQ(selection(t), before);
}

// 10011 and 10012 are the grandparents, 10013, 10014 and 10016 their children; 10013 has a
// childless partnership with 10017; 10013 and 10014 are twins; 10015 (hidden) and 10016
// (deleted) are left alone.
const TLostEdit kLostEdits[] = {
    {"addChild",
     {"10013", "10017"},
     [](ServerLostMariaDb &t) { t.form().AddSonActionExecute(Qt::NoModifier); }},
    {"addSibling", {"10013"}, [](ServerLostMariaDb &t) { t.form().AddSisRActionExecute(); }},
    {"addPartner", {"10013"}, [](ServerLostMariaDb &t) { t.form().AddPartnerRActionExecute(); }},
    {"addParents", {"10011"}, [](ServerLostMariaDb &t) { t.form().AddParentActionExecute(); }},
    {"addMother", {"10017"}, [](ServerLostMariaDb &t) { t.form().AddMotherActionExecute(); }},
    {"delete", {"10014"}, [](ServerLostMariaDb &t) { t.form().DeleteSymbolClick(); }},
    {"hide", {"10014"}, [](ServerLostMariaDb &t) { t.form().HideSymbolActionExecute(); }},
    {"hideInfo", {"10014"}, [](ServerLostMariaDb &t) { t.form().HideInfoActionExecute(); }},
    {"shift",
     {"10014"},
     [](ServerLostMariaDb &t) {
         t.form().FormKeyUp(Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
     }},
    {"twinsBroken",
     {"10013"},
     [](ServerLostMariaDb &t) { t.form().BreakPregnancyActionExecute(); }},
    {"aliveDead", {"10014"}, [](ServerLostMariaDb &t) { t.form().AliveDeadActionExecute(); }},
    {"proband", {"10014"}, [](ServerLostMariaDb &t) { t.form().ProbandActionExecute(); }},
    {"adopted", {"10014"}, [](ServerLostMariaDb &t) { t.form().AdoptedActionExecute(); }},
    {"aliveDeadByKey",
     {"10017"},
     [](ServerLostMariaDb &t) { t.form().FormKeyUp(Qt::Key_E, Qt::NoModifier); }},
    {"quickForm", {"10014"}, [](ServerLostMariaDb &t) { t.quickEdit(); }},
    {"additionalForm", {"10014"}, [](ServerLostMariaDb &t) { t.additionalEdit(); }},
    {"sexByKey",
     {"10014"},
     [](ServerLostMariaDb &t) {
         t.form().FormKeyUp(Qt::Key_F, Qt::ShiftModifier | Qt::AltModifier);
     }},
    {"noIssueByKey",
     {"10017"},
     [](ServerLostMariaDb &t) { t.form().FormKeyUp(Qt::Key_N, Qt::ControlModifier); }},
    // The server ends the window's connection: the partner whose insert fails leaves the
    // window, as every other edit is taken back.
    {"addPartnerKilled",
     {"10013"},
     [](ServerLostMariaDb &t) { t.form().AddPartnerRActionExecute(); },
     TLoss::connectionKilled},
    {"hideKilled",
     {"10014"},
     [](ServerLostMariaDb &t) { t.form().HideSymbolActionExecute(); },
     TLoss::connectionKilled},
    {"quickFormKilled",
     {"10014"},
     [](ServerLostMariaDb &t) { t.quickEdit(); },
     TLoss::connectionKilled},
    // Annotations selected with the individuals are selected again after the edit.
    {"hideInfoWithAnnotationSelected",
     {"10014"},
     [](ServerLostMariaDb &t) {
         t.selectAnnotation(941);
         selectionKept(t, [&t] { t.form().HideInfoActionExecute(); });
     }},
    {"dragWithAnnotationSelected",
     {"10014"},
     [](ServerLostMariaDb &t) {
         t.selectAnnotation(941);
         selectionKept(t, [&t] { t.drag("10014", 60); });
     },
     TLoss::connectionKilled},
    // Moves and annotations: a mouse drag (with what moves along), an annotation shifted by the
    // keys, annotations added, edited and deleted, and marks. 941 is the annotation anchored to
    // 10011.
    {"drag", {"10014"}, [](ServerLostMariaDb &t) { t.drag("10014", 60); }},
    {"dragWithAnnotation",
     {"10014"},
     [](ServerLostMariaDb &t) {
         t.selectAnnotation(941);
         t.drag("10014", -60);
     }},
    {"dragKilled",
     {"10014"},
     [](ServerLostMariaDb &t) { t.drag("10014", 60); },
     TLoss::connectionKilled},
    {"shiftWithAnnotation",
     {"10014"},
     [](ServerLostMariaDb &t) {
         t.selectAnnotation(941);
         t.form().FormKeyUp(Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier);
     }},
    {"addAnnotation",
     {},
     [](ServerLostMariaDb &t) {
         t.editorGives("{\\rtf1 A new note}");
         t.form().AnnotationActionExecute();
     }},
    {"addAnnotationByDoubleClick",
     {},
     [](ServerLostMariaDb &t) {
         t.editorGives("{\\rtf1 A new note}");
         t.form().DisplayBoxDblClick();
     }},
    {"editAnnotation",
     {},
     [](ServerLostMariaDb &t) {
         t.selectAnnotation(-1);
         t.editorGives("{\\rtf1 Changed}");
         t.form().AnnotationActionExecute();
     },
     TLoss::databaseDropped,
     ServerLostMariaDb::addNote},
    {"editAnnotationByDoubleClick",
     {},
     [](ServerLostMariaDb &t) {
         t.selectAnnotation(-1);
         t.editorGives("{\\rtf1 Changed}");
         t.form().DisplayBoxDblClick();
     },
     TLoss::databaseDropped,
     ServerLostMariaDb::addNote},
    {"emptyAnnotation",
     {},
     [](ServerLostMariaDb &t) {
         t.selectAnnotation(-1);
         t.editorGives("");
         t.form().AnnotationActionExecute();
     },
     TLoss::databaseDropped,
     ServerLostMariaDb::addNote},
    {"deleteAnnotation",
     {},
     [](ServerLostMariaDb &t) {
         t.selectAnnotation(941);
         t.form().FormKeyUp(Qt::Key_Delete, Qt::NoModifier);
     }},
    {"marks", {"10014", "10013"}, [](ServerLostMariaDb &t) { t.form().SymbolsClick(5); }},
    {"deleteAnnotationKilled",
     {},
     [](ServerLostMariaDb &t) {
         t.selectAnnotation(941);
         t.form().FormKeyUp(Qt::Key_Delete, Qt::NoModifier);
     },
     TLoss::connectionKilled},
    {"dragWithMarkerKeyAndPedigreeBox",
     {"10014"},
     [](ServerLostMariaDb &t) {
         ASSERT_NO_FATAL_FAILURE(t.selectKeyAndBox());
         t.drag("10014", 60);
     },
     TLoss::databaseDropped,
     [](ServerLostMariaDb &t) { t.placeKeyAndBox(); }},
    {"diagnosisFromThePanel",
     {"10014", "10013"},
     [](ServerLostMariaDb &t) { t.addDiagnosisFromThePanel(); }},
    {"diagnosisFromThePanelKilled",
     {"10014"},
     [](ServerLostMariaDb &t) { t.addDiagnosisFromThePanel(); },
     TLoss::connectionKilled},
    // Undo and Redo of what was stored before the server was lost: the step stays where it
    // was, and the family as it stood.
    {"undoDelete",
     {},
     [](ServerLostMariaDb &t) { t.form().UndoActionExecute(); },
     TLoss::databaseDropped,
     [](ServerLostMariaDb &t) {
         t.select({"10014"});
         t.form().DeleteSymbolClick();
     }},
    {"redoDelete",
     {},
     [](ServerLostMariaDb &t) { t.form().RedoActionExecute(); },
     TLoss::databaseDropped,
     [](ServerLostMariaDb &t) {
         t.select({"10014"});
         t.form().DeleteSymbolClick();
         t.form().UndoActionExecute();
     }},
    {"undoAddPartnerKilled",
     {},
     [](ServerLostMariaDb &t) { t.form().UndoActionExecute(); },
     TLoss::connectionKilled,
     [](ServerLostMariaDb &t) {
         t.select({"10013"});
         t.form().AddPartnerRActionExecute();
     }},
    {"hideUnhideDialog",
     {},
     [](ServerLostMariaDb &t) {
         // The user ticks 10014 to hide it and presses OK.
         const int idx = t.indexOfID("10014");
         scriptedPresenter().reset();
         scriptedPresenter().answerModal([idx](QDialog &dialog) {
             auto *list = dialog.findChild<QListWidget *>(QStringLiteral("HiddenCheckList"));
             for (int i = 0; i < list->count(); ++i)
                 if (list->item(i)->text().section(QLatin1Char('-'), 0, 0).trimmed().toInt()
                     == idx)
                     list->item(i)->setCheckState(Qt::Checked);
             dialog.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
             return dialog.result();
         });
         for (int i = 0; i < 16; ++i)
             scriptedPresenter().answerMessage(mrOk);
         TWindowHideUnhideForm hideUnhide;
         const TScopedInstance<IHideUnhideForm> formInPlace(hideUnhide);
         t.form().HideUnhideActionExecute();
         EXPECT_EQ(scriptedPresenter().modals,
                   std::vector<QString>{QStringLiteral("THideUnhideForm")});
     }},
};

INSTANTIATE_TEST_SUITE_P(Edits,
                         ServerLostMariaDb,
                         ::testing::ValuesIn(kLostEdits),
                         [](const auto &info) { return std::string(info.param.name); });

// The server ended the connection, so the edit could not begin its transaction. The message of
// its failure runs the event loop, in which the window paints and moves the family back into
// view: the places of that paint wait for the next write instead of starting a second edit
// inside the first, and the user is told once.
TEST_F(ServerLostMariaDb, aPaintUnderTheMessageOfAnEditStartsNoEditOfItsOwn)
{
    // Off the drawing's left edge in memory: the next paint moves the family in.
    pedigree().shiftObjects(TPoint{-400, 0}, true);
    ASSERT_NO_FATAL_FAILURE(select({"10013"}));
    const int individuals = pedigree().numSymbols();
    const int steps = undoSteps();
    ASSERT_TRUE(killWindowConnection());
    scriptedPresenter().reset();
    int paints = 0;
    scriptedPresenter().answerMessage([this, &paints](const TMessageRequest &) {
        TRecordingCanvas canvas;
        form().DisplayBoxPaint(canvas);
        QCoreApplication::sendPostedEvents();
        ++paints;
        return int(mrOk);
    });
    for (int i = 0; i < 16; ++i)
        scriptedPresenter().answerMessage(mrOk);

    form().AddPartnerRActionExecute();

    EXPECT_EQ(paints, 1);
    EXPECT_EQ(int(std::count_if(scriptedPresenter().messages.begin(),
                                scriptedPresenter().messages.end(),
                                [](const TMessageRequest &message) {
                                    return message.instruction
                                           == QLatin1String(
                                               "The change could not be stored in the database.");
                                })),
              1)
        << told().toStdString();
    EXPECT_EQ(pedigree().numSymbols(), individuals);
    EXPECT_EQ(undoSteps(), steps);
}

} // namespace

// More edits on the same window: the individual data form (opened by its command or by a
// double-click, and its markers page), the partnership form and its removal, breaking links,
// "Unhide all symbols" and the proband keys. Here a killed connection is killed by the server
// at the edit's first write, as when it stops while a form is open; the family's partnerships
// and markers are compared as well.

namespace {

/** The partnership form, on which the user renames the couple and presses OK. */
class TRenamingPartnershipForm final : public IPartnershipEditor
{
public:
    int editPartnership(TFamAttributes &attributes, setRelInfo &changed) override
    {
        attributes.setName(QStringLiteral("Renamed"));
        attributes.setComments(QStringLiteral("Typed"));
        changed = setRelInfo{riUserMarriageID, riComments};
        return mrOk;
    }
};

void typeNameAndBirth(QDialog &dialog);

class ServerLostInFormsMariaDb : public ServerLostMariaDb
{
public:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(ServerLostMariaDb::SetUp());
        auto *source = dynamic_cast<TPedigreeDBSource *>(fSources.front().get());
        ASSERT_NE(source, nullptr);
        // The markers page reaches the database through the open library's source.
        fSourceInPlace.emplace(*source);
        fForm.emplace(fWindow.get());
        fForm->basePedigree = &pedigree();
        fFormInPlace.emplace(*fForm);
    }
    void TearDown() override
    {
        fKilling.reset();
        fFormInPlace.reset();
        fForm.reset();
        fSourceInPlace.reset();
        ServerLostMariaDb::TearDown();
    }

    /** The server ends the window's connection just before the first write of the edit. */
    void killAtFirstWrite()
    {
        fKilling.emplace([this](const QString &sql, const QVariantList &) {
            const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
            if (!fKilled
                && (verb == QLatin1String("INSERT") || verb == QLatin1String("UPDATE")
                    || verb == QLatin1String("DELETE"))) {
                fKilled = true;
                EXPECT_TRUE(killWindowConnection());
            }
            return true;
        });
    }

    /** The couples in the window and their stored values: what the partnership edits change. */
    QStringList partnerships()
    {
        QStringList rows;
        for (int r = 0; r < pedigree().numRelationships(); ++r) {
            TRelationship &couple = *pedigree().getRelationship(r);
            rows << QStringLiteral("%1+%2 #%3 %4 [%5] line%6 type%7 ni%8")
                        .arg(couple.Mum() ? couple.Mum()->getDBID(PedigreeDB) : QString(),
                             couple.Dad() ? couple.Dad()->getDBID(PedigreeDB) : QString())
                        .arg(couple.PedigreeDBID())
                        .arg(couple.name(), couple.Comments())
                        .arg(int(couple.lineType()))
                        .arg(int(couple.partnershipType()))
                        .arg(couple.Noissue());
        }
        rows.sort();
        for (int k = 0; k < pedigree().famAttributes().number(); ++k) {
            const TFamAttributes &entry = *pedigree().famAttributes().getAttributes(k);
            rows << QStringLiteral("entry #%1 %2 [%3]")
                        .arg(entry.relDBID())
                        .arg(entry.name(), entry.Comments());
        }
        return rows;
    }
    /** Every individual's markers with their alleles. */
    QStringList markers()
    {
        QStringList rows;
        for (int i = 0; i < pedigree().numSymbols(); ++i) {
            const TIndMarkers &typed = pedigree().getSymbol(i)->Markers();
            for (int m = 0; m < typed.numMarkers(); ++m) {
                const TIndMarker &marker = *typed.getMarker(m);
                rows << QStringLiteral("%1 %2 %3/%4 stored%5")
                            .arg(i)
                            .arg(marker.Name())
                            .arg(marker.getAllele(1).allele)
                            .arg(marker.getAllele(2).allele)
                            .arg(marker.IsInDB());
            }
        }
        return rows;
    }

    /** The individual data form, on which `typing` works before OK is pressed. */
    void onIndividualForm(std::function<void(QDialog &)> typing)
    {
        settings().setShowGeneticMarkers(true);
        // The form comes before the messages the failure brings.
        scriptedPresenter().reset();
        scriptedPresenter().answerModal([typing](QDialog &dialog) {
            typing(dialog);
            dialog.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
            return dialog.result();
        });
        for (int i = 0; i < 24; ++i)
            scriptedPresenter().answerMessage(mrOk);
    }

    /**
     * Key I in quick-edit mode: on the quick individual form the user types a first name and
     * presses "Manifestation", then a first name and a year of birth on the individual data form
     * it opens, and OK.
     */
    void quickFormManifestations()
    {
        const TScopedInstance<TQuickIndividualFormMaker> makerInPlace(fQuickFormMaker);
        if (settings().QuickEdit())
            window().updateQuickEdit();
        window().updateQuickEdit();
        scriptedPresenter().reset();
        scriptedPresenter().answerModal([](QDialog &quick) {
            quick.findChild<QLineEdit *>(QStringLiteral("FNEB"))->setText(QStringLiteral("Quick"));
            quick.findChild<QPushButton *>(QStringLiteral("ManifestationsBtn"))->click();
            return quick.result();
        });
        scriptedPresenter().answerModal([](QDialog &dialog) {
            typeNameAndBirth(dialog);
            dialog.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
            return dialog.result();
        });
        for (int i = 0; i < 24; ++i)
            scriptedPresenter().answerMessage(mrOk);
        form().FormKeyUp(Qt::Key_I, Qt::NoModifier);
        window().updateQuickEdit();
        EXPECT_EQ(scriptedPresenter().modals,
                  (std::vector<QString>{QStringLiteral("TQuickIndForm"),
                                        QStringLiteral("TIndDataForm")}));
    }

private:
    bool fKilled = false;
    std::optional<TFreshInstance<TStatementRecorder>> fKilling;
    std::optional<TScopedInstance<TPedigreeDBSource>> fSourceInPlace;
    std::optional<TIndDataForm> fForm;
    std::optional<TScopedInstance<IModelForms>> fFormInPlace;
};

/** What a user types on the form's first page: a first name and a year of birth. */
void typeNameAndBirth(QDialog &dialog)
{
    dialog.findChild<QLineEdit *>(QStringLiteral("propFirstName"))
        ->setText(QStringLiteral("Quinn"));
    dialog.findChild<QLineEdit *>(QStringLiteral("DOBEB"))->setText(QStringLiteral("1970"));
}

TEST_P(ServerLostInFormsMariaDb, theErrorIsToldOnceAndTheFamilyStaysAsItWas)
{
    const TLostEdit &edit = GetParam();
    ASSERT_NO_FATAL_FAILURE(select(edit.selected));
    const QStringList before = family();
    const QStringList couplesBefore = partnerships();
    const QStringList markersBefore = markers();
    const bool markersShown = settings().ShowGeneticMarkers();
    fUndoSteps = undoSteps();
    if (edit.loss == TLoss::connectionKilled)
        killAtFirstWrite();
    else
        ASSERT_TRUE(onMariaDbServer(fServer, QStringLiteral("DROP DATABASE lineacor_server_lost")));

    scriptedPresenter().reset();
    for (int i = 0; i < 16; ++i)
        scriptedPresenter().answerMessage(mrOk);
    edit.run(*this);
    settings().setShowGeneticMarkers(markersShown);

    EXPECT_TRUE(told().contains(QStringLiteral("An error occurred in the")))
        << told().toStdString();
    int plain = 0;
    for (const TMessageRequest &message : scriptedPresenter().messages)
        if (message.instruction == QLatin1String("The change could not be stored in the database."))
            ++plain;
    EXPECT_EQ(plain, 1) << told().toStdString();
    form().repaintDrawing();
    EXPECT_EQ(family().join(QLatin1Char('\n')).toStdString(),
              before.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(partnerships().join(QLatin1Char('\n')).toStdString(),
              couplesBefore.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(markers().join(QLatin1Char('\n')).toStdString(),
              markersBefore.join(QLatin1Char('\n')).toStdString());
    EXPECT_EQ(fUndoSteps, undoSteps());
}

/** F6 (Shift+F6 for the markers page) opens the individual data form for the selection. */
void openIndividualForm(ServerLostMariaDb &t, int page, std::function<void(QDialog &)> typing)
{
    static_cast<ServerLostInFormsMariaDb &>(t).onIndividualForm(std::move(typing));
    t.form().FormKeyUp(Qt::Key_F6,
                       page == TIndDataForm::pgMarkers ? Qt::ShiftModifier : Qt::NoModifier);
}

/** On the markers page: chromosome 17 chosen, its first record removed. */
void removeFirstMarkerRecord(QDialog &dialog)
{
    auto *page = dialog.findChild<TMarkersPage *>();
    ASSERT_NE(page, nullptr);
    page->chooseEntry(QStringLiteral("17"));
    ASSERT_GT(page->model()->rowCount(), 0);
    page->grid()->setCurrentIndex(page->model()->index(0, 1));
    dialog.findChild<QPushButton *>(QStringLiteral("RemoveBtn"))->click();
}

/** On the markers page: chromosome 17 chosen, every marker of it the individual lacks added. */
void addEveryMarker(QDialog &dialog)
{
    auto *page = dialog.findChild<TMarkersPage *>();
    ASSERT_NE(page, nullptr);
    page->chooseEntry(QStringLiteral("17"));
    ASSERT_GT(page->markersList()->count(), 0);
    dialog.findChild<QPushButton *>(QStringLiteral("AddAllBtn"))->click();
}

/** On the markers page: chromosome 17 chosen, allele 1 of its first record typed over. */
void typeFirstAllele(QDialog &dialog)
{
    auto *page = dialog.findChild<TMarkersPage *>();
    ASSERT_NE(page, nullptr);
    page->chooseEntry(QStringLiteral("17"));
    ASSERT_GT(page->model()->rowCount(), 0);
    page->model()->setData(page->model()->index(0, 1), 7, Qt::EditRole);
}

// 10013 and 10017 are partners without children; 10011 has two markers typed, one of
// chromosome 17, 10013 none of it; 10015 is hidden.
const TLostEdit kLostFormEdits[] = {
    {"individualForm",
     {"10014"},
     [](ServerLostMariaDb &t) {
         openIndividualForm(t, TIndDataForm::pgIdentifying, typeNameAndBirth);
     },
     TLoss::connectionKilled},
    {"individualFormByDoubleClick",
     {"10017"},
     [](ServerLostMariaDb &t) {
         static_cast<ServerLostInFormsMariaDb &>(t).onIndividualForm(typeNameAndBirth);
         t.form().DisplayBoxDblClick();
     },
     TLoss::connectionKilled},
    {"markerRemovedOnTheForm",
     {"10011"},
     [](ServerLostMariaDb &t) {
         openIndividualForm(t, TIndDataForm::pgMarkers, removeFirstMarkerRecord);
     },
     TLoss::connectionKilled},
    {"markerAddedOnTheForm",
     {"10013"},
     [](ServerLostMariaDb &t) { openIndividualForm(t, TIndDataForm::pgMarkers, addEveryMarker); },
     TLoss::connectionKilled},
    {"alleleTypedOnTheForm",
     {"10011"},
     [](ServerLostMariaDb &t) { openIndividualForm(t, TIndDataForm::pgMarkers, typeFirstAllele); },
     TLoss::connectionKilled},
    {"alleleByDoubleClick",
     {},
     [](ServerLostMariaDb &t) {
         TSymbol &typed = *t.pedigree().getSymbol(t.indexOfID("10011"));
         ASSERT_GT(typed.Markers().numMarkers(), 0);
         t.pedigree().selectAllele(&typed, 0, 1);
         scriptedPresenter().reset();
         scriptedPresenter().answerInput(QStringLiteral("9"));
         for (int i = 0; i < 16; ++i)
             scriptedPresenter().answerMessage(mrOk);
         t.form().DisplayBoxDblClick();
     },
     TLoss::connectionKilled},
    {"partnershipEdited",
     {"10013"},
     [](ServerLostMariaDb &t) {
         TRenamingPartnershipForm renaming;
         const TScopedInstance<IPartnershipEditor> formInPlace(renaming);
         t.form().EditMarriageActionExecute();
     }},
    {"partnershipEditedKilled",
     {"10013"},
     [](ServerLostMariaDb &t) {
         TRenamingPartnershipForm renaming;
         const TScopedInstance<IPartnershipEditor> formInPlace(renaming);
         t.form().EditMarriageActionExecute();
     },
     TLoss::connectionKilled},
    {"partnershipRemoved",
     {"10013"},
     [](ServerLostMariaDb &t) { t.form().DeleteMarriageActionExecute(); }},
    {"linksBroken",
     {"10014"},
     [](ServerLostMariaDb &t) { t.form().BreakPedigreeLinksActionExecute(); }},
    {"linksBrokenKilled",
     {"10014"},
     [](ServerLostMariaDb &t) { t.form().BreakPedigreeLinksActionExecute(); },
     TLoss::connectionKilled},
    {"unhideAll", {}, [](ServerLostMariaDb &t) { t.form().ShowAllActionExecute(); }},
    {"probandByKey",
     {"10014"},
     [](ServerLostMariaDb &t) { t.form().FormKeyUp(Qt::Key_R, Qt::ControlModifier); }},
    {"onlyProbandByKey",
     {"10013"},
     [](ServerLostMariaDb &t) {
         t.form().FormKeyUp(Qt::Key_R, Qt::ShiftModifier | Qt::ControlModifier);
     },
     TLoss::connectionKilled},
    // "Manifestation" on the quick individual form: the quick form's first name, then the
    // individual data form opened from it.
    {"quickFormManifestations",
     {"10014"},
     [](ServerLostMariaDb &t) {
         static_cast<ServerLostInFormsMariaDb &>(t).quickFormManifestations();
     },
     TLoss::connectionKilled},
};

INSTANTIATE_TEST_SUITE_P(Edits,
                         ServerLostInFormsMariaDb,
                         ::testing::ValuesIn(kLostFormEdits),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace

// The lock's timer fires while the messages of the edit are open (their event loop delivers
// it). The program does not end under them, and no lock message comes between them; once they
// are closed the lock's own message says, once, that the program has to end, and it ends.

namespace {

class ServerLostLockTickMariaDb : public ServerLostMariaDb
{
};

TEST_P(ServerLostLockTickMariaDb, theProgramEndsOnlyOnceTheEditsMessagesAreClosed)
{
    const QString lockTitle = QStringLiteral("Updating pedigree lock");
    const TLostEdit &edit = GetParam();
    auto *source = dynamic_cast<TPedigreeDBSource *>(fSources.front().get());
    ASSERT_NE(source, nullptr);
    ASSERT_TRUE(source->LockTimer()->isActive());
    int exits = 0;
    const TFreshInstance<TLockFailureExit> exitHook([&exits] { ++exits; });
    TPauseRecorder pauses;
    ASSERT_NO_FATAL_FAILURE(select(edit.selected));
    const QStringList before = family();
    if (edit.loss == TLoss::connectionKilled) {
        ASSERT_TRUE(killWindowConnection());
    } else {
        ASSERT_TRUE(onMariaDbServer(fServer, QStringLiteral("DROP DATABASE lineacor_server_lost")));
    }

    scriptedPresenter().reset();
    int ticks = 0;
    int exitsUnder = 0;
    for (int i = 0; i < 16; ++i)
        scriptedPresenter().answerMessage([&](const TMessageRequest &shown) {
            if (shown.title != lockTitle) {
                // Two ticks under each of the edit's messages.
                source->lockTimerFired();
                source->lockTimerFired();
                ticks += 2;
                exitsUnder = std::max(exitsUnder, exits);
            }
            return int(mrOk);
        });
    edit.run(*this);
    ASSERT_GT(ticks, 0);
    EXPECT_EQ(exitsUnder, 0);
    EXPECT_FALSE(told().contains(lockTitle)) << told().toStdString();
    EXPECT_TRUE(told().contains(QStringLiteral("The change could not be stored in the database.")))
        << told().toStdString();

    QCoreApplication::processEvents();
    ASSERT_FALSE(scriptedPresenter().messages.empty());
    EXPECT_EQ(scriptedPresenter().messages.back().title.toStdString(), lockTitle.toStdString());
    EXPECT_EQ(scriptedPresenter().messages.back().instruction.toStdString(),
              "Unable to update pedigree lock");
    EXPECT_EQ(told().count(lockTitle), 1) << told().toStdString();
    EXPECT_EQ(exits, 1);
    form().repaintDrawing();
    EXPECT_EQ(family().join(QLatin1Char('\n')).toStdString(),
              before.join(QLatin1Char('\n')).toStdString());
}

const TLostEdit kLockTickEdits[] = {
    {"addPartner", {"10013"}, [](ServerLostMariaDb &t) { t.form().AddPartnerRActionExecute(); }},
    {"hideKilled",
     {"10014"},
     [](ServerLostMariaDb &t) { t.form().HideSymbolActionExecute(); },
     TLoss::connectionKilled},
};

INSTANTIATE_TEST_SUITE_P(LockTick,
                         ServerLostLockTickMariaDb,
                         ::testing::ValuesIn(kLockTickEdits),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
