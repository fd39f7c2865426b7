#include "foundation/uClock.h"
#include "foundation/uPedigreeSources.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

const QDate kToday(2024, 3, 15);

// Answers the informant's dialog as a test scripts it and keeps what it was shown.
struct TFakeEditor
{
    bool answerOk = true;
    QString typedComment;
    bool tickPermission = false;
    std::vector<TPedigreeSourceEdit> shown;

    bool operator()(TPedigreeSourceEdit &edit)
    {
        shown.push_back(edit);
        // Typed either way: Cancel must not let any of it through.
        edit.comment = typedComment;
        edit.permissionGiven = tickPermission;
        return answerOk;
    }
};

class TRecordingWriter : public IPedigreeSourceWriter
{
public:
    void removePedigreeSource(int sourceID) override { removed.push_back(sourceID); }
    std::vector<int> removed;
};

std::unique_ptr<TPedigreeSourceDetail> informant(int symbolID,
                                                 const QString &comment = QString(),
                                                 ePedigreeSourceKinds kind = pskIndividual,
                                                 int rowID = -1)
{
    auto detail = std::make_unique<TPedigreeSourceDetail>();
    detail->setSourceID(symbolID);
    detail->setComment(comment);
    detail->setSourceKind(kind);
    detail->setPedigreeSourceID(rowID);
    return detail;
}

class PedigreeSources : public ::testing::Test
{
protected:
    TPedigreeSourceDetails fList;
    TFakeEditor fEditor;
    TRecordingWriter fWriter;
    // In place for each test; a test without a dialog or a writer takes them away.
    std::optional<TFreshInstance<TPedigreeSourceEditor>> fEditorInPlace{
        std::in_place,
        TPedigreeSourceEditor{[this](TPedigreeSourceEdit &edit) { return fEditor(edit); }}};
    std::optional<TScopedInstance<IPedigreeSourceWriter>> fWriterInPlace{std::in_place, fWriter};
    TFixedClock fClock{kToday};
};

TEST(PedigreeSourceDetail, startsAsAnUnstoredEntryOfUnknownKind)
{
    const TPedigreeSourceDetail detail;
    EXPECT_EQ(detail.PedigreeSourceID(), -1);
    EXPECT_EQ(detail.PedigreeID(), 0);
    EXPECT_TRUE(detail.UpdateDate().isNull());
    EXPECT_EQ(detail.SourceKind(), pskNotKnown);
    EXPECT_EQ(detail.SourceID(), -1);
    EXPECT_EQ(detail.OtherSourceID(), 0);
    EXPECT_TRUE(detail.Comment().isEmpty());
}

TEST(PedigreeSourceDetail, dateSetterTakesTheDateAndNullGivesAnEmptyOne)
{
    TPedigreeSourceDetail detail;
    auto date = std::make_unique<TRezuzDate>();
    date->setAsDateTime(QDate(2001, 2, 3));
    const TRezuzDate *given = date.get();
    detail.setUpdateDate(std::move(date));
    EXPECT_EQ(&detail.UpdateDate(), given);
    EXPECT_EQ(detail.UpdateDate().toQDate(), QDate(2001, 2, 3));

    detail.setUpdateDate(nullptr);
    EXPECT_TRUE(detail.UpdateDate().isNull());
}

TEST_F(PedigreeSources, listIndexesAndRefusesOutsideIt)
{
    EXPECT_EQ(fList.addSource(informant(11)), 0);
    EXPECT_EQ(fList.addSource(informant(12)), 1);
    EXPECT_EQ(fList.addSource(nullptr), -1);
    ASSERT_EQ(fList.num(), 2);
    EXPECT_EQ(fList.getSource(1)->SourceID(), 12);
    EXPECT_EQ(fList.getSource(-1), nullptr);
    EXPECT_EQ(fList.getSource(fList.num()), nullptr);

    fList.deleteSource(-1);
    fList.deleteSource(fList.num());
    EXPECT_EQ(fList.num(), 2);
    fList.deleteSource(0);
    ASSERT_EQ(fList.num(), 1);
    EXPECT_EQ(fList.getSource(0)->SourceID(), 12);

    fList.Clear();
    EXPECT_EQ(fList.num(), 0);
}

TEST_F(PedigreeSources, setSourceCopiesEveryFieldAndTheDateByValue)
{
    fList.addSource(informant(11));
    TPedigreeSourceDetail *target = fList.getSource(0);
    const TRezuzDate *targetDate = &target->UpdateDate();

    TPedigreeSourceDetail saved;
    saved.setPedigreeSourceID(70);
    saved.setPedigreeID(5);
    saved.UpdateDate().setAsDateTime(QDate(1990, 3, 1));
    saved.UpdateDate().setCertainty({dcDay});
    saved.setSourceKind(pskIndPermissionOK);
    saved.setSourceID(11);
    saved.setOtherSourceID(4);
    saved.setComment(QStringLiteral("Told by her daughter"));
    ASSERT_TRUE(fList.setSource(0, saved));

    EXPECT_EQ(target->PedigreeSourceID(), 70);
    EXPECT_EQ(target->PedigreeID(), 5);
    EXPECT_EQ(target->SourceKind(), pskIndPermissionOK);
    EXPECT_EQ(target->SourceID(), 11);
    EXPECT_EQ(target->OtherSourceID(), 4);
    EXPECT_EQ(target->Comment(), QStringLiteral("Told by her daughter"));
    EXPECT_EQ(&target->UpdateDate(), targetDate);
    EXPECT_EQ(target->UpdateDate().toQDate(), QDate(1990, 3, 1));
    EXPECT_EQ(target->UpdateDate().certainty(), TDateCertainties{dcDay});

    // The caller's entry stays its own.
    saved.UpdateDate().setAsDateTime(QDate(2020, 1, 1));
    EXPECT_EQ(target->UpdateDate().toQDate(), QDate(1990, 3, 1));

    EXPECT_TRUE(fList.setSource(0, *target));
    EXPECT_EQ(target->Comment(), QStringLiteral("Told by her daughter"));
    EXPECT_FALSE(fList.setSource(1, saved));
    EXPECT_FALSE(fList.setSource(-1, saved));
    EXPECT_EQ(fList.num(), 1);
}

TEST_F(PedigreeSources, lookupFindsTheFirstEntryOfTheInformant)
{
    fList.addSource(informant(11, QStringLiteral("first")));
    fList.addSource(informant(12));
    fList.addSource(informant(11, QStringLiteral("second")));
    EXPECT_EQ(fList.detailIDFromID(12), 1);
    EXPECT_EQ(fList.detailIDFromID(11), 0);
    EXPECT_EQ(fList.locateDetail(11)->Comment(), QStringLiteral("first"));
    EXPECT_EQ(fList.detailIDFromID(99), -1);
    EXPECT_EQ(fList.locateDetail(99), nullptr);
}

TEST_F(PedigreeSources, addSymMakesATodayEntryForANewInformantOnOk)
{
    fList.addSource(informant(11));
    fEditor.typedComment = QStringLiteral("Gave the family tree");
    bool newDetail = false;
    int detailID = -7;
    EXPECT_TRUE(fList.addSym(5, 12, QStringLiteral("Ann Test"), newDetail, detailID));

    ASSERT_EQ(fEditor.shown.size(), 1u);
    EXPECT_EQ(fEditor.shown[0].symbolName, QStringLiteral("Ann Test"));
    EXPECT_TRUE(fEditor.shown[0].comment.isEmpty());
    EXPECT_FALSE(fEditor.shown[0].permissionGiven);

    EXPECT_TRUE(newDetail);
    ASSERT_EQ(fList.num(), 2);
    EXPECT_EQ(detailID, 1);
    const TPedigreeSourceDetail *made = fList.getSource(detailID);
    EXPECT_EQ(made->PedigreeSourceID(), -1);
    EXPECT_EQ(made->PedigreeID(), 5);
    EXPECT_EQ(made->SourceID(), 12);
    EXPECT_EQ(made->SourceKind(), pskIndividual);
    EXPECT_EQ(made->Comment(), QStringLiteral("Gave the family tree"));
    EXPECT_FALSE(made->UpdateDate().isNull());
    EXPECT_TRUE(made->UpdateDate().certainty().isEmpty());
    EXPECT_EQ(made->UpdateDate().toQDate(), kToday);
    EXPECT_TRUE(fWriter.removed.empty());
}

TEST_F(PedigreeSources, addSymCancelledForANewInformantAddsNothing)
{
    fEditor.answerOk = false;
    fEditor.typedComment = QStringLiteral("typed, then cancelled");
    bool newDetail = false;
    int detailID = 3;
    EXPECT_FALSE(fList.addSym(5, 12, QStringLiteral("Ann Test"), newDetail, detailID));
    EXPECT_TRUE(newDetail);
    EXPECT_EQ(detailID, -1);
    EXPECT_EQ(fList.num(), 0);
}

TEST_F(PedigreeSources, addSymEditsTheEntryOfAnExistingInformant)
{
    fList.addSource(informant(11));
    fList.addSource(informant(12, QStringLiteral("Old note"), pskIndividual, 40));
    fList.getSource(1)->UpdateDate().setAsDateTime(QDate(2010, 6, 1));
    fEditor.typedComment = QStringLiteral("New note");
    bool newDetail = true;
    int detailID = -1;
    EXPECT_TRUE(fList.addSym(5, 12, QStringLiteral("Ann Test"), newDetail, detailID));

    ASSERT_EQ(fEditor.shown.size(), 1u);
    EXPECT_EQ(fEditor.shown[0].comment, QStringLiteral("Old note"));
    EXPECT_FALSE(newDetail);
    EXPECT_EQ(detailID, 1);
    ASSERT_EQ(fList.num(), 2);
    const TPedigreeSourceDetail *edited = fList.getSource(1);
    EXPECT_EQ(edited->Comment(), QStringLiteral("New note"));
    EXPECT_EQ(edited->PedigreeSourceID(), 40);
    EXPECT_EQ(edited->UpdateDate().toQDate(), QDate(2010, 6, 1));
}

TEST_F(PedigreeSources, addSymCancelledKeepsAnExistingEntryAsItWas)
{
    fList.addSource(informant(12, QStringLiteral("Old note"), pskIndPermissionOK));
    fEditor.answerOk = false;
    fEditor.typedComment = QStringLiteral("typed, then cancelled");
    bool newDetail = true;
    int detailID = -1;
    EXPECT_FALSE(fList.addSym(5, 12, QStringLiteral("Ann Test"), newDetail, detailID));
    EXPECT_FALSE(newDetail);
    EXPECT_EQ(detailID, 0);
    EXPECT_EQ(fList.num(), 1);
    EXPECT_EQ(fList.getSource(0)->Comment(), QStringLiteral("Old note"));
    EXPECT_EQ(fList.getSource(0)->SourceKind(), pskIndPermissionOK);
}

TEST_F(PedigreeSources, addSymWithoutADialogAsksNothingAndChangesNothing)
{
    fEditorInPlace.reset();
    bool newDetail = false;
    int detailID = 0;
    EXPECT_FALSE(fList.addSym(5, 12, QStringLiteral("Ann Test"), newDetail, detailID));
    EXPECT_EQ(fList.num(), 0);
    EXPECT_TRUE(fEditor.shown.empty());
}

struct PermissionCase
{
    const char *name;
    ePedigreeSourceKinds before;
    bool shownTicked;
    bool ticked;
    ePedigreeSourceKinds after;
};

void PrintTo(const PermissionCase &c, std::ostream *os)
{
    *os << c.name;
}

const PermissionCase kPermissionCases[] = {
    {"tickingGivesPermission", pskIndividual, false, true, pskIndPermissionOK},
    {"untickingTakesItBack", pskIndPermissionOK, true, false, pskIndividual},
    {"keptTicked", pskIndPermissionOK, true, true, pskIndPermissionOK},
    {"keptUnticked", pskIndividual, false, false, pskIndividual},
    {"otherKindBecomesIndividual", pskOther, false, false, pskIndividual},
    {"unknownKindTicked", pskNotKnown, false, true, pskIndPermissionOK},
};

class PedigreeSourcePermission : public PedigreeSources,
                                 public ::testing::WithParamInterface<PermissionCase>
{
};

TEST_P(PedigreeSourcePermission, boxDecidesTheKind)
{
    const PermissionCase &c = GetParam();
    fList.addSource(informant(12, QString(), c.before));
    fEditor.tickPermission = c.ticked;
    bool newDetail = true;
    int detailID = -1;
    ASSERT_TRUE(fList.addSym(5, 12, QStringLiteral("Ann Test"), newDetail, detailID));
    ASSERT_EQ(fEditor.shown.size(), 1u);
    EXPECT_EQ(fEditor.shown[0].permissionGiven, c.shownTicked);
    EXPECT_EQ(fList.getSource(0)->SourceKind(), c.after);
}

INSTANTIATE_TEST_SUITE_P(Kinds,
                         PedigreeSourcePermission,
                         ::testing::ValuesIn(kPermissionCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PedigreeSources, deleteDetailRemovesTheRowThenTheEntry)
{
    fList.addSource(informant(11, QString(), pskIndividual, 30));
    fList.addSource(informant(12, QString(), pskIndividual, 31));

    fList.deleteDetail(99);
    EXPECT_TRUE(fWriter.removed.empty());
    EXPECT_EQ(fList.num(), 2);

    fList.deleteDetail(12);
    EXPECT_EQ(fWriter.removed, std::vector<int>{31});
    ASSERT_EQ(fList.num(), 1);
    EXPECT_EQ(fList.getSource(0)->SourceID(), 11);
}

TEST_F(PedigreeSources, deleteDetailWithoutAWriterStillRemovesTheEntry)
{
    fWriterInPlace.reset();
    fList.addSource(informant(11, QString(), pskIndividual, 30));
    fList.deleteDetail(11);
    EXPECT_EQ(fList.num(), 0);
    EXPECT_TRUE(fWriter.removed.empty());
}

struct TextCase
{
    const char *name;
    int symbolID;
    const char *expected;
};

void PrintTo(const TextCase &c, std::ostream *os)
{
    *os << c.name;
}

const TextCase kTextCases[] = {
    {"notASource", 99, ""},
    {"emptyComment", 11, "\r\n\r\nA source of information about the pedigree"},
    {"shortComment", 12, "\r\n\r\nA source of information about the pedigree:\r\n  Reliable\r\n"},
    {"wrappedComment",
     13,
     "\r\n\r\nA source of information about the pedigree:\r\n"
     "  Informed by her sister about\r\n  the twins\r\n"},
};

class PedigreeSourceText : public PedigreeSources, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(PedigreeSourceText, popupLines)
{
    fList.addSource(informant(11));
    fList.addSource(informant(12, QStringLiteral("Reliable")));
    fList.addSource(informant(13, QStringLiteral("Informed by her sister about the twins")));
    EXPECT_EQ(fList.getText(GetParam().symbolID), QString::fromLatin1(GetParam().expected));
}

INSTANTIATE_TEST_SUITE_P(Informants,
                         PedigreeSourceText,
                         ::testing::ValuesIn(kTextCases),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
