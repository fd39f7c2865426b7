/*
 * Checks how a user database is read and turned into text lines beside the symbols of a family.
 * The first tests call static classification rules with plain strings. The next ones run
 * TUserDatabase against the fixture's tables, where extra tables are created before prepare() or
 * findUserTables() looks at them. UserDataLines then places the database as the reader, so that
 * values travel from a table row through fSettings.getUserData() into the lists that
 * getSymbolStrings() hands out. Message counts matter throughout, since several failures are to be
 * told once and not again.
 */
#include "TUserDatabaseFixture.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"

#include <QFile>

namespace {

using eKind = TUserDatabase::eTableKind;
using eControl = TUserDatabase::eFieldControl;

// One table name with the answer expected for it. hasKeys is passed in by hand, so no real table
// is needed.
struct TKindCase
{
    const char *name;
    bool hasKeys;
    eKind kind;
};

// The start of the name is compared without regard to case and goes before the key columns:
// "EXTDBINFORMATION" is external without keys and "extFindings" with them. A name with no special
// start is decided by its keys, so "Tumours" is tkData with them and tkOther without.
TEST(UserDatabaseKinds, tablesAreClassifiedByTheirNamesFirstLettersInCapitals)
{
    const TKindCase cases[] = {
        {"EXTDBINFORMATION", false, eKind::tkExternal},
        {"extFindings", true, eKind::tkExternal},
        {"~Scratch", true, eKind::tkHidden},
        {"ListColour", false, eKind::tkLookup},
        {"LISTColour", true, eKind::tkLookup},
        {"userNotes", true, eKind::tkUser},
        {"Tumours", true, eKind::tkData},
        {"Tumours", false, eKind::tkOther},
        {"Odd name-1", true, eKind::tkData},
    };
    for (const TKindCase &c : cases)
        EXPECT_EQ(TUserDatabase::tableKind(QString::fromUtf8(c.name), c.hasKeys), c.kind)
            << c.name << (c.hasKeys ? " with keys" : "");
}

// One declared column type, in whatever case it was written, with the control expected for it. The
// server flag is part of the input because small integer types are read differently with it.
struct TControlCase
{
    const char *type;
    bool server;
    eControl control;
};

// The server flag turns "smallint" into a check box, while "SMALLINT" without it stays an edit
// field. "TEXT" must not be caught by the rule for long texts: "NTEXT" and "LONGTEXT" give a memo,
// plain "TEXT" an edit field. An empty type falls back to the edit field.
TEST(UserDatabaseKinds, theControlFollowsTheDeclaredType)
{
    const TControlCase cases[] = {
        {"BOOLEAN", false, eControl::fcCheckBox},
        {"bit", false, eControl::fcCheckBox},
        {"YESNO", false, eControl::fcCheckBox},
        {"TINYINT(1)", true, eControl::fcCheckBox},
        {"smallint", true, eControl::fcCheckBox},
        {"TINYINT", false, eControl::fcEdit},
        {"SMALLINT", false, eControl::fcEdit},
        {"DATE", false, eControl::fcDate},
        {"DATETIME", false, eControl::fcDate},
        {"timestamp", true, eControl::fcDate},
        {"MEMO", false, eControl::fcMemo},
        {"LONGTEXT", true, eControl::fcMemo},
        {"MEDIUMTEXT", true, eControl::fcMemo},
        {"NTEXT", false, eControl::fcMemo},
        {"CLOB", false, eControl::fcMemo},
        {"BLOB", false, eControl::fcPicture},
        {"IMAGE", false, eControl::fcPicture},
        {"TEXT", false, eControl::fcEdit},
        {"VARCHAR(50)", true, eControl::fcEdit},
        {"INTEGER", false, eControl::fcEdit},
        {"", false, eControl::fcEdit},
    };
    for (const TControlCase &c : cases)
        EXPECT_EQ(TUserDatabase::fieldControl(QString::fromUtf8(c.type), c.server), c.control)
            << c.type << (c.server ? " on a server" : "");
    // Float types are recognised in either case, with a size in brackets or a second word behind
    // them, so comparing the whole declared text for equality would not do.
    EXPECT_TRUE(TUserDatabase::isFloatType(QStringLiteral("REAL")));
    EXPECT_TRUE(TUserDatabase::isFloatType(QStringLiteral("decimal(8,2)")));
    EXPECT_TRUE(TUserDatabase::isFloatType(QStringLiteral("DOUBLE PRECISION")));
    EXPECT_FALSE(TUserDatabase::isFloatType(QStringLiteral("INTEGER")));
}

// ---- the data form's tables and look-up lists ----

TEST_F(TUserDatabaseTest, buttonsGoToDataTablesAndLookupListsAreReadInOrder)
{
    // The button tables and look-up lists are filled here, so this has to come before they are
    // asked for.
    fUserDB->prepare();
    ASSERT_TRUE(fUserDB->connectionSet());
    QStringList buttons;
    // buttonTables() holds positions in tableList(), not names, so each one is translated before
    // comparing.
    for (int idx : fUserDB->buttonTables())
        buttons << fUserDB->tableList().value(idx);
    EXPECT_EQ(buttons,
              (QStringList{QStringLiteral("Tumours"),
                           QStringLiteral("Findings"),
                           QStringLiteral("Odd name-1")}));

    const TUserDatabase::TLookup *colour = fUserDB->lookup(QStringLiteral("colour"));
    ASSERT_NE(colour, nullptr);
    EXPECT_EQ(colour->numFields, 1);
    // The look-up box offers the texts sorted, each with its code; the texts of stored codes
    // are the table's own order, in which a code is its text's position.
    EXPECT_EQ(colour->texts,
              (QStringList{QStringLiteral("Blue"), QStringLiteral("Green"), QStringLiteral("Red")}))
        << "ordered by the field named after the list";
    // Sorting the texts must carry their codes along. Stored order is Red 0, Green 1, Blue 2, so
    // the sorted Blue, Green, Red have the codes 2, 1, 0.
    EXPECT_EQ(colour->keys, (QVariantList{2, 1, 0}));
    EXPECT_EQ(colour->values,
              (QStringList{QStringLiteral("Red"), QStringLiteral("Green"), QStringLiteral("Blue")}));
    // Ties the two orders together: a code picked through keys and sent back through
    // checkUserDBForListText() must give the text at the same place in texts. If one list were
    // sorted without the other, a user would pick one text and later see another.
    for (int i = 0; i < colour->keys.size(); ++i)
        EXPECT_EQ(fUserDB->checkUserDBForListText(QStringLiteral("Colour"),
                                                  colour->keys[i].toString()),
                  colour->texts[i])
            << "the text shown for a code is the text the box offered for it";

    // The list is found though the name is given in capitals. With numFields at 0 its values are
    // still there to be read.
    const TUserDatabase::TLookup *grade = fUserDB->lookup(QStringLiteral("GRADE"));
    ASSERT_NE(grade, nullptr);
    EXPECT_EQ(grade->numFields, 0);
    EXPECT_EQ(grade->values, (QStringList{QStringLiteral("High"), QStringLiteral("Low")}));
    // A field without a list gives a null pointer, so a caller has to test the result before using
    // it.
    EXPECT_EQ(fUserDB->lookup(QStringLiteral("Notes")), nullptr);
}

// The nine new tables join the fixture's three that already have buttons, which makes twelve
// candidates for kMaxButtons places.
TEST_F(TUserDatabaseTest, nineDataTablesGiveEightButtons)
{
    for (int n = 0; n < 9; ++n)
        exec(QStringLiteral("CREATE TABLE More%1 (AccessionNo INTEGER, PedigreeID INTEGER)").arg(n),
             userDB());
    fUserDB->prepare();
    EXPECT_EQ(fUserDB->buttonTables().size(), TUserDatabase::kMaxButtons);
}

// A field name and a stored value as text, with the text to be shown for them.
struct TListTextCase
{
    const char *field;
    const char *idx;
    const char *expected;
};

// Whatever cannot be looked up comes back unchanged, so the stored value stays visible. Colour has
// three entries, so "2" gives Blue, while "3" is one past the end and stays "3". The same holds
// for a negative, a fraction, a word, an empty text and a field that has no list.
TEST_F(TUserDatabaseTest, checkUserDBForListTextGivesTheListsEntryForAWholeNumberInRange)
{
    fUserDB->prepare();
    const TListTextCase cases[] = {
        {"Colour", "1", "Green"},
        {"COLOUR", "0", "Red"},
        {"Colour", "2", "Blue"},
        {"Colour", "3", "3"},
        {"Colour", "-1", "-1"},
        {"Colour", "1.5", "1.5"},
        {"Colour", "one", "one"},
        {"Colour", "", ""},
        {"Grade", "1", "Low"},
        {"Notes", "1", "1"},
    };
    for (const TListTextCase &c : cases)
        EXPECT_EQ(
            fUserDB->checkUserDBForListText(QString::fromUtf8(c.field), QString::fromUtf8(c.idx)),
            QString::fromUtf8(c.expected))
            << c.field << " " << c.idx;
}

// The keys of the result are the column names in capitals, so a look-up has to use capitals too.
// The types are compared as declared, since fieldControl() needs words such as MEMO that a
// driver's own value type would not tell.
TEST_F(TUserDatabaseTest, declaredTypesAreReadPerColumn)
{
    const QHash<QString, QString> types = fUserDB->declaredColumnTypes(QStringLiteral("Findings"));
    EXPECT_EQ(types.value(QStringLiteral("NOTES")), QStringLiteral("MEMO"));
    EXPECT_EQ(types.value(QStringLiteral("SEEN")), QStringLiteral("BOOLEAN"));
    EXPECT_EQ(types.value(QStringLiteral("VISIT")), QStringLiteral("DATE"));
    // The table name is passed bare, with its blank and hyphen. Any quoting it needs is left to
    // declaredColumnTypes().
    EXPECT_TRUE(fUserDB->declaredColumnTypes(QStringLiteral("Odd name-1"))
                    .contains(QStringLiteral("BLOOD GROUP")));
}

// ---- the tables beside the symbols ----

TEST_F(TUserDatabaseTest, userTablesLeaveOutTildeListAndUserTablesAndHiddenFields)
{
    // Neither prepare() nor connect() is called first, so findUserTables() has to see to the
    // connection itself.
    const QList<TUserTable> tables = fUserDB->findUserTables();
    QStringList names;
    for (const TUserTable &table : tables)
        names << table.name;
    EXPECT_EQ(names,
              (QStringList{QStringLiteral("Tumours"),
                           QStringLiteral("Findings"),
                           QStringLiteral("ExtraFindings"),
                           QStringLiteral("Odd name-1")}));
    const TUserTable &findings = tables.value(1);
    // The number in each pair is the column's position in the table, not in this list. Position 4
    // is left out, yet BodyWeight keeps 5. The chosen positions are stored as these numbers, so
    // closing the gaps would make a stored choice point at other columns.
    const QList<std::pair<int, QString>> expected{{2, QStringLiteral("Colour")},
                                                  {3, QStringLiteral("Notes")},
                                                  {5, QStringLiteral("BodyWeight")},
                                                  {6, QStringLiteral("Seen")},
                                                  {7, QStringLiteral("Visit")},
                                                  {8, QStringLiteral("Grade")}};
    EXPECT_EQ(findings.fields, expected);
}

// The thirteen new tables come on top of the four the fixture already offers. The surplus is
// dropped without an error, and the list ends at kMaxUserTables.
TEST_F(TUserDatabaseTest, aThirteenthUserTableIsIgnored)
{
    for (int n = 0; n < 13; ++n)
        exec(QStringLiteral("CREATE TABLE More%1 (AccessionNo INTEGER, PedigreeID INTEGER)").arg(n),
             userDB());
    EXPECT_EQ(fUserDB->findUserTables().size(), IUserDataReader::kMaxUserTables);
}

// The answer of connect() tells how the first try went, not whether the connection is open now.
// After the second Close() it still says true while Connected() says false.
TEST_F(TUserDatabaseTest, theConnectionIsTriedOnceAndItsAnswerKept)
{
    // Closed first, so that the first connect() has real work to do and does not find the
    // connection already open.
    fModule->UserDataConnection.Close();
    EXPECT_TRUE(fUserDB->connect());
    EXPECT_TRUE(fUserDB->connectionTried());
    fModule->UserDataConnection.Close();
    EXPECT_TRUE(fUserDB->connect()) << "not tried again";
    EXPECT_FALSE(fModule->UserDataConnection.Connected());
}

TEST_F(TUserDatabaseTest, aUserDatabaseThatCannotBeOpenedIsToldOnceAndOffersNothing)
{
    // An open connection would hide the broken path, so it is closed before the connection string
    // is changed.
    fModule->UserDataConnection.Close();
    // The user database lies in a folder that does not exist and the connections file may not
    // be changed: nothing is asked, the failure is told.
    DBConnections().Connections[std::size_t(TDBs::userDB)].connectionStr =
        jet(fDir.filePath(QStringLiteral("missing/u.mdb")));
    const QString cst = DBConnections().connectionsFile();
    QFile::setPermissions(cst, QFile::ReadOwner);
    ui().reset();
    // More answers are queued than one telling needs. Should the failure be told repeatedly, the
    // test then ends at the count below and not for want of an answer.
    for (int n = 0; n < 8; ++n)
        ui().answerMessage(mrOk);

    EXPECT_FALSE(fUserDB->connect());
    EXPECT_FALSE(fUserDB->connect());
    // After a failed try the other calls give empty lists. They must not start a new try either,
    // which the count of messages would show.
    EXPECT_TRUE(fUserDB->findUserTables().isEmpty());
    fUserDB->prepare();
    EXPECT_TRUE(fUserDB->buttonTables().isEmpty());
    // Messages are counted by title, so another message on the way does not disturb the result.
    int told = 0;
    for (const TMessageRequest &message : ui().messages)
        if (message.title == QStringLiteral("Checking connection is available"))
            ++told;
    EXPECT_EQ(told, 1);
    ui().reset();
    // The right to write is given back so that the connections file can be changed again after
    // this test.
    QFile::setPermissions(cst, QFile::ReadOwner | QFile::WriteOwner);
}

// ---- reading the values for a family ----

class UserDataLines : public TUserDatabaseTest
{
protected:
    void SetUp() override
    {
        TUserDatabaseTest::SetUp();
        // A failed ASSERT in the base SetUp() only leaves that function. Without this check the
        // next line could dereference an fUserDB that was not made.
        if (HasFatalFailure())
            return;
        fReaderInPlace.emplace(*fUserDB);
        for (const char *id : {"11", "12", "13"})
            fPedigree.addSymbol()->setDBID(PedigreeDB, QString::fromUtf8(id));
    }
    void TearDown() override
    {
        // The scoped reader was built on *fUserDB, so it has to go before the base class takes its
        // objects down.
        fReaderInPlace.reset();
        TUserDatabaseTest::TearDown();
    }
    /** The settings find the tables as when they are made, and choose the positions. */
    void choose(const QString &table, const TUserFieldSet &positions)
    {
        // The tables must be found before a position can be set, since the loop goes by their
        // index. A table name that is not among them chooses nothing and raises no error here.
        fSettings.findUserTables();
        for (int idx = 0; idx < fSettings.numUserTables(); ++idx)
            if (fSettings.getTableNames(idx) == table)
                fSettings.setUserFields(idx, positions);
    }
    QStringList linesOf(const QString &id)
    {
        // The starting entry tells two results apart: it survives when getSymbolStrings() has no
        // list for the id, and it is replaced when there is one.
        QStringList lines{QStringLiteral("untouched")};
        fSettings.getSymbolStrings(id, lines);
        return lines;
    }

    // Optional, because it can be made only once SetUp() has an fUserDB, and because a test may
    // drop it early to run without a reader.
    std::optional<TScopedInstance<IUserDataReader>> fReaderInPlace;
    TPedigree fPedigree;
};

TEST_F(UserDataLines, chosenValuesBecomeLinesWithSpacedNamesAndLookupTexts)
{
    // Individual 11 mixes the cases: 1 is a code of the Colour list, the empty note gives no line,
    // and 'x' is no code of the Grade list and so is shown as it stands.
    exec(QStringLiteral("INSERT INTO Findings (AccessionNo, PedigreeID, Colour, Notes, Grade) "
                        "VALUES (11, 7, 1, '', 'x'), (12, 7, NULL, NULL, NULL), "
                        "(13, 8, 2, 'other family', 'y')"),
         userDB());
    // Positions 2, 3 and 8 are Colour, Notes and Grade, counted from 0 with AccessionNo and
    // PedigreeID in front.
    choose(QStringLiteral("Findings"), {2, 3, 8});
    fSettings.getUserData(7, fPedigree);

    EXPECT_EQ(linesOf(QStringLiteral("11")),
              (QStringList{QStringLiteral("Colour = Green"), QStringLiteral("Grade = x")}));
    EXPECT_EQ(linesOf(QStringLiteral("12")), QStringList{QStringLiteral("untouched")})
        << "an individual without a value has no list";
    EXPECT_EQ(linesOf(QStringLiteral("13")), QStringList{QStringLiteral("untouched")})
        << "rows of another family are not read";
    // Rows 11 and 12 are both of family 7, but the one holding nothing but NULL leaves no list
    // behind.
    EXPECT_EQ(fSettings.userStringLists().size(), 1);
}

TEST_F(UserDataLines, sevenValuesTakeTwoColumnsAndAnOddLastLine)
{
    exec(QStringLiteral("CREATE TABLE Measures (AccessionNo INTEGER, PedigreeID INTEGER, A TEXT, "
                        "B TEXT, C TEXT, D TEXT, E TEXT, F TEXT, LongFieldName TEXT)"),
         userDB());
    exec(QStringLiteral("INSERT INTO Measures VALUES (12, 7, '1', '2', '3', '4', '5', '6', "
                        "'a rather long value')"),
         userDB());
    // Seven values are more than one column takes. Six of them form three pairs and the seventh is
    // left over.
    choose(QStringLiteral("Measures"), {2, 3, 4, 5, 6, 7, 8});
    fSettings.getUserData(7, fPedigree);

    // Both columns are 12 wide with 3 blanks between. "A = 1" has 5 characters, so 7 blanks go
    // before it in the first column and 7 after "B = 2" in the second. The left-over line has no
    // partner and is neither padded nor cut. Its name gets a blank before each inner capital.
    EXPECT_EQ(linesOf(QStringLiteral("12")),
              (QStringList{QStringLiteral("       A = 1   B = 2       "),
                           QStringLiteral("       C = 3   D = 4       "),
                           QStringLiteral("       E = 5   F = 6       "),
                           QStringLiteral("Long Field Name = a rather long value")}));
}

TEST_F(UserDataLines, twoColumnsCutTheFirstFromTheLeftAndTheSecondFromTheRight)
{
    // The first entry of a list is the individual's id and not a value. It counts towards the
    // limit of six, so the first list has seven entries and is laid out, while its id stays in
    // front untouched.
    QList<QStringList> lists{{QStringLiteral("5"),
                              QStringLiteral("Abcdefghijklmnop"),
                              QStringLiteral("Abcdefghijklmnop"),
                              QStringLiteral("x"),
                              QStringLiteral("y"),
                              QStringLiteral("z"),
                              QStringLiteral("w")},
                             {QStringLiteral("6"), QStringLiteral("a"), QStringLiteral("b")}};
    TViewAttributes::layOutUserLines(lists);
    // The long text has 16 letters. The first column keeps the last 12, from e to p, and the
    // second keeps the first 12, from A to l, so the halves meet at the gap.
    EXPECT_EQ(lists[0],
              (QStringList{QStringLiteral("5"),
                           QStringLiteral("efghijklmnop   Abcdefghijkl"),
                           QStringLiteral("           x   y           "),
                           QStringLiteral("           z   w           ")}));
    EXPECT_EQ(lists[1].size(), 3) << "six entries or fewer stay one column";
}

TEST_F(UserDataLines, aNonNumericAccessionNoIsSkippedAndToldOncePerCall)
{
    exec(QStringLiteral("INSERT INTO Findings (AccessionNo, PedigreeID, Grade) VALUES "
                        "('X1', 7, 'a'), ('Y2', 7, 'b'), (11, 7, 'c')"),
         userDB());
    choose(QStringLiteral("Findings"), {8});
    ui().reset();
    // One answer is enough, since both faulty numbers are gathered into a single message.
    ui().answerMessage(mrOk);
    fSettings.getUserData(7, fPedigree);

    // The faulty rows come first in the insert, yet the good row is still read: a bad number skips
    // its row and does not end the reading.
    EXPECT_EQ(linesOf(QStringLiteral("11")), QStringList{QStringLiteral("Grade = c")});
    ASSERT_EQ(ui().messages.size(), 1u);
    EXPECT_TRUE(ui().messages[0].content.contains(QStringLiteral("X1")));
    EXPECT_TRUE(ui().messages[0].content.contains(QStringLiteral("Y2")));
}

// A rule has a prefix and, if wanted, a marking function. The prefix "nil" shows the value alone,
// and another prefix takes the place of the field name.
TEST_F(UserDataLines, rulesGivePrefixesNilNoneAndMarkOnlyFoundIndividuals)
{
    exec(QStringLiteral("INSERT INTO Findings (AccessionNo, PedigreeID, Colour, Notes, Grade) "
                        "VALUES (11, 7, 0, 'n', 'x'), (99, 7, 0, 'n', 'y')"),
         userDB());
    // Index 1 is individual 12, who has no row in the table. The mark set here must therefore
    // outlast the reading.
    fPedigree.getSymbol(1)->setSymbolSet(TSymbolSets{eCarrier});
    const TFreshInstance<TUserDatabase::TFieldRules> rules(
        [](const QString &, const QString &field) -> std::optional<TUserDatabase::TFieldRule> {
            if (field == QLatin1String("Notes"))
                return TUserDatabase::TFieldRule{QStringLiteral("nil"), {}};
            if (field == QLatin1String("Grade"))
                return TUserDatabase::TFieldRule{QStringLiteral("Gr"), {}};
            // The function gets the stored code, here "0", and not its text Red. Its marks end up
            // on the individual, and the colour gives no line of its own.
            if (field == QLatin1String("Colour"))
                return TUserDatabase::TFieldRule{
                    QStringLiteral("C"), [](TPedigree &, TSymbolSets &marks, const QString &value) {
                        if (value == QLatin1String("0"))
                            marks.include(eCarrier);
                        return true;
                    }};
            // A field without a rule keeps its usual name and look-up text.
            return std::nullopt;
        });
    choose(QStringLiteral("Findings"), {2, 3, 8});
    fSettings.getUserData(7, fPedigree);

    EXPECT_EQ(linesOf(QStringLiteral("11")),
              (QStringList{QStringLiteral("n"), QStringLiteral("Gr = x")}));
    EXPECT_TRUE(fPedigree.getSymbol(0)->SymbolSet().contains(eCarrier));
    EXPECT_TRUE(fPedigree.getSymbol(1)->SymbolSet().contains(eCarrier))
        << "an individual without a row keeps its marks";
    EXPECT_EQ(linesOf(QStringLiteral("99")),
              (QStringList{QStringLiteral("n"), QStringLiteral("Gr = y")}))
        << "a row without an individual still gives its lines";
}

// Here the marked individual does have a row. If reading a row wrote back a set of marks though no
// rule fills it, the carrier mark would be lost.
TEST_F(UserDataLines, rowsWithoutMarkingRulesLeaveTheMarksAlone)
{
    exec(
        QStringLiteral("INSERT INTO Findings (AccessionNo, PedigreeID, Grade) VALUES (11, 7, 'x')"),
        userDB());
    fPedigree.getSymbol(0)->setSymbolSet(TSymbolSets{eCarrier});
    choose(QStringLiteral("Findings"), {8});
    fSettings.getUserData(7, fPedigree);
    EXPECT_TRUE(fPedigree.getSymbol(0)->SymbolSet().contains(eCarrier));
}

TEST_F(UserDataLines, anOddTableNameIsQuotedByTheDriver)
{
    // This statement has to quote the name by itself, while choose() below gets it bare.
    exec(QStringLiteral("INSERT INTO \"Odd name-1\" VALUES (13, 7, 'O+')"), userDB());
    choose(QStringLiteral("Odd name-1"), {2});
    ui().reset();
    fSettings.getUserData(7, fPedigree);
    // A blank after a small letter is not one itself: the name gets a second blank there.
    EXPECT_EQ(linesOf(QStringLiteral("13")), QStringList{QStringLiteral("Blood  group = O+")});
    EXPECT_TRUE(ui().messages.empty());
}

TEST_F(UserDataLines, theStoredFieldsKeysBecomeSetsAndAreWrittenBackInTheSameForm)
{
    // A blank follows each position, the last one too, and an empty set gives an empty text.
    EXPECT_EQ(TViewAttributes::userFieldsText({2, 5, 7}), QStringLiteral("2 5 7 "));
    EXPECT_EQ(TViewAttributes::userFieldsText({}), QString());
    // Reading is lenient: order and doubled blanks do not matter, and the entries "x" and 300 are
    // dropped without spoiling the others.
    EXPECT_EQ(TViewAttributes::userFieldsFromText(QStringLiteral("7 2  5 x 300 ")),
              (TUserFieldSet{2, 5, 7}));

    choose(QStringLiteral("Findings"), {3, 8});
    // Findings is the second table found, so its index is 1, and that index is also the number in
    // the key "Fields1". The ASSERT below stops the test if the order of the tables changes.
    const int findings = 1;
    ASSERT_EQ(fSettings.getTableNames(findings), QStringLiteral("Findings"));
    const auto keys = fSettings.userFieldKeys();
    const auto stored = std::find_if(keys.cbegin(), keys.cend(), [](const auto &key) {
        return key.first == QLatin1String("Fields1");
    });
    ASSERT_NE(stored, keys.cend());
    EXPECT_EQ(stored->second, QStringLiteral("3 8 "));
    // Made again, the settings read the same sets back from the keys.
    fSettings.findUserTables();
    EXPECT_EQ(fSettings.userFields(findings), (TUserFieldSet{3, 8}));
    // An index past the last table gives an empty name and an empty set, so callers need no range
    // check of their own.
    EXPECT_EQ(fSettings.getTableNames(99), QString());
    EXPECT_TRUE(fSettings.userFields(99).empty());
}

TEST_F(UserDataLines, withoutAReaderNothingIsFoundOrRead)
{
    fReaderInPlace.reset();
    fSettings.findUserTables();
    EXPECT_EQ(fSettings.numUserTables(), 0);
    // The list is filled by hand in the stored form, the id first and its lines after it. Without
    // a reader getUserData() has to leave it as it is; emptying it would lose the lines already
    // shown.
    fSettings.userStringLists() = {{QStringLiteral("11"), QStringLiteral("kept")}};
    fSettings.getUserData(7, fPedigree);
    EXPECT_EQ(linesOf(QStringLiteral("11")), QStringList{QStringLiteral("kept")});
}

// Loading a family from the database reads its user fields at the end when they are shown.
TEST_F(UserDataLines, loadingAFamilyReadsItsUserFieldsWhenTheyAreShown)
{
    exec(QStringLiteral("INSERT INTO Findings (AccessionNo, PedigreeID, Grade) VALUES "
                        "(10011, %1, 'loaded')")
             .arg(fixtures::kShowcaseID),
         userDB());
    choose(QStringLiteral("Findings"), {8});
    // The fields are chosen for both passes, so the difference can come from the setting alone.
    // The pass without user fields runs first.
    for (const bool shown : {false, true}) {
        // Emptied in each pass, so that lines found afterwards must stem from this loading.
        fSettings.userStringLists().clear();
        fSettings.setShowUserFields(shown);
        TPedigree pedigree;
        QString info = QStringLiteral("10");
        bool boxSet = false;
        ASSERT_EQ(fSource->getPedigree(601, pedigree, info, TCheckDBPedigree(), boxSet, false), 0);
        EXPECT_EQ(linesOf(QStringLiteral("10011")),
                  shown ? QStringList{QStringLiteral("Grade = loaded")}
                        : QStringList{QStringLiteral("untouched")})
            << (shown ? "shown" : "not shown");
    }
}

} // namespace
