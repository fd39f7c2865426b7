/*
 * Feeds handwritten GEDCOM bytes to readGedcom and compares the three things it fills: the
 * pedigree, the extras that still need a caller to apply them, and the report of what was passed
 * over. The bytes mostly come from file() or kHead, and TRead reads them in its constructor, so a
 * test asserts the outcome before it looks at a person. Record ids such as I1 turn into indexes
 * from 0 in file order, while diseases keep their header number from 1 until applyDiagnoses maps
 * them. Partners missing from a family likewise wait in the extras for addMissingPartner.
 */
#include "foundation/uAnsi.h"
#include "foundation/uAttributes.h"
#include "foundation/uRezuzDate.h"
#include "model/uNoIssueRelationships.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "sources/uGedcomReader.h"

#include <QDate>
#include <QStringEncoder>

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace gedcom;

namespace {

// The header every fixture starts with: the dialect's family header and two diseases.
const char kHead[] = "0 HEAD\n"
                     "1 SOUR Lineacor\n"
                     "1 CHAR Ansel\n"
                     "1 _FHDR\n"
                     "2 _FAMNUM F77\n"
                     "2 _FAMNAME Tester\n"
                     "2 _DISEASE Breast cancer\n"
                     "2 _DISEASE Ovarian cancer\n";

/** A whole file: the header, the records given and the trailer, LF line ends. */
QByteArray file(const char *records)
{
    // The records must end with a line end, or the trailer would run on from their last line. As a
    // plain C string they also stop at a zero byte, so the tests with such bytes build their
    // QByteArray themselves.
    return QByteArray(kHead) + records + "0 TRLR\n";
}

// One reading with its results. The file is read on construction, and the results live as long as
// this object, so references from sym() must not outlast it.
struct TRead
{
    TPedigree pedigree;
    TGedcomExtras extras;
    TReadReport report;
    TReadOutcome outcome = TReadOutcome::read;

    explicit TRead(const QByteArray &bytes)
    {
        outcome = readGedcom(bytes, pedigree, extras, report);
    }
    // The index counts from 0 in the order of the INDI records, so it can differ from the number
    // in the record's id. It must be one the pedigree holds, as the pointer is dereferenced at
    // once.
    TSymbol &sym(int i) { return *pedigree.getSymbol(i); }
};

// ---- reader input ----

struct TInputCase
{
    const char *name;
    QByteArray bytes;
    // For an outcome other than read, both counts are 0, even when whole records came before the
    // fault.
    TReadOutcome outcome;
    int individuals; // in the pedigree afterwards
    int families;
};

// Several pairs differ in one point: with and without a head, the family header inside and outside
// it, the trailer present or cut off. The binary case gives its length because its first byte is
// zero. A family may stand before the people it points to, so pointers can be resolved only once
// the individuals are known. A record after the trailer is not read, which leaves one person of
// two.
std::vector<TInputCase> inputCases()
{
    return {
        {"noHead", "0 @I1@ INDI\n1 SEX M\n0 TRLR\n", TReadOutcome::noHead, 0, 0},
        {"otherProgramWithoutFamilyHeader",
         "0 HEAD\n1 SOUR OTHER\n1 CHAR UTF-8\n0 @I1@ INDI\n1 NAME Ann /Roe/\n1 SEX F\n0 TRLR\n",
         TReadOutcome::noFamilyHeader,
         0,
         0},
        {"familyHeaderOutsideTheHead",
         "0 HEAD\n1 CHAR Ansel\n0 @N1@ NOTE\n1 _FHDR\n0 @I1@ INDI\n0 TRLR\n",
         TReadOutcome::noFamilyHeader,
         0,
         0},
        {"noIndividuals", file("0 @F1@ FAM\n"), TReadOutcome::noIndividuals, 0, 0},
        {"emptyFile", "", TReadOutcome::noHead, 0, 0},
        {"onlyBinary", QByteArray("\x00\x01\xff\xfe\x80", 5), TReadOutcome::noHead, 0, 0},
        // A cut record cannot be told from a whole one: a file without its trailer is refused.
        {"cutOffBeforeTrailer",
         QByteArray(kHead) + "0 @I1@ INDI\n1 SEX M\n0 @I2@ INDI\n1 SEX F\n1 _DAD @I1",
         TReadOutcome::noTrailer,
         0,
         0},
        {"cutOffMidName",
         QByteArray(kHead) + "0 @I1@ INDI\n1 SEX F\n1 NAME Josephi",
         TReadOutcome::noTrailer,
         0,
         0},
        {"familyBeforeIndividuals",
         file("0 @F1@ FAM\n1 HUSB @I2@\n1 WIFE @I1@\n"
              "0 @I1@ INDI\n1 SEX F\n0 @I2@ INDI\n1 SEX M\n"),
         TReadOutcome::read,
         2,
         1},
        {"trailerEndsTheReading",
         file("0 @I1@ INDI\n1 SEX F\n") + "0 @I2@ INDI\n1 SEX M\n",
         TReadOutcome::read,
         1,
         0},
    };
}

// A refused file must leave nothing half read. The file cut before its trailer holds two INDI
// records, yet the pedigree and the report both have to say 0.
TEST(GedcomReaderInput, outcomeAndFamilyForEachKindOfFile)
{
    for (const TInputCase &c : inputCases()) {
        SCOPED_TRACE(c.name);
        TRead read(c.bytes);
        EXPECT_EQ(read.outcome, c.outcome);
        EXPECT_EQ(read.pedigree.numSymbols(), c.individuals);
        EXPECT_EQ(read.report.individuals, c.outcome == TReadOutcome::read ? c.individuals : 0);
        EXPECT_EQ(read.report.families, c.families);
        // The message is empty exactly when the file was read, so a caller can use it as the text
        // to show for a refusal.
        EXPECT_EQ(outcomeMessage(c.outcome).isEmpty(), c.outcome == TReadOutcome::read);
        if (c.outcome != TReadOutcome::read) {
            // Nothing for the source to store.
            EXPECT_TRUE(read.extras.diseases.empty());
            EXPECT_EQ(read.pedigree.name(), QString());
        }
    }
}

// Three texts are compared whole; for the missing trailer and the broken encoding only a telling
// part is fixed, so the rest of their wording may change.
TEST(GedcomReaderInput, messagesOfTheFilesItCannotRead)
{
    EXPECT_EQ(outcomeMessage(TReadOutcome::noFamilyHeader),
              QStringLiteral("This file has no family header (\"1 _FHDR\"), so no family could "
                             "be read from it."));
    EXPECT_EQ(outcomeMessage(TReadOutcome::noIndividuals),
              QStringLiteral("This GEDCOM file holds no individuals."));
    EXPECT_EQ(outcomeMessage(TReadOutcome::noHead), QStringLiteral("There is no HEAD record."));
    EXPECT_TRUE(outcomeMessage(TReadOutcome::noTrailer)
                    .startsWith(QStringLiteral("The file ends before its trailer (\"0 TRLR\")")));
    EXPECT_TRUE(outcomeMessage(TReadOutcome::badEncoding).contains(QStringLiteral("byte-order")));
}

TEST(GedcomReaderInput, windows1252WhateverTheCharLineSaysAndAnyLineEnd)
{
    // "Zo\xEB" is Windows-1252; a file declaring UTF-8 is still read as the dialect's bytes.
    const std::vector<QByteArray> charLines{"1 CHAR Ansel", "1 CHAR UTF-8", ""};
    // Three forms of the CHAR line with three line ends give nine files. An empty CHAR entry means
    // that the line is left out altogether.
    const std::vector<QByteArray> ends{"\r\n", "\n", "\r"};
    for (const QByteArray &charLine : charLines) {
        for (const QByteArray &end : ends) {
            QByteArrayList lines{"0 HEAD"};
            if (!charLine.isEmpty())
                lines << charLine;
            // The family name line is indented on purpose: blanks before the level number must not
            // make it a damaged line.
            lines << "1 _FHDR"
                  << "  2 _FAMNAME M\xFCller"
                  << "0 @I1@ INDI"
                  << "1 NAME Zo\xEB /Smith/"
                  << "0 TRLR";
            const QByteArray bytes = lines.join(end) + end;
            SCOPED_TRACE(bytes.toStdString());
            TRead read(bytes);
            ASSERT_EQ(read.outcome, TReadOutcome::read);
            EXPECT_EQ(read.sym(0).FirstName(), QStringLiteral("Zo\u00EB"));
            EXPECT_EQ(read.sym(0).LastName(), QStringLiteral("Smith"));
            EXPECT_EQ(read.pedigree.name(), QStringLiteral("M\u00FCller"));
            EXPECT_FALSE(read.report.anythingSkipped()) << read.report.message().toStdString();
        }
    }
}

// A byte-order mark names the encoding beyond doubt: the text is read in it, or the file is
// refused when the text breaks it; never taken as Windows-1252 and stored garbled.
TEST(GedcomReaderInput, aByteOrderMarkNamesTheEncoding)
{
    const QString text =
        QStringLiteral("0 HEAD\r\n1 CHAR Ansel\r\n1 _FHDR\r\n2 _FAMNAME M\u00FCller\r\n"
                       "0 @I1@ INDI\r\n1 NAME Zo\u00EB /J\u00FCrgens/\r\n0 TRLR\r\n");
    // WriteBom makes the encoder put the byte-order mark in front, the one thing that tells these
    // files from unmarked ones.
    const auto encoded = [&text](QStringConverter::Encoding encoding) {
        QStringEncoder encoder(encoding, QStringConverter::Flag::WriteBom);
        return QByteArray(encoder.encode(text));
    };
    struct Case
    {
        const char *name;
        QByteArray bytes;
        TReadOutcome outcome;
    };
    const QByteArray utf16 = encoded(QStringConverter::Utf16LE);
    // In the refused UTF-8 case the mark promises UTF-8, but the u with two dots is the single
    // byte FC, which UTF-8 does not allow. In the cut UTF-16 case one byte is taken off, so the
    // last line feed is only half there.
    const Case cases[] = {
        {"utf8", encoded(QStringConverter::Utf8), TReadOutcome::read},
        {"utf16LittleEndian", utf16, TReadOutcome::read},
        {"utf16BigEndian", encoded(QStringConverter::Utf16BE), TReadOutcome::read},
        {"utf32LittleEndian", encoded(QStringConverter::Utf32LE), TReadOutcome::read},
        {"utf8MarkOverWindows1252",
         "\xEF\xBB\xBF" + toWindows1252(text),
         TReadOutcome::badEncoding},
        {"utf16CutMidCharacter", utf16.left(utf16.size() - 1), TReadOutcome::badEncoding},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TRead read(c.bytes);
        ASSERT_EQ(read.outcome, c.outcome);
        if (c.outcome != TReadOutcome::read) {
            EXPECT_EQ(read.pedigree.numSymbols(), 0);
            continue;
        }
        EXPECT_EQ(read.sym(0).FirstName(), QStringLiteral("Zo\u00EB"));
        EXPECT_EQ(read.sym(0).LastName(), QStringLiteral("J\u00FCrgens"));
        EXPECT_EQ(read.pedigree.name(), QStringLiteral("M\u00FCller"));
        EXPECT_FALSE(read.report.anythingSkipped()) << read.report.message().toStdString();
    }
}

// A carriage return followed by a line feed is one line end, not two. The doubled ends here leave
// empty lines, which must neither break the continuation nor count as damaged, and the trailer
// needs no line end after it.
TEST(GedcomReaderInput, mixedLineEndsAreEachOneLineEnd)
{
    TRead read(QByteArray(kHead)
               + "0 @I1@ INDI\r1 SEX F\r\n1 _INFO one\n\n2 CONT two\r\r\n0 @I2@ INDI\n0 TRLR");
    ASSERT_EQ(read.outcome, TReadOutcome::read);
    ASSERT_EQ(read.pedigree.numSymbols(), 2);
    EXPECT_EQ(read.sym(0).sex(), female);
    EXPECT_EQ(read.sym(0).AdditionalInfo(), (QStringList{"one", "two"}));
    EXPECT_FALSE(read.report.anythingSkipped());
}

TEST(GedcomReaderInput, continuationsUnderAnyTag)
{
    // The surname is split across two lines, so the slashes can be looked for only after CONC has
    // joined "Smi" and "th-Jones/". CONT starts a new line of the same value instead. A doubled @
    // in the text stands for one.
    TRead read(file("0 @I1@ INDI\n"
                    "1 NAME Mary Ann/Smi\n"
                    "2 CONC th-Jones/\n"
                    "1 _COMMENT first line \n"
                    "2 CONC  and its end\n"
                    "2 CONT second line\n"
                    "1 _INFO mail: a@@b.example\n"
                    "1 ADDR 1 High Street\n"
                    "2 CONT Flat 2\n"
                    "2 CONT Exeter\n"
                    "2 CONT Devon\n"
                    "2 CONT EX1 1AA\n"));
    ASSERT_EQ(read.outcome, TReadOutcome::read);
    TSymbol &sym = read.sym(0);
    EXPECT_EQ(sym.FirstName(), QStringLiteral("Mary Ann"));
    EXPECT_EQ(sym.LastName(), QStringLiteral("Smith-Jones"));
    // CONC joins its text exactly, blanks on both sides kept.
    EXPECT_EQ(sym.comment(), (QStringList{"first line  and its end", "second line"}));
    EXPECT_EQ(sym.AdditionalInfo(), QStringList{"mail: a@b.example"});
    // The lines of the address are shared out by position: first and second line, city, county,
    // postcode.
    EXPECT_EQ(sym.AddressLineOne(), QStringLiteral("1 High Street"));
    EXPECT_EQ(sym.AddressLineTwo(), QStringLiteral("Flat 2"));
    EXPECT_EQ(sym.City(), QStringLiteral("Exeter"));
    EXPECT_EQ(sym.County(), QStringLiteral("Devon"));
    EXPECT_EQ(sym.Zip(), QStringLiteral("EX1 1AA"));
}

TEST(GedcomReaderInput, otherRecordsAreSkippedWholeAndCounted)
{
    // A NOTE or SOUR record after an individual holds NAME and DATE lines of its own: they
    // must not reach the individual before it.
    TRead read(file("0 @I1@ INDI\n"
                    "1 NAME Ann /Roe/\n"
                    "1 BIRT\n"
                    "2 DATE 3 Apr 1950\n"
                    "0 @N1@ NOTE a note\n"
                    "1 NAME Not Ann\n"
                    "1 DATE 1 Jan 1900\n"
                    "0 @S1@ SOUR\n"
                    "1 NAME Source\n"
                    "0 @S2@ SOUR\n"
                    "0 @X1@ _CUSTOM\n"
                    "1 SEX M\n"
                    "0 @I2@ INDI\n"
                    "1 SEX M\n"));
    ASSERT_EQ(read.outcome, TReadOutcome::read);
    ASSERT_EQ(read.pedigree.numSymbols(), 2);
    EXPECT_EQ(read.sym(0).FirstName(), QStringLiteral("Ann"));
    EXPECT_EQ(read.sym(0).DOB().toQDate(), QDate(1950, 4, 3));
    // The first person has no SEX line, so an unknown sex shows that the "SEX M" of the custom
    // record did not reach them.
    EXPECT_EQ(read.sym(0).sex(), sexUnknown);
    EXPECT_EQ(read.sym(1).sex(), male);
    // Skipped records are counted once by their tag, however many lines they hold.
    const std::map<QString, int> skipped{{"NOTE", 1}, {"SOUR", 2}, {"_CUSTOM", 1}};
    EXPECT_EQ(read.report.skippedRecords, skipped);
    EXPECT_TRUE(read.report.message().contains(QStringLiteral("2 SOUR")));
}

TEST(GedcomReaderInput, missingAndDuplicatePointers)
{
    TRead read(file("0 @I1@ INDI\n1 SEX F\n"
                    "0 @I2@ INDI\n1 SEX M\n1 _MUM @I1@\n1 _DAD @I99@\n"
                    "0 @i1@ INDI\n1 SEX M\n1 _MUM @I2@\n"
                    "0 @F1@ FAM\n1 HUSB @I98@\n1 WIFE @I1@\n1 CHIL @I97@\n"));
    ASSERT_EQ(read.outcome, TReadOutcome::read);
    // The record that repeats an id is still kept as a person of its own; what it loses is being
    // the target of links.
    ASSERT_EQ(read.pedigree.numSymbols(), 3);
    EXPECT_EQ(read.sym(1).MumID(), 0);
    // -1 means no parent, because 0 is the index of the first person.
    EXPECT_EQ(read.sym(1).DadID(), -1);
    // Ids compare without regard to case: "i1" repeats "I1", and links go to the first.
    EXPECT_EQ(read.report.duplicateIds, 1);
    // The three are the father I99, the husband I98 and the child I97. The absent husband also
    // leaves an entry in the extras, since the wife of that family is known.
    EXPECT_EQ(read.report.missingPointers, 3);
    ASSERT_EQ(read.extras.missingPartners.size(), 1u);
    EXPECT_EQ(read.extras.missingPartners[0].family.mother, 0);
    EXPECT_TRUE(read.report.anythingSkipped());
}

// A circle of parents would keep a walk up the family from ending. Links are followed in file
// order: 0 to 1 and 1 to 2 stay, and 2 to 0 is cut because it closes the circle. The person whose
// parents belong to the former loops keeps both links.
TEST(GedcomReaderInput, ancestorLoopsAreCutAtTheClosingLink)
{
    // 0 -> 1 -> 2 -> 0 through mothers, and 3 its own father.
    TRead read(file("0 @I1@ INDI\n1 SEX F\n1 NAME Ann/Vole/\n1 _MUM @I2@\n"
                    "0 @I2@ INDI\n1 SEX F\n1 NAME Beryl/Vole/\n1 _MUM @I3@\n"
                    "0 @I3@ INDI\n1 SEX F\n1 NAME Cora/Vole/\n1 _MUM @I1@\n"
                    "0 @I4@ INDI\n1 SEX M\n1 _DAD @I4@\n"
                    "0 @I5@ INDI\n1 SEX M\n1 _MUM @I1@\n1 _DAD @I4@\n"));
    ASSERT_EQ(read.outcome, TReadOutcome::read);
    // Each link cut is named, child and parent, as the check before storing names them.
    EXPECT_EQ(read.report.loopsCut,
              (QStringList{QStringLiteral("3 (Cora Vole): mother 1 (Ann Vole)"),
                           QStringLiteral("4: father 4")}));
    EXPECT_TRUE(read.report.message().contains(
        QStringLiteral("Parent links cut because they made an individual their own ancestor: "
                       "3 (Cora Vole): mother 1 (Ann Vole); 4: father 4.")));
    EXPECT_EQ(read.sym(0).MumID(), 1);
    EXPECT_EQ(read.sym(1).MumID(), 2);
    EXPECT_EQ(read.sym(2).MumID(), -1);
    EXPECT_EQ(read.sym(3).DadID(), -1);
    EXPECT_EQ(read.sym(4).MumID(), 0);
    EXPECT_EQ(read.sym(4).DadID(), 3);
    // Every walk up the family ends.
    for (int i = 0; i < read.pedigree.numSymbols(); ++i) {
        // With five people and no loop a walk takes at most five steps, so ten is a bound that
        // only a circle can reach. A parent of -1 ends the walk.
        int steps = 0;
        for (int a = i; a >= 0 && steps < 10; ++steps)
            a = read.sym(a).MumID();
        EXPECT_LT(steps, 10);
    }
}

TEST(GedcomReaderInput, damagedLinesAreCountedAndTheRestRead)
{
    // Long enough to show that a line is not cut at some fixed length.
    const QByteArray longName(200000, 'a');
    // The line with a zero byte is given with its length of 9, which keeps the zero and the line
    // feed after it. Damage may cost a line but not the records after it, so the second person
    // must still come out whole.
    TRead read(QByteArray(kHead) + "0 @I1@ INDI\n1 NAME " + longName
               + "\nnot a gedcom line\n\x01\x02\x81 binary\n1 @broken INDI\n"
               + QByteArray("1 SEX F\x00\n", 9) + "0 @I2@ INDI\n1 SEX M\n0 TRLR\n");
    ASSERT_EQ(read.outcome, TReadOutcome::read);
    ASSERT_EQ(read.pedigree.numSymbols(), 2);
    EXPECT_EQ(read.sym(0).FirstName().size(), 200000);
    EXPECT_EQ(read.report.notGedcom, 3);
    EXPECT_EQ(read.sym(1).sex(), male);
}

TEST(GedcomReaderInput, filesAboveTheLimitAreRefusedUnread)
{
    // A valid start; the rest is never looked at, so it is left unwritten.
    QByteArray bytes = file("0 @I1@ INDI\n");
    // The size alone must decide. resize() leaves the added bytes uninitialised, so nothing may
    // depend on their content.
    bytes.resize(kMaxFileSize + 1);
    TRead read(bytes);
    EXPECT_EQ(read.outcome, TReadOutcome::tooLarge);
    EXPECT_EQ(read.pedigree.numSymbols(), 0);
}

// ---- dates ----

struct TDateCase
{
    const char *text;
    QDate date; // invalid: no date
    // These two flags tell a date filled up to its first day or month from one that was written
    // out in full.
    bool noDay;
    bool noMonth;
};

TEST(GedcomReaderDates, exactPartialAndUnreadableDates)
{
    // A missing part is taken as 1 and marked: "Mar 2012" is 1 March 2012 without a day, and
    // "2012" is 1 January without day and month. A date that cannot be read as a whole gives no
    // date at all, so 29 February 2001 is not moved to a nearby day.
    const TDateCase cases[] = {
        {"5 Mar 2012", QDate(2012, 3, 5), false, false},
        {"05 MAR 2012", QDate(2012, 3, 5), false, false},
        {"5 mar 2012", QDate(2012, 3, 5), false, false},
        {"  29  feb  2000 ", QDate(2000, 2, 29), false, false},
        {"Mar 2012", QDate(2012, 3, 1), true, false},
        {"dec 1899", QDate(1899, 12, 1), true, false},
        {"2012", QDate(2012, 1, 1), true, true},
        {"29 Feb 2001", {}, false, false},
        {"ABT 1950", {}, false, false},
        {"5 March 2012", {}, false, false},
        {"5 3 2012", {}, false, false},
        {"Mar", {}, false, false},
        {"0", {}, false, false},
        {"1 Jan 1950 extra", {}, false, false},
    };
    for (const TDateCase &c : cases) {
        SCOPED_TRACE(c.text);
        // The same text stands under birth and death, so one unreadable text counts as two dropped
        // dates.
        TRead read(file((std::string("0 @I1@ INDI\n1 BIRT\n2 DATE ") + c.text + "\n1 DEAT\n2 DATE "
                         + c.text + "\n")
                            .c_str()));
        ASSERT_EQ(read.outcome, TReadOutcome::read);
        TSymbol &sym = read.sym(0);
        // The DEAT line alone makes the person deceased, whether or not its date can be read.
        EXPECT_EQ(sym.IndState(), Deceased);
        for (TRezuzDate *date : {&sym.DOB(), &sym.DOD()}) {
            if (!c.date.isValid()) {
                EXPECT_TRUE(date->isNull());
                continue;
            }
            EXPECT_FALSE(date->isNull());
            EXPECT_EQ(date->toQDate(), c.date);
            EXPECT_EQ(date->certainty().contains(dcNoDay), c.noDay);
            EXPECT_EQ(date->certainty().contains(dcNoMonth), c.noMonth);
        }
        EXPECT_EQ(read.report.datesDropped, c.date.isValid() ? 0 : 2);
    }
}

TEST(GedcomReaderDates, unknownDeathDateAndDatesOutsideBirthAndDeath)
{
    TRead read(file("0 @I1@ INDI\n1 DEAT\n2 DATE ?\n1 _INFO x\n2 DATE 1 Jan 1990\n"
                    "1 BIRT\n1 SEX M\n1 DATE 2 Feb 1960\n"));
    ASSERT_EQ(read.outcome, TReadOutcome::read);
    EXPECT_EQ(read.sym(0).IndState(), Deceased);
    EXPECT_TRUE(read.sym(0).DOD().isNull());
    // A DATE belongs to the BIRT or DEAT line just before it, not to one further up.
    EXPECT_TRUE(read.sym(0).DOB().isNull());
    // The question mark states that the date is unknown, so it is not a dropped date. The two
    // dates that belong to no event are not counted either.
    EXPECT_EQ(read.report.datesDropped, 0);
}

TEST(GedcomReaderDates, anEmptyTestDateIsNoDateRatherThanAnUnreadableOne)
{
    TRead read(file("0 @I1@ INDI\n2 _TEST BRCA1\n3 _TESTKIND 1\n3 _TESTDATE\n"
                    "3 _TESTRECEIVED \n3 _TESTRESULT    1.000\n"));
    ASSERT_EQ(read.outcome, TReadOutcome::read);
    ASSERT_EQ(read.sym(0).testResults().size(), 1u);
    // In test results a plain 0 stands for no date.
    EXPECT_EQ(read.sym(0).testResults()[0]->ttDate, 0);
    EXPECT_EQ(read.sym(0).testResults()[0]->ttDateReceived, 0);
    EXPECT_EQ(read.report.datesDropped, 0);
    EXPECT_FALSE(read.report.anythingSkipped()) << read.report.message().toStdString();
}

// ---- the individual's tags ----

TEST(GedcomReaderIndividual, everyTagOfTheIndividualTable)
{
    // One record with a distinct value for nearly every tag, so that a value landing in the wrong
    // field shows. Neighbouring marker tags take 1 and 2 in turn for the same reason. Test details
    // belong to the _TEST line before them, and numbers come with a comma as well as a point.
    TRead read(file("0 @I1@ INDI\n"
                    "1 _ID 1\n1 _ACCESS 1\n1 _PEDNUM 3\n1 _CLASS 8 1\n"
                    "1 SEX f\n"
                    "1 NAME Jane /Doe/\n"
                    "1 _MAIDEN Black\n1 _KNOWNAS Janie\n1 _OTHERSUR Grey\n"
                    "1 _AGE c42\n"
                    "1 _SAMPLENUM S-17\n1 _BLD T\n1 _DNA F\n1 _CELL T\n"
                    "1 _WHDNASTOR Freezer 2\n1 _WHBLSTOR Lab A\n1 _WHCLSTOR Lab B\n"
                    "1 _NIND 3\n"
                    "1 _PX 120\n1 _PY 10\n"
                    "1 _AFF F 1\n"
                    "1 _AFF T 2\n2 _AGE 42&55\n"
                    "2 _TEST BRCA1\n3 _TESTKIND 2\n3 _TESTDATE 5 Mar 2012\n"
                    "3 _TESTRECEIVED 9 Mar 2012\n3 _TESTRESULT    1,500\n3 _TESTDETAIL c.68_69del\n"
                    "2 _TEST BRCA2\n3 _TESTRESULT 2.25\n3 _TESTDATE someday\n"
                    "2 _BTest 1\n2 _BTestRes 2\n2 _ER 1\n2 _PR 2\n2 _HER2 1\n2 _CK14 2\n"
                    "2 _CK56 1\n2 _IDC 3\n2 _OOPHOR F\n2 _OOAGE 45\n2 _MLH1 1\n2 _MSH2 2\n"
                    "2 _MSH6 1\n2 _CDKN2A 2\n2 _MSI 1\n2 _CRCL 2\n2 _ExCol T\n2 _MenAge 12\n"
                    "2 _MenoStatus 2\n2 _MenoAge 51\n2 _HyperBR 1\n2 _AtypBR T\n2 _LCIS T\n"
                    "2 _HRTUse 1\n2 _HRTLen 5\n2 _HRTType 2\n2 _HRTAgo 3\n"
                    "2 _Height 1,68\n2 _Weight 61.5\n"
                    "1 _PHENS 1 12/14\n1 _PHENS 2 A/B\n"));
    ASSERT_EQ(read.outcome, TReadOutcome::read);
    EXPECT_EQ(read.report.lineErrorCount, 0) << read.report.message().toStdString();
    EXPECT_EQ(read.report.unknownTags, 0);
    // The one date dropped is "someday" of the second test; that test is kept with its result and
    // without a date.
    EXPECT_EQ(read.report.datesDropped, 1);
    TSymbol &sym = read.sym(0);
    EXPECT_EQ(sym.individualID(), QStringLiteral("1"));
    EXPECT_EQ(sym.sex(), female);
    EXPECT_EQ(sym.FirstName(), QStringLiteral("Jane"));
    EXPECT_EQ(sym.LastName(), QStringLiteral("Doe"));
    EXPECT_EQ(sym.maidenName(), QStringLiteral("Black"));
    EXPECT_EQ(sym.knownAs(), QStringLiteral("Janie"));
    EXPECT_EQ(sym.PreviousName(), QStringLiteral("Grey"));
    EXPECT_EQ(sym.ageStr(), QStringLiteral("c42"));
    EXPECT_EQ(sym.sample().sampleNum, QStringLiteral("S-17"));
    EXPECT_TRUE(sym.sample().Blood.isStored);
    EXPECT_FALSE(sym.sample().DNA.isStored);
    EXPECT_TRUE(sym.sample().Cells.isStored);
    EXPECT_EQ(sym.sample().DNA.location, QStringLiteral("Freezer 2"));
    EXPECT_EQ(sym.sample().Blood.location, QStringLiteral("Lab A"));
    EXPECT_EQ(sym.sample().Cells.location, QStringLiteral("Lab B"));
    // The _NIND value says how many people this one symbol stands for, here 3.
    EXPECT_EQ(sym.numIndsRepresented(), 3);
    EXPECT_EQ(sym.col(), 120);
    EXPECT_EQ(sym.row(), 40); // rows are written divided by 4

    // The line "_AFF F 1" gives no diagnosis, so only disease 2 remains. Its "42&55" is split into
    // a first and a second age.
    ASSERT_EQ(read.extras.diagnoses.size(), 1u);
    EXPECT_EQ(read.extras.diagnoses[0].individual, 0);
    EXPECT_EQ(read.extras.diagnoses[0].disease, 2);
    EXPECT_EQ(read.extras.diagnoses[0].age1, 42);
    EXPECT_EQ(read.extras.diagnoses[0].age2, 55);

    ASSERT_EQ(sym.testResults().size(), 2u);
    const TTestResult &test = *sym.testResults()[0];
    EXPECT_EQ(test.ttTest, QStringLiteral("BRCA1"));
    EXPECT_EQ(test.ttKind, 2);
    EXPECT_EQ(test.ttDate, qDateToDateTime(QDate(2012, 3, 5)));
    EXPECT_EQ(test.ttDateReceived, qDateToDateTime(QDate(2012, 3, 9)));
    // "1,500" is read as one and a half: the comma is a decimal sign here, not a thousands
    // separator.
    EXPECT_DOUBLE_EQ(test.ttResult, 1.5);
    EXPECT_EQ(test.ttDetail, QStringLiteral("c.68_69del"));
    EXPECT_DOUBLE_EQ(sym.testResults()[1]->ttResult, 2.25);
    EXPECT_EQ(sym.testResults()[1]->ttDate, 0);

    const TRiskInfoRec &risk = sym.RiskInfoRec();
    // The file holds the bare numbers of the enumerations, so renumbering one of those types would
    // change what existing files mean. The casts spell out that link.
    EXPECT_EQ(risk.BoadiceaTest(), eBRCATests(1));
    EXPECT_EQ(risk.BoadiceaTestResult(), eBRCATestResults(2));
    EXPECT_EQ(risk.ER(), eMrkrValues(1));
    EXPECT_EQ(risk.PR(), eMrkrValues(2));
    EXPECT_EQ(risk.HER2(), eMrkrValues(1));
    EXPECT_EQ(risk.CK14(), eMrkrValues(2));
    EXPECT_EQ(risk.CK56(), eMrkrValues(1));
    EXPECT_EQ(risk.IDCGrade(), eBrGrades(3));
    EXPECT_TRUE(risk.Oophorectomy()); // set whatever the value
    EXPECT_EQ(risk.OophorectomyAge(), 45);
    EXPECT_EQ(risk.MLH1(), eMrkrValues(1));
    EXPECT_EQ(risk.MSH2(), eMrkrValues(2));
    EXPECT_EQ(risk.MSH6(), eMrkrValues(1));
    EXPECT_EQ(risk.CDKN2A(), eMrkrValues(2));
    EXPECT_EQ(risk.MSI(), eMrkrValues(1));
    EXPECT_EQ(risk.CRClocation(), eCRCLocs(2));
    EXPECT_TRUE(risk.ExtraColonic());
    EXPECT_EQ(risk.MenarcheAge(), 12);
    EXPECT_EQ(risk.MenopauseStatus(), 2);
    EXPECT_EQ(risk.MenopauseAge(), 51);
    EXPECT_EQ(risk.Hyperplasia(), 1);
    EXPECT_TRUE(risk.Atypical());
    EXPECT_TRUE(risk.LCIS());
    EXPECT_EQ(risk.HRTUse(), 1);
    EXPECT_EQ(risk.HRTLength(), 5);
    EXPECT_EQ(risk.HRTType(), 2);
    EXPECT_EQ(risk.HRTAgo(), 3);
    EXPECT_FLOAT_EQ(risk.Height(), 1.68f);
    EXPECT_FLOAT_EQ(risk.Weight(), 61.5f);

    // Typings are grouped by individual, with the marker number as the file gives it. Alleles stay
    // text at this stage, because "A/B" is as valid as "12/14".
    ASSERT_EQ(read.extras.typings.size(), 1u);
    ASSERT_EQ(read.extras.typings[0].size(), 2u);
    EXPECT_EQ(read.extras.typings[0][0].marker, 1);
    EXPECT_EQ(read.extras.typings[0][0].allele1, QStringLiteral("12"));
    EXPECT_EQ(read.extras.typings[0][0].allele2, QStringLiteral("14"));
    EXPECT_EQ(read.extras.typings[0][1].allele1, QStringLiteral("A"));
}

struct TGenStatCase
{
    const char *value;
    // The complete set expected, not just the marks that matter to the case.
    TSymbolSets marks;
    eProbands probandStatus;
    eIndState state;
    ePregnancyType pregnancy;
    eAdoptionStatus adoption;
};

TEST(GedcomReaderIndividual, genStatShadingsMarksStatesAndTwins)
{
    // The characters are read by position and @ fills a place that says nothing. The same letter
    // counts differently by place: "Ac@@@" gives the mark qUL, while "@AB@@" gives no mark. The
    // literal with \xA3 is split because the D after it would be taken as another hex digit.
    const TGenStatCase cases[] = {
        {"@@@@@", {}, noProband, Alive, Singleton, Not_Adopted},
        {"@C#-@", {ePlus, eMinus}, proband, Alive, Singleton, Not_Adopted},
        {"Ac@@@", {qUL}, consultand, Alive, Singleton, Not_Adopted},
        {"G@%\xAC"
         "R",
         {qUR, qLR, qUL, eO, eHearsay, eCarrier},
         noProband,
         Alive,
         Singleton,
         Not_Adopted},
        {"\xA3"
         "D^FEQ",
         {mNormal, eSideBar, eBarAbove, eCross, eX, eCrossAbove},
         noProband,
         Alive,
         Singleton,
         Not_Adopted},
        {"OYZViq",
         {stAffected, eHalfLeft, eHalfRight, eV, eI, eQuestion},
         noProband,
         Alive,
         Singleton,
         Not_Adopted},
        // The seventh character is not read.
        {"P@IO@", {eQuery}, noProband, Pregnancy, Identical_Twin, Not_Adopted},
        {"@@GN@", {}, noProband, Miscarriage, Dizygous_Twin, Not_Adopted},
        {"@@HP@", {}, noProband, Termination, Twin_Type_Unknown, Not_Adopted},
        {"@@K@@", {}, noProband, Stillbirth, Singleton, Not_Adopted},
        {"@@J@@", {}, noProband, NeonatalDeath, Singleton, Not_Adopted},
        {"@@L@@", {}, noProband, LivedLessThan1Day, Singleton, Not_Adopted},
        {"@AB@@", {}, noProband, Deceased, Singleton, Into_Family},
        {"F@@@@@q", {eHalfRight}, noProband, Alive, Singleton, Not_Adopted},
    };
    for (const TGenStatCase &c : cases) {
        SCOPED_TRACE(c.value);
        TRead read(file((std::string("0 @I1@ INDI\n1 _GENSTAT ") + c.value + "\n").c_str()));
        ASSERT_EQ(read.outcome, TReadOutcome::read);
        TSymbol &sym = read.sym(0);
        // Comparing the masks compares the whole sets, so a mark too many fails as well as one too
        // few.
        EXPECT_EQ(sym.SymbolSet().mask(), c.marks.mask());
        EXPECT_EQ(sym.probandStatus(), c.probandStatus);
        EXPECT_EQ(sym.IndState(), c.state);
        EXPECT_EQ(sym.PregnancyType(), c.pregnancy);
        EXPECT_EQ(sym.AdoptionStatus(), c.adoption);
        // A consultand counts as a proband here, so both kinds raise the number to 1.
        EXPECT_EQ(read.pedigree.numProbands(), c.probandStatus == noProband ? 0 : 1);
        if (c.probandStatus != noProband) {
            // The value has no place for the position of the proband's arrow, so the setting
            // supplies it.
            EXPECT_EQ(sym.probandPos(), settings().defaultProbandPos());
        }
    }
}

TEST(GedcomReaderIndividual, diseasesAreNumberedByTheirHeaderLinesBeyondNine)
{
    // Three diseases are written out and the loop adds numbers 4 to 12, which makes twelve and
    // brings in numbers of two digits. The names also test the change to standard ones: the first
    // and third lose their variant wording, and HNPCC turns into the same name as the third.
    QByteArray header = "0 HEAD\n1 _FHDR\n2 _DISEASE BrCa - Breast cancer susceptibility\n"
                        "2 _COLOUR 255\n2 _PATTERN 3\n2 _DISEASE HNPCC\n2 _DISEASE Bowel cancer\n"
                        "2 _ANNOTATION text\n3 _COLOUR 4096\n";
    for (int k = 4; k <= 12; ++k)
        header += "2 _DISEASE Disease " + QByteArray::number(k) + "\n";
    TRead read(header
               + "0 @I1@ INDI\n1 _AGE 61\n1 _AFF T 12\n1 _AFF T 3\n2 _AGE\n1 _AFF T 1\n"
                 "1 _AFF T 13\n0 TRLR\n");
    ASSERT_EQ(read.outcome, TReadOutcome::read);
    // Two diseases that end up with the same name still keep separate entries. Merging them would
    // shift the later numbers, and "_AFF T 12" would point to the wrong disease.
    ASSERT_EQ(read.extras.diseases.size(), 12u);
    EXPECT_EQ(read.extras.diseases[0].name, QStringLiteral("Breast cancer"));
    EXPECT_EQ(read.extras.diseases[0].colour, 255);
    EXPECT_EQ(read.extras.diseases[0].pattern, 3);
    EXPECT_EQ(read.extras.diseases[1].name, QStringLiteral("Colorectal cancer"));
    // The "_COLOUR" of an annotation block recolours the last disease.
    EXPECT_EQ(read.extras.diseases[2].name, QStringLiteral("Colorectal cancer"));
    EXPECT_EQ(read.extras.diseases[2].colour, 4096);
    EXPECT_EQ(read.extras.diseases[11].name, QStringLiteral("Disease 12"));

    // "T 12" is disease 12, not disease 1; without a "_AGE" line the individual's age is the
    // first age; an empty "_AGE" line has none.
    ASSERT_EQ(read.extras.diagnoses.size(), 3u);
    EXPECT_EQ(read.extras.diagnoses[0].disease, 12);
    EXPECT_EQ(read.extras.diagnoses[0].age1, 61);
    EXPECT_EQ(read.extras.diagnoses[1].disease, 3);
    EXPECT_EQ(read.extras.diagnoses[1].age1, 0);
    EXPECT_EQ(read.extras.diagnoses[2].disease, 1);
    // Number 13 is one past the last disease of the header, so it becomes a line error and not a
    // diagnosis.
    ASSERT_EQ(read.report.lineErrorCount, 1);
    EXPECT_EQ(read.report.lineErrors[0].instruction, QStringLiteral("_AFF T 13 I1"));

    // The source maps header disease k to the key index its "_DISEASE" line got.
    std::vector<int> keyIndex(12, -1);
    // Header disease 12 sits at index 11 and goes to key 7; disease 3 sits at index 2 and goes to
    // key 4. Disease 1 keeps -1, so its diagnosis is left out and two of the three are applied.
    keyIndex[11] = 7;
    keyIndex[2] = 4;
    applyDiagnoses(read.pedigree, read.extras, keyIndex);
    TSymbol &sym = read.sym(0);
    ASSERT_EQ(sym.numManifestations(), 2);
    // The result is the place in the person's own list, so 0 is a hit and must not be read as
    // false.
    EXPECT_EQ(sym.hasManifestation(7), 0);
    EXPECT_EQ(sym.hasManifestation(4), 1);
    EXPECT_EQ(sym.getManifestation(0)->ManifestationStatus().getAgeDiagnosed(1), 61);
}

TEST(GedcomReaderIndividual, badLinesAreGatheredWithTheirLineNumbers)
{
    // The bad lines add up to 36: the first position, thirty _NIND lines and five more after the
    // loop.
    QByteArray records = "0 @I7@ INDI\n1 _PX left\n";
    for (int i = 0; i < 30; ++i)
        records += "1 _NIND many\n";
    // A test detail before its test, a value outside its field, a typing without alleles, and
    // positions that would not fit the drawing's coordinates.
    records += "1 _TESTKIND 2\n1 _ER 9\n1 _PHENS 12\n1 _PX 2000000000\n1 _PY 300000\n1 SEX M\n";
    TRead read(file(records.constData()));
    ASSERT_EQ(read.outcome, TReadOutcome::read);
    EXPECT_EQ(read.sym(0).sex(), male); // reading goes on after a bad line
    EXPECT_EQ(read.report.lineErrorCount, 36);
    // The count goes on after the list of kept errors is full, so a badly damaged file does not
    // fill the message with every line.
    ASSERT_EQ(int(read.report.lineErrors.size()), TReadReport::kMaxLineErrors);
    const TLineError &first = read.report.lineErrors[0];
    EXPECT_EQ(first.line, 10); // eight header lines, then the INDI line
    // The instruction is put together from the tag, its value and the record's id, so that the
    // line can be found in the file.
    EXPECT_EQ(first.instruction, QStringLiteral("_PX left I7"));
    EXPECT_EQ(first.text, QStringLiteral("\"left\" is not a whole number."));
    EXPECT_EQ(read.report.lineErrors[1].line, 11);
    EXPECT_TRUE(read.report.message().contains(QStringLiteral("could not be read: 36")));
}

// ---- twins and families ----

TEST(GedcomReaderFamilies, twinIdsAreRecordIdsAndTwinsBecomePregnancies)
{
    // The writer numbers hidden individuals too, so I3 is the second record read.
    TRead read(file("0 @I1@ INDI\n1 _TWINID 3\n"
                    "0 @I3@ INDI\n1 _GENSTAT @@@N@\n1 _TWINID 1\n"
                    "0 @I4@ INDI\n1 _TWINID 5\n"
                    "0 @I5@ INDI\n1 _TWINID 4\n"
                    "0 @I6@ INDI\n1 _TWINID 5\n"
                    "0 @I7@ INDI\n1 _TWINID 2\n"));
    // Twin ids go by the record id and not by position: I1 names 3, and record I3 has index 1.
    // There is no I2, so the last person stays without a twin and adds one missing pointer.
    ASSERT_EQ(read.outcome, TReadOutcome::read);
    EXPECT_EQ(read.sym(0).TwinID(), 1);
    EXPECT_EQ(read.sym(1).TwinID(), 0);
    // A pregnancy is numbered by the index of its first member, here 0 and further down 2.
    EXPECT_EQ(read.sym(0).PregnancyNum(), 0);
    EXPECT_EQ(read.sym(1).PregnancyNum(), 0);
    // A pair is taken as identical unless its own _GENSTAT says otherwise, and this is settled for
    // each twin separately, so the two may differ.
    EXPECT_EQ(read.sym(0).PregnancyType(), Identical_Twin);
    EXPECT_EQ(read.sym(1).PregnancyType(), Dizygous_Twin); // the letter of "_GENSTAT" stays
    // I4 and I5 name each other and I6 names I5, so the three share one pregnancy, and its size
    // decides the type.
    for (int i = 2; i <= 4; ++i) {
        EXPECT_EQ(read.sym(i).PregnancyNum(), 2);
        EXPECT_EQ(read.sym(i).PregnancyType(), Triplets_Etc);
    }
    EXPECT_EQ(read.sym(5).TwinID(), -1); // I2 is not in the file
    EXPECT_EQ(read.report.missingPointers, 1);
}

// Each twin joins the pregnancy of the twin it names before it, up to 32 in one; the next
// starts a pregnancy of its own.
TEST(GedcomReaderFamilies, aChainOfTwinsFillsPregnanciesOf32InFileOrder)
{
    // The first names the second and each later one names the person before, so a single chain
    // runs through all forty.
    QByteArray records = "0 @I1@ INDI\n1 _TWINID 2\n";
    for (int i = 2; i <= 40; ++i)
        records += QStringLiteral("0 @I%1@ INDI\n1 _TWINID %2\n").arg(i).arg(i - 1).toLatin1();
    TRead read(file(records.constData()));
    ASSERT_EQ(read.outcome, TReadOutcome::read);
    ASSERT_EQ(read.pedigree.numSymbols(), 40);
    for (int i = 0; i < 40; ++i) {
        // Indexes 0 to 31 fill the first pregnancy. Index 32 finds it full and starts the next,
        // which takes the number 32 and holds the remaining eight.
        EXPECT_EQ(read.sym(i).PregnancyNum(), i < 32 ? 0 : 32) << i;
        EXPECT_EQ(read.sym(i).PregnancyType(), Triplets_Etc) << i;
    }
}

TEST(GedcomReaderFamilies, familyRecordsGiveCouplesAttributesAndMissingPartners)
{
    // Four families, each for one rule: a couple with a child, a childless couple with a name, a
    // mother whose partner is absent, and a family in which both partners are nobody. The last
    // still counts as a family read but leaves nothing else behind.
    TRead read(file("0 @I1@ INDI\n1 SEX M\n"
                    "0 @I2@ INDI\n1 SEX F\n"
                    "0 @I3@ INDI\n1 SEX F\n1 _DAD @I1@\n1 _MUM @I2@\n"
                    "0 @I4@ INDI\n1 SEX M\n"
                    "0 @I5@ INDI\n1 SEX F\n1 _MUM @I3@\n"
                    "0 @F1@ FAM\n1 HUSB @I1@\n1 WIFE @I2@\n1 CHIL @I3@\n1 _TYPE DIV\n"
                    "0 @F2@ FAM\n1 HUSB @I4@\n1 WIFE @I3@\n1 _TYPE CON\n1 NAME Second\n"
                    "0 @F3@ FAM\n1 HUSB @I0@\n1 WIFE @I3@\n1 CHIL @I5@\n"
                    "0 @F4@ FAM\n1 HUSB @I0@\n1 WIFE @I0@\n"));
    ASSERT_EQ(read.outcome, TReadOutcome::read);
    EXPECT_EQ(read.report.families, 4);
    EXPECT_EQ(read.report.missingPointers, 0); // I0 is the writer's "nobody"

    // The childless couple is kept; the couple with a child needs no entry.
    ASSERT_EQ(read.pedigree.noIssueRelationshipList.Count(), 1);
    // Only the two families with both partners known have attributes so far; the third gains its
    // own when the missing father is added below.
    ASSERT_EQ(read.pedigree.famAttributes().number(), 2);
    const TFamAttributes *first = read.pedigree.famAttributes().getAttributes(0);
    EXPECT_EQ(first->famType(), ptDivorced);
    EXPECT_EQ(first->lineType(), rlDefault);
    // The last family record with both partners is finished too.
    const TFamAttributes *last = read.pedigree.famAttributes().locate(&read.sym(2), &read.sym(3));
    ASSERT_NE(last, nullptr);
    EXPECT_TRUE(last->consanguineous());
    EXPECT_EQ(last->name(), QStringLiteral("Second"));
    ASSERT_EQ(read.extras.partnerships.size(), 2u);

    ASSERT_EQ(read.extras.missingPartners.size(), 1u);
    const TMissingPartner &missing = read.extras.missingPartners[0];
    // The sex follows from the line that names nobody: HUSB was empty, so the missing partner is
    // male. The child is kept by index, here 4 for I5.
    EXPECT_EQ(missing.sex, male);
    EXPECT_EQ(missing.family.mother, 2);
    EXPECT_EQ(missing.children, std::vector<int>{4});
    // The new person goes to the end, so indexes already handed out stay valid: five were read,
    // and the new one gets 5. The child gains the father and keeps the mother, and the new couple
    // gets an attributes entry.
    const int added = addMissingPartner(read.pedigree, missing);
    EXPECT_EQ(added, 5);
    EXPECT_EQ(read.sym(added).sex(), male);
    EXPECT_EQ(read.sym(4).DadID(), added);
    EXPECT_EQ(read.sym(4).MumID(), 2);
    EXPECT_NE(read.pedigree.famAttributes().locate(&read.sym(2), &read.sym(added)), nullptr);
}

// ---- the header ----

TEST(GedcomReaderHeader, headerTagsAndMarkers)
{
    // Usable and faulty header lines are mixed: a meaning for a number that is no symbol, a colour
    // without a number and one for number 7. They must not disturb the lines around them.
    TRead read("0 HEAD\n1 _FHDR\n2 _ROMANNUMS\n2 _FAMNUM 1234\n2 _FAMNAME\n"
               "2 _INFODATE 7 Jun 2001\n2 _UPDATE Jun 2003\n2 _TAKENDATE 2004\n"
               "2 _DRAWNBY Dr Who\n2 _POSITIONS T\n2 _ACCESSNUMS T\n"
               "2 _DESC 3 carrier of the family's variant\n2 _DESC 2 not a symbol\n"
               "2 _DESC 20 tested\n2 _QCOL 1 255\n2 _QCOL x\n2 _QCOL 7 99\n"
               "2 _CHROMOSOME 17\n3 _NUMMARK 2\n4 _NAME D17S250\n5 _TYPE numbered alleles\n"
               "5 _NUMALLELES 3\n5 _ALLELES 1,2,3\n4 _NAME D17S579\n2 _STRANGE 1\n"
               "0 @I1@ INDI\n0 TRLR\n");
    ASSERT_EQ(read.outcome, TReadOutcome::read);
    EXPECT_EQ(read.extras.familyNumber, QStringLiteral("1234"));
    EXPECT_EQ(read.extras.familyName, QString());
    EXPECT_EQ(read.pedigree.DateCreated().toQDate(), QDate(2001, 6, 7));
    // The header uses the same date rules as the individuals, so a month and year alone give the
    // first day, marked as having no day.
    EXPECT_EQ(read.pedigree.UpdatedDate().toQDate(), QDate(2003, 6, 1));
    EXPECT_TRUE(read.pedigree.UpdatedDate().certainty().contains(dcNoDay));
    EXPECT_EQ(read.pedigree.DatePedigreeTaken().toQDate(), QDate(2004, 1, 1));
    EXPECT_EQ(read.pedigree.CreatedBy(), QStringLiteral("Dr Who"));
    EXPECT_TRUE(read.extras.positionsSet);
    EXPECT_TRUE(read.pedigree.PositionsSetOnInput());
    EXPECT_EQ(read.pedigree.symbolMeaning(eCarrier),
              QStringLiteral("carrier of the family's variant"));
    EXPECT_EQ(read.pedigree.symbolMeaning(ePlus), QStringLiteral("tested"));
    // Of the three _DESC lines two name a known symbol, and those two are also kept in the extras.
    EXPECT_EQ(read.extras.symbolMeanings.size(), 2u);
    // The colour given for number 1 is kept under 2, so the key of this map is not the number in
    // the file.
    EXPECT_EQ(read.extras.quarterColours, (std::map<int, int>{{2, 255}}));
    EXPECT_TRUE(read.extras.chromosomeSeen);
    EXPECT_EQ(read.extras.chromosome, QStringLiteral("17"));
    EXPECT_EQ(read.extras.markerCount, 2);
    ASSERT_EQ(read.extras.markers.size(), 2u);
    EXPECT_EQ(read.extras.markers[1].name, QStringLiteral("D17S579"));
    // A marker has no chromosome line of its own; it takes the one of the _CHROMOSOME line above
    // it.
    EXPECT_EQ(read.extras.markers[1].chromosome, QStringLiteral("17"));
    // Only the tag no table names is counted; the header's bad lines are passed over.
    EXPECT_EQ(read.report.unknownTags, 1);
    EXPECT_EQ(read.report.lineErrorCount, 0);
}

TEST(GedcomReaderReport, messageAndLogLineNameWhatWasSkipped)
{
    // A family with a husband and no WIFE line is complete as far as the report goes: an absent
    // line is not a missing pointer.
    TRead clean(file("0 @I1@ INDI\n0 @F1@ FAM\n1 HUSB @I1@\n"));
    EXPECT_FALSE(clean.report.anythingSkipped());
    EXPECT_EQ(clean.report.message(), QStringLiteral("1 individuals and 1 families were read."));

    // One fault of each kind: a skipped record, an unknown tag, a pointer to nobody and an
    // unreadable date. The counts of 1 show that none is counted under another heading.
    TRead read(file("0 @N1@ NOTE\n0 @I1@ INDI\n1 PLAC Here\n1 _MUM @I9@\n1 BIRT\n2 DATE soon\n"));
    ASSERT_EQ(read.outcome, TReadOutcome::read);
    const QString message = read.report.message();
    for (const char *part : {"1 NOTE", "does not know: 1", "does not hold: 1", "left empty: 1"})
        EXPECT_TRUE(message.contains(QLatin1String(part))) << part;
    // The log takes one line for a reading, so line breaks that suit the message must not get into
    // it.
    EXPECT_FALSE(read.report.logLine().contains(QLatin1Char('\n')));
    EXPECT_TRUE(read.report.logLine().startsWith(QStringLiteral("1 individuals, 0 families. ")));
}

} // namespace
