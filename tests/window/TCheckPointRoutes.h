#pragma once

// Every route by which the pedigree window and the forms it opens write the family on screen,
// each made inside a check-point of the family "10" (10011 and 10012 the parents of the twins
// 10013 and 10014, 10017 the partner of 10013), through the window and its forms as the program
// shows them (the forms modal, through the presenter), alike on every engine:
// - the route is told no refusal, and a second connection sees nothing of it before the end;
// - "Clear checkpoint" leaves every table as before the route, and the window shows the family
//   as it was;
// - "Post changes" keeps every table as it was inside the check-point, and the family read
//   again equals the window's.
// The action log is kept apart from the check-point and left out of the comparisons.

#include "TLineUpFirst.h"
#include "TScriptedPresenter.h"
#include "TVAZERAFixture.h"
#include "TWritesBesideCheckPoint.h"
#include "database/uBoundQueryModel.h"
#include "database/uDBConnections.h"
#include "database/uLibraryDBSource.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDBWriter.h"
#include "database/uPedigreeDataModule.h"
#include "dataentry/forms/uHaplotypeBarsPanel.h"
#include "dataentry/forms/uIndDataForm.h"
#include "dataentry/forms/uMarkersPage.h"
#include "dataentry/forms/uPedigreeInfoForm.h"
#include "dataentry/forms/uSymbolMeanings.h"
#include "dataentry/uHaplotypeBars.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "model/forms/uPartnershipForm.h"
#include "model/uAnnotations.h"
#include "model/uGeneticMarkers.h"
#include "model/uHideMatchForms.h"
#include "model/uManifestationStatus.h"
#include "model/uManifestations.h"
#include "model/uModelForms.h"
#include "model/uPartnershipEditor.h"
#include "model/uPedigree.h"
#include "model/uPedigreeWriter.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "risk/uRiskFunctions.h"
#include "sources/forms/uVAZERAIDForm.h"
#include "sources/uOrvaneSource.h"
#include "sources/uVAZERA.h"
#include "window/forms/uMatchGenerations.h"
#include "window/forms/uPedigreeForm.h"
#include "window/uPedigreeObject.h"
#include "window/uUndoManager.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

namespace checkpointroutes {

using besidecheckpoint::kHeld;
using besidecheckpoint::seenElsewhere;
using besidecheckpoint::TTables;
using besidecheckpoint::withoutTheLog;

/** A GEDCOM-dialect family to append: a disease, a test and a marker none of the lists hold. */
inline QByteArray appendedFile(const char *number)
{
    return "0 HEAD\r\n1 SOUR Lineacor\r\n1 CHAR Ansel\r\n1 _FHDR\r\n2 _FAMNUM " + QByteArray(number)
           + "\r\n2 _FAMNAME Routes\r\n2 _DISEASE Route fever\r\n2 _COLOUR 255\r\n"
             "2 _CHROMOSOME 21\r\n3 _NUMMARK 1\r\n4 _NAME D21S1435\r\n"
             "0 @I1@ INDI\r\n1 SEX F\r\n1 NAME Ada/Routes/\r\n1 _PHENS 1 4/6\r\n"
             "1 _AFF T 1\r\n2 _AGE 42\r\n"
             "1 _CLASS 1 1\r\n2 _TEST Route panel\r\n3 _TESTKIND 1\r\n3 _TESTRESULT 1.000\r\n"
             "0 @I2@ INDI\r\n1 SEX M\r\n1 NAME Tom/Routes/\r\n"
             "0 @I3@ INDI\r\n1 SEX F\r\n1 _DAD @I2@\r\n1 _MUM @I1@\r\n1 NAME Eve/Routes/\r\n"
             "0 @F1@ FAM\r\n1 HUSB @I2@\r\n1 WIFE @I1@\r\n1 CHIL @I3@\r\n0 TRLR\r\n";
}

/** The VAZERA form that asks for a patient: the patient 1001 of the clinic's fixture. */
class TPatientAsked final : public IVAZERAIDForm
{
public:
    bool ask(QObject *, QString &vazeraID, QString &fileNumber) override
    {
        vazeraID = QStringLiteral("1001");
        fileNumber.clear();
        return true;
    }
};

/** A risk model whose results the user stores: two lines, risk 12. */
class TStoringModel final : public TPedigreeRiskFunctions
{
public:
    /** The model is given the family as the window's menu gives it, and its results stored. */
    void storeFor(TPedigree &family)
    {
        int count = 0;
        QList<QAction *> actions;
        getMenuActions(&family, count, actions);
        storeResults({QStringLiteral("Lifetime risk: 12%"), QStringLiteral("Band: moderate")},
                     12,
                     QStringLiteral("Route score"),
                     QFont());
    }
};

/**
 * The pedigree window on the family "10" of the engine's fixture database, holding the sources
 * an installation registers for appending (the pedigree database, GEDCOM and family files,
 * VAZERA), with the individual data form, the partnership form and the match form in place, the
 * window's source as the open library's, and the pedigree writer.
 */
class TRoutesWindow
{
public:
    virtual ~TRoutesWindow() = default;

    TPedigreeForm &form() { return *fShownWindow; }
    TPedigreeObject &object() { return fShownWindow->PedigreeObject(); }
    TPedigree &family() { return object().Pedigree(); }
    TPedigreeDBSource &source() { return *fShownSource; }
    QSqlDatabase database() const { return fShownModule->PedigreeDBConnection.database(); }
    TPedigreeDataModule &module() { return *fShownModule; }

    int indexOf(const char *id)
    {
        for (int i = 0; i < family().numSymbols(); ++i)
            if (family().getSymbol(i)->getDBID(PedigreeDB) == QLatin1String(id))
                return i;
        return -1;
    }
    void select(std::initializer_list<const char *> ids)
    {
        family().clearSelections();
        bool add = false;
        for (const char *id : ids) {
            const int idx = indexOf(id);
            ASSERT_GE(idx, 0) << id;
            family().selectSymbol(idx, add);
            add = true;
        }
    }
    /**
     * F6 (Shift+F6: the markers page) on the selection: the individual data form, on which
     * `working` works before OK is pressed, answering the questions its pages ask with
     * `answers` in order. The form is shown while it works, as the program shows it, so that
     * its pages fill themselves when they are shown.
     */
    void onDataForm(bool markersPage,
                    std::function<void(TIndDataForm &)> working,
                    std::initializer_list<int> answers = {})
    {
        settings().setShowGeneticMarkers(true);
        scriptedPresenter().answerModal([working](QDialog &dialog) {
            auto &form = dynamic_cast<TIndDataForm &>(dialog);
            form.show();
            working(form);
            form.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
            form.hide();
            return form.result();
        });
        for (const int answer : answers)
            scriptedPresenter().answerMessage(answer);
        form().FormKeyUp(Qt::Key_F6, markersPage ? Qt::ShiftModifier : Qt::NoModifier);
    }
    /** The data form's page, shown. */
    static void showPage(TIndDataForm &form, int page)
    {
        form.findChild<QTabWidget *>(QStringLiteral("PageControl"))->setCurrentIndex(page);
    }

    /** A family file placed in the test's folder; its path. */
    QString place(const QString &name, const QByteArray &bytes)
    {
        const QString path = QDir(fShownFolder).filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
        return path;
    }
    /** The window's insert menu entry of that caption, triggered. */
    void append(const QString &caption)
    {
        form().setupAppendMenu();
        QAction *chosen = nullptr;
        for (QAction *action : form().InsertMenu()->actions())
            if (QString(action->text()).remove(QLatin1Char('&')) == caption)
                chosen = action;
        ASSERT_NE(chosen, nullptr) << caption.toStdString();
        chosen->trigger();
    }
    /**
     * The family file `name` (appendedFile, numbered by the name's stem) appended by the insert
     * menu's entry: the user lets the test new to the list be added and picks the first
     * individual of each family.
     */
    void appendFile(const QString &caption, const QString &name)
    {
        const QString number = QFileInfo(name).completeBaseName();
        scriptedPresenter().answerFile(place(name, appendedFile(number.toLatin1().constData())));
        scriptedPresenter().answerMessage(mrYes);
        matchFirstOfEach();
        append(caption);
    }
    /** The match form, on which the user picks the first individual of each family. */
    static void matchFirstOfEach()
    {
        scriptedPresenter().answerModal([](QDialog &dialog) {
            auto &match = dynamic_cast<TMatchGenerations &>(dialog);
            match.selectedBaseIndex = 0;
            match.selectedAddedIndex = 0;
            return int(mrOk);
        });
    }

    /**
     * The family as the window holds it, by database id, sorted: each individual's stored
     * details, marks, diagnoses, results and markers; each partnership; each note; the symbol
     * meanings and the family's own details.
     */
    QStringList familyText()
    {
        TPedigree &f = family();
        const auto idAt = [&f](int idx) {
            const TSymbol *s = idx >= 0 ? f.getSymbol(idx) : nullptr;
            return s ? s->getDBID(PedigreeDB) : QStringLiteral("-");
        };
        // Places relative to the grandfather's: a family read again is moved to the drawing's
        // corner as a whole.
        TPoint origin;
        for (int i = 0; i < f.numSymbols(); ++i)
            if (f.getSymbol(i)->getDBID(PedigreeDB) == QLatin1String("10011"))
                origin = f.getSymbol(i)->position();
        QStringList out;
        for (int i = 0; i < f.numSymbols(); ++i) {
            const TSymbol &s = *f.getSymbol(i);
            const QString id = s.getDBID(PedigreeDB);
            out << QStringLiteral("person %1 %2 %3 sex %4 state %5 mum %6 dad %7 twin %8 "
                                  "pregnancy %9 kind %10 deleted %11 shown %12 info %13 proband "
                                  "%14 born %15 ethnicity %16 marks %17 @%18,%19")
                       .arg(id, s.FirstName(), s.LastName())
                       .arg(int(s.sex()))
                       .arg(int(s.IndState()))
                       .arg(idAt(s.MumID()), idAt(s.DadID()), idAt(s.TwinID()))
                       .arg(s.PregnancyNum() >= 0 ? QStringLiteral("yes") : QStringLiteral("no"))
                       .arg(int(s.PregnancyType()))
                       .arg(s.isDeleted())
                       .arg(s.visible())
                       .arg(s.HideInfo())
                       .arg(int(s.probandStatus()))
                       .arg(s.DOB().AsString())
                       .arg(s.Ethnicity())
                       .arg(s.SymbolSet().mask())
                       .arg(s.position().X - origin.X)
                       .arg(s.position().Y - origin.Y);
            for (int d = 0; d < s.numManifestations(); ++d)
                out << QStringLiteral("diagnosis %1 %2").arg(id).arg(s.getManifestation(d)->ID());
            for (const auto &result : s.testResults())
                out << QStringLiteral("result %1 %2 kind %3 value %4 detail %5")
                           .arg(id, result->ttTest)
                           .arg(result->ttKind)
                           .arg(result->ttResult)
                           .arg(result->ttDetail);
            const TIndMarkers &markers = s.Markers();
            for (int m = 0; m < markers.numMarkers(); ++m) {
                const TIndMarker &marker = *markers.getMarker(m);
                out << QStringLiteral("marker %1 %2 %3/%4 colours %5/%6")
                           .arg(id, marker.Name())
                           .arg(marker.getAllele(1).allele)
                           .arg(marker.getAllele(2).allele)
                           .arg(marker.getAllele(1).colour)
                           .arg(marker.getAllele(2).colour);
            }
        }
        for (int r = 0; r < f.numRelationships(); ++r) {
            TRelationship &couple = *f.getRelationship(r);
            QStringList kids;
            for (int c = 0; c < couple.numChildren(); ++c)
                kids << idAt(f.indexOfSymbol(couple.getChild(c)));
            kids.sort();
            out << QStringLiteral("partnership %1+%2 \"%3\" \"%4\" children %5")
                       .arg(idAt(f.indexOfSymbol(couple.Mum())),
                            idAt(f.indexOfSymbol(couple.Dad())),
                            couple.name(),
                            couple.Comments(),
                            kids.join(u','));
        }
        for (int k = 0; k < f.numAnnotations(); ++k) {
            const TAnnotation &note = *f.getAnnotation(k);
            // The text as stored, without the terminator a stream read back may end with.
            QByteArray text = note.stream();
            while (text.endsWith('\0'))
                text.chop(1);
            out << QStringLiteral("note %1 %2")
                       .arg(note.PedigreeDBID())
                       .arg(QString::fromLatin1(text.toHex()));
        }
        const TSymbolMeanings &meanings = f.symbolMeaningsArray();
        for (std::size_t m = 0; m < meanings.size(); ++m)
            out << QStringLiteral("meaning %1 %2").arg(m).arg(meanings[m]);
        out << QStringLiteral("family \"%1\" \"%2\"").arg(f.name(), f.Comment());
        out.sort();
        return out;
    }

protected:
    /**
     * Makes the window over the module, opened on a database holding the fixture families, with
     * files in `folder`, and opens the family "10" in it.
     */
    void openWindow(TPedigreeDataModule &module, const QString &folder)
    {
        fShownModule = &module;
        fShownFolder = folder;
        QString error;
        const QString clinic = vazerafixture::makeSQLiteDatabase(folder, &error);
        ASSERT_FALSE(clinic.isEmpty()) << error.toStdString();
        TDBConnections &list = DBConnections();
        list.Connections[std::size_t(list.connectionID(QStringLiteral("VAZERADB")))].connectionStr =
            vazerafixture::jetConnection(clinic);
        // The patient's ethnicity is not listed.
        module.loadEthnicitiesTable();

        fShownWindow = std::make_unique<TPedigreeForm>(nullptr, false);
        auto db = std::make_unique<TPedigreeDBSource>(fShownWindow.get(), &module);
        ASSERT_TRUE(db->checkPedigreeConnection(false));
        fShownSource = db.get();
        fShownSourceInPlace.emplace(*fShownSource);
        fShownWriter = std::make_unique<TPedigreeDBWriter>(*fShownSource);
        fShownWriterInPlace.emplace(*fShownWriter);
        fShownWindow->AddPedigreeSource(std::move(db), true);
        fShownWindow->AddPedigreeSource(
            std::make_unique<TOrvaneSource>(fShownWindow.get(), libraryDBSource), false);
        fShownWindow->AddPedigreeSource(
            std::make_unique<TVAZERASource>(fShownWindow.get(), &module, libraryDBSource), false);
        fDataForm = new TIndDataForm(fShownWindow.get());
        fDataFormInPlace.emplace(*fDataForm);
        fPartnershipForm = new TPartnershipForm(fShownWindow.get());
        fPartnershipFormInPlace.emplace(*fPartnershipForm);

        scriptedPresenter().reset();
        ASSERT_TRUE(fShownWindow->loadPedigree(
            QStringLiteral("10"), QStringLiteral("0"), 601, QStringLiteral("10")));
        ASSERT_EQ(family().PedigreeNumber(), QStringLiteral("10"));
        fDataForm->basePedigree = &family();
        fDataForm->databaseSource = fShownSource;
        if (TUndoRedoManager *history = undoManager())
            history->startAgain();
        scriptedPresenter().reset();
    }
    void closeWindow()
    {
        if (fShownWindow) {
            if (fShownSource && fShownSource->PedigreeIsCheckPointed())
                fShownSource->ClearCheckPoint(family());
            fShownWindow->FreeObjects();
        }
        fPartnershipFormInPlace.reset();
        fDataFormInPlace.reset();
        fShownWriterInPlace.reset();
        fShownWriter.reset();
        fShownSourceInPlace.reset();
        fShownWindow.reset();
        fShownSource = nullptr;
        scriptedPresenter().reset();
    }

private:
    TPedigreeDataModule *fShownModule = nullptr;
    QString fShownFolder;
    std::unique_ptr<TPedigreeForm> fShownWindow;
    TPedigreeDBSource *fShownSource = nullptr;
    std::optional<TScopedInstance<TPedigreeDBSource>> fShownSourceInPlace;
    std::unique_ptr<TPedigreeDBWriter> fShownWriter;
    std::optional<TScopedInstance<IPedigreeWriter>> fShownWriterInPlace;
    TIndDataForm *fDataForm = nullptr;
    std::optional<TScopedInstance<IModelForms>> fDataFormInPlace;
    TPartnershipForm *fPartnershipForm = nullptr;
    std::optional<TScopedInstance<IPartnershipEditor>> fPartnershipFormInPlace;
    TWindowMatchGenerations fMatchForm;
    TScopedInstance<IMatchGenerationsForm> fMatchFormInPlace{fMatchForm};
    TPatientAsked fPatientForm;
    TScopedInstance<IVAZERAIDForm> fPatientFormInPlace{fPatientForm};
    TFreshInstance<TFindPedigreePrompt> fFindPrompt{
        TFindPedigreePrompt{[](QObject *) -> std::optional<TFindPedigreeAnswer> {
            return TFindPedigreeAnswer{QStringLiteral("99"), false, -1};
        }}};
};

/** One route: how the user makes the edit through the window, answering what it asks. */
struct TRoute
{
    const char *name;
    std::function<void(TRoutesWindow &)> run;
};

inline void PrintTo(const TRoute &route, std::ostream *os)
{
    *os << route.name;
}

/** The messages told, one a line. */
inline std::string told()
{
    QStringList lines;
    for (const TMessageRequest &message : scriptedPresenter().messages)
        lines << message.title + QStringLiteral(" / ") + message.instruction + QStringLiteral(" / ")
                     + message.content;
    return lines.join(QLatin1Char('\n')).toStdString();
}

inline std::string lines(const QStringList &list)
{
    return list.join(QLatin1Char('\n')).toStdString();
}

/**
 * Runs the route inside a check-point that is then cleared, and again inside one that is then
 * posted, checking what each leaves.
 */
inline void expectRouteJoinsTheCheckPoint(TRoutesWindow &t, const TRoute &route)
{
    TScriptedPresenter &ui = scriptedPresenter();
    const QSqlDatabase db = t.database();
    for (const bool post : {false, true}) {
        SCOPED_TRACE(post ? "posted" : "cleared");
        const QStringList familyBefore = t.familyText();
        ui.reset();
        ui.answerMessage(mrOk); // "Creating checkpoint"
        t.form().CheckPointStartActionExecute();
        ASSERT_TRUE(t.source().PedigreeIsCheckPointed()) << told();
        ui.reset();
        const TTables before = withoutTheLog(seenElsewhere(db));

        route.run(t);
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        for (const TMessageRequest &message : ui.messages) {
            EXPECT_NE(message.instruction, kHeld) << told();
            EXPECT_NE(message.instruction,
                      QStringLiteral("The change could not be stored in the database."))
                << told();
        }
        EXPECT_EQ(ui.pending(), 0u) << "answers left: " << told();
        ASSERT_TRUE(t.source().PedigreeIsCheckPointed()) << told();
        const TTables inside = withoutTheLog(copypairs::databaseDump(db));
        EXPECT_NE(copypairs::asText(inside), copypairs::asText(before)) << "nothing was written";
        EXPECT_EQ(copypairs::asText(withoutTheLog(seenElsewhere(db))), copypairs::asText(before))
            << "another workstation sees the route before the end";
        const QStringList edited = t.familyText();
        ui.reset();

        if (post) {
            t.form().CheckPointPostActionExecute();
            EXPECT_EQ(told(), "");
            EXPECT_FALSE(t.source().PedigreeIsCheckPointed());
            EXPECT_EQ(copypairs::asText(withoutTheLog(seenElsewhere(db))),
                      copypairs::asText(inside));
            // "Reset RO status" reads the family again from the database.
            t.form().ResetROActionExecute();
            EXPECT_EQ(told(), "");
            EXPECT_EQ(lines(t.familyText()), lines(edited)) << "read again after the post";
        } else {
            t.form().CheckPointClearActionExecute();
            EXPECT_EQ(told(), "");
            EXPECT_FALSE(t.source().PedigreeIsCheckPointed());
            EXPECT_EQ(copypairs::asText(withoutTheLog(seenElsewhere(db))),
                      copypairs::asText(before));
            EXPECT_EQ(lines(t.familyText()), lines(familyBefore)) << "read again after the clear";
        }
        if (TUndoRedoManager *history = undoManager())
            history->startAgain();
        ui.reset();
    }
}

// ---- The routes ----

/** The routes, each made on the family "10" as it is stored in the fixture. */
inline const TRoute kRoutes[] = {
    // The window's own edits.
    {"daughterOfACouple",
     [](TRoutesWindow &t) {
         t.select({"10013", "10017"});
         t.form().AddDauActionExecute(Qt::NoModifier);
     }},
    {"twinsMadeDizygotic",
     [](TRoutesWindow &t) {
         t.select({"10013", "10014"});
         t.form().DizygoticTwinExecute();
     }},
    {"pregnancyLost",
     [](TRoutesWindow &t) {
         t.select({"10013", "10017"});
         t.form().MiscarriageActionExecute(Qt::NoModifier);
     }},
    {"deletion",
     [](TRoutesWindow &t) {
         t.select({"10014"});
         t.form().DeleteSymbolClick();
     }},
    {"hiding",
     [](TRoutesWindow &t) {
         t.select({"10014"});
         t.form().HideSymbolActionExecute();
     }},
    {"move",
     [](TRoutesWindow &t) {
         t.select({"10014"});
         t.form().FormKeyUp(Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
     }},
    {"undoAndRedo",
     [](TRoutesWindow &t) {
         t.select({"10014"});
         t.form().DeleteSymbolClick();
         t.form().UndoActionExecute();
         t.form().RedoActionExecute();
     }},
    {"note",
     [](TRoutesWindow &t) {
         t.family().clearSelections();
         scriptedPresenter().answerModal([](QDialog &dialog) {
             dynamic_cast<IAnnotationEditor &>(dialog).annotationStream() =
                 QByteArray("{\\rtf1 Seen in the clinic}");
             return int(mrOk);
         });
         t.form().AnnotationActionExecute();
     }},
    // The individual data form's pages.
    {"dataFormNames",
     [](TRoutesWindow &t) {
         t.select({"10014"});
         t.onDataForm(false, [](TIndDataForm &form) {
             form.findChild<QLineEdit *>(QStringLiteral("propFirstName"))
                 ->setText(QStringLiteral("Quinn"));
             form.findChild<QLineEdit *>(QStringLiteral("DOBEB"))->setText(QStringLiteral("1970"));
         });
     }},
    {"dataFormAlleleTyped",
     [](TRoutesWindow &t) {
         t.select({"10011"});
         t.onDataForm(true, [](TIndDataForm &form) {
             auto *page = form.findChild<TMarkersPage *>();
             ASSERT_NE(page, nullptr);
             page->chooseEntry(QStringLiteral("17"));
             ASSERT_GT(page->model()->rowCount(), 0);
             EXPECT_TRUE(page->model()->setData(page->model()->index(0, 1), 7, Qt::EditRole));
         });
     }},
    {"dataFormAllelesSwapped",
     [](TRoutesWindow &t) {
         t.select({"10011"});
         t.onDataForm(true, [](TIndDataForm &form) {
             auto *page = form.findChild<TMarkersPage *>();
             ASSERT_NE(page, nullptr);
             page->chooseEntry(QStringLiteral("17"));
             ASSERT_GT(page->model()->rowCount(), 0);
             page->grid()->setCurrentIndex(page->model()->index(0, 1));
             page->button(QStringLiteral("SwapBtn"))->click();
         });
     }},
    {"dataFormEveryMarkerAdded",
     [](TRoutesWindow &t) {
         t.select({"10013"});
         t.onDataForm(true, [](TIndDataForm &form) {
             auto *page = form.findChild<TMarkersPage *>();
             ASSERT_NE(page, nullptr);
             page->chooseEntry(QStringLiteral("17"));
             ASSERT_GT(page->markersList()->count(), 0);
             page->button(QStringLiteral("AddAllBtn"))->click();
         });
     }},
    {"dataFormHaplotypeBars",
     [](TRoutesWindow &t) {
         settings().setChromosomeOrSet(QStringLiteral("0"));
         t.select({"10013"});
         // Yes to "Create father's haplotype bars?", No to the mother's.
         t.onDataForm(false,
                      [](TIndDataForm &form) {
                          TRoutesWindow::showPage(form, TIndDataForm::pgHaplotypeBars);
                          auto *bars = form.findChild<THaplotypeBarsPanel *>();
                          ASSERT_NE(bars, nullptr);
                          ASSERT_TRUE(bars->isPrepared());
                          ASSERT_TRUE(bars->state().rows[hapbars::boFather].shown());
                          bars->chooseColour(hapbars::bFatherLeft, clRed);
                          bars->chooseColour(hapbars::bIndividualRight, clBlue);
                      },
                      {mrYes, mrNo});
     }},
    // The forms of the family, the couple and the marks.
    {"symbolMeanings",
     [](TRoutesWindow &t) {
         scriptedPresenter().answerModal([](QDialog &dialog) {
             auto &meanings = dynamic_cast<TSymbolMeaningsForm &>(dialog);
             auto *grid = meanings.findChild<QTableWidget *>();
             EXPECT_NE(grid, nullptr);
             if (!grid)
                 return int(mrCancel);
             grid->item(int(eCarrier), 1)->setText(QStringLiteral("Carries the family's variant"));
             grid->item(int(eQuery), 1)->setText(QStringLiteral("Not yet known"));
             meanings.OKBtnClick();
             return meanings.result();
         });
         t.form().SymbolsMeaningActionExecute();
     }},
    {"partnershipForm",
     [](TRoutesWindow &t) {
         t.select({"10013"});
         scriptedPresenter().answerModal([](QDialog &dialog) {
             dialog.findChild<QLineEdit *>(QStringLiteral("CommentEB"))
                 ->setText(QStringLiteral("Met at the clinic"));
             dialog.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
             return dialog.result();
         });
         t.form().EditMarriageActionExecute();
     }},
    {"informationForm",
     [](TRoutesWindow &t) {
         scriptedPresenter().answerModal([](QDialog &dialog) {
             dialog.findChild<QLineEdit *>(QStringLiteral("propName"))
                 ->setText(QStringLiteral("Renamed family"));
             dialog.findChild<QPlainTextEdit *>(QStringLiteral("propComment"))
                 ->setPlainText(QStringLiteral("Seen again"));
             dynamic_cast<TPedigreeInfoForm &>(dialog).OKBtnClick();
             return dialog.result();
         });
         t.form().PedigreeActionExecute();
     }},
    {"riskResultStored",
     [](TRoutesWindow &t) {
         TStoringModel model;
         model.storeFor(t.family());
     }},
    // The appends, with a disease, a test kind, a marker and an ethnicity new to the lists.
    {"gedcomAppend",
     [](TRoutesWindow &t) {
         t.appendFile(QStringLiteral("Append from GEDCOM"), QStringLiteral("R-1.ged"));
     }},
    {"familyFileAppend",
     [](TRoutesWindow &t) {
         t.appendFile(QStringLiteral("Append from .fam FILE"), QStringLiteral("R-2.fam"));
     }},
    {"databaseAppend",
     [](TRoutesWindow &t) {
         TRoutesWindow::matchFirstOfEach();
         t.append(QStringLiteral("Append from Pedigree database"));
     }},
    {"vazeraAppendWithANewEthnicity",
     [](TRoutesWindow &t) {
         scriptedPresenter().answerMessage([](const TMessageRequest &asked) {
             EXPECT_EQ(asked.instruction,
                       QStringLiteral("White British is not in the list of ethnicities."));
             return int(mrYes);
         });
         scriptedPresenter().answerInput(QStringLiteral("UK"));
         scriptedPresenter().answerInput(QStringLiteral("W1"));
         // The two relatives whose ages are no whole numbers and the one of an unknown
         // relationship are told of as they are read.
         for (int i = 0; i < 3; ++i)
             scriptedPresenter().answerMessage(mrOk);
         TRoutesWindow::matchFirstOfEach();
         t.append(QStringLiteral("Append from VAZERA"));
     }},
};

/** The routes' names as test names. */
inline std::string routeName(const ::testing::TestParamInfo<TRoute> &info)
{
    return info.param.name;
}

} // namespace checkpointroutes
