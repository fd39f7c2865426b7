#pragma once

// Every route by which the pedigree window and the forms it opens write the family on screen,
// each made inside a check-point of the family "10" (10011 and 10012 the parents of the twins
// 10013 and 10014, 10017 the partner of 10013), in the library's window and forms as a host
// shows them (the window and the forms modal, through the presenter), alike on every engine:
// - the route is told no refusal, and a second connection sees nothing of it before the end;
// - "Clear checkpoint" leaves every table as before the route, and the window shows the family
//   as it was;
// - "Post changes" keeps every table as it was inside the check-point, and the window keeps
//   what it showed;
// - the family opened again is the one the window showed at the end.
// The action log is kept apart from the check-point and left out of the comparisons.

#include "TScriptedPresenter.h"
#include "TVAZERAFixture.h"
#include "TWindowFixture.h"
#include "TWritesBesideCheckPoint.h"
#include "admin/uUserDetails.h"
#include "database/TFixtureFamilies.h"
#include "database/uBoundQueryModel.h"
#include "database/uDBConnections.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "dataentry/forms/uHaplotypeBarsPanel.h"
#include "dataentry/forms/uIndDataForm.h"
#include "dataentry/forms/uMarkersPage.h"
#include "dataentry/forms/uPedigreeInfoForm.h"
#include "dataentry/forms/uSymbolMeanings.h"
#include "dataentry/uHaplotypeBars.h"
#include "foundation/uAttributes.h"
#include "foundation/uFolders.h"
#include "foundation/uSaveOptions.h"
#include "foundation/uScopedInstance.h"
#include "model/uAnnotations.h"
#include "model/uGeneticMarkers.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "risk/uRiskFunctions.h"
#include "window/forms/uMatchGenerations.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uRiskWindows.h"
#include "window/forms/uStirpexExports.h"
#include "window/uPedigreeObject.h"

#include <QAbstractButton>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QTabWidget>
#include <QTableView>
#include <QTableWidget>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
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

/**
 * A risk model of the installation: its one action (Shift+F11) shows its results in the library's
 * results window, from which the user may store them.
 */
class TStoringModel final : public TPedigreeRiskFunctions
{
public:
    void getMenuActions(TPedigree *family, int &numMenuActions, QList<QAction *> &items) override
    {
        TPedigreeRiskFunctions::getMenuActions(family, numMenuActions, items);
        items = {menuAction(
            0, QStringLiteral("&Route score"), QKeySequence(Qt::SHIFT | Qt::Key_F11), [this] {
                itemClick();
            })};
        numMenuActions = 1;
    }
    void itemClick() override
    {
        TPedigreeRiskFunctions::itemClick();
        if (calculand != -1)
            showResults(QStringLiteral("Route results"),
                        {QStringLiteral("Lifetime risk: 12%"), QStringLiteral("Band: moderate")},
                        12,
                        QStringLiteral("Route score"));
    }
};

/**
 * The library opened as a host opens it, with the VAZERA source asked for on its command line,
 * over an installation in a folder of its own whose pedigree database holds the fixture families;
 * the user "tester", who may edit, logged on. The family "10" is shown in the library's window as
 * a host shows it (`whileShown`): the window modal, through the presenter, with the library's own
 * forms (the individual data form, the partnership, match, note and results forms).
 */
class TRoutesWindow
{
public:
    virtual ~TRoutesWindow() = default;

    static TPedigreeForm &form() { return *stirpex::pedigreeForm(); }
    static TPedigreeObject &object() { return form().PedigreeObject(); }
    static TPedigree &family() { return object().Pedigree(); }
    static TPedigreeDBSource &source() { return *stirpex::pedigreeDBSource(); }
    static QSqlDatabase database() { return PedigreeDataModule()->PedigreeDBConnection.database(); }

    /**
     * The family "10" shown in the library's window (input type 601): `working` runs while the
     * window is shown, and the window closes when it returns.
     */
    static void whileShown(const std::function<void()> &working)
    {
        bool shown = false;
        scriptedPresenter().answerModal([&](QDialog &dialog) {
            EXPECT_EQ(dialog.objectName(), QStringLiteral("TPedigreeForm"));
            EXPECT_EQ(family().PedigreeNumber(), QStringLiteral("10"));
            shown = true;
            working();
            return int(mrOk);
        });
        int32_t type = 601;
        ::showFamily(&type, "10", "", "", "", nullptr);
        EXPECT_TRUE(shown) << "the window was not shown";
    }

    static int indexOf(const char *id)
    {
        for (int i = 0; i < family().numSymbols(); ++i)
            if (family().getSymbol(i)->getDBID(PedigreeDB) == QLatin1String(id))
                return i;
        return -1;
    }
    static void select(std::initializer_list<const char *> ids)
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
        const QString path = QDir(fRoot.path()).filePath(name);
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
     * menu's entry: the user picks the first individual of each family and lets the test new
     * to the list be added as the family is stored.
     */
    void appendFile(const QString &caption, const QString &name)
    {
        const QString number = QFileInfo(name).completeBaseName();
        scriptedPresenter().answerFile(place(name, appendedFile(number.toLatin1().constData())));
        matchFirstOfEach();
        scriptedPresenter().answerMessage([](const TMessageRequest &asked) {
            EXPECT_EQ(asked.instruction,
                      QStringLiteral("The family's results name tests that are not in the list "
                                     "of tests: \"Route panel\"."));
            EXPECT_EQ(asked.commonButtons, unsigned(cbYes | cbNo));
            return int(mrYes);
        });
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
                       .arg(s.visible() ? s.position().X - origin.X : 0)
                       .arg(s.visible() ? s.position().Y - origin.Y : 0);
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
                // The haplotype bars' row keeps only their colours: its alleles are stored as 0.
                const bool bars = marker.DBID() == -2;
                out << QStringLiteral("marker %1 %2 %3/%4 colours %5/%6")
                           .arg(id, marker.Name())
                           .arg(bars ? 0 : marker.getAllele(1).allele)
                           .arg(bars ? 0 : marker.getAllele(2).allele)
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
     * The installation's folder as the folder root, with an empty list of connections and no
     * library open; the connections file, when a test writes one, goes to `connectionsFile()`.
     */
    void prepareInstallation()
    {
        ASSERT_TRUE(fRoot.isValid());
        fFormerRoot = folders::folderRoot();
        folders::setFolderRoot(fRoot.path());
        ASSERT_TRUE(QDir().mkpath(folders::commonDataFolder()));
        fConnections.emplace();
        fLibrary.emplace();
    }
    static QString connectionsFile() { return DBConnections().connectionsFile(); }
    /**
     * Opens the library on the installation; `withFixtures`: the fixture families are written
     * into its new pedigree database first. The VAZERA clinic of the sources' fixture is the
     * VAZERA connection, and its patient's ethnicity is not listed.
     */
    void openLibrary(bool withFixtures)
    {
        std::string reply = "/opt/lineacor/Famyra" + std::string(508, ' ');
        TStirpexRoutine none = nullptr;
        ASSERT_TRUE(openDll(0, reply.data(), &none, &none));
        if (withFixtures) {
            QSqlDatabase db = database();
            QString error;
            ASSERT_TRUE(fixtures::loadFixtureFamilies(db, &error)) << error.toStdString();
        }
        TUserRow row;
        row.userID = QStringLiteral("tester");
        row.permissions.include(TUserDetails::kEditor);
        row.isValid = true;
        UserDetails().fillFromLogOn(row);

        QString error;
        const QString clinic = vazerafixture::makeSQLiteDatabase(fRoot.path(), &error);
        ASSERT_FALSE(clinic.isEmpty()) << error.toStdString();
        TDBConnections &list = DBConnections();
        list.Connections[std::size_t(list.connectionID(QStringLiteral("VAZERADB")))].connectionStr =
            vazerafixture::jetConnection(clinic);
        PedigreeDataModule()->loadEthnicitiesTable();
        stirpex::riskModels()->append(std::make_unique<TStoringModel>());
        scriptedPresenter().reset();
    }
    /** Closes the library and puts back what was in place before the installation. */
    void closeLibrary()
    {
        fLibrary.reset();
        UserDetails().fillFromLogOn(TUserRow{});
        fConnections.reset();
        if (!fFormerRoot.isNull())
            folders::setFolderRoot(fFormerRoot);
        scriptedPresenter().reset();
    }

private:
    QTemporaryDir fRoot;
    QString fFormerRoot;
    TNoPrinter fNoPrinter;
    TFreshInstance<TSaveOptions> fSaveOptions;
    TFreshInstance<stirpex::TLibraryArguments> fArguments{
        QStringList{QStringLiteral("--no-flags"), QStringLiteral("/VAZERA")}};
    std::optional<TFreshInstance<TDBConnections>> fConnections;
    std::optional<stirpex::TFreshLibrary> fLibrary;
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
 * The family texts alike, a symbol's place within a pixel: a family read again is laid out
 * from places the database keeps whole.
 */
inline ::testing::AssertionResult sameFamily(const QStringList &actual, const QStringList &expected)
{
    static const QRegularExpression place(QStringLiteral("@(-?\\d+),(-?\\d+)$"));
    bool same = actual.size() == expected.size();
    for (qsizetype i = 0; same && i < actual.size(); ++i) {
        const QRegularExpressionMatch a = place.match(actual[i]);
        const QRegularExpressionMatch e = place.match(expected[i]);
        if (a.hasMatch() != e.hasMatch()) {
            same = false;
        } else if (!a.hasMatch()) {
            same = actual[i] == expected[i];
        } else {
            same = actual[i].left(a.capturedStart()) == expected[i].left(e.capturedStart())
                   && std::abs(a.captured(1).toInt() - e.captured(1).toInt()) <= 1
                   && std::abs(a.captured(2).toInt() - e.captured(2).toInt()) <= 1;
        }
    }
    if (same)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "\n"
                                         << lines(actual) << "\n---- expected:\n"
                                         << lines(expected);
}

/** What a route left: in the window and in the tables, before, inside and after its check-point. */
struct TRouteRun
{
    QStringList familyBefore;
    QStringList familyEdited;
    TTables before;
    TTables inside;
};

/**
 * In the shown window: a check-point made, the route run inside it, then the check-point posted
 * or cleared, each step checked as it ends.
 */
inline void runInsideACheckPoint(TRoutesWindow &t, const TRoute &route, bool post, TRouteRun &run)
{
    TScriptedPresenter &ui = scriptedPresenter();
    const QSqlDatabase db = TRoutesWindow::database();
    run.familyBefore = t.familyText();
    ui.answerMessage(mrOk); // "Creating checkpoint"
    TRoutesWindow::form().CheckPointStartActionExecute();
    ASSERT_TRUE(TRoutesWindow::source().PedigreeIsCheckPointed()) << told();
    ui.reset();
    run.before = withoutTheLog(seenElsewhere(db));

    route.run(t);
    ASSERT_FALSE(::testing::Test::HasFatalFailure());
    for (const TMessageRequest &message : ui.messages) {
        EXPECT_NE(message.instruction, kHeld) << told();
        EXPECT_NE(message.instruction,
                  QStringLiteral("The change could not be stored in the database."))
            << told();
        EXPECT_NE(message.instruction, QStringLiteral("The value could not be stored.")) << told();
    }
    EXPECT_EQ(ui.pending(), 0u) << "answers left: " << told();
    ASSERT_TRUE(TRoutesWindow::source().PedigreeIsCheckPointed()) << told();
    run.inside = withoutTheLog(copypairs::databaseDump(db));
    EXPECT_NE(copypairs::asText(run.inside), copypairs::asText(run.before))
        << "nothing was written";
    EXPECT_EQ(copypairs::asText(withoutTheLog(seenElsewhere(db))), copypairs::asText(run.before))
        << "another workstation sees the route before the end";
    run.familyEdited = t.familyText();
    ui.reset();

    if (post) {
        TRoutesWindow::form().CheckPointPostActionExecute();
        EXPECT_EQ(told(), "");
        EXPECT_FALSE(TRoutesWindow::source().PedigreeIsCheckPointed());
        EXPECT_EQ(copypairs::asText(withoutTheLog(seenElsewhere(db))),
                  copypairs::asText(run.inside));
        EXPECT_TRUE(sameFamily(t.familyText(), run.familyEdited)) << "the window after the post";
    } else {
        TRoutesWindow::form().CheckPointClearActionExecute();
        EXPECT_EQ(told(), "");
        EXPECT_FALSE(TRoutesWindow::source().PedigreeIsCheckPointed());
        EXPECT_EQ(copypairs::asText(withoutTheLog(seenElsewhere(db))),
                  copypairs::asText(run.before));
        EXPECT_TRUE(sameFamily(t.familyText(), run.familyBefore)) << "the window after the clear";
    }
    ui.reset();
}

/**
 * Runs the route in the shown window inside a check-point that is then cleared, and again inside
 * one that is then posted, checking what each leaves; the family opened again afterwards is the
 * one the window showed at the end.
 */
inline void expectRouteJoinsTheCheckPoint(TRoutesWindow &t, const TRoute &route)
{
    TScriptedPresenter &ui = scriptedPresenter();
    for (const bool post : {false, true}) {
        SCOPED_TRACE(post ? "posted" : "cleared");
        TRouteRun run;
        ui.reset();
        TRoutesWindow::whileShown([&] { runInsideACheckPoint(t, route, post, run); });
        ASSERT_FALSE(::testing::Test::HasFatalFailure());
        EXPECT_EQ(told(), "") << "told as the window closed";
        EXPECT_EQ(ui.pending(), 0u);

        ui.reset();
        QStringList reopened;
        TRoutesWindow::whileShown([&] { reopened = t.familyText(); });
        EXPECT_EQ(told(), "");
        EXPECT_TRUE(sameFamily(reopened, post ? run.familyEdited : run.familyBefore))
            << "the family opened again";
        ui.reset();
    }
}

// ---- The routes ----

/**
 * Shift+F6 on the individual: the data form's markers page with chromosome 17 chosen, on which
 * `working` works before OK is pressed.
 */
inline void
onMarkersOf(TRoutesWindow &t, const char *id, const std::function<void(TMarkersPage &)> &working)
{
    t.select({id});
    t.onDataForm(true, [&working](TIndDataForm &form) {
        auto *page = form.findChild<TMarkersPage *>();
        ASSERT_NE(page, nullptr);
        page->chooseEntry(QStringLiteral("17"));
        working(*page);
    });
}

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
         onMarkersOf(t, "10011", [](TMarkersPage &page) {
             ASSERT_GT(page.model()->rowCount(), 0);
             EXPECT_TRUE(page.model()->setData(page.model()->index(0, 1), 7, Qt::EditRole));
         });
     }},
    {"dataFormAllelesSwapped",
     [](TRoutesWindow &t) {
         onMarkersOf(t, "10011", [](TMarkersPage &page) {
             ASSERT_GT(page.model()->rowCount(), 0);
             page.grid()->setCurrentIndex(page.model()->index(0, 1));
             page.button(QStringLiteral("SwapBtn"))->click();
         });
     }},
    {"dataFormEveryMarkerAdded",
     [](TRoutesWindow &t) {
         onMarkersOf(t, "10013", [](TMarkersPage &page) {
             ASSERT_GT(page.markersList()->count(), 0);
             page.button(QStringLiteral("AddAllBtn"))->click();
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
         // A model's results for 10013, stored from the library's results window.
         t.select({"10013"});
         t.form().AddtoCalculationsMenu();
         scriptedPresenter().answerModal([](QDialog &dialog) {
             EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Route results"));
             dialog.findChild<QCheckBox *>(QStringLiteral("StoreCB"))->setChecked(true);
             return int(mrOk);
         });
         EXPECT_TRUE(t.form().runCalculationShortcut(Qt::Key_F11, Qt::ShiftModifier));
     }},
    // The appends, with a disease, a test kind, a marker and an ethnicity new to the lists. The
    // .fam append hands its file to the earlier program's window (X11 only) and then reads and
    // stores the GEDCOM file that program writes, as the GEDCOM append does.
    {"gedcomAppend",
     [](TRoutesWindow &t) {
         t.appendFile(QStringLiteral("Append from GEDCOM"), QStringLiteral("R-1.ged"));
     }},
    {"databaseAppend",
     [](TRoutesWindow &t) {
         // The family "99", found by its number.
         scriptedPresenter().answerModal([](QDialog &dialog) {
             dialog.findChild<QComboBox *>(QStringLiteral("PedNumCB"))
                 ->setEditText(QStringLiteral("99"));
             dialog.findChild<QAbstractButton *>(QStringLiteral("FindBtn"))->click();
             dialog.findChild<QAbstractButton *>(QStringLiteral("OKBtn"))->click();
             return dialog.result();
         });
         TRoutesWindow::matchFirstOfEach();
         t.append(QStringLiteral("Append from Pedigree database"));
     }},
    {"vazeraAppendWithANewEthnicity",
     [](TRoutesWindow &t) {
         // The patient 1001 of the clinic's fixture.
         scriptedPresenter().answerModal([](QDialog &dialog) {
             dialog.findChild<QLineEdit *>(QStringLiteral("VAZERAIDEB"))
                 ->setText(QStringLiteral("1001"));
             dialog.findChild<QPushButton *>(QStringLiteral("OKBtn"))->click();
             return dialog.result();
         });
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
         // The patient has the ethnicity just added (10011 is the only one of the fixture's
         // family with one).
         int withEthnicity = 0;
         for (int i = 0; i < t.family().numSymbols(); ++i)
             withEthnicity += t.family().getSymbol(i)->Ethnicity() >= 0 ? 1 : 0;
         EXPECT_EQ(withEthnicity, 2) << "the patient's ethnicity";
     }},
};

/** The routes' names as test names. */
inline std::string routeName(const ::testing::TestParamInfo<TRoute> &info)
{
    return info.param.name;
}

} // namespace checkpointroutes
