#include "TGeneratedPedigree.h"
#include "TLibraryFixture.h"
#include "TLineTableFamilies.h"
#include "TPauseRecorder.h"
#include "TScriptedPresenter.h"
#include "TWindowFixture.h"
#include "admin/uUserDetails.h"
#include "database/TFixtureFamilies.h"
#include "database/uDBConnections.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/forms/uProgressForm.h"
#include "foundation/uAnalysisData.h"
#include "foundation/uAttributes.h"
#include "foundation/uBaseClasses.h"
#include "foundation/uFolders.h"
#include "foundation/uIniFile.h"
#include "foundation/uSaveOptions.h"
#include "foundation/uSettingsFiles.h"
#include "model/uAnnotations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "window/forms/uLeastForms.h"
#include "window/forms/uPedigreeForm.h"
#include "window/forms/uStirpexExports.h"
#include "window/uPedigreeObject.h"
#include "window/uStructuredPedigree.h"
#include "window/uUndoManager.h"
#include "window/uWindowMessages.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSqlQuery>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <initializer_list>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>

namespace {

constexpr int kStandInCode = 998;

/** The program's log (Qt's warnings) while it lives. */
class TLogCapture
{
public:
    TLogCapture() { fFormer = qInstallMessageHandler(&TLogCapture::record); }
    ~TLogCapture()
    {
        qInstallMessageHandler(fFormer);
        lines().clear();
    }
    bool holds(const QString &part) const { return text().contains(part); }
    QString text() const { return lines().join(QLatin1Char('\n')); }

private:
    static QStringList &lines()
    {
        static QStringList recorded;
        return recorded;
    }
    static void record(QtMsgType, const QMessageLogContext &, const QString &message)
    {
        lines() << message;
    }
    QtMessageHandler fFormer = nullptr;
};

/** A source standing in for one whose unit comes later: it accepts its codes and builds. */
class TStandInSource : public TPedigreeSources, public stirpex::IOrvane3Batch
{
public:
    using TBuild = std::function<int(TPedigree &, const QString &info)>;
    TStandInSource(QObject *owner, std::set<int> codes, TBuild build)
        : TPedigreeSources(owner)
        , fCodes(std::move(codes))
        , fBuild(std::move(build))
    {}
    bool actionsVersionNumber(int num) override { return fCodes.count(num) != 0; }
    int getPedigree(int inputType,
                    TPedigree &pedigree,
                    QString &addPedInfo,
                    const TCheckDBPedigree &checkDBPed,
                    bool &manifestationBoxSet,
                    bool appending) override
    {
        const QString number = pedigree.PedigreeNumber();
        TPedigreeSources::getPedigree(
            inputType, pedigree, addPedInfo, checkDBPed, manifestationBoxSet, appending);
        loads.push_back({number, addPedInfo, inputType});
        pedigree.setPedigreeNumber(number);
        return fBuild ? fBuild(pedigree, addPedInfo) : 0;
    }
    bool savePedigree(TPedigree &pedigree, bool Update) override
    {
        saves.push_back({pedigree.PedigreeNumber(), Update});
        return true;
    }
    bool initOrvane3Batch(int &numFamilies) override
    {
        numFamilies = int(batchIds.size());
        return !batchIds.empty();
    }
    bool nextOrvane3Batch(QString &id) override
    {
        if (fNext >= batchIds.size())
            return false;
        id = batchIds[fNext++];
        return true;
    }
    QString DatabaseName() const override { return QStringLiteral("Old families"); }

    struct TLoad
    {
        QString number;
        QString info;
        int code;
    };
    std::vector<TLoad> loads;
    std::vector<std::pair<QString, bool>> saves;
    QStringList batchIds;

private:
    std::set<int> fCodes;
    TBuild fBuild;
    qsizetype fNext = 0;
};

/** A couple and their son under the number the family was asked for. */
int buildTrio(TPedigree &pedigree, int result)
{
    TSymbol *mum = pedigree.addSymbol();
    mum->setSex(female);
    TSymbol *dad = pedigree.addSymbol();
    dad->setSex(male);
    TSymbol *son = pedigree.addSymbol();
    son->setSex(male);
    son->setMumID(0);
    son->setDadID(1);
    return result;
}

/** The library opened afresh for each test, with stand-in sources where a test asks. */
class WindowLife : public LibraryFixture
{
protected:
    static int pedigreeID(const QString &number)
    {
        return scalar(QStringLiteral("SELECT PedigreeID FROM Pedigrees WHERE UserPedigreeID='%1'")
                          .arg(number))
            .toInt();
    }
    static int isInUse(const QString &number)
    {
        return scalar(QStringLiteral("SELECT IsInUse FROM Pedigrees WHERE UserPedigreeID='%1'")
                          .arg(number))
            .toInt();
    }
    static TMemIniFile &userSettings() { return window().settings().userSettings(); }
    /** The settings written back leave their background colour in the user settings file. */
    static bool settingsWritten()
    {
        return userSettings().ValueExists(QStringLiteral("Background"), QStringLiteral("Colour"));
    }
    /** The generated deep family stored whole without positions; its number. */
    static QString storeDeepFamily()
    {
        return storeFamily(QStringLiteral("DEEP80"), [](TPedigree &pedigree) {
            TPedigreeGenerator::fillDeepCousinFamily(pedigree, 20261213u);
        });
    }
    /** The built family stored under the number, none of its people placed; the number. */
    static QString storeFamily(const QString &number, const std::function<void(TPedigree &)> &build)
    {
        TPedigree pedigree;
        build(pedigree);
        pedigree.ClearDBIDs(false);
        pedigree.setPedigreeNumber(number);
        QObject owner;
        TPedigreeDBSource source(&owner, PedigreeDataModule());
        const bool began = source.beginTransaction();
        bool ok = source.createPedigreeInDB(pedigree, true, true, nullptr, false) == cpOK
                  && source.savePedigree(pedigree, false);
        ok = source.commitTransaction(began) && ok;
        source.clearPedigreeLock(pedigree.DBPedigreeID());
        pedigree.FreeObjects();
        return ok && isInUse(number) == 0 ? number : QString();
    }
    static void showFamily(int code, const char *number, const char *info = "")
    {
        int32_t type = code;
        ::showFamily(&type, number, "", "", info, nullptr);
    }
    /** Installs a stand-in in the slot; the pointer stays valid while the library is open. */
    TStandInSource *&
    standIn(const QString &slot, std::set<int> codes, TStandInSource::TBuild build = {})
    {
        static std::map<QString, TStandInSource *> made;
        TStandInSource *&kept = made[slot];
        kept = nullptr;
        fMakers->byClassName[slot] = [slot, codes, build](QWidget *owner) {
            auto source = std::make_unique<TStandInSource>(owner, codes, build);
            made[slot] = source.get();
            return source;
        };
        return kept;
    }
};

} // namespace

TEST_F(WindowLife, ShownFamilyIsLockedAndTheSettingsAreWrittenOnlyAfterTheWindowClosed)
{
    open();
    ASSERT_FALSE(settingsWritten());
    settings().setQuickEdit(true);
    const int id = pedigreeID(QStringLiteral("10"));
    ASSERT_GT(id, 0);
    bool checked = false;
    scriptedPresenter().answerModal([&](QDialog &) {
        EXPECT_GT(family().numSymbols(), 0);
        EXPECT_EQ(family().DBPedigreeID(), id);
        EXPECT_EQ(window().pedigreeSourceID, window().pedDBSourceID);
        EXPECT_EQ(isInUse(QStringLiteral("10")), int(ltOrdinary));
        EXPECT_FALSE(window().closingDown);
        EXPECT_FALSE(window().firstShowing);
        EXPECT_NE(undoManager(), nullptr);
        EXPECT_FALSE(settings().QuickEdit());
        EXPECT_FALSE(settingsWritten());
        checked = true;
        return int(mrOk);
    });
    showFamily(601, "10");
    EXPECT_TRUE(checked);
    EXPECT_EQ(scriptedPresenter().modals, std::vector<QString>{QStringLiteral("TPedigreeForm")});
    EXPECT_TRUE(window().closingDown);
    EXPECT_EQ(family().numSymbols(), 0);
    EXPECT_EQ(isInUse(QStringLiteral("10")), 0);
    EXPECT_TRUE(settingsWritten());
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(WindowLife, WithoutTheWindowTheDrawingIsWrittenLoggedAndTheLockReleased)
{
    open();
    struct Case
    {
        int code;
        const char *file;
        const char *format;
        int action;
    };
    const Case cases[] = {
        {6601, "family.png", "png", int(uaSavePNG)},
        {5601, "family.jpg", "jpeg", int(uaSaveJPeg)},
    };
    const int id = pedigreeID(QStringLiteral("10"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.code);
        const QString file = fRoot.filePath(QLatin1String(c.file));
        showFamily(c.code, "10", file.toLocal8Bit().constData());
        QImage written;
        ASSERT_TRUE(written.load(file, c.format));
        EXPECT_GT(written.width(), 100);
        EXPECT_GT(written.height(), 100);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM UserActionLog WHERE PedigreeID=%1 "
                                        "AND PedigreeAction=%2")
                             .arg(id)
                             .arg(c.action))
                      .toInt(),
                  1);
        EXPECT_EQ(isInUse(QStringLiteral("10")), 0);
        EXPECT_EQ(family().numSymbols(), 0);
    }
    // Neither shown nor closed, and the settings stay as they were.
    EXPECT_TRUE(scriptedPresenter().modals.empty());
    EXPECT_TRUE(window().firstShowing);
    EXPECT_FALSE(window().closingDown);
    EXPECT_FALSE(settingsWritten());
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

TEST_F(WindowLife, AFileThatCannotBeWrittenIsTold)
{
    open();
    TLogCapture log;
    showFamily(6601, "10", "/no/such/folder/family.png");
    // Without the window nobody could answer a dialog: the message goes to the log.
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    EXPECT_TRUE(log.holds(QStringLiteral("Save to PNG file"))) << log.text().toStdString();
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM UserActionLog WHERE PedigreeAction=%1")
                         .arg(int(uaSavePNG)))
                  .toInt(),
              0);
    EXPECT_EQ(isInUse(QStringLiteral("10")), 0);
}

// An annotation made by a double click is stored where the user placed it, anchored as a move
// would anchor it; reopened, the family shows it there, and the older free one where it was.
TEST_F(WindowLife, AnAnnotationPlacedAndSavedComesBackWhereItWasLeft)
{
    open();
    struct TPlaced
    {
        TPoint position;
        int anchor = -1;
        int xDev = 0;
        int yDev = 0;
        bool operator==(const TPlaced &) const = default;
    };
    const auto placed = [] {
        std::map<int, TPlaced> byRow;
        TPedigree &pedigree = family();
        for (int i = 0; i < pedigree.numAnnotations(); ++i) {
            const TAnnotation &note = *pedigree.getAnnotation(i);
            byRow[note.PedigreeDBID()] = {
                note.position(), note.anchorToSymbol(), note.anchorXDev(), note.anchorYDev()};
        }
        return byRow;
    };
    const TPoint click{640, 420};
    std::map<int, TPlaced> made;
    scriptedPresenter().answerModal([&](QDialog &) {
        window().DisplayBoxMouseDown(Qt::LeftButton, Qt::NoModifier, click.X, click.Y);
        window().DisplayBoxMouseUp(Qt::LeftButton, Qt::NoModifier, click.X, click.Y);
        window().DisplayBoxDblClick();
        made = placed();
        return int(mrOk);
    });
    scriptedPresenter().answerModal([](QDialog &dialog) {
        dynamic_cast<IAnnotationEditor &>(dialog).annotationStream() =
            QByteArray("{\\rtf1 Placed here}");
        return int(mrOk);
    });
    showFamily(601, "10");
    ASSERT_EQ(scriptedPresenter().pending(), 0u);
    EXPECT_TRUE(scriptedPresenter().messages.empty());

    std::map<int, TPlaced> reopened;
    scriptedPresenter().answerModal([&](QDialog &) {
        reopened = placed();
        return int(mrOk);
    });
    showFamily(601, "10");
    ASSERT_EQ(made.size(), reopened.size());
    const TPoint origin = drawingOrigin();
    bool found = false;
    for (const auto &[row, at] : made) {
        SCOPED_TRACE(row);
        ASSERT_TRUE(reopened.count(row));
        EXPECT_EQ(reopened[row].position, at.position);
        EXPECT_EQ(reopened[row].anchor, at.anchor);
        EXPECT_EQ(reopened[row].xDev, at.xDev);
        EXPECT_EQ(reopened[row].yDev, at.yDev);
        if (at.position == TPoint{click.X + origin.X, click.Y + origin.Y})
            found = true;
    }
    EXPECT_TRUE(found) << "the new annotation stands where the user double-clicked";
}

// A deep family full of cousin marriages, stored without positions, is laid out and drawn
// without the window: its columns stay in range and the lock is given back.
TEST_F(WindowLife, ADeepFamilyFullOfLoopsIsDrawnWithoutTheWindow)
{
    open();
    // The built-in layout: no graph program in an empty folder.
    QTemporaryDir noPrograms;
    settings().getAnalysis(eaDot).setLocation(noPrograms.path() + QDir::separator());
    ASSERT_FALSE(settings().getAnalysis(eaDot).isAvailable());
    const QString number = storeDeepFamily();
    ASSERT_FALSE(number.isEmpty());
    TLogCapture log;
    const QString file = fRoot.filePath(QStringLiteral("deep.png"));
    showFamily(6601, number.toLatin1().constData(), file.toLocal8Bit().constData());
    // Too large to decode under Qt's allocation limit: its header tells its size.
    const QSize written = QImageReader(file, "png").size();
    ASSERT_TRUE(written.isValid()) << log.text().toStdString();
    EXPECT_GT(written.width(), 100);
    EXPECT_GT(written.height(), 80 * 10);
    EXPECT_EQ(isInUse(number), 0);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    EXPECT_TRUE(scriptedPresenter().modals.empty());
}

// The royal houses opened without the window: the PNG and the JPEG are the picture the window's
// own PNG is, of one size, its ink at one place, none on their edges.
TEST_F(WindowLife, WithoutTheWindowThePicturesAreTheWindowsPicture)
{
    open();
    const QString number = storeFamily(QStringLiteral("ROYAL"), [](TPedigree &pedigree) {
        for (const TDistantCase &family : distantRelativesFamilies())
            if (std::string(family.name) == "royalHouses")
                family.build(pedigree);
    });
    ASSERT_FALSE(number.isEmpty());
    const QString windowPng = fRoot.filePath(QStringLiteral("window.png"));
    scriptedPresenter().answerModal([&](QDialog &) {
        scriptedPresenter().answerFile(windowPng);
        EXPECT_TRUE(window().saveDrawingAs(soPNG, nullptr));
        return int(mrOk);
    });
    showFamily(601, number.toLatin1().constData());
    const QImage fromWindow(windowPng);
    ASSERT_FALSE(fromWindow.isNull());
    // The ink (a JPEG blurs its edges a little) of an image.
    const auto inkOf = [](const QImage &image) {
        QRect ink;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                if (qGray(image.pixel(x, y)) < 100)
                    ink |= QRect(x, y, 1, 1);
        return ink;
    };
    const QRect windowInk = inkOf(fromWindow);

    for (const auto &[code, name] : {std::pair{6601, "royal.png"}, std::pair{5601, "royal.jpg"}}) {
        SCOPED_TRACE(name);
        const QString file = fRoot.filePath(QLatin1String(name));
        showFamily(code, number.toLatin1().constData(), file.toLocal8Bit().constData());
        const QImage written(file);
        ASSERT_FALSE(written.isNull());
        EXPECT_EQ(written.size(), fromWindow.size());
        const QRect ink = inkOf(written);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_GT(ink.left(), 3);
        EXPECT_GT(ink.top(), 3);
        EXPECT_LT(ink.right(), written.width() - 4);
        EXPECT_LT(ink.bottom(), written.height() - 4);
        EXPECT_NEAR(ink.left(), windowInk.left(), 2);
        EXPECT_NEAR(ink.top(), windowInk.top(), 2);
        EXPECT_NEAR(ink.right(), windowInk.right(), 2);
        EXPECT_NEAR(ink.bottom(), windowInk.bottom(), 2);
    }
    EXPECT_EQ(isInUse(number), 0);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

// A layout that fails (here the graph program's answer) ends the load: no dialog without the
// window, nothing drawn, the family unlocked and freed; with the window the load answers false
// and the failure is told.
TEST_F(WindowLife, AFailingLayoutEndsTheLoadAndGivesTheLockBack)
{
    open();
    const QString number = storeDeepFamily();
    ASSERT_FALSE(number.isEmpty());
    QTemporaryDir programs;
    QFile dot(programs.filePath(QStringLiteral("dot")));
    ASSERT_TRUE(dot.open(QIODevice::WriteOnly));
    dot.close();
    dot.setPermissions(dot.permissions() | QFileDevice::ExeOwner);
    settings().getAnalysis(eaDot).setLocation(programs.path() + QDir::separator());
    ASSERT_TRUE(settings().getAnalysis(eaDot).isAvailable());
    TFreshInstance<TStructuredPedigree::TPlainLayoutSource> failing(
        TStructuredPedigree::TPlainLayoutSource{[](TStructuredPedigree &) -> QStringList {
            throw std::runtime_error("the graph could not be laid out");
        }});

    TLogCapture log;
    const QString file = fRoot.filePath(QStringLiteral("failed.png"));
    showFamily(6601, number.toLatin1().constData(), file.toLocal8Bit().constData());
    EXPECT_FALSE(QFile::exists(file));
    EXPECT_TRUE(scriptedPresenter().messages.empty());
    EXPECT_TRUE(scriptedPresenter().modals.empty());
    EXPECT_TRUE(log.holds(QStringLiteral("the graph could not be laid out")))
        << log.text().toStdString();
    EXPECT_EQ(isInUse(number), 0);
    EXPECT_EQ(family().numSymbols(), 0);

    scriptedPresenter().answerMessage(mrClose);
    EXPECT_FALSE(window().loadPedigree(number, QString(), 601, number));
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title,
              QStringLiteral("Showing family - Loading pedigree"));
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("the graph could not be laid out"));
    EXPECT_EQ(isInUse(number), 0);
    EXPECT_EQ(family().numSymbols(), 0);
}

TEST_F(WindowLife, AnUnknownCodeOpensTheWindowOnAnEmptyFamily)
{
    open();
    int shownWith = -1;
    scriptedPresenter().answerModal([&](QDialog &) {
        shownWith = family().numSymbols();
        return int(mrOk);
    });
    showFamily(999, "10");
    EXPECT_EQ(shownWith, 0);
    EXPECT_EQ(window().pedigreeSourceID, -1);
    EXPECT_TRUE(settingsWritten());
}

TEST_F(WindowLife, AFailedOrCancelledLoadClosesTheWindowAndKeepsNothing)
{
    int result = 0;
    TStandInSource *&source =
        standIn(QStringLiteral("TXMLSource"), {kStandInCode}, [&result](TPedigree &p, auto &) {
            return buildTrio(p, result);
        });
    open();
    ASSERT_NE(source, nullptr);
    for (const int failure : {-1, -2}) {
        SCOPED_TRACE(failure);
        result = failure;
        source->loads.clear();
        showFamily(kStandInCode, "77");
        EXPECT_EQ(source->loads.size(), 1u);
        EXPECT_TRUE(scriptedPresenter().modals.empty());
        // Closed without being shown, and nothing of the family stayed.
        EXPECT_TRUE(window().closingDown);
        EXPECT_TRUE(window().firstShowing);
        EXPECT_EQ(family().numSymbols(), 0);
        EXPECT_FALSE(scalar(QStringLiteral("SELECT PedigreeID FROM Pedigrees WHERE "
                                           "UserPedigreeID='77'"))
                         .isValid());
        EXPECT_FALSE(settingsWritten());
    }
}

TEST_F(WindowLife, TheLaunchersGedcomFamilyIsErasedAtCloseAndTheNextFamilyIsKept)
{
    TStandInSource *&source = standIn(QStringLiteral("TXMLSource"),
                                      {kStandInCode},
                                      [](TPedigree &p, auto &) { return buildTrio(p, 1); });
    open();
    bool storedWhileShown = false;
    scriptedPresenter().answerModal([&](QDialog &) {
        storedWhileShown = pedigreeID(QStringLiteral("G7")) > 0;
        // The source's place in the list, not the load's result.
        EXPECT_EQ(window().pedigreeSourceID, int(window().PedigreeSources().size()) - 1);
        EXPECT_EQ(window().PedigreeSources()[std::size_t(window().pedigreeSourceID)].get(), source);
        EXPECT_TRUE(window().destroyOnExit);
        return int(mrOk);
    });
    showFamily(kStandInCode, "G7");
    EXPECT_TRUE(storedWhileShown);
    EXPECT_EQ(pedigreeID(QStringLiteral("G7")), 0);
    EXPECT_FALSE(window().destroyOnExit);

    scriptedPresenter().answerModal(mrOk);
    showFamily(601, "10");
    EXPECT_GT(pedigreeID(QStringLiteral("10")), 0);
}

TEST_F(WindowLife, AReadOnlyOrUnstoredFamilyClosesWithoutQuestionsAndIsFreed)
{
    open();
    SaveOptions().saveOption = soSometimes;
    settings().setSaveSnapshots(true);
    struct Case
    {
        const char *name;
        bool mayWrite;
        int code;
    };
    const Case cases[] = {
        {"read only", false, 601},
        {"no database id", true, 999},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.mayWrite)
            logOn({TUserDetails::kEditor});
        else
            logOn({});
        ASSERT_TRUE(window().loadPedigree(QStringLiteral("10"), QString(), c.code, QString()));
        family().setNumAddedIndividuals(2);
        const QVariant updatedBefore =
            scalar(QStringLiteral("SELECT PedigreeSize FROM Pedigrees WHERE UserPedigreeID='10'"));
        window().close();
        EXPECT_TRUE(scriptedPresenter().messages.empty());
        EXPECT_EQ(family().numSymbols(), 0);
        EXPECT_EQ(scalar(QStringLiteral("SELECT PedigreeSize FROM Pedigrees WHERE "
                                        "UserPedigreeID='10'")),
                  updatedBefore);
    }
}

TEST_F(WindowLife, AnOpenCheckPointIsPostedOrClearedAsAnswered)
{
    open();
    for (const int answer : {int(mrYes), int(mrNo)}) {
        SCOPED_TRACE(answer);
        ASSERT_TRUE(window().loadPedigree(QStringLiteral("10"), QString(), 601, QString()));
        const int id = family().DBPedigreeID();
        TPedigreeDBSource *db = stirpex::pedigreeDBSource();
        scriptedPresenter().answerMessage(mrOk);
        ASSERT_TRUE(db->CreateCheckPoint(family()));
        scriptedPresenter().reset();
        QSqlQuery q(database());
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO pedigreeSnapshots (pedigreeSnapshotID, "
                                          "userID, pedigreeID, Comment) VALUES (%1, 'tester', %2, "
                                          "'made in the check-point')")
                               .arg(9000 + answer)
                               .arg(id)));
        scriptedPresenter().answerMessage(answer);
        window().close();
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        const TMessageRequest &asked = scriptedPresenter().messages[0];
        EXPECT_EQ(asked.title, QStringLiteral("Closing Lineacor window"));
        EXPECT_EQ(asked.instruction,
                  QStringLiteral("Do you want to save the changes to this pedigree?"));
        EXPECT_EQ(asked.commonButtons, unsigned(cbYes | cbNo));
        EXPECT_FALSE(db->PedigreeIsCheckPointed());
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM pedigreeSnapshots WHERE "
                                        "pedigreeSnapshotID=%1")
                             .arg(9000 + answer))
                      .toInt(),
                  answer == mrYes ? 1 : 0);
        EXPECT_EQ(isInUse(QStringLiteral("10")), 0);
        scriptedPresenter().reset();
    }
}

TEST_F(WindowLife, TheSnapshotIsOfferedForAddedIndividuals)
{
    open();
    settings().setSaveSnapshots(true);
    struct Case
    {
        int added;
        const char *content; // null: no offer
        bool store;
    };
    const Case cases[] = {
        {0, nullptr, false},
        {1, "If so, press Yes - you added 1 individual.", false},
        {3, "If so, press Yes - you added 3 individuals.", true},
    };
    const QString file = TPedigreeDBSource::snapshotFileName();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.added);
        scriptedPresenter().reset();
        ASSERT_TRUE(window().loadPedigree(QStringLiteral("10"), QString(), 601, QString()));
        ASSERT_TRUE(QFile::exists(file));
        family().setNumAddedIndividuals(c.added);
        const int id = family().DBPedigreeID();
        if (c.content) {
            scriptedPresenter().answerMessage(c.store ? mrYes : mrNo);
            if (c.store)
                scriptedPresenter().answerInput(QStringLiteral("Three cousins"));
        }
        window().close();
        if (!c.content) {
            EXPECT_TRUE(scriptedPresenter().messages.empty());
            EXPECT_TRUE(QFile::exists(file));
            continue;
        }
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Saving snapshot"));
        EXPECT_EQ(scriptedPresenter().messages[0].content, QLatin1String(c.content));
        EXPECT_FALSE(QFile::exists(file));
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM pedigreeSnapshots WHERE "
                                        "pedigreeID=%1 AND Comment='Three cousins'")
                             .arg(id))
                      .toInt(),
                  c.store ? 1 : 0);
    }
}

TEST_F(WindowLife, ASnapshotThatCannotBeStoredIsToldAndTheCloseGoesOn)
{
    open();
    settings().setSaveSnapshots(true);
    ASSERT_TRUE(window().loadPedigree(QStringLiteral("10"), QString(), 601, QString()));
    family().setNumAddedIndividuals(1);
    {
        QFile broken(TPedigreeDBSource::snapshotFileName());
        ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
        broken.write("not a picture");
    }
    scriptedPresenter().answerMessage(mrYes);
    scriptedPresenter().answerInput(QStringLiteral("Lost one"));
    scriptedPresenter().answerMessage(mrClose);
    window().close();
    ASSERT_EQ(scriptedPresenter().messages.size(), 2u);
    EXPECT_EQ(scriptedPresenter().messages[1].title, QStringLiteral("Saving snapshot"));
    EXPECT_EQ(scriptedPresenter().messages[1].instruction,
              QStringLiteral("The snapshot has not been saved."));
    EXPECT_EQ(isInUse(QStringLiteral("10")), 0);
    EXPECT_EQ(family().numSymbols(), 0);
}

TEST_F(WindowLife, TheDrawingQuestionNamesTheFileTypeAndCancelSavesNothing)
{
    open();
    const QString folder = fRoot.filePath(QStringLiteral("drawings/"));
    ASSERT_TRUE(QDir().mkpath(folder));
    SaveOptions().saveOption = soSometimes;
    SaveOptions().fileLocation = folder;
    struct Case
    {
        eSaveOptionsFileType type;
        const char *instruction;
        int answer;
        int files;
    };
    const Case cases[] = {
        {soPNG, "Do you want to save a drawing of the pedigree as a png file?", mrCancel, 0},
        {soJPG, "Do you want to save a drawing of the pedigree as a jpeg?", mrCancel, 0},
        {soEMF, "Do you want to save a drawing of the pedigree as a metafile?", mrCancel, 0},
        {soBMP, "Do you want to save a drawing of the pedigree as a bitmap file?", mrCancel, 0},
        {soPNG, "Do you want to save a drawing of the pedigree as a png file?", mrOk, 1},
        {soJPG, "Do you want to save a drawing of the pedigree as a jpeg?", mrOk, 2},
        {soEMF, "Do you want to save a drawing of the pedigree as a metafile?", mrOk, 3},
        {soBMP, "Do you want to save a drawing of the pedigree as a bitmap file?", mrOk, 4},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.instruction);
        scriptedPresenter().reset();
        SaveOptions().useFileType = c.type;
        ASSERT_TRUE(window().loadPedigree(QStringLiteral("10"), QString(), 601, QString()));
        scriptedPresenter().answerMessage(c.answer);
        window().close();
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Closing drawing"));
        EXPECT_EQ(scriptedPresenter().messages[0].instruction, QLatin1String(c.instruction));
        EXPECT_EQ(scriptedPresenter().messages[0].owner, &window());
        EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), c.files);
        EXPECT_EQ(isInUse(QStringLiteral("10")), 0);
    }
}

// Each kind is written by the export with the options naming the file, on close and by a run
// without the window (thousands digit 7); options without a folder write nothing anywhere.
TEST_F(WindowLife, TheOptionsDrawingIsWrittenOnCloseAndWithoutTheWindow)
{
    open();
    const QString folder = fRoot.filePath(QStringLiteral("close-drawings/"));
    ASSERT_TRUE(QDir().mkpath(folder));
    SaveOptions().useNameOrNumber = soNumber;
    SaveOptions().dateFormat.clear();
    SaveOptions().spacer = QStringLiteral("_");
    const int id = pedigreeID(QStringLiteral("10"));
    struct Case
    {
        eSaveOptionsFileType type;
        const char *file;
        int action;
    };
    const Case cases[] = {
        {soPNG, "10_.png", int(uaSavePNG)},
        {soJPG, "10_.jpg", int(uaSaveJPeg)},
        {soEMF, "10_.svg", int(uaSaveMetafile)},
        {soBMP, "10_.bmp", int(uaSaveBitmap)},
    };
    const auto logged = [&](int action) {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM UserActionLog WHERE PedigreeID=%1 "
                                     "AND PedigreeAction=%2")
                          .arg(id)
                          .arg(action))
            .toInt();
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.file);
        SaveOptions().useFileType = c.type;
        const QString file = folder + QLatin1String(c.file);

        SaveOptions().fileLocation = folder;
        SaveOptions().saveOption = soAlways;
        scriptedPresenter().reset();
        ASSERT_TRUE(window().loadPedigree(QStringLiteral("10"), QString(), 601, QString()));
        window().close();
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_EQ(logged(c.action), 1);
        ASSERT_TRUE(QFile::remove(file));

        SaveOptions().saveOption = soOnCommand;
        showFamily(7601, "10");
        EXPECT_TRUE(QFile::exists(file));
        EXPECT_EQ(logged(c.action), 2);
        EXPECT_EQ(isInUse(QStringLiteral("10")), 0);
        ASSERT_TRUE(QFile::remove(file));

        // No folder: told, and nothing written into the current folder.
        const QString former = QDir::currentPath();
        ASSERT_TRUE(QDir::setCurrent(folder));
        SaveOptions().fileLocation.clear();
        SaveOptions().saveOption = soAlways;
        scriptedPresenter().reset();
        scriptedPresenter().answerMessage(mrOk);
        ASSERT_TRUE(window().loadPedigree(QStringLiteral("10"), QString(), 601, QString()));
        window().close();
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].instruction,
                  QStringLiteral("There is no file location"));
        scriptedPresenter().reset();
        SaveOptions().saveOption = soOnCommand;
        showFamily(7601, "10");
        EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());
        EXPECT_EQ(logged(c.action), 2);
        QDir::setCurrent(former);
    }
}

TEST_F(WindowLife, TheWindowsMessages)
{
    open();
    ASSERT_TRUE(window().loadPedigree(QStringLiteral("10"), QString(), 601, QString()));
    for (const int answer : {int(mrNo), int(mrYes)}) {
        scriptedPresenter().reset();
        family().setStoreMarkersAfterDisplay(true);
        scriptedPresenter().answerMessage(answer);
        // Posted twice: the question is asked once.
        postWindowMessage(&window(), kStoreMarkersMessage);
        postWindowMessage(&window(), kStoreMarkersMessage);
        QCoreApplication::sendPostedEvents(&window());
        ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
        EXPECT_EQ(scriptedPresenter().messages[0].title,
                  QStringLiteral("Haplotyping using Merlin"));
        EXPECT_FALSE(family().StoreMarkersAfterDisplay());
    }
    window().NoScaleBarSignal = true;
    postWindowMessage(&window(), kScaleDialogClosedMessage);
    QCoreApplication::sendPostedEvents(&window());
    EXPECT_FALSE(window().NoScaleBarSignal);
    window().close();
}

TEST_F(WindowLife, HaplotypesAreNotStoredIntoAFamilyOpenReadOnly)
{
    open();
    ASSERT_TRUE(window().loadPedigree(QStringLiteral("10"), QString(), 601, QString()));
    family().setIsReadOnlyPedigree(true);
    family().setStoreMarkersAfterDisplay(true);
    scriptedPresenter().reset();
    scriptedPresenter().answerMessage(mrOk);
    postWindowMessage(&window(), kStoreMarkersMessage);
    QCoreApplication::sendPostedEvents(&window());
    // Told why, and never asked whether to store them.
    ASSERT_EQ(scriptedPresenter().messages.size(), 1u);
    EXPECT_EQ(scriptedPresenter().messages[0].title, QStringLiteral("Genetic markers"));
    EXPECT_EQ(scriptedPresenter().messages[0].instruction,
              QStringLiteral("The markers cannot be changed"));
    EXPECT_FALSE(family().StoreMarkersAfterDisplay());
    window().close();
}

// ---- the batch loads of the administration form ----

namespace {

/** The administrator's form answers 55 with the folder, or 57. */
void answerAdministration(int result, const QString &folder = QString())
{
    scriptedPresenter().answerModal([result, folder](QDialog &dialog) {
        if (auto *form = dynamic_cast<TUserAdministrationForm *>(&dialog))
            form->batchFolder = folder;
        return result;
    });
}

} // namespace

TEST_F(WindowLife, AFolderBatchStoresEachFamilyFileWithoutShowingTheWindow)
{
    TStandInSource *&files = standIn(QStringLiteral("TOrvaneSource"),
                                     {419},
                                     [](TPedigree &p, auto &) { return buildTrio(p, 0); });
    TStandInSource *&store = standIn(QStringLiteral("TPedigreeDBSource"), {});
    open({TUserDetails::kAdministrator, TUserDetails::kEditor});
    ASSERT_TRUE(UserDetails().canWritePedigree());
    const QString folder = fRoot.filePath(QStringLiteral("batch"));
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/sub.fam")));
    for (const char *name : {"B2.fam", "A1.old.fam", "notes.txt"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    answerAdministration(55, folder);
    scriptedPresenter().acceptText();
    scriptedPresenter().answerMessage(mrNo);
    UserAdministration();

    ASSERT_EQ(files->loads.size(), 2u);
    EXPECT_EQ(files->loads[0].number, QStringLiteral("A1"));
    EXPECT_EQ(files->loads[1].number, QStringLiteral("B2"));
    EXPECT_EQ(files->loads[0].info, folder);
    EXPECT_EQ(files->loads[0].code, 419);
    ASSERT_EQ(store->saves.size(), 2u);
    EXPECT_FALSE(store->saves[0].second);
    EXPECT_TRUE(family().IsPartOfBatch());
    ASSERT_EQ(scriptedPresenter().texts.size(), 1u);
    EXPECT_EQ(scriptedPresenter().texts[0].text.toStdString(),
              QStringLiteral("Loading Orvane Batch File\n from folder %1\n\n     Saved\n     "
                             "Saved\n")
                  .arg(folder)
                  .toStdString());
    // Never shown, never closed.
    EXPECT_EQ(scriptedPresenter().modals,
              std::vector<QString>{QStringLiteral("TUserAdministrationForm")});
    EXPECT_TRUE(window().firstShowing);
    EXPECT_FALSE(window().closingDown);
}

// A new batch family is stored by the load; the window logs it as saved and leaves no lock.
TEST_F(WindowLife, ANewBatchFamilyIsStoredOnceAndLeftUnlocked)
{
    standIn(QStringLiteral("TOrvaneSource"), {419}, [](TPedigree &p, auto &) {
        return buildTrio(p, 0);
    });
    open();
    ASSERT_TRUE(window().loadPedigree(QStringLiteral("B7"), QString(), 419, fRoot.path()));
    EXPECT_TRUE(family().IsPartOfBatch());
    EXPECT_GT(pedigreeID(QStringLiteral("B7")), 0);
    EXPECT_EQ(scalar(QStringLiteral("SELECT LockedBy FROM Pedigrees WHERE UserPedigreeID='B7'"))
                  .toString(),
              QStringLiteral("Nil"));
    EXPECT_EQ(isInUse(QStringLiteral("B7")), 0);
    EXPECT_TRUE(window().firstShowing);
    EXPECT_FALSE(window().closingDown);
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}

// The administration form's batch actions: each enabled only over a real source, and the
// version-3 action's result reaching the export's batch load.
TEST_F(WindowLife, TheAdministrationsBatchActionsFollowTheirSources)
{
    TStandInSource *&old = standIn(QStringLiteral("TOrvane3Source"),
                                   {719},
                                   [](TPedigree &p, auto &) { return buildTrio(p, 0); });
    standIn(QStringLiteral("TPedigreeDBSource"), {});
    open({TUserDetails::kAdministrator, TUserDetails::kEditor});
    old->batchIds = {QStringLiteral("7001")};
    QString &oldString = DBConnections().Connections[Orvane3DB].connectionStr;
    const QString formerString = oldString;
    oldString = QStringLiteral("Provider=Microsoft.Jet.OLEDB.4.0;Data Source=old.mdb");
    bool folderEnabled = false;
    bool orvane3Enabled = false;
    scriptedPresenter().answerModal([&](QDialog &dialog) {
        auto &form = dynamic_cast<TUserAdministrationForm &>(dialog);
        folderEnabled = form.action(QStringLiteral("OrvaneBatchInputAction"))->isEnabled();
        QAction *orvane3 = form.action(QStringLiteral("Orvane3BatchAction"));
        orvane3Enabled = orvane3->isEnabled();
        orvane3->trigger();
        return form.result();
    });
    scriptedPresenter().acceptText();
    scriptedPresenter().answerMessage(mrNo);
    UserAdministration();
    oldString = formerString;

    // The family files' source is a real one: its batch is offered.
    EXPECT_TRUE(folderEnabled);
    EXPECT_TRUE(orvane3Enabled);
    ASSERT_EQ(old->loads.size(), 1u);
    EXPECT_EQ(old->loads[0].number, QStringLiteral("7001"));
}

TEST_F(WindowLife, AnOrvane3BatchStoresEachFamilyBehindTheProgressForm)
{
    TStandInSource *&old = standIn(QStringLiteral("TOrvane3Source"),
                                   {719},
                                   [](TPedigree &p, auto &) { return buildTrio(p, 0); });
    standIn(QStringLiteral("TPedigreeDBSource"), {});
    open({TUserDetails::kAdministrator, TUserDetails::kEditor});
    old->batchIds = {QStringLiteral("7001"), QStringLiteral("7002")};
    TPauseRecorder pauses;
    QString shownDuringPause;
    pauses.onPause = [&] {
        for (QWidget *widget : QApplication::topLevelWidgets())
            if (auto *progress = qobject_cast<TprogressForm *>(widget))
                shownDuringPause = progress->meterValue();
    };
    answerAdministration(57);
    scriptedPresenter().acceptText();
    scriptedPresenter().answerMessage(mrNo);
    UserAdministration();

    EXPECT_EQ(pauses.pauses, std::vector<int>{1000});
    EXPECT_EQ(shownDuringPause, QStringLiteral("Importing 2 families ..."));
    ASSERT_EQ(old->loads.size(), 2u);
    EXPECT_EQ(old->loads[1].number, QStringLiteral("7002"));
    EXPECT_EQ(old->loads[1].code, 719);
    ASSERT_EQ(scriptedPresenter().texts.size(), 1u);
    EXPECT_EQ(scriptedPresenter().texts[0].text.toStdString(),
              QStringLiteral("Loading families from Orvane3 database\n from DB Old "
                             "families\n\n     Saved\n     Saved\n")
                  .toStdString());
    EXPECT_TRUE(window().firstShowing);
    for (QWidget *widget : QApplication::topLevelWidgets())
        EXPECT_EQ(qobject_cast<TprogressForm *>(widget), nullptr);

    // Without families the log is not shown.
    scriptedPresenter().reset();
    old->batchIds.clear();
    answerAdministration(57);
    UserAdministration();
    EXPECT_TRUE(scriptedPresenter().texts.empty());
    EXPECT_TRUE(scriptedPresenter().messages.empty());
}
