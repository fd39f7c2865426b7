#pragma once

// The ground of the Rezuz tests on SQLite: the pedigree databases of a new installation, the
// Rezuz pair of files beside them named by the connections file, and the source over both,
// whose find dialog answers the number the test gives.

#include "TRezuzFixture.h"
#include "TSQLiteSource.h"
#include "database/uDBConnections.h"
#include "model/uPedigree.h"
#include "sources/uIndividualMatch.h"
#include "sources/uRezuzSource.h"

#include <QSqlQuery>

#include <functional>
#include <memory>

/** The match form of the tests: answers what the test says and counts its calls. */
class TScriptedMatch final : public IListIndsForm
{
public:
    int showListInds(TPedigree &pedigree, TSymbol &ind, TDBs matchedSlot) override
    {
        ++calls;
        lastSlot = matchedSlot;
        return answer ? answer(pedigree, ind) : -1;
    }
    std::function<int(TPedigree &, TSymbol &)> answer;
    int calls = 0;
    TDBs lastSlot = PedigreeDB;
};

class TRezuzSourceTest : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        if (HasFatalFailure())
            return;
        // The installation lists the test the Rezuz rows name.
        exec(QStringLiteral("INSERT INTO Tests (TestID, Name, TestKind) VALUES (703, 'BRCA1', 1)"));
        makeRezuz(rezuzfixture::TShape{});
    }
    void TearDown() override
    {
        fRezuz.reset();
        setLoadingWithoutWindow(false);
        TSQLiteSourceTest::TearDown();
    }

    /** The Rezuz pair in a folder of its own, named by the connections file; a fresh source. */
    void makeRezuz(const rezuzfixture::TShape &shape)
    {
        fRezuz.reset();
        const QString folder = fDir.filePath(QStringLiteral("rezuz%1").arg(++fPairs));
        ASSERT_TRUE(QDir().mkpath(folder));
        QString error;
        fDataFile = rezuzfixture::makeSQLitePair(folder, shape, &error);
        ASSERT_FALSE(fDataFile.isEmpty()) << error.toStdString();
        setRezuzConnection(rezuzfixture::jetConnection(fDataFile));
        fRezuz = std::make_unique<TRezuzSource>(
            &fOwner,
            fModule.get(),
            [this] { return fSource.get(); },
            [this](QObject *, TDataConnection &) {
                ++fFindCalls;
                return fNumber;
            });
    }
    static void setRezuzConnection(const QString &text)
    {
        TDBConnections &list = DBConnections();
        list.Connections[std::size_t(list.connectionID(QStringLiteral("SMSData")))].connectionStr =
            text;
    }

    /** Loads with code 517; the check answers whether family 52 is stored (never adding). */
    int load(TPedigree &pedigree, const TCheckDBPedigree &check = {})
    {
        QString info;
        bool boxSet = false;
        return fRezuz->getPedigree(517, pedigree, info, check, boxSet, false);
    }

    /** The individual with the Rezuz id; null when none. */
    static TSymbol *byRezuz(const TPedigree &pedigree, int id)
    {
        const int index = pedigree.symbolIndexFromRezuzDBID(id);
        return index < 0 ? nullptr : pedigree.getSymbol(index);
    }
    /** A statement on the Rezuz data file, outside the source. */
    QVariant rezuzScalar(const QString &sql)
    {
        return scalar(fRezuz->RezuzConnection().database(), sql);
    }
    void rezuzExec(const QString &sql) { exec(sql, fRezuz->RezuzConnection().database()); }
    int storedRows(const QString &table)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
    }

    /**
     * For messages whose number the database decides (its error reports): answers up to
     * `most` of them, then hands back what was shown and forgets the answers left.
     */
    void answerUpTo(int most, TScriptedPresenter::MessageAnswer answer)
    {
        for (int i = 0; i < most; ++i)
            ui().answerMessage(answer);
    }
    std::vector<TMessageRequest> takeMessages()
    {
        std::vector<TMessageRequest> shown = ui().messages;
        ui().reset();
        return shown;
    }
    static int okToAll(const TMessageRequest &) { return mrOk; }

    std::unique_ptr<TRezuzSource> fRezuz;
    QString fDataFile;
    QString fNumber = QStringLiteral("52");
    int fFindCalls = 0;
    int fPairs = 0;
};
