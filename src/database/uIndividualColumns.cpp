/*
 * Ties the columns of the `Individuals` table to the properties of a symbol, in both directions,
 * through one table of entries. An entry holds the symbol members it belongs to, the column's name
 * and type, how an update writes it, a function giving the stored text and a function putting a
 * field's value back. The table is built on first use and then indexed by member; its order
 * counts, since some values must be read after others. The date functions at the end turn partial
 * dates into text and back, and for that they change the process-wide date format for a moment, so
 * each puts it back before returning.
 */
#include "uIndividualColumns.h"

#include "database/interfaces.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uGeneralRoutines.h"
#include "foundation/uRezuzDate.h"

#include <QStringList>

#include <array>
#include <cstdint>

namespace {

using T = eColumnType;
using F = eUpdateForm;
using V = TIndividualValues;
using R = TIndividualReading;

// Individual IDs are stored with at most this many characters.
constexpr qsizetype kMaxIndividualIDLength = 20;

// The wide parameter lets keys, plain integers and unscoped enums share one conversion. The digits
// carry no group separators whatever the workstation's locale, so the text can stand in a
// statement.
QString number(qint64 value)
{
    return QString::number(value);
}

// The fallback matters where 0 would be a real value: parents, twins, ethnicity and the anchor
// symbol pass -1 for "none", and the number of individuals represented passes 1.
int whole(const QVariant &value, int fallback = 0)
{
    return intFromField(value, fallback);
}

QString text(const QVariant &value)
{
    return stringFromField(value);
}

bool flag(const QVariant &value)
{
    return TPedigreeDataModule::asBool(value);
}

// Memo columns keep lines each followed by CR LF; an empty memo adds none.
void takeLines(const QVariant &value, QStringList &lines)
{
    // An empty or null memo returns without touching `lines`.
    const QString stored = text(value);
    if (!stored.isEmpty())
        splitLines(stored, lines);
}

// After the two functions an entry may carry a flag for being read ahead of the others, then names
// for statements that spell the column differently. An empty member set keeps the column out of
// the index by member, and a null reading function means the value is not put back into the
// symbol, as for `PedigreeID`. The functions capture nothing: what they need beyond the symbol
// comes in through `V` when writing and `R` when reading.
std::vector<TIndividualColumn> makeColumns()
{
    // clang-format off
    std::vector<TIndividualColumn> c = {
        {{}, "InternalIndividualID", T::ctInteger, F::ufNumber,
         [](const TSymbol &, const V &v) { return number(v.individualKey); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setDBID(PedigreeDB, text(x)); }},
        {{siRezuzDB}, "RezuzDatabaseID", T::ctText, F::ufTextOrNull,
         [](const TSymbol &s, const V &) { return s.getDBID(RezuzDB); },
         [](TSymbol &s, const QVariant &x, const R &) {
             // The counterpart of `ufTextOrNull`: an update stores an empty number as NULL, and a
             // NULL read back leaves the symbol's number alone instead of setting an empty one.
             if (!x.isNull())
                 s.setDBID(RezuzDB, text(x));
         }},
        {{siOtherDBID}, "OtherDatabaseID", T::ctText, F::ufText,
         [](const TSymbol &s, const V &v) { return s.getDBID(v.otherDatabase); },
         [](TSymbol &s, const QVariant &x, const R &r) {
             // The value is filed under the other number system in use; where there is none, it
             // has nowhere to go and is passed over.
             if (hasOtherNumberSystem(r.otherDatabase))
                 s.setDBID(r.otherDatabase, text(x));
         },
         false, nullptr, "otherDatabaseID"},
        {{}, "PedigreeID", T::ctInteger, F::ufNumber,
         [](const TSymbol &, const V &v) { return number(v.pedigreeID); }, nullptr},
        {{siSex}, "IndividualGender", T::ctInteger, F::ufNumber,
         [](const TSymbol &s, const V &) { return number(s.sex()); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setSex(eSexes(whole(x))); }},
        {{siID}, "UserIndividualID", T::ctText, F::ufText,
         [](const TSymbol &s, const V &) { return s.individualID(); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setIndividualID(text(x)); }},
        // The individual keeps its stored number: the family's newcomers are numbered after it.
        {{}, "IDNum", T::ctText, F::ufText,
         [](const TSymbol &s, const V &) { return s.PtNo(); },
         [](TSymbol &s, const QVariant &x, const R &) {
             // An empty stored number does not overwrite the one the symbol already has.
             if (!text(x).isEmpty())
                 s.setPtNo(text(x));
         }},
        {{siIndState}, "IndividualState", T::ctInteger, F::ufNumber,
         [](const TSymbol &s, const V &) { return number(s.IndState()); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setIndState(eIndState(whole(x))); }},
        {{siSurrogateOrDonor}, "AccessionNumber", T::ctInteger, F::ufNumber,
         [](const TSymbol &s, const V &) { return number(s.SurrogateOrDonor()); },
         [](TSymbol &s, const QVariant &x, const R &) {
             // Despite the column's name, its value is the surrogate-or-donor state, kept as the
             // enum's number.
             s.setSurrogateOrDonor(eSurrogateOrDonor(whole(x)));
         },
         false, "AccessIonNumber"},
        {{siNumInd}, "NumIndividualsRepresented", T::ctInteger, F::ufNumber,
         [](const TSymbol &s, const V &) { return number(s.numIndsRepresented()); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setNumIndsRepresented(whole(x, 1)); }},
        {{siDOB}, "BirthDate", T::ctDateText, F::ufText,
         [](const TSymbol &s, const V &v) { return v.source.dateToDBText(s.DOB()); },
         [](TSymbol &s, const QVariant &x, const R &r) {
             // The text is parsed in the order the database writes its dates, not the
             // workstation's. The new date object is handed straight to the symbol.
             s.setDOB(storedPartialDate(text(x), r.dateOrder));
         }},
        {{siDOD}, "DeathDate", T::ctDateText, F::ufText,
         [](const TSymbol &s, const V &v) { return v.source.dateToDBText(s.DOD()); },
         [](TSymbol &s, const QVariant &x, const R &r) {
             s.setDOD(storedPartialDate(text(x), r.dateOrder));
         }},
        // A new row keeps the "no age" code; the update clears an empty age to NULL.
        {{siAge}, "Age", T::ctInteger, F::ufTextOrNull,
         [](const TSymbol &s, const V &v) {
             // Three cases: a new row writes the age's number even when no age is known; an
             // existing row with an empty age gives an empty text, which `ufTextOrNull` turns into
             // NULL; an existing row with age 42 gives "42".
             return !v.newRow && s.ageStr().isEmpty() ? QString() : number(s.age());
         },
         [](TSymbol &s, const QVariant &x, const R &) {
             // Without this test a NULL would be read through the fallback of `whole` as 0, an age
             // of nought.
             if (!x.isNull())
                 s.setAge(whole(x));
         }},
        {{siDad}, "DadID", T::ctInteger, F::ufNumber,
         [](const TSymbol &s, const V &) { return number(s.DadID()); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setDadID(whole(x, -1)); }},
        {{siMum}, "MumID", T::ctInteger, F::ufNumber,
         [](const TSymbol &s, const V &) { return number(s.MumID()); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setMumID(whole(x, -1)); }},
        {{siFirstName}, "Forenames", T::ctText, F::ufText,
         [](const TSymbol &s, const V &) { return s.FirstName(); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setFirstName(text(x)); }},
        {{siSurname}, "Surname", T::ctText, F::ufText,
         [](const TSymbol &s, const V &) { return s.LastName(); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setLastName(text(x)); }},
        {{siPreviousName}, "OtherNames", T::ctText, F::ufText,
         [](const TSymbol &s, const V &) { return s.PreviousName(); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setPreviousName(text(x)); }},
        {{siMaidenName}, "MaidenName", T::ctText, F::ufText,
         [](const TSymbol &s, const V &) { return s.maidenName(); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setMaidenName(text(x)); }},
        {{siKnownAs}, "OtherNameKnownAs", T::ctText, F::ufText,
         [](const TSymbol &s, const V &) { return s.knownAs(); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setKnownAs(text(x)); }},
        {{siSymSet}, "SymbolSet", T::ctInteger, F::ufNumber,
         [](const TSymbol &s, const V &) { return number(qint32(s.SymbolSet().mask())); },
         [](TSymbol &s, const QVariant &x, const R &) {
             // The mask is stored as a signed 32-bit number, so its top bit makes the field
             // negative. Going through the unsigned 32-bit type first keeps the sign from
             // spreading: -2147483648 becomes 2147483648, with just bit 31 set, where a direct
             // widening would set bits 32 to 63 as well.
             s.setSymbolSet(TSymbolSets::fromMask(std::uint64_t(std::uint32_t(whole(x)))));
         }},
        // A new row keeps the status only of a proband of the family (or a hidden one).
        {{siProbandStatus}, "Proband", T::ctInteger, F::ufNumber,
         [](const TSymbol &s, const V &v) {
             return v.keepsProband ? number(s.probandStatus()) : QStringLiteral("0");
         },
         [](TSymbol &s, const QVariant &x, const R &) { s.setProbandStatus(eProbands(whole(x))); }},
        {{siProbandPos}, "ProbandPos", T::ctInteger, F::ufText,
         [](const TSymbol &s, const V &v) {
             // Follows the same condition as `Proband`, so a row whose status is written as 0 does
             // not keep a position.
             return v.keepsProband ? number(s.probandPos()) : QStringLiteral("0");
         },
         [](TSymbol &s, const QVariant &x, const R &) { s.setProbandPos(eProbandPos(whole(x))); }},
        {{siHidden}, "Visible", T::ctFlag, F::ufFlag,
         [](const TSymbol &s, const V &) { return flagText(s.visible()); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setVisible(flag(x)); }},
        {{siHideInfo, siDetailsHidden}, "HideInfo", T::ctFlag, F::ufFlag,
         [](const TSymbol &s, const V &) { return flagText(s.HideInfo()); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setHideInfo(flag(x)); }},
        // After Visible: a deleted individual is hidden.
        {{siDelete}, "DeletionNum", T::ctInteger, F::ufNumber,
         [](const TSymbol &s, const V &) { return number(s.DeleteSymbol()); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setDeleteSymbol(whole(x, -1)); }},
        {{siPx}, "pX", T::ctInteger, F::ufNumber,
         [](const TSymbol &s, const V &) { return number(s.col()); },
         [](TSymbol &s, const QVariant &x, const R &) {
             s.setCol(whole(x));
             // The previous column is set to the one just read, so a freshly loaded symbol shows
             // no difference between its old and its present place. It must follow `setCol`, whose
             // result it copies.
             s.setPrevCol(s.col());
         }},
        {{siPy}, "pY", T::ctInteger, F::ufNumber,
         [](const TSymbol &s, const V &) { return number(s.row()); },
         [](TSymbol &s, const QVariant &x, const R &) {
             // As for the column: the row first, then the previous row taken from it.
             s.setRow(whole(x));
             s.setPrevRow(s.row());
         }},
        {{siAddInfo}, "AdditionalInfo", T::ctMemo, F::ufText,
         [](const TSymbol &s, const V &) {
             // The getter gives access to the symbol's own list of lines; writing joins it into
             // one stored text, and the reading function below fills it in place.
             return TPedigreeDBSource::storedLines(s.AdditionalInfo());
         },
         [](TSymbol &s, const QVariant &x, const R &) { takeLines(x, s.AdditionalInfo()); }},
        {{siPopupInfo}, "PopupInfo", T::ctMemo, F::ufText,
         [](const TSymbol &s, const V &) { return TPedigreeDBSource::storedLines(s.PopupInfo()); },
         [](TSymbol &s, const QVariant &x, const R &) { takeLines(x, s.PopupInfo()); }},
        {{siComment}, "Comments", T::ctMemo, F::ufText,
         [](const TSymbol &s, const V &) { return TPedigreeDBSource::storedLines(s.comment()); },
         [](TSymbol &s, const QVariant &x, const R &) { takeLines(x, s.comment()); }},
        {{siAddress1}, "AddressLine1", T::ctText, F::ufText,
         [](const TSymbol &s, const V &) { return s.AddressLineOne(); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setAddressLineOne(text(x)); }},
        {{siAddress2}, "AddressLine2", T::ctText, F::ufText,
         [](const TSymbol &s, const V &) { return s.AddressLineTwo(); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setAddressLineTwo(text(x)); }},
        {{siCity}, "City", T::ctText, F::ufText,
         [](const TSymbol &s, const V &) { return s.City(); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setCity(text(x)); }},
        {{siCounty}, "County", T::ctText, F::ufText,
         [](const TSymbol &s, const V &) { return s.County(); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setCounty(text(x)); }},
        {{siCountry}, "Country", T::ctText, F::ufText,
         [](const TSymbol &s, const V &) { return s.Country(); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setCountry(text(x)); }},
        {{siZip}, "Zip", T::ctText, F::ufText,
         [](const TSymbol &s, const V &) { return s.Zip(); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setZip(text(x)); }},
        {{siEthnicity}, "Ethnicity", T::ctInteger, F::ufNumber,
         [](const TSymbol &s, const V &) { return number(s.Ethnicity()); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setEthnicity(whole(x, -1)); }},
        {{siPregnancyType}, "PregnancyType", T::ctInteger, F::ufNumber,
         [](const TSymbol &s, const V &) { return number(s.PregnancyType()); },
         [](TSymbol &s, const QVariant &x, const R &) {
             s.setPregnancyType(ePregnancyType(whole(x)));
         }},
        {{siAdoptionStatus}, "AdoptionStatus", T::ctInteger, F::ufNumber,
         [](const TSymbol &s, const V &) { return number(s.AdoptionStatus()); },
         [](TSymbol &s, const QVariant &x, const R &) {
             s.setAdoptionStatus(eAdoptionStatus(whole(x)));
         }},
        {{siPregnancyNum}, "PregnancyNumber", T::ctInteger, F::ufNumber,
         [](const TSymbol &s, const V &) { return number(s.PregnancyNum()); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setPregnancyNum(whole(x, -1)); }},
        {{siTwinID}, "TwinID", T::ctInteger, F::ufNumber,
         [](const TSymbol &s, const V &) { return number(s.TwinID()); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setTwinID(whole(x, -1)); }},
        {{siNoIssue}, "NoIssue", T::ctFlag, F::ufFlag,
         [](const TSymbol &s, const V &) { return flagText(s.NoIssue()); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setNoIssue(flag(x)); }},
        {{siNoIssueReason}, "NoIssueReason", T::ctText, F::ufText,
         [](const TSymbol &s, const V &) { return s.NoIssueReason(); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setNoIssueReason(text(x)); }},
        {{siTested}, "TestStatus", T::ctInteger, F::ufNumber,
         [](const TSymbol &s, const V &) { return number(s.Tested()); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setTested(eTested(whole(x))); }},
        {{siNHSNum}, "HealthNumber", T::ctText, F::ufText,
         [](const TSymbol &s, const V &) { return s.healthNum(); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setHealthNum(text(x)); }},
        {{siHNVerified}, "HealthNumVerified", T::ctFlag, F::ufFlag,
         [](const TSymbol &s, const V &) { return flagText(s.healthNumVerified()); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setHealthNumVerified(flag(x)); }},
        // Read first: the health number is laid out for its format.
        {{siHNFormat}, "HealthNumFormat", T::ctInteger, F::ufNumber,
         [](const TSymbol &s, const V &) { return number(s.HealthNumFormat()); },
         [](TSymbol &s, const QVariant &x, const R &r) {
             // Only NULL takes the default; a stored 0 is converted like any other number.
             s.setHealthNumFormat(x.isNull() ? r.defaultHealthNumFormat
                                             : eHealthNumFormats(whole(x)));
         },
         true},
        {{}, "InternalInt1", T::ctInteger, F::ufNumber,
         [](const TSymbol &s, const V &) { return number(s.Int1()); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setInt1(whole(x)); }},
        {{}, "InternalInt2", T::ctInteger, F::ufNumber,
         [](const TSymbol &s, const V &) { return number(s.Int2()); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setInt2(whole(x)); }},
        {{}, "InternalText1", T::ctText, F::ufText,
         [](const TSymbol &s, const V &) { return s.Text1(); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setText1(text(x)); }},
        {{}, "InternalText2", T::ctText, F::ufText,
         [](const TSymbol &s, const V &) { return s.Text2(); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setText2(text(x)); }},
        {{siAnchors}, "lockToSymbol", T::ctInteger, F::ufText,
         [](const TSymbol &s, const V &) { return number(s.anchorToSymbol()); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setAnchorToSymbol(whole(x, -1)); }},
        {{siAnchors}, "lockXDev", T::ctInteger, F::ufText,
         [](const TSymbol &s, const V &) { return number(s.anchorXDev()); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setAnchorXDev(whole(x)); }},
        {{siAnchors}, "lockYDev", T::ctInteger, F::ufText,
         [](const TSymbol &s, const V &) { return number(s.anchorYDev()); },
         [](TSymbol &s, const QVariant &x, const R &) { s.setAnchorYDev(whole(x)); }},
    };
    // clang-format on
    for (TIndividualColumn &column : c) {
        // Linked once here so that `existsAt` need not search by name on each call. The lookup
        // uses the entry's main name, not the spelling kept for a single statement.
        column.schema = schemaColumn("Individuals", column.column);
        // A new entry must name a column the schema knows, because `existsAt` dereferences this
        // pointer. The assertion reports a misspelt name in debug builds, the first time the table
        // is used.
        Q_ASSERT(column.schema);
    }
    return c;
}

} // namespace

// Passes one column's text on to the source's pending update in the form its entry asks for. The
// last argument of `addUpdateStrings` is true for what goes in as an expression and false for what
// goes in as a text.
void addUpdateValue(TPedigreeDBSource &source,
                    const QString &column,
                    const QString &value,
                    eUpdateForm form)
{
    switch (form) {
    // Numbers and flags are not checked here: the value must already be valid in the statement, as
    // the entries' writing functions give it.
    case eUpdateForm::ufNumber:
    case eUpdateForm::ufFlag:
        source.addUpdateStrings(column, value, true);
        return;
    case eUpdateForm::ufTextOrNull:
        // NULL has to go in as a keyword, or the column would receive the four letters. So an
        // empty age becomes NULL, while an empty forename, written with `ufText`, stays an empty
        // text.
        if (value.isEmpty()) {
            source.addUpdateStrings(column, QStringLiteral("NULL"), true);
            return;
        }
        // A value that is not empty is written just like `ufText`, so an age of 42 goes in as the
        // text "42".
        break;
    case eUpdateForm::ufText:
        break;
    }
    source.addUpdateStrings(column, value, false);
}

bool TIndividualColumn::existsAt(const QString &version) const
{
    // Asks about the database's version, so that a statement can leave out a column which that
    // version does not have.
    return columnPresentAt(*schema, version);
}

QString TIndividualColumn::insertColumn() const
{
    // Few entries carry a separate insert name; the null pointer of the others selects the main
    // name.
    return QString::fromLatin1(insertName ? insertName : column);
}

QString TIndividualColumn::updateColumn() const
{
    // Independent of the insert name: an entry may override one statement's spelling and leave the
    // other with the main name.
    return QString::fromLatin1(updateName ? updateName : column);
}

const std::vector<TIndividualColumn> &individualColumns()
{
    // Built by the first call, which the language makes safe for concurrent callers, and constant
    // from then on. Pointers to its entries therefore stay valid for the rest of the run, which
    // `individualColumnsOf` relies on.
    static const std::vector<TIndividualColumn> columns = makeColumns();
    return columns;
}

const std::vector<const TIndividualColumn *> &individualColumnsOf(eSymInfo member)
{
    // Turns the table round once: for each member, the entries naming it, in table order.
    // `siAnchors` gets three columns, and `HideInfo` is listed under both `siHideInfo` and
    // `siDetailsHidden`. Entries without members, such as `IDNum`, appear nowhere, and a member
    // without a column has an empty list.
    static const auto byMember = [] {
        // Holds pointers into the shared table, not copies, so it must be filled from the
        // reference `individualColumns` returns.
        std::array<std::vector<const TIndividualColumn *>, enumCount<eSymInfo>> members;
        for (const TIndividualColumn &column : individualColumns())
            for (int m = 0; m < enumCount<eSymInfo>; ++m)
                if (column.members.contains(eSymInfo(m)))
                    members[std::size_t(m)].push_back(&column);
        return members;
    }();
    // The enum's value is the index itself, so `member` must be a real member lying below the
    // enum's count.
    return byMember[std::size_t(member)];
}

void truncateIndividualID(TSymbol &ind, QStringList &warnings)
{
    // An ID of exactly 20 characters passes unchanged and without a warning.
    if (ind.individualID().size() <= kMaxIndividualIDLength)
        return;
    // The symbol itself is changed, not just the text to be stored, so what is shown afterwards
    // agrees with the database. An ID of 25 characters keeps its first 20.
    ind.setIndividualID(cutToWidth(ind.individualID(), kMaxIndividualIDLength));
    // `generalID` is asked after the cut, so the warning names the individual as it now stands.
    warnings << QStringLiteral("Truncated IndividualID for ") + ind.generalID();
}

// Gives a date's text in the database's order, choosing another layout where a missing day or
// month would make the text ambiguous to a reader. The caller's date is left as it was.
QString storedDateText(const TRezuzDate &date, eDateTypes order)
{
    // The separator set below belongs to the whole process, so the settings are saved first and
    // both branches run on to the restore at the end.
    const TDateFormatSettings saved = dateFormatSettings();
    // Parts are parted by "/", which every reader takes whatever its workstation's separator.
    setDateSeparator(QLatin1Char('/'));
    const bool noDay = date.certainty().contains(dcNoDay);
    const bool noMonth = date.certainty().contains(dcNoMonth);
    // `setLocale` changes the object it is called on, so the layout is chosen on a copy.
    TRezuzDate copy;
    copy.Assign(date);
    QString text;
    // Meant for a date whose month is known and whose day is not. A US date with both parts, or
    // with neither, takes the other branch and keeps its own order.
    if (order == dtUSA && noDay && !noMonth) {
        // Two parts are read as year, then month, in every order but day-first.
        copy.setLocale(dtEuropean);
        text = copy.AsString();
        // A separator left at the end would announce a third part; without it the text has just
        // the parts that are known.
        if (text.endsWith(QLatin1Char('/')))
            text.chop(1);
    } else {
        // The compact form is read by the year-first order as well.
        copy.setLocale(order == dtEuropean && (noDay || noMonth) ? dtStandard : order);
        // By this point a day-first date lacking its day or month has been switched to the
        // standard order, while a complete one keeps day-first. Other orders are written as they
        // are.
        text = copy.AsString();
    }
    setDateFormatSettings(saved);
    return text;
}

// The process's date format is back afterwards whatever happens, and the date shows in the
// workstation's order again (read in the database's order alone, a birth date would show as
// "19400312").
std::unique_ptr<TRezuzDate> storedPartialDate(const QString &text, eDateTypes order)
{
    // The answer is never null: a blank text gives a date object holding no date, so the reading
    // functions can pass it on without a test.
    auto date = std::make_unique<TRezuzDate>();
    if (text.trimmed().isEmpty()) {
        // No date whatever the order: the settings need not change to read it.
        date->setAsString(text);
        return date;
    }
    // Both the format and the display order are taken before the separator may change, so they
    // describe the workstation and not the temporary setting.
    const TDateFormatSettings saved = dateFormatSettings();
    const eDateTypes shown = processDateType();
    // The order of parted text is told by a format parted by "/", "-" or "."; a workstation
    // with another separator reads as the writer writes, with "/".
    if (!QStringLiteral("/-.").contains(dateSeparator()))
        setDateSeparator(QLatin1Char('/'));
    // The order has to be set before the text is parsed, because it decides what the parts mean:
    // "03/04/1940" is 3 April when read day-first and 4 March in US order. Setting the display
    // order afterwards changes how the date is shown, not which day it is.
    date->setLocale(order);
    date->setAsString(text);
    date->setLocale(shown);
    // Restored after the last call on the date, as parsing depends on the temporary separator.
    setDateFormatSettings(saved);
    return date;
}
