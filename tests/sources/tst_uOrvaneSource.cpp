// The source of GEDCOM and family files over the SQLite pedigree database of a new
// installation: each code's file read and stored, the files that give no family, enciphered
// files, the one transaction, appending to the open family and the batch's log lines.
#include "TOrvaneSourceFixture.h"
#include "foundation/uCipher.h"
#include "sources/uGedcomReader.h"
#include "sources/uSourceChecks.h"

#include <QAction>

// ---- the codes ----

TEST_F(OrvaneSourceTest, acceptsTheCodesOfItsFilesOnly)
{
    for (const int code : {417, 419, 421, 425, 439, 458})
        EXPECT_TRUE(fOrvane->actionsVersionNumber(code)) << code;
    // 459 is its own append action's; callers never pass it.
    for (const int code : {0, 418, 459, 517, 601, 1417})
        EXPECT_FALSE(fOrvane->actionsVersionNumber(code)) << code;
    TPedigree pedigree;
    EXPECT_FALSE(fOrvane->savePedigree(pedigree, false));
}

// Each GEDCOM code finds its file its own way; the family is read and stored whole.
TEST_F(OrvaneSourceTest, eachGedcomCodeReadsAndStoresTheFamily)
{
    struct Case
    {
        const char *name;
        int code;
        int result;
    };
    const Case cases[] = {
        {"number in a folder", 417, 0}, {"named by the launcher", 421, 1}, {"chosen", 458, 0}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui().reset();
        const QString number = QStringLiteral("G%1").arg(c.code);
        TPedigree pedigree;
        QString info;
        if (c.code == 417) {
            place(number + QStringLiteral(".GED"), familyFile(number));
            pedigree.setPedigreeNumber(number);
            info = fFolder + QLatin1Char('/');
        } else {
            const QString path = place(QStringLiteral("family.ged"), familyFile(number));
            if (c.code == 421)
                info = path;
            else
                ui().answerFile(path);
        }
        EXPECT_EQ(load(c.code, pedigree, info), c.result);
        EXPECT_TRUE(ui().messages.empty());
        if (c.code == 458) {
            ASSERT_EQ(ui().files.size(), 1u);
            EXPECT_EQ(ui().files[0].title,
                      QStringLiteral("Locate the GEDCOM file (Encrypted or not)"));
            EXPECT_EQ(ui().files[0].defaultSuffix, QStringLiteral("ged"));
        }
        EXPECT_EQ(pedigree.PedigreeNumber(), number);
        ASSERT_EQ(pedigree.numSymbols(), 3);
        EXPECT_EQ(pedigreeRows(number), 1);
        EXPECT_EQ(storedIndividuals(pedigree), 3);
        EXPECT_EQ(firstDiagnosis(*pedigree.getSymbol(1)), QStringLiteral("Breast cancer"));
        EXPECT_FALSE(pedigree.getSymbol(2)->getDBID(PedigreeDB).isEmpty());
    }
}

// The open dialog starts where GEDCOM files were last written or read, else in the documents
// folder, and a file read makes its folder the one for next time.
TEST_F(OrvaneSourceTest, aChosenGedcomFileIsLookedForInTheLastGedcomFolderOrTheDocuments)
{
    const QString documents = folders::homeFolder() + QStringLiteral("Documents/");
    ASSERT_TRUE(QDir().mkpath(documents));
    const QString path = place(QStringLiteral("family.ged"), familyFile(QStringLiteral("GF1")));
    const QString families = fFolder + QLatin1Char('/');
    const struct
    {
        const char *why;
        QString kept;
        QString startsIn;
    } cases[] = {
        {"none yet", QString(), documents},
        {"a folder that is gone", fDir.filePath(QStringLiteral("gone/")), documents},
        {"the last folder", families, families},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        ui().reset();
        fSettings.setGEDCOMDir(c.kept);
        ui().answerFile(QString());
        TPedigree cancelled;
        EXPECT_EQ(load(458, cancelled), -2);
        ASSERT_EQ(ui().files.size(), 1u);
        EXPECT_EQ(ui().files[0].folder, c.startsIn);
        EXPECT_EQ(fSettings.GEDCOMDir(), c.kept) << "a cancelled choice changes nothing";
    }
    fSettings.setGEDCOMDir(QString());
    ui().answerFile(path);
    TPedigree read;
    EXPECT_EQ(load(458, read), 0);
    EXPECT_EQ(fSettings.GEDCOMDir(), families);
}

// Files that give no family say why and store nothing.
TEST_F(OrvaneSourceTest, filesThatGiveNoFamilyStoreNothing)
{
    const QByteArray head = "0 HEAD\r\n1 SOUR Other\r\n1 CHAR UTF-8\r\n";
    struct Case
    {
        const char *name;
        QByteArray bytes; // empty: no file at all
        int result;
        QString instruction;
    };
    const Case cases[] = {
        {"another program's file",
         head + "0 @I1@ INDI\r\n1 NAME Ann/Other/\r\n0 TRLR\r\n",
         -2,
         QStringLiteral("This file has no family header (\"1 _FHDR\"), so no family could be "
                        "read from it.")},
        {"no individuals",
         head + "1 _FHDR\r\n2 _FAMNUM N1\r\n0 TRLR\r\n",
         -2,
         QStringLiteral("This GEDCOM file holds no individuals.")},
        {"no head",
         "0 @I1@ INDI\r\n1 SEX M\r\n0 TRLR\r\n",
         -2,
         QStringLiteral("This is not a valid GEDCOM file.")},
        {"binary bytes",
         QByteArray("\x00\x01\xff\xfe GEDCOM?", 13),
         -2,
         QStringLiteral("This is not a valid GEDCOM file.")},
        {"cut off mid-name",
         [] {
             const QByteArray whole = familyFile(QStringLiteral("CUT"));
             return whole.left(whole.indexOf("Ada/Fi") + 6);
         }(),
         -2,
         gedcom::outcomeMessage(gedcom::TReadOutcome::noTrailer)},
        {"Windows-1252 behind a UTF-8 mark",
         "\xEF\xBB\xBF" + familyFile(QStringLiteral("BOM"), "1 _INFO Zo\xEB\r\n"),
         -2,
         gedcom::outcomeMessage(gedcom::TReadOutcome::badEncoding)},
        {"missing file", QByteArray(), -1, QString()},
    };
    const int before = allRows();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui().reset();
        const QString path = QDir(fFolder).filePath(QStringLiteral("none.ged"));
        QFile::remove(path);
        if (!c.bytes.isEmpty())
            place(QStringLiteral("none.ged"), c.bytes);
        ui().answerMessage(mrCancel);
        TPedigree pedigree;
        EXPECT_EQ(load(421, pedigree, path), c.result);
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].title,
                  QStringLiteral("Loading pedigree from a Orvane fam file"));
        EXPECT_EQ(ui().messages[0].instruction,
                  c.instruction.isEmpty()
                      ? QStringLiteral("GEDCOM file ") + path + QStringLiteral(" does not exist.")
                      : c.instruction);
        EXPECT_EQ(pedigree.numSymbols(), 0);
        EXPECT_EQ(pedigree.DBPedigreeID(), -1);
        EXPECT_EQ(allRows(), before);
    }
}

TEST_F(OrvaneSourceTest, aCancelledChoiceReadsNothing)
{
    ui().answerFile(QString());
    TPedigree pedigree;
    EXPECT_EQ(load(458, pedigree), -2);
    EXPECT_TRUE(ui().messages.empty());
}

// A user who may only read is refused before the file is asked for.
TEST_F(OrvaneSourceTest, aReaderIsRefusedBeforeAnyDialog)
{
    logOnReadOnly();
    for (const int code : {417, 421, 425, 439, 458}) {
        SCOPED_TRACE(code);
        ui().reset();
        ui().answerMessage(mrOk);
        TPedigree pedigree;
        EXPECT_EQ(load(code, pedigree, fFolder), -2);
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].instruction, sources::kReadOnlyUser);
        EXPECT_TRUE(ui().files.empty());
    }
}

// ---- enciphered files ----

// Deciphered in memory with the pass key: nothing in the clear is written beside the file, and
// the user says the family's number.
TEST_F(OrvaneSourceTest, anEncipheredFileIsReadInMemoryWithThePassKey)
{
    fSettings.setPassKey(QStringLiteral("s3cret key"));
    const std::optional<QByteArray> sealed =
        cipher::encipherBytes(familyFile(QStringLiteral("MAILED")), QStringLiteral("s3cret key"));
    ASSERT_TRUE(sealed.has_value());
    const QString path = place(QStringLiteral("mailed.ebl"), *sealed);
    ui().answerInput(QStringLiteral("E-7"));
    TPedigree pedigree;
    EXPECT_EQ(load(421, pedigree, path), 1);
    EXPECT_TRUE(fOrvane->fileEncrypted());
    ASSERT_EQ(ui().inputs.size(), 1u);
    EXPECT_EQ(ui().inputs[0].title, QStringLiteral("Pedigree number"));
    EXPECT_EQ(ui().inputs[0].instruction, QStringLiteral("Change the pedigree number to -"));
    EXPECT_EQ(ui().inputs[0].initialText, QStringLiteral("MAILED"));
    EXPECT_EQ(pedigree.PedigreeNumber(), QStringLiteral("E-7"));
    EXPECT_EQ(pedigreeRows(QStringLiteral("E-7")), 1);
    EXPECT_EQ(pedigreeRows(QStringLiteral("MAILED")), 0);
    EXPECT_EQ(QDir(fFolder).entryList(QDir::Files), QStringList{QStringLiteral("mailed.ebl")});
}

TEST_F(OrvaneSourceTest, anEncipheredFileWithoutTheKeyOrDamagedReadsNothing)
{
    const std::optional<QByteArray> sealed =
        cipher::encipherBytes(familyFile(QStringLiteral("MAILED")), QStringLiteral("their key"));
    ASSERT_TRUE(sealed.has_value());
    struct Case
    {
        const char *name;
        QString passKey;
        QByteArray bytes;
        QString instruction;
    };
    const QString undecipherable =
        QStringLiteral("The file mailed.EBL could not be deciphered with your pass key.");
    const Case cases[] = {
        {"no pass key",
         QString(),
         *sealed,
         QStringLiteral("Cannot decrypt the file without the pass key!")},
        {"another key", QStringLiteral("my key"), *sealed, undecipherable},
        {"cut off", QStringLiteral("their key"), sealed->left(sealed->size() - 5), undecipherable},
        {"not enciphered",
         QStringLiteral("their key"),
         familyFile(QStringLiteral("PLAIN")),
         undecipherable},
    };
    const int before = allRows();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ui().reset();
        fSettings.setPassKey(c.passKey);
        const QString path = place(QStringLiteral("mailed.EBL"), c.bytes);
        ui().answerMessage(mrCancel);
        TPedigree pedigree;
        EXPECT_EQ(load(421, pedigree, path), -1);
        ASSERT_EQ(ui().messages.size(), 1u);
        EXPECT_EQ(ui().messages[0].instruction, c.instruction);
        EXPECT_TRUE(ui().inputs.empty());
        EXPECT_EQ(pedigree.numSymbols(), 0);
        EXPECT_EQ(allRows(), before);
        EXPECT_EQ(QDir(fFolder).entryList(QDir::Files), QStringList{QStringLiteral("mailed.EBL")});
    }
}

// ---- one transaction ----

// A write that fails in the middle takes back the row and every individual stored before it,
// and the family forgets their ids.
TEST_F(OrvaneSourceTest, aFailureWhileStoringLeavesNothingStored)
{
    const QString path = place(QStringLiteral("family.ged"), familyFile(QStringLiteral("ROLL")));
    const int before = allRows();
    int individuals = 0;
    std::optional<TFreshInstance<TStatementRecorder>> recording(
        std::in_place, [&individuals](const QString &sql, const QVariantList &) {
            return !(sql.contains(QStringLiteral("INSERT INTO Individuals"), Qt::CaseInsensitive)
                     && ++individuals == 3);
        });
    // The database's report and the load's own message.
    for (int i = 0; i < 4; ++i)
        ui().answerMessage(mrOk);
    TPedigree pedigree;
    EXPECT_EQ(load(421, pedigree, path), -1);
    recording.reset();
    EXPECT_FALSE(ui().messages.empty());
    ui().reset();
    EXPECT_EQ(individuals, 3);
    EXPECT_EQ(pedigreeRows(QStringLiteral("ROLL")), 0);
    EXPECT_EQ(allRows(), before);
    EXPECT_EQ(pedigree.DBPedigreeID(), -1);
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        EXPECT_TRUE(pedigree.getSymbol(i)->getDBID(PedigreeDB).isEmpty()) << i;
}

// Markers of the header and the individuals' typings are stored with the family.
TEST_F(OrvaneSourceTest, markersAndTypingsAreStoredWithTheFamily)
{
    QByteArray bytes = familyFile(QStringLiteral("MARK"), "1 _PHENS 1 2/3\r\n");
    bytes.replace("2 _COLOUR 255\r\n",
                  "2 _COLOUR 255\r\n2 _CHROMOSOME 11\r\n3 _NUMMARK 1\r\n4 _NAME D11S99\r\n");
    const QString path = place(QStringLiteral("markers.ged"), bytes);
    TPedigree pedigree;
    EXPECT_EQ(load(421, pedigree, path), 1);
    EXPECT_EQ(fSettings.ChromosomeOrSet(), QStringLiteral("11"));
    EXPECT_FALSE(fSettings.usingChromosomeSet());
    const int marker =
        count(QStringLiteral("SELECT MarkerID FROM GeneticMarkers WHERE MarkerName='D11S99'"));
    ASSERT_NE(marker, 0);
    const QString daughter = pedigree.getSymbol(2)->getDBID(PedigreeDB);
    EXPECT_EQ(count(QStringLiteral("SELECT Allele1 * 10 + Allele2 FROM IndAlleles WHERE "
                                   "IndividualID=%1 AND MarkerID=%2")
                        .arg(daughter)
                        .arg(marker)),
              23);
}

// A new family's results are drawn at once as the family drawn when opened again from the
// database shows them: the mother's positive BRCA1 and her BRCA2 sent without a result.
TEST_F(OrvaneSourceTest, aNewFamilyDrawsItsResultsAtOnceAsWhenOpenedAgain)
{
    exec(QStringLiteral("INSERT INTO Tests (TestID, Name, TestKind) VALUES (961, 'BRCA1', 1), "
                        "(962, 'BRCA2', 1)"));
    fSettings.setShowTestDate(false);
    QByteArray bytes = familyFile(QStringLiteral("RES"));
    bytes.replace("1 NAME Ada/Field/\r\n",
                  "1 NAME Ada/Field/\r\n"
                  "1 _TEST BRCA1\r\n2 _TESTKIND 1\r\n2 _TESTDATE 10 FEB 2024\r\n"
                  "2 _TESTRECEIVED 1 MAR 2024\r\n2 _TESTRESULT    1.000\r\n"
                  "1 _TEST BRCA2\r\n2 _TESTKIND 1\r\n2 _TESTDATE 10 FEB 2024\r\n"
                  "2 _TESTRESULT    0.000\r\n");
    const auto drawn = [](const TPedigree &family) {
        QStringList texts;
        for (int i = 0; i < family.numSymbols(); ++i)
            for (const auto &result : family.getSymbol(i)->testResults())
                texts << family.getSymbol(i)->FirstName() + QStringLiteral(": ")
                             + result->ttResultOutput;
        texts.sort();
        return texts;
    };
    TPedigree loaded;
    ASSERT_EQ(load(421, loaded, place(QStringLiteral("results.ged"), bytes)), 1);
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(drawn(loaded), (QStringList{"Ada: BRCA1 +ve", "Ada: BRCA2 awaited"}));

    TPedigree reopened;
    QString number = QStringLiteral("RES");
    bool boxSet = false;
    ASSERT_EQ(fSource->getPedigree(601, reopened, number, {}, boxSet, false), 0);
    EXPECT_EQ(drawn(reopened), drawn(loaded));
}

// ---- appending ----

// The appended family's diagnoses take the key's entries its disease lines got, not the open
// family's diseases of the same numbers.
TEST_F(OrvaneSourceTest, appendingMapsDiseasesToTheEntriesTheyGotInTheKey)
{
    TAppendRecorder host;
    Manifestations().addManifestation(QStringLiteral("Colorectal cancer"), 0, 0, -1, QString());
    Manifestations().addManifestation(QStringLiteral("Melanoma"), 0, 0, -1, QString());
    // A family with nobody in it takes the appended one as it is, without the match form.
    TPedigree open;
    const QList<QAction *> actions = appendActions(open);
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("Append from .fam FILE"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("Append from GEDCOM"));

    const int before = allRows();
    ui().answerFile(place(QStringLiteral("more.ged"), familyFile(QStringLiteral("MORE"))));
    actions[1]->trigger();
    EXPECT_EQ(host.appends, 1);
    EXPECT_EQ(host.told, 1);
    ASSERT_EQ(open.numSymbols(), 3);
    ASSERT_EQ(open.getSymbol(1)->numManifestations(), 1);
    EXPECT_EQ(open.getSymbol(1)->getManifestation(0)->ID(), 2);
    EXPECT_EQ(firstDiagnosis(*open.getSymbol(1)), QStringLiteral("Breast cancer"));
    EXPECT_EQ(fOrvane->basePedigree(), &open);
    // The source stores no row of its own, and the open family is not stored yet: its own save
    // stores it whole, the appended people with it.
    EXPECT_EQ(pedigreeRows(QStringLiteral("MORE")), 0);
    EXPECT_EQ(allRows(), before);
}

TEST_F(OrvaneSourceTest, aCancelledAppendLeavesTheOpenFamilyAlone)
{
    TAppendRecorder host;
    TPedigree open;
    appendActions(open);
    ui().answerFile(QString());
    fOrvane->AppendGEDCOMClick();
    ui().answerFile(QString());
    fOrvane->AppendFamClick();
    EXPECT_EQ(host.appends, 0);
    EXPECT_EQ(host.told, 0);
    ASSERT_EQ(ui().files.size(), 2u);
    EXPECT_EQ(ui().files[1].title, QStringLiteral("Locate the Orvane .fam file"));
}

// ---- the batch of family files ----

// Without the earlier program the batch asks nothing of the family and logs why it failed.
TEST_F(OrvaneSourceTest, aBatchFamilyWithoutTheProgramIsLoggedAsFailed)
{
    TPedigreeDBSource *database = fSource.get();
    fOrvane.reset();
    fFiles->userSettings().WriteString(QStringLiteral("Orvane"),
                                       QStringLiteral("Directory"),
                                       fDir.filePath(QStringLiteral("missing/Orvane.exe")));
    fOrvane = std::make_unique<TOrvaneSource>(&fOwner, [database] { return database; });
    place(QStringLiteral("F12.fam"), "not read here");
    ASSERT_TRUE(OpenBatchLogFile());
    const int before = allRows();
    EXPECT_EQ(loadNumbered(419, QStringLiteral("F12")), -1);
    CloseBatchLogFile();
    EXPECT_TRUE(ui().messages.empty());
    EXPECT_EQ(batchLog(), QStringList{QStringLiteral("     Failed - Orvane.exe not open")});
    EXPECT_EQ(allRows(), before);
}

// Three children whose twin links make a circle come back from the database as one pregnancy
// of all three, the same that was mended in memory before the family was stored.
TEST_F(OrvaneSourceTest, aCircleOfTwinsIsStoredAsOnePregnancy)
{
    const QByteArray children =
        "0 @I4@ INDI\r\n1 SEX F\r\n1 _DAD @I1@\r\n1 _MUM @I2@\r\n1 NAME Ivy/Field/\r\n"
        "1 _TWINID 5\r\n"
        "0 @I5@ INDI\r\n1 SEX F\r\n1 _DAD @I1@\r\n1 _MUM @I2@\r\n1 NAME Una/Field/\r\n"
        "1 _TWINID 6\r\n"
        "0 @I6@ INDI\r\n1 SEX F\r\n1 _DAD @I1@\r\n1 _MUM @I2@\r\n1 NAME Zoe/Field/\r\n"
        "1 _TWINID 4\r\n";
    const QString number = QStringLiteral("GTWIN");
    place(number + QStringLiteral(".GED"), familyFile(number, children));
    TPedigree pedigree;
    pedigree.setPedigreeNumber(number);
    ui().answerMessage(mrOk);
    ASSERT_EQ(load(417, pedigree, fFolder + QLatin1Char('/')), 0);
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_EQ(ui().messages[0].title, QStringLiteral("Loading pedigree from a Orvane fam file"));
    EXPECT_EQ(ui().messages[0].instruction,
              QStringLiteral("Twin links that did not make one pregnancy were mended."));
    EXPECT_EQ(ui().messages[0].content,
              QStringLiteral("4 (Ivy Field), 5 (Una Field), 6 (Zoe Field): one pregnancy"));

    const auto twins = [](const TPedigree &family) {
        QStringList lines;
        for (int i = 3; i < family.numSymbols(); ++i) {
            const TSymbol &s = *family.getSymbol(i);
            lines << QStringLiteral("%1|%2|%3|%4")
                         .arg(s.FirstName())
                         .arg(s.TwinID())
                         .arg(s.PregnancyNum())
                         .arg(int(s.PregnancyType()));
        }
        return lines;
    };
    EXPECT_EQ(twins(pedigree),
              (QStringList{QStringLiteral("Ivy|4|3|4"),
                           QStringLiteral("Una|5|3|4"),
                           QStringLiteral("Zoe|3|3|4")}));
    ASSERT_EQ(pedigree.PedigreeNumber(), number);
    TPedigree stored;
    ASSERT_EQ(readBack(pedigree, stored), 0);
    EXPECT_EQ(twins(stored), twins(pedigree));
}
