/*
 * Tests the statements that edit the disease list: folding synonyms into a kept disease, and
 * storing names and codes. Each merge case fills the tables from rows written with "|" between the
 * fields, merges diseases 2 and 3 into 1 and compares what remains; a case may also name a
 * statement that fails, which has to leave the tables as they were. The storing test runs its
 * calls one after another on the same two diseases, so its checks depend on the calls before them.
 */
#include "TManifestationsFixture.h"
#include "database/uManifestationsEditing.h"

#include <gtest/gtest.h>

namespace me = manifestationsediting;

namespace {

// Used both to insert the rows and to read them back, so the seven fields of a diagnosis string
// must follow this order.
const QString kDiagnosisColumns = QStringLiteral(
    "IndividualManiestationsfID, InternalIndividualID, ManifestationID, AgeOfOnset1, "
    "DateDiagnosed1, AgeOfOnset2, Comments");

/** A family of rows pointing at the diseases 1 "A" (kept), 2 "B" and 3 "C", and what remains. */
struct TMergeCase
{
    const char *name;
    QStringList diagnoses; // key|individual|disease|age1|date1|age2|comments
    QStringList families;  // pedigree|disease|colour
    QStringList analyses;  // disease|analysis
    /** A statement holding this text fails; none when empty. */
    QString failing;
    QStringList diagnosesAfter;
    QStringList familiesAfter;
    QStringList analysesAfter;
    QStringList diseasesAfter;
};

class ManifestationsMerge : public TManifestationsFixture,
                            public ::testing::WithParamInterface<TMergeCase>
{
};

TEST_P(ManifestationsMerge, SynonymsFoldIntoTheKeptDiseaseLosingNothing)
{
    const TMergeCase &c = GetParam();
    // Disease 4 is a bystander that no merge may touch. Disease 2 has a code of its own, B2, to
    // show that the kept disease's A1 is not replaced by a synonym's.
    insert(QStringLiteral("Manifestations"),
           QStringLiteral("ManifestationID, Name, ICD10_Code"),
           {QStringLiteral("1|A|A1"),
            QStringLiteral("2|B|B2"),
            QStringLiteral("3|C|NULL"),
            QStringLiteral("4|D|NULL")});
    insert(QStringLiteral("IndividualManifestations"), kDiagnosisColumns, c.diagnoses);
    insert(QStringLiteral("PedigreeManifestations"),
           QStringLiteral("PedigreeID, ManifestationID, colour"),
           c.families);
    insert(QStringLiteral("ManifestationAnalyses"),
           QStringLiteral("ManifestationID, AnalysisID"),
           c.analyses);
    std::optional<TFreshInstance<TStatementRecorder>> recording;
    // Installed after the inserts, so that it can hit the merge alone. The match is by substring:
    // "DELETE FROM Manifestations" does not occur in a delete from ManifestationAnalyses or
    // PedigreeManifestations, so the refusal falls on removing the disease itself.
    if (!c.failing.isEmpty())
        recording.emplace([failing = c.failing](const QString &sql, const QVariantList &) {
            return !sql.contains(failing);
        });

    // Disease 2 goes first, and the short circuit leaves 3 untried if that fails. The order shows
    // in the results: with both synonyms on one individual, the row of 2 becomes the kept
    // diagnosis and the row of 3 is merged into it, giving the comments "b", newline, "c".
    const bool merged = me::mergeSynonym(fConnection, 1, 2) && me::mergeSynonym(fConnection, 1, 3);
    EXPECT_EQ(merged, c.failing.isEmpty());
    if (!merged) {
        EXPECT_FALSE(fConnection.connection().errors().isEmpty());
    }

    EXPECT_EQ(rows(QStringLiteral("SELECT ") + kDiagnosisColumns
                   + QStringLiteral(" FROM IndividualManifestations ORDER BY 1")),
              c.diagnosesAfter);
    EXPECT_EQ(rows(QStringLiteral("SELECT PedigreeID, ManifestationID, colour FROM "
                                  "PedigreeManifestations ORDER BY 1, 2")),
              c.familiesAfter);
    EXPECT_EQ(rows(QStringLiteral("SELECT ManifestationID, AnalysisID FROM ManifestationAnalyses "
                                  "ORDER BY 1, 2")),
              c.analysesAfter);
    EXPECT_EQ(rows(QStringLiteral("SELECT ManifestationID, Name, ICD10_Code FROM Manifestations "
                                  "ORDER BY 1")),
              c.diseasesAfter);
}

// What is left once both synonyms are merged: their own rows are gone, and B2 is not carried over.
const QStringList kOnlyKept{QStringLiteral("1|A|A1"), QStringLiteral("4|D|NULL")};
const QStringList kAllFour{QStringLiteral("1|A|A1"),
                           QStringLiteral("2|B|B2"),
                           QStringLiteral("3|C|NULL"),
                           QStringLiteral("4|D|NULL")};

// Two traces. In "merged into the kept diagnosis" row 1 lacks its first age and date and takes 40
// and 2001 from row 2, but keeps its second age of 25 against 30. In "family and analysis rows
// dropped" family 5 has all three diseases and keeps colour 10, while family 6 has just disease 3,
// so its row is re-pointed to 1 with its colour 40.
INSTANTIATE_TEST_SUITE_P(
    Families,
    ManifestationsMerge,
    ::testing::Values(
        // Rows of the synonyms alone are re-pointed; another disease's rows stay.
        TMergeCase{"repointed",
                   {"1|10|2|40|2001|NULL|x", "2|11|3|NULL|NULL|NULL|NULL", "3|12|4|5|NULL|NULL|d"},
                   {"5|2|255", "6|3|128"},
                   {"2|7", "4|7"},
                   {},
                   {"1|10|1|40|2001|NULL|x", "2|11|1|NULL|NULL|NULL|NULL", "3|12|4|5|NULL|NULL|d"},
                   {"5|1|255", "6|1|128"},
                   {"1|7", "4|7"},
                   kOnlyKept},
        // An individual with both: the kept row takes the age and date it lacks, keeps its
        // own, joins the comments; the synonym's row goes.
        TMergeCase{"merged into the kept diagnosis",
                   {"1|10|1|NULL||25|first", "2|10|2|40|2001|30|second"},
                   {},
                   {},
                   {},
                   {"1|10|1|40|2001|25|first\nsecond"},
                   {},
                   {},
                   kOnlyKept},
        // Empty comments take the other's; equal ones are not doubled; an age of 0 is none.
        TMergeCase{"comments and empty ages",
                   {"1|10|1|0|1999|NULL|NULL",
                    "2|10|2|33|2000|NULL|same",
                    "3|11|1|NULL|NULL|NULL|same",
                    "4|11|3|NULL|NULL|NULL|same"},
                   {},
                   {},
                   {},
                   {"1|10|1|33|1999|NULL|same", "3|11|1|NULL|NULL|NULL|same"},
                   {},
                   {},
                   kOnlyKept},
        // A family or an analysis that has the kept disease drops the synonym's row.
        TMergeCase{"family and analysis rows dropped",
                   {},
                   {"5|1|10", "5|2|20", "5|3|30", "6|3|40"},
                   {"1|7", "2|7", "3|8"},
                   {},
                   {},
                   {"5|1|10", "6|1|40"},
                   {"1|7", "1|8"},
                   kOnlyKept},
        // Both synonyms on one individual without the kept one: the first is re-pointed, the
        // second merged into it.
        TMergeCase{"two synonyms on one individual",
                   {"1|10|2|NULL|2002|NULL|b", "2|10|3|50|NULL|NULL|c"},
                   {},
                   {},
                   {},
                   {"1|10|1|50|2002|NULL|b\nc"},
                   {},
                   {},
                   kOnlyKept},
        // A failing statement undoes that synonym's merge whole; the next is not tried.
        TMergeCase{
            "failure leaves everything",
            {"1|10|1|NULL|NULL|NULL|a", "2|10|2|40|NULL|NULL|b", "3|11|2|NULL|NULL|NULL|NULL"},
            {"5|1|10", "5|2|20", "6|2|30"},
            {"2|7"},
            QStringLiteral("DELETE FROM Manifestations"),
            {"1|10|1|NULL|NULL|NULL|a", "2|10|2|40|NULL|NULL|b", "3|11|2|NULL|NULL|NULL|NULL"},
            {"5|1|10", "5|2|20", "6|2|30"},
            {"2|7"},
            kAllFour}),
    [](const ::testing::TestParamInfo<TMergeCase> &info) {
        QString name = QString::fromLatin1(info.param.name);
        // GoogleTest rejects parameter names with spaces, so the readable case names get
        // underscores.
        name.replace(QLatin1Char(' '), QLatin1Char('_'));
        return name.toStdString();
    });

class ManifestationsStatements : public TManifestationsFixture
{
};

// Names and codes are bound: an apostrophe is stored as typed, an empty code as NULL.
TEST_F(ManifestationsStatements, NamesAndCodesAreStoredAsTyped)
{
    insert(QStringLiteral("Manifestations"),
           QStringLiteral("ManifestationID, Name, McKusick_Code, ICD10_Code"),
           {QStringLiteral("1|Crohn disease|266600|K50"), QStringLiteral("2|Other|NULL|NULL")});
    EXPECT_TRUE(me::renameManifestation(fConnection, 1, QStringLiteral("Crohn's disease")));
    EXPECT_TRUE(me::storeCode(fConnection, 2, me::eCodeColumn::ccSNOMED, QStringLiteral("O'1")));
    // The five codes follow the column order of the query below. An empty string clears a code and
    // nullopt leaves it alone: 266600 becomes NULL, K50 stays, SNOMED takes 34000006, Other_Code
    // is left for the next call to fill with "y", and its name becomes "Local".
    EXPECT_TRUE(me::storeNameAndCodes(fConnection,
                                      1,
                                      QStringLiteral("Crohn's disease"),
                                      {QString(),
                                       std::nullopt,
                                       QStringLiteral("34000006"),
                                       std::nullopt,
                                       QStringLiteral("Local")}));
    EXPECT_TRUE(me::storeCodes(fConnection,
                               me::eCodeColumn::ccOther,
                               {{2, QStringLiteral("x")}, {1, QStringLiteral("y")}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT ManifestationID, Name, McKusick_Code, ICD10_Code, "
                                  "SNOMED_Code, Other_Code, Other_Code_Name FROM Manifestations "
                                  "ORDER BY 1")),
              (QStringList{QStringLiteral("1|Crohn's disease|NULL|K50|34000006|y|Local"),
                           QStringLiteral("2|Other|NULL|NULL|O'1|x|NULL")}));
    const auto listed = me::readManifestations(fConnection);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 2u);
    EXPECT_EQ(listed->at(0).name, QStringLiteral("Crohn's disease"));
    // Index 2 is the SNOMED code, the same position as in the list passed to storeNameAndCodes.
    EXPECT_EQ(listed->at(0).codes[2], QStringLiteral("34000006"));
    EXPECT_EQ(listed->at(1).id, 2);

    // Codes stored together are stored all or none.
    const TFreshInstance<TStatementRecorder> recording(
        [](const QString &, const QVariantList &values) { return values.value(1).toInt() != 1; });
    // The recorder refuses a statement whose second bound value, the disease's id, is 1. Disease 2
    // is listed first, so its update gets through before the one for disease 1 fails; that its
    // code still reads NULL afterwards shows that the earlier update was undone.
    EXPECT_FALSE(me::storeCodes(fConnection,
                                me::eCodeColumn::ccICD10,
                                {{2, QStringLiteral("new")}, {1, QStringLiteral("new")}}));
    EXPECT_EQ(rows(QStringLiteral("SELECT ICD10_Code FROM Manifestations ORDER BY ManifestationID")),
              (QStringList{QStringLiteral("K50"), QStringLiteral("NULL")}));
}

} // namespace
