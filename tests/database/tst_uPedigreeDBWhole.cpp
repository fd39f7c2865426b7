#include "TDateOrderFamily.h"
#include "TRoundTripFamily.h"
#include "TSQLiteSource.h"
#include "database/uPedigreeDBWriter.h"
#include "foundation/uClock.h"
#include "model/uNoIssueRelationships.h"

#include <QLocale>
#include <QMap>
#include <QRegularExpression>

#include <optional>

namespace {

const QDateTime kNow(QDate(2024, 5, 6), QTime(12, 0, 0), Qt::UTC);

class PedigreeDBWhole : public TSQLiteSourceTest
{
protected:
    void SetUp() override
    {
        TSQLiteSourceTest::SetUp();
        setBasePedigree(nullptr);
    }
    void setBasePedigree(TPedigree *pedigree) { fSource->setBasePedigree(pedigree); }

    /** Builds the round-trip family and stores it whole as a new family. */
    void storeFamily(TPedigree &pedigree, const QString &number)
    {
        roundtrip::buildFamily(pedigree);
        pedigree.setPedigreeNumber(number);
        ASSERT_EQ(fSource->createPedigreeInDB(pedigree, true, true, nullptr, false), cpOK);
        ASSERT_TRUE(fSource->savePedigree(pedigree, false));
    }
    int load(const QString &number, TPedigree &pedigree)
    {
        QString info = number;
        bool boxSet = false;
        return fSource->getPedigree(601, pedigree, info, TCheckDBPedigree(), boxSet, false);
    }
    int rows(const QString &table, int pedigreeID)
    {
        return scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table
                      + QStringLiteral(" WHERE PedigreeID=") + QString::number(pedigreeID))
            .toInt();
    }
    /** Rows of every table of the family's individuals, and of the family's own tables. */
    QMap<QString, int> familyRows(int pedigreeID)
    {
        QMap<QString, int> counts;
        const QString ofFamily = QStringLiteral(" IN (SELECT InternalIndividualID FROM "
                                                "Individuals WHERE PedigreeID=%1)")
                                     .arg(pedigreeID);
        const std::pair<const char *, const char *> detail[] = {
            {"IndividualManifestations", "InternalIndividualID"},
            {"individualSymbols", "IndividualID"},
            {"IndividualTestResults", "Individual"},
            {"IndAlleles", "IndividualID"},
            {"CalcRiskInfo", "IndividualsID"},
        };
        for (const auto &[table, column] : detail)
            counts[QLatin1String(table)] =
                scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2")
                           .arg(QLatin1String(table), QLatin1String(column) + ofFamily))
                    .toInt();
        for (const char *table :
             {"Individuals", "Relationships", "PedigreeObjects", "PedigreeManifestations"})
            counts[QLatin1String(table)] = rows(QLatin1String(table), pedigreeID);
        return counts;
    }
    /** Every row of every table. */
    QMap<QString, int> allRows()
    {
        QMap<QString, int> counts;
        for (const QString &table : pedigreeDB().tables())
            counts[table] = scalar(QStringLiteral("SELECT COUNT(*) FROM ") + table).toInt();
        return counts;
    }
    // A failure brings the database's own reports (as many as the driver gives errors) and
    // the writer's message: enough answers for all, and those left over are dropped at the end.
    void answerEveryMessage()
    {
        for (int i = 0; i < 12; ++i)
            ui().answerMessage(mrOk);
    }
    void forgetUnusedAnswers() { scriptedPresenter().reset(); }
    bool toldNotSaved(const char *title) const
    {
        for (const TMessageRequest &m : scriptedPresenter().messages)
            if (m.title == QLatin1String(title)
                && m.instruction == QLatin1String("Pedigree has not been completely saved"))
                return true;
        return false;
    }

    TFixedClock fClock{kNow};
};

QString joined(const QStringList &lines)
{
    return lines.join(QLatin1Char('\n'));
}

TEST(DateOrderLetters, followTheShortDateFormat)
{
    const std::pair<const char *, const char *> cases[] = {
        {"M/d/yyyy", "mdy"},
        {"yyyy-MM-dd", "ymd"},
        {"dd.MM.yyyy", "dmy"},
        {"DD/MM/YYYY", "dmy"},
        {"d-M-yy", "dmy"},
    };
    for (const auto &[format, letters] : cases)
        EXPECT_EQ(dateOrderLetters(QString::fromLatin1(format)), QLatin1String(letters)) << format;
    const TDateFormatGuard guard(QStringLiteral("MM/DD/YYYY"), QLatin1Char('/'));
    EXPECT_EQ(dateOrderLetters(), QStringLiteral("mdy"));
}

TEST_F(PedigreeDBWhole, aSQLServerConnectionReadsDatesYearFirstWhateverTheWorkstation)
{
    // Every date-time text the writers send is ISO; the statement the server runs says so,
    // while the letters of a day-first workstation stay dmy.
    QStringList statements;
    fModule->setStatementHook([&](const QString &sql) -> std::optional<QVariant> {
        statements << sql;
        return QVariant(QStringLiteral("15.0.2000.5"));
    });
    const TDateFormatGuard guard(QStringLiteral("DD/MM/YYYY"), QLatin1Char('/'));
    const QLocale former;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TDataConnection server(QStringLiteral("wholeSqlServer"));
    server.setConnectionString(
        QStringLiteral("Provider=SQLNCLI11;Data Source=s;Initial Catalog=c"));
    eDBTypes kind = dbtMSAccess;
    fModule->detectDBType(server, kind);
    QLocale::setDefault(former);
    EXPECT_EQ(kind, dbtSQLServer);
    EXPECT_EQ(statements.filter(QStringLiteral("SET DATEFORMAT")),
              QStringList{QStringLiteral("SET DATEFORMAT ymd; ")});
    EXPECT_EQ(dateOrderLetters(), QStringLiteral("dmy"));
}

// The process formats a round trip must not depend on.
struct TProcessFormats
{
    const char *name;
    QLocale::Language language;
    QLocale::Country country;
    const char *dateFormat;
    char separator;
};
const TProcessFormats kFormats[] = {
    {"monthFirstDecimalPoint", QLocale::English, QLocale::UnitedStates, "MM/DD/YYYY", '/'},
    {"dayFirstDecimalComma", QLocale::German, QLocale::Germany, "DD.MM.YYYY", '.'},
};

class PedigreeDBRoundTrip : public PedigreeDBWhole,
                            public ::testing::WithParamInterface<TProcessFormats>
{
};

TEST_P(PedigreeDBRoundTrip, aFamilyStoredWholeLoadsBackFieldByField)
{
    const QLocale former;
    QLocale::setDefault(QLocale(GetParam().language, GetParam().country));
    const TDateFormatGuard guard(QString::fromLatin1(GetParam().dateFormat),
                                 QLatin1Char(GetParam().separator));
    TPedigree original;
    storeFamily(original, QStringLiteral("RT'1 \\ Ø"));
    EXPECT_TRUE(original.fromDatabase());
    // Only the risk record marked for insertion was written.
    EXPECT_EQ(familyRows(original.DBPedigreeID())[QStringLiteral("CalcRiskInfo")], 1);

    TPedigree loaded;
    ASSERT_EQ(load(original.PedigreeNumber(), loaded), 0);
    const QStringList differences = roundtrip::differences(original, loaded);
    EXPECT_TRUE(differences.isEmpty()) << joined(differences).toStdString();
    QLocale::setDefault(former);
}

INSTANTIATE_TEST_SUITE_P(ProcessFormats,
                         PedigreeDBRoundTrip,
                         ::testing::ValuesIn(kFormats),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PedigreeDBWhole, aReadOnlyPedigreeOrUserWritesNothing)
{
    for (const bool userOnlyReads : {false, true}) {
        TPedigree pedigree;
        roundtrip::buildFamily(pedigree);
        pedigree.setDBPedigreeID(fixtures::kShowcaseID);
        if (userOnlyReads)
            logOnReadOnly();
        else
            pedigree.setIsReadOnlyPedigree(true);
        QStringList seen;
        std::optional<TFreshInstance<TStatementRecorder>> recording(
            std::in_place, [&](const QString &sql, const QVariantList &) {
                seen << sql;
                return true;
            });
        EXPECT_FALSE(fSource->savePedigree(pedigree, false)) << userOnlyReads;
        QStringList list;
        fSource->saveSQLPedigree(pedigree, list);
        EXPECT_FALSE(fSource->updatePedigree(pedigree)) << userOnlyReads;
        EXPECT_TRUE(seen.isEmpty()) << joined(seen).toStdString();
        EXPECT_TRUE(list.isEmpty()) << joined(list).toStdString();
        recording.reset();
        logOn(TUserDetails::kEditor);
        resetManifestationState();
    }
}

TEST_F(PedigreeDBWhole, aSecondPassInsertsNoIndividualAndRewritesEveryPartnership)
{
    TPedigree pedigree;
    storeFamily(pedigree, QStringLiteral("RT2"));
    const QMap<QString, int> before = familyRows(pedigree.DBPedigreeID());
    QStringList seen;
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [&](const QString &sql, const QVariantList &) {
            seen << sql;
            return true;
        });
    ASSERT_TRUE(fSource->savePedigree(pedigree, false));
    recording.reset();
    EXPECT_EQ(seen.filter(QRegularExpression(QStringLiteral("^INSERT INTO Individuals"),
                                             QRegularExpression::CaseInsensitiveOption))
                  .size(),
              0);
    EXPECT_EQ(seen.filter(QRegularExpression(QStringLiteral("^UPDATE Relationships"),
                                             QRegularExpression::CaseInsensitiveOption))
                  .size(),
              pedigree.numRelationships());
    // Nothing stored twice: tests are found again, markers and risk rows are stored.
    EXPECT_EQ(familyRows(pedigree.DBPedigreeID()), before);
}

// A write failing inside the pass: passed on by its writer, or only reported by it.
struct TFailingWrite
{
    const char *name;
    const char *statement; // the first statement holding this text fails
};
const TFailingWrite kFailingWrites[] = {
    {"diseaseRow", "INTO Manifestations"},
    {"diagnosis", "INTO IndividualManifestations"},
    {"riskRecord", "INTO CalcRiskInfo"},
    {"markers", "INTO IndAlleles"},
    {"decoration", "INTO individualSymbols"},
    {"partnership", "INTO Relationships"},
    {"annotation", "INTO PedigreeObjects"},
};

class PedigreeDBFailedPass : public PedigreeDBWhole,
                             public ::testing::WithParamInterface<TFailingWrite>
{
protected:
    void failFirst()
    {
        fRecording.emplace([this](const QString &sql, const QVariantList &) {
            if (fFailed || !sql.contains(QLatin1String(GetParam().statement), Qt::CaseInsensitive))
                return true;
            fFailed = true;
            return false;
        });
    }
    bool fFailed = false;
};

TEST_P(PedigreeDBFailedPass, ownTransactionLeavesNothingAndNoIds)
{
    TPedigree pedigree;
    roundtrip::buildFamily(pedigree);
    pedigree.setPedigreeNumber(QStringLiteral("FAIL1"));
    ASSERT_EQ(fSource->createPedigreeInDB(pedigree, true, true, nullptr, false), cpOK);
    answerEveryMessage();
    failFirst();
    EXPECT_FALSE(fSource->savePedigree(pedigree, false));
    fRecording.reset();
    EXPECT_TRUE(fFailed);
    EXPECT_TRUE(toldNotSaved("Saving pedigree"));
    EXPECT_FALSE(pedigree.fromDatabase());
    for (const auto &[table, count] : familyRows(pedigree.DBPedigreeID()).asKeyValueRange())
        EXPECT_EQ(count, 0) << table.toStdString();
    // The ids given by the rolled-back pass are forgotten: the next save inserts again.
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        EXPECT_TRUE(pedigree.getSymbol(i)->getDBID(PedigreeDB).isEmpty()) << i;
    EXPECT_EQ(pedigree.getRelationship(0)->PedigreeDBID(), -1);
    EXPECT_EQ(pedigree.getSymbol(4)->RiskInfoRec().ID(), -2);
    EXPECT_FALSE(pedigree.getSymbol(4)->Markers().getMarker(0)->IsInDB());
    EXPECT_EQ(Manifestations().getManifestation(2)->DBID(), -1);

    forgetUnusedAnswers();
    ASSERT_TRUE(fSource->savePedigree(pedigree, false));
    TPedigree loaded;
    ASSERT_EQ(load(pedigree.PedigreeNumber(), loaded), 0);
    const QStringList differences = roundtrip::differences(pedigree, loaded);
    EXPECT_TRUE(differences.isEmpty()) << joined(differences).toStdString();
}

TEST_P(PedigreeDBFailedPass, aCallersTransactionRollsBackWhatThePassWrote)
{
    TPedigree pedigree;
    roundtrip::buildFamily(pedigree);
    pedigree.setPedigreeNumber(QStringLiteral("FAIL2"));
    const bool began = fSource->beginTransaction();
    ASSERT_TRUE(began);
    ASSERT_EQ(fSource->createPedigreeInDB(pedigree, true, true, nullptr, false), cpOK);
    answerEveryMessage();
    failFirst();
    EXPECT_FALSE(fSource->savePedigree(pedigree, false));
    fRecording.reset();
    EXPECT_TRUE(toldNotSaved("Saving pedigree"));
    fSource->rollbackTransaction(began);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Pedigrees WHERE UserPedigreeID='FAIL2'"))
                  .toInt(),
              0);
    for (const auto &[table, count] : familyRows(pedigree.DBPedigreeID()).asKeyValueRange())
        EXPECT_EQ(count, 0) << table.toStdString();
    forgetUnusedAnswers();
}

INSTANTIATE_TEST_SUITE_P(Writes,
                         PedigreeDBFailedPass,
                         ::testing::ValuesIn(kFailingWrites),
                         [](const auto &info) { return std::string(info.param.name); });

// A source fills risk records it never stored (-1); a copy marks those it brings (-2). Each that
// holds details gets its row; a record as new as it was made needs none.
TEST_F(PedigreeDBWhole, aRiskRecordHoldingDetailsIsStoredWhateverItsMark)
{
    struct Case
    {
        int mark;
        bool details;
        int rows;
    };
    const Case cases[] = {{-2, true, 1}, {-2, false, 1}, {-1, true, 1}, {-1, false, 0}};
    TPedigree pedigree;
    pedigree.setPedigreeNumber(QStringLiteral("RISK1"));
    for (const Case &c : cases) {
        TSymbol &s = *pedigree.addSymbol();
        s.setSex(female);
        s.RiskInfoRec().setID(c.mark);
        if (c.details) {
            s.RiskInfoRec().setER(mvPositive);
            s.RiskInfoRec().setHeight(1.62f);
        }
    }
    ASSERT_EQ(fSource->createPedigreeInDB(pedigree, true, true, nullptr, false), cpOK);
    ASSERT_TRUE(fSource->savePedigree(pedigree, false));
    // A second pass updates the rows it wrote.
    ASSERT_TRUE(fSource->savePedigree(pedigree, false));
    resetManifestationState();
    TPedigree loaded;
    ASSERT_EQ(load(QStringLiteral("RISK1"), loaded), 0);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM CalcRiskInfo WHERE IndividualsID=%1")
                             .arg(pedigree.getSymbol(i)->getDBID(PedigreeDB)))
                      .toInt(),
                  cases[i].rows);
        EXPECT_EQ(loaded.getSymbol(i)->RiskInfoRec().ER(),
                  cases[i].details ? mvPositive : mvNotDone);
        EXPECT_FLOAT_EQ(loaded.getSymbol(i)->RiskInfoRec().Height(), cases[i].details ? 1.62f : 0);
    }
}

// A family read by a source holds its couples as attributes and childless couples only, before
// any layout makes partnership objects; one a layout made holds both. Every couple gets one
// row, whichever partner comes first, however many times the family is saved.
TEST_F(PedigreeDBWhole, everyCoupleGetsOneRowWhereverTheFamilyHoldsIt)
{
    TPedigree pedigree;
    pedigree.setPedigreeNumber(QStringLiteral("COUPLES1"));
    const eSexes sexes[] = {male, female, female, male, female, male, female, male};
    for (const eSexes sex : sexes)
        pedigree.addSymbol()->setSex(sex);
    auto sym = [&pedigree](int i) { return pedigree.getSymbol(i); };
    sym(2)->setDadID(0);
    sym(2)->setMumID(1);
    const auto attributes = [&](int mum, int dad, ePartnershipTypes type, const char *name) {
        pedigree.famAttributes().add(sym(mum),
                                     sym(dad),
                                     type != ptNormal,
                                     false,
                                     false,
                                     type,
                                     QLatin1String(name),
                                     QString(),
                                     QString(),
                                     0,
                                     0,
                                     rlDefault,
                                     -1,
                                     -1,
                                     0,
                                     false);
    };
    // Parents of 2, held as attributes only.
    attributes(1, 0, ptNormal, "First");
    // A childless couple, as a GEDCOM file's family record gives it.
    attributes(1, 3, ptDivorced, "Second");
    pedigree.noIssueRelationshipList.Add(1, 3, ptNormal);
    // A childless couple without attributes.
    pedigree.noIssueRelationshipList.Add(4, 5, ptNormal);
    // A partnership object with its attributes, and the same couple's attributes the other way
    // round.
    auto made = std::make_unique<TRelationship>();
    made->setMum(sym(6));
    made->setDad(sym(7));
    pedigree.addRelationship(std::move(made));
    attributes(7, 6, ptNormal, "");

    ASSERT_EQ(fSource->createPedigreeInDB(pedigree, true, true, nullptr, false), cpOK);
    ASSERT_TRUE(fSource->savePedigree(pedigree, false));
    const int id = pedigree.DBPedigreeID();
    EXPECT_EQ(rows(QStringLiteral("Relationships"), id), 4);
    ASSERT_TRUE(fSource->savePedigree(pedigree, false));
    EXPECT_EQ(rows(QStringLiteral("Relationships"), id), 4);

    resetManifestationState();
    TPedigree loaded;
    ASSERT_EQ(load(QStringLiteral("COUPLES1"), loaded), 0);
    ASSERT_EQ(loaded.famAttributes().number(), 4);
    const TFamAttributes *parents =
        loaded.famAttributes().locate(loaded.getSymbol(1), loaded.getSymbol(0));
    ASSERT_NE(parents, nullptr);
    EXPECT_EQ(parents->name(), QStringLiteral("First"));
    const TFamAttributes *second =
        loaded.famAttributes().locate(loaded.getSymbol(1), loaded.getSymbol(3));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->name(), QStringLiteral("Second"));
    EXPECT_EQ(second->famType(), ptDivorced);
    EXPECT_TRUE(second->consanguineous());
    EXPECT_NE(loaded.famAttributes().locate(loaded.getSymbol(4), loaded.getSymbol(5)), nullptr);
    EXPECT_EQ(loaded.noIssueRelationshipList.Count(), 3);
}

// The loader names the author from the Users row of his code, which a new database or a laptop
// may lack: the row is written with the family, and a row already there is left as it is.
TEST_F(PedigreeDBWhole, theAuthorComesBackWhereTheDatabaseHadNoRowOfHim)
{
    TUserRow row;
    row.userID = QStringLiteral("tester");
    row.fullName = QStringLiteral("Tessa Tester");
    row.permissions.include(TUserDetails::kEditor);
    UserDetails().fillFromLogOn(row);
    struct Case
    {
        const char *number;
        const char *code;    // empty: the user's own family
        const char *drawnBy; // the family's own "drawn by"
        const char *loaded;
    };
    const Case cases[] = {
        {"AUTH1", "", "Someone Else", "Tessa Tester"},
        {"AUTH2", "visitor", "Vic Visitor", "Vic Visitor"},
        {"AUTH3", "ed2", "Not Ed", "Ed O'Neill"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.number);
        TPedigree pedigree;
        pedigree.addSymbol()->setSex(female);
        pedigree.setPedigreeNumber(QLatin1String(c.number));
        pedigree.setCreatorUserCode(QLatin1String(c.code));
        pedigree.setCreatedBy(QLatin1String(c.drawnBy));
        ASSERT_EQ(fSource->createPedigreeInDB(pedigree, true, true, nullptr, false), cpOK);
        ASSERT_TRUE(fSource->savePedigree(pedigree, false));
        TPedigree loaded;
        ASSERT_EQ(load(QLatin1String(c.number), loaded), 0);
        EXPECT_EQ(loaded.CreatedBy(), QLatin1String(c.loaded));
    }
}

TEST_F(PedigreeDBWhole, theFamilyPassedInGetsTheRowsWhateverTheBasePedigree)
{
    TPedigree other;
    ASSERT_EQ(load(QStringLiteral("10"), other), 0);
    const QMap<QString, int> otherBefore = familyRows(fixtures::kShowcaseID);
    for (TPedigree *base : {&other, static_cast<TPedigree *>(nullptr)}) {
        resetManifestationState();
        setBasePedigree(base);
        TPedigree pedigree;
        storeFamily(pedigree, base ? QStringLiteral("BASE1") : QStringLiteral("BASE2"));
        const QMap<QString, int> stored = familyRows(pedigree.DBPedigreeID());
        EXPECT_EQ(stored[QStringLiteral("Individuals")], pedigree.numSymbols());
        EXPECT_EQ(stored[QStringLiteral("PedigreeManifestations")], 3);
        EXPECT_EQ(stored[QStringLiteral("PedigreeObjects")], 2);
        EXPECT_EQ(stored[QStringLiteral("Relationships")], 4);
        EXPECT_EQ(familyRows(fixtures::kShowcaseID), otherBefore);
    }
}

TEST_F(PedigreeDBWhole, theCollectingFormWritesNothingAndItsStatementsRebuildTheFamily)
{
    // A stored family, loaded and cleared as a copy clears it.
    TPedigree stored;
    storeFamily(stored, QStringLiteral("SQL1"));
    const QString number = stored.PedigreeNumber();
    resetManifestationState();
    TPedigree copy;
    ASSERT_EQ(load(number, copy), 0);
    fSource->clearPedigreeLock(copy.DBPedigreeID());
    copy.ClearDBIDs(false);
    copy.PrepareForCopy();

    const QMap<QString, int> before = allRows();
    QStringList list;
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [](const QString &sql, const QVariantList &) {
            const QString verb = sql.trimmed().section(QLatin1Char(' '), 0, 0).toUpper();
            EXPECT_EQ(verb, QStringLiteral("SELECT")) << sql.toStdString();
            return verb == QLatin1String("SELECT");
        });
    ASSERT_EQ(fSource->createPedigreeInDB(copy, true, true, &list, false), cpOK);
    ASSERT_TRUE(fSource->saveSQLPedigree(copy, list));
    recording.reset();
    EXPECT_EQ(allRows(), before);
    ASSERT_FALSE(list.isEmpty());
    list.removeFirst(); // the new family's id
    for (const QString &statement : list)
        EXPECT_FALSE(statement.contains(QLatin1String(":param"))) << statement.toStdString();

    // The statements give the family again once the original is erased.
    fSource->EraseFamily(number, false);
    for (const QString &statement : list)
        exec(statement);
    // The disease key is shared: kept, the copy's diagnoses still name the same diseases.
    TPedigree loaded;
    ASSERT_EQ(load(number, loaded), 0);
    // Not laid out, the copy holds its couples as the loader gave them, as attributes only:
    // each comes back with its row.
    const QStringList differences = roundtrip::differences(copy, loaded);
    EXPECT_TRUE(differences.isEmpty()) << joined(differences).toStdString();
    EXPECT_EQ(loaded.famAttributes().number(), 4);
}

// Every date the writer stores loads back with its value and certainty under each of the
// database's date orders, whatever the workstation's own format.
TEST_F(PedigreeDBWhole, datesOfEveryCertaintyLoadBackUnderEveryDateOrder)
{
    for (const auto &[format, separator] :
         {std::pair<const char *, char>{"DD/MM/YYYY", '/'}, {"M.D.YYYY", '.'}}) {
        const TDateFormatGuard guard(QString::fromLatin1(format), QLatin1Char(separator));
        exec(QStringLiteral("DELETE FROM Pedigrees WHERE UserPedigreeID LIKE 'DATES%';"));
        const QStringList found = dateorders::storeAndLoadUnderEachOrder(*fModule);
        EXPECT_TRUE(found.isEmpty()) << format << "\n" << joined(found).toStdString();
    }
}

TEST_F(PedigreeDBWhole, updatePedigreeReplacesTheStoredRowsInOneTransaction)
{
    TPedigree pedigree;
    storeFamily(pedigree, QStringLiteral("UPD1"));
    const int id = pedigree.DBPedigreeID();
    // Changed in memory only: one diagnosis fewer, one test more.
    pedigree.getSymbol(4)->deleteManifestation(1);
    pedigree.getSymbol(2)->addTestResult(
        true, 45100, 0, 0, 2, QStringLiteral("Mammogram"), QStringLiteral("Second"), false, false);
    ASSERT_TRUE(fSource->updatePedigree(pedigree));
    EXPECT_EQ(pedigree.DBPedigreeID(), id);
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Users WHERE UserID='tester'")).toInt(),
              1);
    TPedigree loaded;
    ASSERT_EQ(load(pedigree.PedigreeNumber(), loaded), 0);
    const QStringList differences = roundtrip::differences(pedigree, loaded);
    EXPECT_TRUE(differences.isEmpty()) << joined(differences).toStdString();

    // A failure rolls everything back: the rows and the ids in memory are as they were.
    const QMap<QString, int> before = familyRows(id);
    const QString firstID = pedigree.getSymbol(0)->getDBID(PedigreeDB);
    answerEveryMessage();
    // The partnerships are written late in the pass, in place or as new rows.
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [](const QString &sql, const QVariantList &) {
            return !sql.contains(QLatin1String("INTO Relationships"), Qt::CaseInsensitive)
                   && !sql.startsWith(QLatin1String("UPDATE Relationships"), Qt::CaseInsensitive);
        });
    EXPECT_FALSE(fSource->updatePedigree(pedigree));
    recording.reset();
    bool told = false;
    for (const TMessageRequest &m : scriptedPresenter().messages)
        told = told || m.instruction == QLatin1String("Pedigree has not been updated");
    EXPECT_TRUE(told);
    EXPECT_EQ(familyRows(id), before);
    EXPECT_EQ(pedigree.getSymbol(0)->getDBID(PedigreeDB), firstID);
    forgetUnusedAnswers();
}

// Every field of each partnership the loader read into `a` against the one of the same couple
// in `b`, the couple told by the partners' places in their families.
QStringList partnershipDifferences(const TPedigree &a, const TPedigree &b)
{
    QStringList found;
    const TFamAttributesList &x = a.famAttributes();
    const TFamAttributesList &y = b.famAttributes();
    if (x.number() != y.number())
        found << QStringLiteral("partnerships %1, then %2").arg(x.number()).arg(y.number());
    for (int i = 0; i < x.number(); ++i) {
        const TFamAttributes &p = *x.getAttributes(i);
        const int mum = a.indexOfSymbol(p.Mum());
        const int dad = a.indexOfSymbol(p.Dad());
        const TFamAttributes *q = nullptr;
        for (int k = 0; k < y.number() && !q; ++k)
            if (b.indexOfSymbol(y.getAttributes(k)->Mum()) == mum
                && b.indexOfSymbol(y.getAttributes(k)->Dad()) == dad)
                q = y.getAttributes(k);
        const QString couple = QStringLiteral("partnership %1+%2 ").arg(mum).arg(dad);
        if (!q) {
            found << couple + QStringLiteral("missing");
            continue;
        }
        const auto check = [&](const char *what, const QVariant &before, const QVariant &after) {
            if (before != after)
                found << couple + QLatin1String(what) + QStringLiteral(": ") + before.toString()
                             + QStringLiteral(" became ") + after.toString();
        };
        check("id", p.relDBID(), q->relDBID());
        check("consanguineous", p.consanguineous(), q->consanguineous());
        check("no issue", p.noissue(), q->noissue());
        check("informal", p.informal(), q->informal());
        check("possible", p.PossibleRelationship(), q->PossibleRelationship());
        check("type", int(p.famType()), int(q->famType()));
        check("name", p.name(), q->name());
        check("comment", p.Comments(), q->Comments());
        check("reason", p.NoIssueReason(), q->NoIssueReason());
        check("descent shift", p.descentMoved(), q->descentMoved());
        check("sibship shift", p.sibLineMoved(), q->sibLineMoved());
        check("line", int(p.lineType()), int(q->lineType()));
        check("colour", p.LineColour(), q->LineColour());
        check("donor child", p.PRSChildID(), q->PRSChildID());
    }
    return found;
}

// The family as the loader gives it holds its partnerships as attributes only; replaced whole,
// it keeps every one of them, of every kind, with all their fields and rows.
TEST_F(PedigreeDBWhole, updatePedigreeOfALoadedFamilyKeepsEveryPartnership)
{
    TPedigree pedigree;
    roundtrip::buildFamily(pedigree);
    // A couple more for each partnership type, with the line kinds and marks in turn.
    for (int t = 0; t < enumCount<ePartnershipTypes>; ++t) {
        TSymbol &mum = *pedigree.addSymbol();
        mum.setSex(female);
        mum.setFirstName(QStringLiteral("Wife %1").arg(t));
        TSymbol &dad = *pedigree.addSymbol();
        dad.setSex(male);
        dad.setFirstName(QStringLiteral("Husband %1").arg(t));
        auto r = std::make_unique<TRelationship>();
        r->setMum(&mum);
        r->setDad(&dad);
        TRelationship &couple = *pedigree.addRelationship(std::move(r));
        couple.setPartnershipType(ePartnershipTypes(t));
        couple.setLineType(eRelLinePos(t % (enumCount<eRelLinePos> - 1)));
        couple.setIsPossibleRelationship(t % 2 == 1);
        couple.setConsanguineous(t % 3 == 0);
        couple.setIsInformal(t % 4 == 1);
        couple.setNoissue(t % 2 == 0);
        couple.setNoIssueReason(QStringLiteral("Reason '%1' \\").arg(t));
        couple.setName(QStringLiteral("Couple %1").arg(t));
        couple.setComments(QStringLiteral("Comment %1").arg(t));
        couple.setLineColour(TColor(0x00010203 * (t + 1)));
        couple.setDescentMove(10 * t);
        couple.setSibLineMove(-t);
        couple.setPRSChildID(t);
    }
    pedigree.setPedigreeNumber(QStringLiteral("UPD2"));
    ASSERT_EQ(fSource->createPedigreeInDB(pedigree, true, true, nullptr, false), cpOK);
    ASSERT_TRUE(fSource->savePedigree(pedigree, false));
    const int id = pedigree.DBPedigreeID();
    const int stored = rows(QStringLiteral("Relationships"), id);
    ASSERT_EQ(stored, pedigree.numRelationships());

    resetManifestationState();
    TPedigree loaded;
    ASSERT_EQ(load(QStringLiteral("UPD2"), loaded), 0);
    ASSERT_EQ(loaded.famAttributes().number(), stored);
    ASSERT_TRUE(fSource->updatePedigree(loaded));
    EXPECT_EQ(rows(QStringLiteral("Relationships"), id), stored);

    resetManifestationState();
    TPedigree reloaded;
    ASSERT_EQ(load(QStringLiteral("UPD2"), reloaded), 0);
    const QStringList differences = partnershipDifferences(loaded, reloaded);
    EXPECT_TRUE(differences.isEmpty()) << joined(differences).toStdString();
    // Against the family as it was built as well, partners and all.
    const QStringList fromBuilt =
        roundtrip::differences(pedigree, reloaded).filter(QStringLiteral("partnership"));
    EXPECT_TRUE(fromBuilt.isEmpty()) << joined(fromBuilt).toStdString();
    // Each row names the partners' new rows.
    EXPECT_EQ(scalar(QStringLiteral("SELECT COUNT(*) FROM Relationships WHERE PedigreeID=%1 AND "
                                    "((Spouse1 IS NOT NULL AND Spouse1 NOT IN (SELECT "
                                    "InternalIndividualID FROM Individuals)) OR (Spouse2 IS NOT "
                                    "NULL AND Spouse2 NOT IN (SELECT InternalIndividualID FROM "
                                    "Individuals)))")
                         .arg(id))
                  .toInt(),
              0);

    // A partnership that is no longer in memory is no longer stored. It goes from the couples
    // without children too, as the window's deletion takes it from both.
    const TFamAttributes &first = *loaded.famAttributes().getAttributes(0);
    loaded.noIssueRelationshipList.Delete(loaded.indexOfSymbol(first.Mum()),
                                          loaded.indexOfSymbol(first.Dad()));
    loaded.famAttributes().Delete(first.Mum(), first.Dad());
    ASSERT_TRUE(fSource->updatePedigree(loaded));
    EXPECT_EQ(rows(QStringLiteral("Relationships"), id), stored - 1);
}

TEST_F(PedigreeDBWhole, aSaveInsideACheckPointJoinsItsTransaction)
{
    TPedigree pedigree;
    storeFamily(pedigree, QStringLiteral("CP1"));
    ui().answerMessage(mrOk); // the check-point's warning
    ASSERT_TRUE(fSource->CreateCheckPoint(pedigree));
    TSymbol *newcomer = pedigree.addSymbol();
    newcomer->setFirstName(QStringLiteral("Late"));
    ASSERT_TRUE(fSource->savePedigree(pedigree, false));
    EXPECT_EQ(rows(QStringLiteral("Individuals"), pedigree.DBPedigreeID()), 9);
    fSource->ClearCheckPoint(pedigree);
    EXPECT_EQ(rows(QStringLiteral("Individuals"), pedigree.DBPedigreeID()), 8);
}

TEST_F(PedigreeDBWhole, theModelsWritesReachTheSourceThroughTheWriter)
{
    TPedigree pedigree;
    storeFamily(pedigree, QStringLiteral("ADP1"));
    TPedigreeDBWriter writer(*fSource);
    std::optional<TScopedInstance<IPedigreeWriter>> writerInPlace(std::in_place, writer);
    TSymbol &eve = *pedigree.getSymbol(4);
    eve.setFirstName(QStringLiteral("Eva 'E'"));
    pedigreeWriter().saveIndDetail(setSymInfo{siFirstName}, eve, pedigree);
    EXPECT_EQ(scalar(QStringLiteral("SELECT Forenames FROM Individuals WHERE InternalIndividualID=")
                     + eve.getDBID(PedigreeDB))
                  .toString(),
              QStringLiteral("Eva 'E'"));
    // The disease key's pedigree-first form writes for the family passed in.
    exec(QStringLiteral("DELETE FROM PedigreeManifestations WHERE PedigreeID=")
         + QString::number(pedigree.DBPedigreeID()));
    EXPECT_EQ(pedigreeWriter().savePedigreeManifestation(pedigree, 0, nullptr), 501);
    EXPECT_EQ(rows(QStringLiteral("PedigreeManifestations"), pedigree.DBPedigreeID()), 1);
    writerInPlace.reset();

    // The information-source list removes its rows through the same writer.
    exec(QStringLiteral("INSERT INTO PedigreeSources (PedigreeSourceID, PedigreeID) VALUES (7701, ")
         + QString::number(pedigree.DBPedigreeID()) + QStringLiteral(")"));
    {
        TScopedInstance<IPedigreeSourceWriter> sourcesInPlace(writer);
        pedigreeSourceWriter()->removePedigreeSource(7701);
    }
    EXPECT_FALSE(scalar(QStringLiteral("SELECT 1 FROM PedigreeSources WHERE PedigreeSourceID=7701"))
                     .isValid());
}

} // namespace
