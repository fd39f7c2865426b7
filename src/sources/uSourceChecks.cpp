/*
 * Makes a loaded family fit for the pedigree database before it is stored, and gathers what was
 * altered in a TStoreCheck. checkBeforeStoring changes the TPedigree in place: parent loops and
 * twins first, then text widths, names, numbers and shared ids, and, given a source, the kinds of
 * new tests. The findings go two ways: saveCheckedChanges writes the altered fields of individuals
 * already stored, found by their index, and tellStoreCheck shows the lines to the user or writes
 * them to the batch log. The order of individuals must therefore stay the same from the check to
 * the save. Small helpers for reading rows and for holding back repeated messages stand beside
 * this.
 */
#include "sources/uSourceChecks.h"

#include "database/interfaces.h"
#include "database/uDatabaseSchema.h"
#include "database/uImportMatch.h"
#include "database/uPedigreeDB.h"
#include "database/uSqlDialect.h"
#include "database/uUnlistedTests.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uSettingsHelpers.h"
#include "model/uAncestorLoops.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uRelationships.h"
#include "model/uSymbols.h"
#include "model/uTestResults.h"
#include "sources/uXMLValues.h"

#include <QHash>
#include <QSet>
#include <QSqlDatabase>
#include <QSqlRecord>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <tuple>

namespace sources {

namespace {

/**
 * Where a column name was last found. Rows of one statement share their field names (the
 * same string data), so a row whose field at that place is the very string found there, in a
 * record of as many fields, has the layout of the row the name was looked up in: its first
 * matching field is at the same place. The kept name holds the string, so its data cannot be
 * freed and reused by another layout.
 */
struct TFoundColumn
{
    const char *name = nullptr;
    // The -1 values mark a slot that holds nothing yet; columnIndex trusts a slot only when its
    // place is 0 or more.
    qsizetype fields = -1;
    int at = -1;
    QString fieldName;
};

// Looks the name up in a small table of earlier finds before searching the record. The table
// compares the address of the name, not its characters, so callers must pass text whose address
// keeps standing for the same name, such as a string literal. The table is per thread, so no lock
// is needed.
int columnIndex(const QSqlRecord &row, const char *name)
{
    constexpr std::size_t kSlots = 64;
    thread_local std::array<TFoundColumn, kSlots> found;
    // The low three bits of the address are dropped and the rest is taken modulo 64: 0x1000 gives
    // slot 0, 0x1008 slot 1, and 0x1200 slot 0 again. Names that share a slot only push each other
    // out, which costs a new search but cannot give a wrong place, because the address is compared
    // next.
    TFoundColumn &slot = found[(reinterpret_cast<std::uintptr_t>(name) >> 3) % kSlots];
    if (slot.name == name && slot.fields == row.count() && slot.at >= 0) {
        const QString here = row.fieldName(slot.at);
        // Comparing the data pointers spares a comparison of characters for every field of every
        // row. An equal name held in another string fails here and is simply searched again.
        if (here.constData() == slot.fieldName.constData() && here.size() == slot.fieldName.size())
            return slot.at;
    }
    const int at = row.indexOf(QLatin1String(name));
    // Only a name that was found is kept. A column the record lacks is searched for on each call
    // and leaves the slot's earlier entry in place.
    if (at >= 0)
        slot = TFoundColumn{name, row.count(), at, row.fieldName(at)};
    return at;
}

} // namespace

// A column the row does not have gives an invalid QVariant instead of an error, so text() and
// flag() can be asked for columns that only some layouts contain.
QVariant column(const QSqlRecord &row, const char *name)
{
    const int at = columnIndex(row, name);
    return at < 0 ? QVariant() : row.value(at);
}

QString text(const QSqlRecord &row, const char *name)
{
    return stringFromField(column(row, name));
}

// Any number other than 0 counts as set, so -1 is as true as 1.
bool flag(const QSqlRecord &row, const char *name)
{
    return intFromField(column(row, name), 0) != 0;
}

// True means the caller must stop: the user may only read and has already been told. False comes
// without a message.
bool refuseReadOnlyUser(const QString &title)
{
    if (currentUser().canWritePedigree())
        return false;
    showMessageDialog(title, kReadOnlyUser, QString(), cbOK, 0, tiError);
    return true;
}

// The answer is always -1, so a caller can tell the user and return its failure in one statement.
int refuseCodeWithoutFamily(int inputType)
{
    showMessageDialog(QStringLiteral("Loading pedigree"),
                      QStringLiteral("Input type %1 names no family to load.").arg(inputType),
                      QString(),
                      cbOK,
                      0,
                      tiError);
    return -1;
}

TRowMessages::TRowMessages(QString title)
    : fTitle(std::move(title))
{}

// Messages still held back are shown when the object goes out of scope, so its lifetime should
// span the whole loop over the rows.
TRowMessages::~TRowMessages()
{
    showGathered();
}

// The first message is shown at once, so that the user learns of trouble early; later ones are
// held back so that a bad table does not raise a dialog for each row. Past kShownAtEnd texts only
// the count grows.
void TRowMessages::add(const QString &message, const QString &detail)
{
    ++fCount;
    if (fCount == 1) {
        showMessageDialog(fTitle, message, detail, cbOK, 0, tiWarning);
        return;
    }
    if (fGathered.size() < kShownAtEnd)
        fGathered.append(detail.isEmpty() ? message : message + QStringLiteral(": ") + detail);
}

void TRowMessages::showGathered()
{
    if (fCount <= 1)
        return;
    // The first message has had its own dialog and is not counted again. With room for 10 texts
    // and 14 messages added, 13 are further ones, 10 are listed and the last line says "... and 3
    // more."
    const int more = fCount - 1;
    QString content = fGathered.join(QLatin1Char('\n'));
    if (more > fGathered.size())
        content += QStringLiteral("\n... and %1 more.").arg(more - fGathered.size());
    showMessageDialog(fTitle,
                      QStringLiteral("%1 further messages while loading the pedigree:").arg(more),
                      content,
                      cbOK,
                      0,
                      tiWarning);
    // Back to 1 and not 0: messages added later are still gathered instead of opening a dialog at
    // once, and a second call, such as the destructor's, finds nothing to show.
    fCount = 1;
    fGathered.clear();
}

namespace {

QString label(const TPedigree &pedigree, int index)
{
    return xmlvalues::individualLabel(pedigree, index);
}

/** Union of the individuals linked as twins or by a pregnancy, each set named by its least. */
class TTwinSets
{
public:
    // At the start each individual is a set of its own, being its own parent in fUp.
    explicit TTwinSets(int count)
        : fUp(std::size_t(count))
    {
        std::iota(fUp.begin(), fUp.end(), 0);
    }
    // Follows the links up to the individual that points to itself, and shortens the path on the
    // way by pointing each visited one at its grandparent. No link leads to a higher index, so the
    // walk ends and ends at the least member.
    int least(int i)
    {
        while (fUp[std::size_t(i)] != i) {
            fUp[std::size_t(i)] = fUp[std::size_t(fUp[std::size_t(i)])];
            i = fUp[std::size_t(i)];
        }
        return i;
    }
    // The greater root is hung below the smaller, which keeps the least member as the name of the
    // set. After join(4, 7) and join(7, 2), the root 4 points to 2 and least(7) answers 2.
    void join(int a, int b)
    {
        a = least(a);
        b = least(b);
        if (a != b)
            fUp[std::size_t(std::max(a, b))] = std::min(a, b);
    }

private:
    std::vector<int> fUp;
};

// Triplets_Etc is left out on purpose of the test: a mended group of two that carries it falls
// back to Twin_Type_Unknown in checkTwins.
bool isTwinType(ePregnancyType type)
{
    return type == Identical_Twin || type == Dizygous_Twin || type == Twin_Type_Unknown;
}

const setSymInfo kTwinFields{siTwinID, siPregnancyNum, siPregnancyType};

// Works in three passes: cut links that cannot stand, join the rest into sets by twin link and by
// pregnancy, then rewrite the sets that do not form one pregnancy. The cutting must come first,
// since one bad link would otherwise pull two unrelated sets together.
void checkTwins(TPedigree &pedigree, TStoreCheck &check)
{
    const int count = pedigree.numSymbols();
    const auto sameParents = [&](const TSymbol &a, const TSymbol &b) {
        return a.MumID() == b.MumID() && a.DadID() == b.DadID();
    };
    // Links that cannot stand are cut first.
    for (int i = 0; i < count; ++i) {
        TSymbol &ind = *pedigree.getSymbol(i);
        const int twin = ind.TwinID();
        if (twin == -1)
            continue;
        // -1 means no twin and was passed over above; any other negative number, an index past the
        // end, or the individual itself names nobody. This test must precede the comparison of
        // parents, which looks the twin up by its index.
        const bool nobody = twin < 0 || twin >= count || twin == i;
        if (!nobody && sameParents(ind, *pedigree.getSymbol(twin)))
            continue;
        ind.setTwinID(-1);
        check.changed[i] += siTwinID;
        check.twinsMended.append(
            nobody ? QStringLiteral("%1: twin link to nobody cut").arg(label(pedigree, i))
                   : QStringLiteral("%1: twin link to %2 cut (other parents)")
                         .arg(label(pedigree, i), label(pedigree, twin)));
    }

    TTwinSets sets(count);
    // The key holds both parents as well as the number, so two couples that use the same pregnancy
    // number are not joined. The first individual with a key stays in the map and each later one
    // is joined to it.
    std::map<std::tuple<int, int, int>, int> pregnancies;
    for (int i = 0; i < count; ++i) {
        const TSymbol &ind = *pedigree.getSymbol(i);
        if (ind.TwinID() >= 0)
            sets.join(i, ind.TwinID());
        if (ind.PregnancyNum() >= 0) {
            const auto key = std::tuple(ind.PregnancyNum(), ind.MumID(), ind.DadID());
            const auto [found, isNew] = pregnancies.emplace(key, i);
            if (!isNew)
                sets.join(i, found->second);
        }
    }
    // Individuals are added in rising order, so every group is sorted and its front is the least
    // member. The binary search and the choice of the first member below rely on this.
    std::vector<std::vector<int>> members(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i)
        members[std::size_t(sets.least(i))].push_back(i);

    for (const std::vector<int> &group : members) {
        if (group.size() < 2)
            continue;
        const int first = group.front();
        const int pregnancy = pedigree.getSymbol(first)->PregnancyNum();
        // Twins the source gave as a pair are its own; a circle or a disagreement is mended.
        const bool agree = std::all_of(group.begin(), group.end(), [&](int i) {
            return pedigree.getSymbol(i)->PregnancyNum() == pregnancy;
        });
        // Left as it is: a group that shares one pregnancy number of 0 or more, or a pair without
        // a number. Three individuals linked in a circle with -1 each are mended, and so is a pair
        // holding -1 and 4.
        if (agree && (pregnancy >= 0 || group.size() == 2))
            continue;
        const auto inGroup = [&](int i) {
            return std::binary_search(group.begin(), group.end(), i);
        };
        QStringList names;
        for (const int i : group) {
            TSymbol &ind = *pedigree.getSymbol(i);
            // A link that stays within the group is kept. Otherwise the first member points to the
            // second and the others to the first: in a group of 2, 5 and 9 without links, 2 gets
            // 5, while 5 and 9 get 2.
            const int twin = ind.TwinID() >= 0 && ind.TwinID() != i && inGroup(ind.TwinID())
                                 ? ind.TwinID()
                                 : (i == first ? group[1] : first);
            const ePregnancyType type = group.size() > 2                  ? Triplets_Etc
                                        : isTwinType(ind.PregnancyType()) ? ind.PregnancyType()
                                                                          : Twin_Type_Unknown;
            // Compared before the setters run, because afterwards nothing would differ. Members
            // that already hold the right values are not marked for saving.
            if (twin != ind.TwinID() || first != ind.PregnancyNum() || type != ind.PregnancyType())
                check.changed[i] += kTwinFields;
            ind.setTwinID(twin);
            // The index of the least member serves as the pregnancy number, so the group 2, 5 and
            // 9 gets number 2.
            ind.setPregnancyNum(first);
            ind.setPregnancyType(type);
            names.append(label(pedigree, i));
        }
        check.twinsMended.append(names.join(QStringLiteral(", "))
                                 + QStringLiteral(": one pregnancy"));
    }
}

/** A text of an individual that the pedigree database keeps in a column of its own. */
struct TTextColumn
{
    const char *column;
    const char *label;
    // The field that is marked in TStoreCheck::changed when the text is cut, so that
    // saveCheckedChanges writes it.
    eSymInfo member;
    // The database type matters only to the entry for OtherDatabaseID, whose id is kept by type;
    // the other entries ignore it.
    QString (*get)(const TSymbol &, TDBs);
    void (*set)(TSymbol &, TDBs, const QString &);
};

// An individual's text is held to its column only if it has an entry here. The order of the
// entries is the order in which the cuts are named in the individual's line.
const TTextColumn kTextColumns[] = {
    {"Forenames",
     "first name",
     siFirstName,
     [](const TSymbol &s, TDBs) { return s.FirstName(); },
     [](TSymbol &s, TDBs, const QString &v) { s.setFirstName(v); }},
    {"Surname",
     "last name",
     siSurname,
     [](const TSymbol &s, TDBs) { return s.LastName(); },
     [](TSymbol &s, TDBs, const QString &v) { s.setLastName(v); }},
    {"OtherNames",
     "previous name",
     siPreviousName,
     [](const TSymbol &s, TDBs) { return s.PreviousName(); },
     [](TSymbol &s, TDBs, const QString &v) { s.setPreviousName(v); }},
    {"MaidenName",
     "maiden name",
     siMaidenName,
     [](const TSymbol &s, TDBs) { return s.maidenName(); },
     [](TSymbol &s, TDBs, const QString &v) { s.setMaidenName(v); }},
    {"OtherNameKnownAs",
     "known-as name",
     siKnownAs,
     [](const TSymbol &s, TDBs) { return s.knownAs(); },
     [](TSymbol &s, TDBs, const QString &v) { s.setKnownAs(v); }},
    {"AddressLine1",
     "first address line",
     siAddress1,
     [](const TSymbol &s, TDBs) { return s.AddressLineOne(); },
     [](TSymbol &s, TDBs, const QString &v) { s.setAddressLineOne(v); }},
    {"AddressLine2",
     "second address line",
     siAddress2,
     [](const TSymbol &s, TDBs) { return s.AddressLineTwo(); },
     [](TSymbol &s, TDBs, const QString &v) { s.setAddressLineTwo(v); }},
    {"City",
     "city",
     siCity,
     [](const TSymbol &s, TDBs) { return s.City(); },
     [](TSymbol &s, TDBs, const QString &v) { s.setCity(v); }},
    {"County",
     "county",
     siCounty,
     [](const TSymbol &s, TDBs) { return s.County(); },
     [](TSymbol &s, TDBs, const QString &v) { s.setCounty(v); }},
    {"Country",
     "country",
     siCountry,
     [](const TSymbol &s, TDBs) { return s.Country(); },
     [](TSymbol &s, TDBs, const QString &v) { s.setCountry(v); }},
    {"Zip",
     "zip",
     siZip,
     [](const TSymbol &s, TDBs) { return s.Zip(); },
     [](TSymbol &s, TDBs, const QString &v) { s.setZip(v); }},
    {"NoIssueReason",
     "no-issue reason",
     siNoIssueReason,
     [](const TSymbol &s, TDBs) { return s.NoIssueReason(); },
     [](TSymbol &s, TDBs, const QString &v) { s.setNoIssueReason(v); }},
    {"HealthNumber",
     "health number",
     siNHSNum,
     [](const TSymbol &s, TDBs) { return s.healthNum(); },
     [](TSymbol &s, TDBs, const QString &v) { s.setHealthNum(v); }},
    {"RezuzDatabaseID",
     "Rezuz id",
     siRezuzDB,
     [](const TSymbol &s, TDBs) { return s.getDBID(RezuzDB); },
     [](TSymbol &s, TDBs, const QString &v) { s.setDBID(RezuzDB, v); }},
    {"UserIndividualID",
     "individual id",
     siID,
     [](const TSymbol &s, TDBs) { return s.individualID(); },
     [](TSymbol &s, TDBs, const QString &v) { s.setIndividualID(v); }},
    {"OtherDatabaseID",
     "outside database id",
     siOtherDBID,
     [](const TSymbol &s, TDBs other) { return s.getDBID(other); },
     [](TSymbol &s, TDBs other, const QString &v) { s.setDBID(other, v); }},
};

/** The widths of the columns a family's texts go to, each read from the database once. */
class TColumnWidths
{
public:
    // The database is held by reference and must outlive this object.
    explicit TColumnWidths(const QSqlDatabase &database)
        : fDatabase(database)
    {}
    int operator()(const char *table, const char *column)
    {
        // Table and column together form the key, since the same column name occurs in more than
        // one table: NoIssueReason is asked of both Individuals and Relationships.
        const QString key = QLatin1String(table) + QLatin1Char('.') + QLatin1String(column);
        const auto found = fWidths.constFind(key);
        if (found != fWidths.constEnd())
            return *found;
        const int width = keptTextWidth(fDatabase, QLatin1String(table), QLatin1String(column));
        fWidths.insert(key, width);
        return width;
    }

private:
    const QSqlDatabase &fDatabase;
    QHash<QString, int> fWidths;
};

// The disease key keeps a disease's name to this many characters (and looks it up so), which
// is less than its column holds.
constexpr int kDiseaseNameWidth = 72;

const QString kFamilyLine = QStringLiteral("The family: ");

// These openings are shown to the user and are also how noteListCut recognises a line it has
// begun, so the same constant must be used for writing and for finding.
const QString kDiseaseKeyLine = QStringLiteral("The disease key: ");
const QString kMarkerListLine = QStringLiteral("The marker list: ");

/**
 * Names a cut in the check's line for a list the installation keeps (the disease key, the
 * marker list, and those the import's match forms write), once per finding. The lists' lines
 * follow the family's own line, in that order, before the individuals' lines.
 */
void noteListCut(TStoreCheck &check, const QString &listLine, const QString &finding)
{
    QStringList &lines = check.textsCut;
    for (QString &line : lines) {
        if (!line.startsWith(listLine))
            continue;
        // The line is split into its findings and compared whole. A plain search for the text
        // would miss a new finding that happens to be part of a longer one.
        if (!line.mid(listLine.size()).split(QStringLiteral(", ")).contains(finding))
            line += QStringLiteral(", ") + finding;
        return;
    }
    const QString order[] = {kFamilyLine,
                             kDiseaseKeyLine,
                             kMarkerListLine,
                             importmatch::kDiagnosisListLine,
                             importmatch::kEthnicityListLine,
                             importmatch::kMappingsLine};
    // The place of this list among the known openings; an opening not among them ranks last,
    // behind all six.
    const qsizetype rank =
        std::find(std::begin(order), std::end(order), listLine) - std::begin(order);
    qsizetype at = 0;
    while (at < lines.size()) {
        // Steps over the lines that begin with an opening of lower rank and stops at the first
        // other line. With a family line and a marker line present, the disease key passes the
        // family line, stops at the marker line and is inserted between them at 1.
        const auto before =
            std::find_if(std::begin(order), std::begin(order) + rank, [&](const QString &head) {
                return lines[at].startsWith(head);
            });
        if (before == std::begin(order) + rank)
            break;
        ++at;
    }
    lines.insert(at, listLine + finding);
}

/**
 * Names a disease name cut to `width` in the check's line for the disease key; once, however
 * many names were cut.
 */
void noteDiseaseNameCut(TStoreCheck &check, int width)
{
    noteListCut(check, kDiseaseKeyLine, cutFinding("disease name", width));
}

/** The family's own texts: its row and the meanings of its marks. */
void cutFamilyTexts(TPedigree &pedigree, TColumnWidths &width, TStoreCheck &check)
{
    // Each entry ties a column of Pedigrees to the getter and setter of its text, so that one loop
    // can serve them all.
    struct TFamilyText
    {
        const char *column;
        const char *label;
        QString (TPedigree::*get)() const;
        void (TPedigree::*set)(const QString &);
    };
    static const TFamilyText texts[] = {
        {"UserPedigreeID", "number", &TPedigree::PedigreeNumber, &TPedigree::setPedigreeNumber},
        {"PedigreeName", "name", &TPedigree::name, &TPedigree::setName},
        {"Author", "author", &TPedigree::CreatorUserCode, &TPedigree::setCreatorUserCode},
        {"ReviewReason", "review reason", &TPedigree::ReviewReason, &TPedigree::setReviewReason},
        {"ReviewBy", "reviewer", &TPedigree::ReviewBy, &TPedigree::setReviewBy},
    };
    QStringList cut;
    for (const TFamilyText &text : texts) {
        QString value = (pedigree.*text.get)();
        if (cutToColumn(value, width("Pedigrees", text.column), text.label, cut))
            (pedigree.*text.set)(value);
    }
    const int meaningWidth = width("SymbolMeanings", "SymbolMeaning");
    // The meanings are cut in place through the reference, so no setter is called. Several cut
    // meanings are gathered in the same family line.
    for (QString &meaning : pedigree.symbolMeaningsArray())
        cutToColumn(meaning, meaningWidth, "meaning of a mark", cut);
    if (!cut.isEmpty())
        check.textsCut.append(kFamilyLine + cut.join(QStringLiteral(", ")));

    // The narrower of the two limits counts: a column of 40 gives 40, one of 255 gives 72. A width
    // of 0 or less becomes the minimum and switches the cutting off in the loop below.
    const int nameWidth = std::min(kDiseaseNameWidth, width("Manifestations", "Name"));
    // The disease list is shared by the whole program, so this shortens every long name in it,
    // whether or not this family has the disease.
    for (int d = 0; d < Manifestations().numManifestations(); ++d) {
        TManifestation &disease = *Manifestations().getManifestation(d);
        if (nameWidth > 0 && disease.description().size() > nameWidth) {
            disease.setDescription(cutToWidth(disease.description(), nameWidth));
            noteDiseaseNameCut(check, nameWidth);
        }
    }
    // The key cuts a name as a source adds the disease (and stores it at once); the names cut
    // since the last check are told with this family.
    addDiseaseNamesCut(check);
}

/**
 * The texts of each partnership, both as drawn (the relationships) and as the couples' attributes
 * a source gives, which become the partnership's row: its name, its no-issue reason and its
 * comment. One line per couple, named by both partners.
 */
void cutPartnershipTexts(TPedigree &pedigree, TColumnWidths &width, TStoreCheck &check)
{
    const int nameWidth = width("Relationships", "UserMarriageID");
    const int reasonWidth = width("Relationships", "NoIssueReason");
    // The comment shares its long-text column with the line's colour ("||" and a number), a
    // few characters that every engine's bound leaves room for.
    const int commentWidth = width("Relationships", "Comments");
    // A vector and not a hash, so that the couples are told in the order in which their first cut
    // was found.
    std::vector<std::pair<QString, QStringList>> couples;
    // Finds or begins the list of cuts for a couple. The reference points into the vector and may
    // dangle once another couple is added, so it must not be kept past the next call.
    const auto cutOf = [&](const TSymbol *mum, const TSymbol *dad) -> QStringList & {
        const auto named = [&](const TSymbol *partner) {
            const int index = partner ? pedigree.indexOfSymbol(partner) : -1;
            return index >= 0 ? label(pedigree, index) : QStringLiteral("nobody");
        };
        // The couple is recognised by this text. A relationship and the attributes of the same
        // partners therefore share one line, even though they are separate objects.
        const QString couple = named(mum) + QStringLiteral(" and ") + named(dad);
        for (auto &[who, cut] : couples)
            if (who == couple)
                return cut;
        return couples.emplace_back(couple, QStringList()).second;
    };
    // Generic because relationships and couples' attributes are different types that offer the
    // same getters and setters.
    const auto cutTexts = [&](auto &partnership) {
        QString name = partnership.name();
        QString reason = partnership.NoIssueReason();
        QString comment = partnership.Comments();
        const auto within = [](const QString &text, int width) {
            return width <= 0 || text.size() <= width;
        };
        // Nothing is looked up for a partnership whose texts all fit, which is the cheap way out.
        // A width of 0 or less sets no limit.
        if (within(name, nameWidth) && within(reason, reasonWidth)
            && within(comment, commentWidth))
            return;
        QStringList &cut = cutOf(partnership.Mum(), partnership.Dad());
        if (cutToColumn(name, nameWidth, "partnership name", cut))
            partnership.setName(name);
        if (cutToColumn(reason, reasonWidth, "no-issue reason", cut))
            partnership.setNoIssueReason(reason);
        if (cutToColumn(comment, commentWidth, "partnership comment", cut))
            partnership.setComments(comment);
    };
    for (int r = 0; r < pedigree.numRelationships(); ++r)
        cutTexts(*pedigree.getRelationship(r));
    TFamAttributesList &attributes = pedigree.famAttributes();
    for (int a = 0; a < attributes.number(); ++a)
        cutTexts(*attributes.getAttributes(a));
    for (const auto &[who, cut] : couples)
        if (!cut.isEmpty())
            check.textsCut.append(who + QStringLiteral(": ") + cut.join(QStringLiteral(", ")));
}

void cutLongTexts(TPedigree &pedigree, const QSqlDatabase &database, TStoreCheck &check)
{
    TColumnWidths width(database);
    cutFamilyTexts(pedigree, width, check);
    // Read once before the loop over the individuals and kept in step with kTextColumns: widths[c]
    // belongs to entry c.
    std::vector<int> widths;
    for (const TTextColumn &c : kTextColumns)
        widths.push_back(width("Individuals", c.column));
    const int testWidth = width("Tests", "Name");
    const int detailWidth = width("IndividualTestResults", "Description");
    const TDBs other = pedigree.OtherDBType();
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        TSymbol &ind = *pedigree.getSymbol(i);
        QStringList cut;
        for (std::size_t c = 0; c < widths.size(); ++c) {
            const TTextColumn &column = kTextColumns[c];
            // The family's own ids are numbers, and a Rezuz id has a column of its own.
            if (column.member == siOtherDBID && (other == PedigreeDB || other == RezuzDB))
                continue;
            QString value = column.get(ind, other);
            if (!cutToColumn(value, widths[c], column.label, cut))
                continue;
            column.set(ind, other, value);
            check.changed[i] += column.member;
        }
        // A test added to the list of tests takes the name as its description too.
        for (const auto &test : ind.testResults()) {
            // The test's own strings are shortened in place. They are not fields of the
            // individual's row and so leave no mark in check.changed.
            cutToColumn(test->ttTest, testWidth, "test name", cut);
            cutToColumn(test->ttDetail, detailWidth, "test detail", cut);
        }
        if (!cut.isEmpty())
            check.textsCut.append(label(pedigree, i) + QStringLiteral(": ")
                                  + cut.join(QStringLiteral(", ")));
    }
    cutPartnershipTexts(pedigree, width, check);
}

// Gathers pointers to the names of all individuals' tests, so that one spelling wins across the
// whole family and not just within one person. No test may be added or removed while the pointers
// are in use.
void mergeTestNames(TPedigree &pedigree, TStoreCheck &check)
{
    std::vector<QString *> names;
    for (int i = 0; i < pedigree.numSymbols(); ++i)
        for (const auto &test : pedigree.getSymbol(i)->testResults())
            names.push_back(&test->ttTest);
    mergeSameNames(names, "test", check);
}

/** How the check names a number no database holds. */
QString unheldNumber(const QString &what, double value)
{
    // nan must be asked first: it compares false with everything and would otherwise be named
    // "-inf".
    const char *number = std::isnan(value) ? "nan" : value > 0 ? "inf" : "-inf";
    return what + QStringLiteral(" (") + QLatin1String(number) + QLatin1Char(')');
}

// One engine refuses nan and inf, another keeps nan as nothing and inf as it is: each such
// number is stored without a value on every engine, and named. A test result of nan is one
// without a value (NULL reads back so, and a file writes it so): it is stored as none, unnamed.
void dropUnheldNumbers(TPedigree &pedigree, TStoreCheck &check)
{
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        TSymbol &ind = *pedigree.getSymbol(i);
        QStringList dropped;
        for (const auto &test : ind.testResults()) {
            if (!std::isinf(test->ttResult))
                continue;
            // The test name is held to 50 characters in the message only; the stored name is not
            // touched.
            dropped.append(unheldNumber(
                QStringLiteral("result of test \"%1\"").arg(cutToWidth(test->ttTest, 50)),
                test->ttResult));
            test->ttResult = std::numeric_limits<double>::quiet_NaN();
        }
        TRiskInfoRec &risk = ind.RiskInfoRec();
        // Unlike a test result, a height or weight of nan is named as well as cleared; 0 takes the
        // place of the number.
        if (!std::isfinite(risk.Height())) {
            dropped.append(unheldNumber(QStringLiteral("height"), risk.Height()));
            risk.setHeight(0);
        }
        if (!std::isfinite(risk.Weight())) {
            dropped.append(unheldNumber(QStringLiteral("weight"), risk.Weight()));
            risk.setWeight(0);
        }
        if (!dropped.isEmpty())
            check.numbersDropped.append(label(pedigree, i) + QStringLiteral(": ")
                                        + dropped.join(QStringLiteral(", ")));
    }
}

void findDuplicateIDs(const TPedigree &pedigree, TStoreCheck &check)
{
    struct TIdKind
    {
        const char *name;
        QString (*get)(const TSymbol &);
    };
    // The order decides which kind is named when the same individuals share several ids: the first
    // kind listed here wins.
    static const TIdKind kinds[] = {
        {"outside database id", [](const TSymbol &s) { return s.getDBID(ExternalDB); }},
        {"Rezuz id", [](const TSymbol &s) { return s.getDBID(RezuzDB); }},
        {"VAZERA id", [](const TSymbol &s) { return s.getDBID(VAZERADB); }},
        {"Orvane3 id", [](const TSymbol &s) { return s.getDBID(Orvane3DB); }},
    };
    QStringList seenGroups;
    for (const TIdKind &kind : kinds) {
        QHash<QString, std::vector<int>> holders;
        std::vector<QString> order;
        for (int i = 0; i < pedigree.numSymbols(); ++i) {
            const TSymbol &ind = *pedigree.getSymbol(i);
            const QString id = kind.get(ind);
            // An empty id is no id, and deleted individuals do not count as holders, so neither
            // can make a duplicate.
            if (id.isEmpty() || ind.isDeleted())
                continue;
            std::vector<int> &list = holders[id];
            // The id is noted exactly when its second holder arrives, hence once and only if it is
            // shared. For the ids A, B, B, A the order becomes B, A. The separate list is needed
            // because a QHash has no dependable order to go through.
            if (list.size() == 1)
                order.push_back(id);
            list.push_back(i);
        }
        for (const QString &id : order) {
            QStringList names;
            for (const int i : holders.value(id))
                names.append(label(pedigree, i));
            // The same individuals sharing two kinds of id are named once.
            const QString group = names.join(QStringLiteral(", "));
            if (seenGroups.contains(group))
                continue;
            seenGroups.append(group);
            check.duplicateIDs.append(
                QStringLiteral("%1 \"%2\": %3")
                    .arg(QLatin1String(kind.name), cutToWidth(id, 50), group));
        }
    }
}

} // namespace

QString cutLinkLine(const TPedigree &pedigree, const TCutParentLink &link)
{
    // An index past the last individual is put into words instead of being looked up.
    const QString parent = link.parent < pedigree.numSymbols()
                               ? label(pedigree, link.parent)
                               : QStringLiteral("nobody of the family");
    return QStringLiteral("%1: %2 %3")
        .arg(label(pedigree, link.child),
             link.mother ? QStringLiteral("mother") : QStringLiteral("father"),
             parent);
}

// The order of the steps matters. Loops are cut before the twins are checked, because twins must
// have the same parents and a cut link changes them. Without an open database the widths are
// unknown and no text is cut, but all other checks still run.
TStoreCheck checkBeforeStoring(TPedigree &pedigree, const QSqlDatabase *database)
{
    TStoreCheck check;
    check.batch = pedigree.IsPartOfBatch();
    for (const TCutParentLink &link : cutAncestorLoops(pedigree)) {
        check.changed[link.child] += link.mother ? siMum : siDad;
        check.loopsCut.append(cutLinkLine(pedigree, link));
    }
    checkTwins(pedigree, check);
    if (database && database->isOpen())
        cutLongTexts(pedigree, *database, check);
    // After the cuts: names cut to one width may have become one name.
    mergeTestNames(pedigree, check);
    dropUnheldNumbers(pedigree, check);
    findDuplicateIDs(pedigree, check);
    return check;
}

// The first spelling met is kept and written over every later name with the same key. For Brca1,
// BRCA1, BRCA1 the last two become Brca1 and one line is told, since each replaced spelling is
// told once.
void mergeSameNames(const std::vector<QString *> &names, const char *what, TStoreCheck &check)
{
    QHash<QString, QString> firstOfKey;
    QSet<QString> told;
    for (QString *name : names) {
        const QString key = TSqlDialect::nameKey(*name);
        const auto first = firstOfKey.constFind(key);
        if (first == firstOfKey.constEnd()) {
            firstOfKey.insert(key, *name);
            continue;
        }
        // The same spelling again needs neither a change nor a line.
        if (*name == *first)
            continue;
        if (!told.contains(*name)) {
            told.insert(*name);
            check.namesMerged.append(
                QStringLiteral("%1 \"%2\" as \"%3\"").arg(QLatin1String(what), *name, *first));
        }
        *name = *first;
    }
}

void mergeMarkerNames(const std::vector<QString *> &names, TStoreCheck &check)
{
    mergeSameNames(names, "marker", check);
}

// True tells the caller to leave this typing out. The set belongs to the caller and must start
// empty for each individual, or a marker typed in two people would count as a repeat. Names are
// compared exactly, so spellings have to be merged with mergeMarkerNames beforehand.
bool secondTyping(const TPedigree &pedigree,
                  int index,
                  const QString &name,
                  QSet<QString> &typed,
                  TStoreCheck &check)
{
    if (!typed.contains(name)) {
        typed.insert(name);
        return false;
    }
    check.namesMerged.append(label(pedigree, index) + QStringLiteral(": a second typing of marker \"")
                             + name + QStringLiteral("\" left out"));
    return true;
}

// A name of 72 characters stays whole and one of 73 is cut. The caller's string is changed in
// place.
void cutDiseaseName(QString &name, TStoreCheck &check)
{
    if (name.size() <= kDiseaseNameWidth)
        return;
    name = cutToWidth(name, kDiseaseNameWidth);
    noteDiseaseNameCut(check, kDiseaseNameWidth);
}

// Collects the marks that diseases carry from names cut as they were added. Each mark is cleared
// once read, so a cut is told with one family only and not again with every family that follows.
void addDiseaseNamesCut(TStoreCheck &check)
{
    for (int d = 0; d < Manifestations().numManifestations(); ++d) {
        TManifestation &disease = *Manifestations().getManifestation(d);
        if (disease.nameCut())
            noteDiseaseNameCut(check, kDiseaseNameWidth);
        disease.setNameCut(false);
    }
}

namespace {

/** The new tests of the family whose kind the database does not list, one line each. */
void checkTestKinds(const TPedigree &pedigree, TDataConnection &connection, TStoreCheck &check)
{
    const std::vector<TNamedTest> tests = testsOf(pedigree);
    // A family without such tests costs no query.
    if (tests.empty())
        return;
    TStatementResult kinds = connection.run(
        QStringLiteral("SELECT TestKindID FROM TestKinds;"), {}, eStatementUse::suForwardOnly);
    if (!kinds.ok())
        return; // the store reports a database it cannot read
    QSet<int> listed;
    // The answer is read to its end into a set before the connection is used again for the
    // unlisted tests.
    while (kinds.query.next())
        listed.insert(kinds.query.value(0).toInt());
    QStringList names;
    // Only tests of an unknown kind are looked up further. unlistedTests then narrows them to
    // those new to the list of tests, for a test already listed is not the concern of this check.
    for (const TNamedTest &test : tests)
        if (!listed.contains(test.kind))
            names << test.name;
    if (names.isEmpty())
        return;
    QStringList unlisted;
    try {
        unlisted = unlistedTests(connection, names);
    } catch (const TDatabaseError &) {
        // This check only informs, so a failure must not stop the store: the error is cleared from
        // the connection and no finding is added.
        connection.connection().clearErrors();
        return;
    }
    for (const TNamedTest &test : tests)
        if (unlisted.contains(test.name))
            check.unknownKinds.append(
                QStringLiteral("\"%1\": kind %2").arg(cutToWidth(test.name, 50)).arg(test.kind));
}

} // namespace

TStoreCheck checkBeforeStoring(TPedigree &pedigree, TPedigreeDBSource *source)
{
    // Without a source or a connection the family is still checked for everything that needs no
    // database.
    if (!source || !source->pedigreeConnection())
        return checkBeforeStoring(pedigree);
    const QSqlDatabase database = source->pedigreeConnection()->database();
    TStoreCheck check = checkBeforeStoring(pedigree, &database);
    // Runs after the names were cut and merged, so that the tests are looked up under the names
    // they will be stored with.
    checkTestKinds(pedigree, *source->pedigreeConnection(), check);
    return check;
}

// Shortens both texts in place to the columns of GeneticMarkers. Without a connection there is no
// width to go by and they stay as they are.
void cutMarkerTexts(QString &name,
                    QString &chromosome,
                    TPedigreeDBSource *source,
                    TStoreCheck &check)
{
    if (!source || !source->pedigreeConnection())
        return;
    const QSqlDatabase database = source->pedigreeConnection()->database();
    QStringList cut;
    cutToColumn(
        name,
        keptTextWidth(database, QStringLiteral("GeneticMarkers"), QStringLiteral("MarkerName")),
        "marker name",
        cut);
    cutToColumn(
        chromosome,
        keptTextWidth(database, QStringLiteral("GeneticMarkers"), QStringLiteral("Chromosome")),
        "chromosome",
        cut);
    for (const QString &finding : std::as_const(cut))
        noteListCut(check, kMarkerListLine, finding);
}

// Takes over lines made by the import's match forms. The opening is stripped and the rest handed
// to noteListCut, which puts it in the right place; a line with none of the three openings is
// passed over.
void addMatchCuts(TStoreCheck &check, const QStringList &lines)
{
    const QString heads[] = {importmatch::kDiagnosisListLine,
                             importmatch::kEthnicityListLine,
                             importmatch::kMappingsLine};
    for (const QString &line : lines)
        for (const QString &head : heads)
            if (line.startsWith(head))
                noteListCut(check, head, line.mid(head.size()));
}

void saveCheckedChanges(const TStoreCheck &check, TPedigree &pedigree, TPedigreeDBSource &database)
{
    for (const auto &[index, fields] : check.changed)
        if (TSymbol *ind = pedigree.getSymbol(index); ind && !ind->getDBID(PedigreeDB).isEmpty())
            database.saveIndividual(fields, *ind, index, pedigree, nullptr);
}

void tellStoreCheck(const TStoreCheck &check, const QString &title)
{
    struct TFinding
    {
        // A reference to the check's own list, so the check must outlive the table; it does, being
        // the caller's.
        const QStringList &lines;
        QString says;
    };
    const TFinding findings[] = {
        {check.loopsCut,
         QStringLiteral("Parent links were cut because they made an individual their own "
                        "ancestor.")},
        {check.twinsMended,
         QStringLiteral("Twin links that did not make one pregnancy were mended.")},
        {check.textsCut,
         QStringLiteral("Some texts were longer than the pedigree database keeps and were cut.")},
        {check.unknownKinds,
         QStringLiteral("Some tests new to the list of tests are of a kind the pedigree database "
                        "does not list.")},
        {check.duplicateIDs, QStringLiteral("Some individuals share an id.")},
        {check.namesMerged,
         QStringLiteral("Names that differ only in letter case or accents were taken as one.")},
        {check.numbersDropped,
         QStringLiteral("Some numbers were ones the pedigree database cannot hold and are "
                        "stored without a value.")},
    };
    QStringList parts;
    QString instruction;
    for (const TFinding &finding : findings) {
        if (finding.lines.isEmpty())
            continue;
        // Overwritten by each finding that has lines. It is used only when there is a single part,
        // and then it is that part's sentence.
        instruction = finding.says;
        parts.append(finding.says + QLatin1Char('\n') + finding.lines.join(QLatin1Char('\n')));
    }
    if (parts.isEmpty())
        return;
    // A batch run has nobody to answer a dialog, so each line goes to the log, indented by five
    // spaces.
    if (check.batch) {
        for (const QString &part : parts)
            for (const QString &line : part.split(QLatin1Char('\n')))
                writeBatchLogLine(QStringLiteral("     ") + line);
        return;
    }
    if (parts.size() == 1) {
        // One kind of finding: its sentence leads, its lines follow.
        const qsizetype end = parts.front().indexOf(QLatin1Char('\n'));
        // The sentence is already the dialog's instruction, so the content starts after the first
        // line break. This relies on the sentences in the table having no line break of their own.
        showMessageDialog(title, instruction, parts.front().mid(end + 1), cbOK, 0, tiWarning);
        return;
    }
    showMessageDialog(title,
                      QStringLiteral("The family was checked before it was stored."),
                      parts.join(QStringLiteral("\n\n")),
                      cbOK,
                      0,
                      tiWarning);
}

} // namespace sources
