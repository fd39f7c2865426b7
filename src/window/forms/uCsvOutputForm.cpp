/*
 * Lets the user pick columns and turns a pedigree into lines of CSV text. Execute fills the
 * dialog, runs it and, after OK, stores the choices, adds the optional header, reads the user
 * tables and appends a line for each symbol that is not deleted. headerLine and individualLine
 * walk the same groups in the same order: standard fields, user tables, diseases and tests. A
 * change to the order or the conditions in one must be made in the other, or captions and values
 * drift apart. The main list holds standard fields, diseases and tests one after another, so the
 * counts set in FormShow are also the row offsets used later.
 */
#include "window/forms/uCsvOutputForm.h"

#include "database/uPedigreeDataModule.h"
#include "database/uUserDatabase.h"
#include "foundation/uAttributes.h"
#include "foundation/uDBCommand.h"
#include "foundation/uDBErrors.h"
#include "foundation/uDateTimeFormat.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uRezuzDate.h"
#include "model/uManifestationStatus.h"
#include "model/uManifestations.h"
#include "model/uPedigree.h"
#include "model/uSymbols.h"
#include "model/uTestResults.h"
#include "ui_uCsvOutputForm.h"

#include <QListWidget>
#include <QPushButton>
#include <QSqlQuery>
#include <QTabWidget>

#include <algorithm>
#include <cmath>

namespace {

const QString kTitle = QStringLiteral("Export as CSV");
constexpr int kHelpTopic = 75;

// The position of a caption is its row in the list, its settings key and its case in
// standardValue: "Date of birth" is 5 in all three. Moving an entry means moving the case too, and
// it changes what stored choices refer to.
const std::array<const char *, TcsvOutputForm::kStandardFields> kStandardCaptions = {
    "Database ID",
    "Pedigree number",
    "Individual identifier",
    "Health number",
    "Sequence number",
    "Date of birth",
    "Date of death",
    "Age",
    "Father's sequence number",
    "Mother's sequence number",
    "First name",
    "Last name",
    "Previous name",
    "Maiden name",
    "Also known as",
    "Sex",
    "Number of individuals",
    "Additional information",
    "Comments",
    "Address line 1",
    "Address line 2",
    "City",
    "County",
    "Country",
    "Zip",
};

// The order must match the cases of resultValue. The texts also serve as the second half of the
// header names.
const std::array<const char *, TcsvOutputForm::kResultFields> kResultCaptions = {
    "Date of test", "Date result received", "Decimal value", "Description"};

// Two blocks of four in the same order, which diagnosisValue relies on when it splits an index
// into a diagnosis and a detail.
const std::array<const char *, TcsvOutputForm::kManifestationFields> kManifestationCaptions = {
    "Age of diagnosis 1",
    "Date of diagnosis 1",
    "Confirmation sought 1",
    "Diagnosis confirmed 1",
    "Age of diagnosis 2",
    "Date of diagnosis 2",
    "Confirmation sought 2",
    "Diagnosis confirmed 2",
};

void addItem(QListWidget &list, const QString &text, bool chosen)
{
    auto *item = new QListWidgetItem(text, &list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
}

// Changes only the first `count` rows, so a caller can leave the rest of a longer list as it is. A
// count above the list's length is cut down to it.
void checkAll(QListWidget *list, int count, bool chosen)
{
    if (list == nullptr)
        return;
    for (int i = 0; i < std::min(count, list->count()); ++i)
        list->item(i)->setCheckState(chosen ? Qt::Checked : Qt::Unchecked);
}

// A choice is kept as -1 for ticked and 0 for not ticked, as storeChoices writes it; other values
// read as not ticked.
bool stored(int key)
{
    return settings().getCSVFields(key) == -1;
}

/** Several lines on one, each break written as the two characters "\n". */
QString oneLine(const QStringList &lines)
{
    return lines.join(QStringLiteral("\\n"));
}

// A value of 0 means that there is no date and gives an empty column.
QString dateTimeText(double value)
{
    if (value == 0)
        return QString();
    return formatDateTime(shortDateFormat(), dateTimeToQDateTime(value));
}

// Gives the plain text of one standard field, without quotes; individualLine adds those. `index`
// is the symbol's place in the pedigree and is written as the sequence number. An unknown key
// gives an empty text.
QString standardValue(const TPedigree &pedigree, const TSymbol &symbol, int index, int key)
{
    switch (key) {
    case 0:
        return symbol.getDBID(PedigreeDB);
    case 1:
        return pedigree.PedigreeNumber();
    case 2:
        return symbol.individualID();
    case 3:
        return symbol.healthNum();
    case 4:
        return QString::number(index);
    case 5:
        return symbol.DOB().AsString();
    case 6:
        return symbol.DOD().AsString();
    case 7:
        return symbol.ageStr();
    case 8:
        return QString::number(symbol.DadID());
    case 9:
        return QString::number(symbol.MumID());
    case 10:
        return symbol.FirstName();
    case 11:
        return symbol.LastName();
    case 12:
        return symbol.PreviousName();
    case 13:
        return symbol.maidenName();
    case 14:
        return symbol.knownAs();
    case 15:
        return sexToText(symbol.sex());
    case 16:
        return QString::number(symbol.numIndsRepresented());
    case 17:
        return oneLine(symbol.AdditionalInfo());
    case 18:
        return oneLine(symbol.comment());
    case 19:
        return symbol.AddressLineOne();
    case 20:
        return symbol.AddressLineTwo();
    case 21:
        return symbol.City();
    case 22:
        return symbol.County();
    case 23:
        return symbol.Country();
    case 24:
        return symbol.Zip();
    default:
        return QString();
    }
}

// The quotient picks the diagnosis and the remainder the detail. Field 6, for example, is not
// below 4, so `which` is 2, and 6 % 4 is 2: the confirmation source of the second diagnosis. A
// missing date gives an empty text.
QString diagnosisValue(const TIndManifestation &entry, int field)
{
    const TManifestationStatuses &status = entry.ManifestationStatus();
    const int which = field < 4 ? 1 : 2;
    switch (field % 4) {
    case 0:
        return QString::number(status.getAgeDiagnosed(which));
    case 1: {
        const TRezuzDate *date = status.getDateDiagnosed(which);
        return date != nullptr ? date->AsString() : QString();
    }
    case 2:
        return status.getConfirmationSource(which);
    default:
        return QString::number(status.getConfirmationStatus(which));
    }
}

// Gives one detail of a test result, numbered as in kResultCaptions. Fifteen significant digits
// keep a decimal such as 0.1 from being printed with the noise of its binary form.
QString resultValue(const TTestResult &result, int field)
{
    switch (field) {
    case 0:
        return dateTimeText(result.ttDate);
    case 1:
        return dateTimeText(result.ttDateReceived);
    case 2:
        // A result without a value (nan) is an empty column, as a test the individual lacks.
        return std::isnan(result.ttResult) ? QString()
                                           : QString::number(result.ttResult, 'g', 15);
    default:
        return result.ttDetail;
    }
}

} // namespace

TcsvOutputForm::TcsvOutputForm(TPedigreeDataModule *module, TUserDatabase *userDB, QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TcsvOutputForm>())
    , fModule(module)
    , fUserDB(userDB)
{
    fUi->setupUi(this);
    // OK and Cancel only end the dialog; storing the choices and building the lines is left to
    // Execute, which looks at the modal result.
    connect(fUi->OKBtn, &QPushButton::clicked, this, [this] { done(mrOk); });
    connect(fUi->CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kHelpTopic); });
    connect(fUi->ClearAllBtn, &QPushButton::clicked, this, &TcsvOutputForm::ClearAllBtnClick);
    connect(fUi->SelectAllBtn, &QPushButton::clicked, this, &TcsvOutputForm::SelectAllBtnClick);
    connect(fUi->PedClearBitBtn, &QPushButton::clicked, this, &TcsvOutputForm::PedClearBitBtnClick);
    connect(
        fUi->PedSelAllBitBtn, &QPushButton::clicked, this, &TcsvOutputForm::PedSelAllBitBtnClick);
}

TcsvOutputForm::~TcsvOutputForm() = default;

QListWidget *TcsvOutputForm::FieldCheckListBox() const
{
    return fUi->FieldCheckListBox;
}

QTabWidget *TcsvOutputForm::additionalPgCtl() const
{
    return fUi->additionalPgCtl;
}

QListWidget *TcsvOutputForm::ResultsFieldsCheckbox() const
{
    return fUi->ResultsFieldsCheckbox;
}

QListWidget *TcsvOutputForm::ManifestationsFieldsCheckbox() const
{
    return fUi->ManifestationsFieldsCheckbox;
}

// Answers null for an index outside the tabs in use, which includes the -1 that a tab widget
// without pages reports as its current index.
QListWidget *TcsvOutputForm::checkList(int tab) const
{
    return tab >= 0 && tab < nTabs ? checkLists[std::size_t(tab)] : nullptr;
}

// A missing list or a row out of range counts as not ticked, so callers need no range test of
// their own.
bool TcsvOutputForm::checked(const QListWidget *list, int row) const
{
    return list != nullptr && row >= 0 && row < list->count()
           && list->item(row)->checkState() == Qt::Checked;
}

// Quotes a value only when it holds a comma, a quote or a line break, and doubles the quotes
// inside. The text a "b", c becomes "a ""b"", c" with its outer quotes, while a plain word is
// returned unchanged.
QString TcsvOutputForm::csvColumn(const QString &value)
{
    static const QString kSpecial = QStringLiteral(",\"\r\n");
    const bool special =
        std::any_of(value.cbegin(), value.cend(), [](QChar c) { return kSpecial.contains(c); });
    if (!special)
        return value;
    QString quoted = value;
    quoted.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

// Rebuilds the lists from the databases and the settings each time, so it can run again on the
// same form. The lists have to exist before the stored ticks of the user fields are applied. `cut`
// gathers what did not fit, for a single message at the end.
void TcsvOutputForm::FormShow()
{
    QStringList cut;

    // The user tables: those of individuals, with their choosable fields.
    fUi->additionalPgCtl->clear();
    // Clearing the tab widget removes its pages without deleting them, so the old lists are
    // deleted here.
    for (QListWidget *list : checkLists)
        delete list;
    // The pointers are reset at once, since the lists they named are gone and fewer tabs may be
    // made this time.
    checkLists.fill(nullptr);
    fTableList.clear();
    fUserTableNames.clear();
    nTabs = 0;
    // Without a user database, or when it cannot be opened, there are no tabs and the export works
    // with the remaining groups.
    if (fUserDB != nullptr && fUserDB->connect()) {
        // The look-up lists turn coded values into their texts.
        fUserDB->prepare();
        fTableList = fUserDB->connection().database().tables(QSql::Tables);
        for (const TUserTable &table : fUserDB->findUserTables()) {
            if (nTabs >= kMaxTabs)
                break;
            // The list has no parent until addTab hands it to the tab widget; checkLists only
            // refers to it.
            auto *list = new QListWidget;
            list->setObjectName(QStringLiteral("checkList%1").arg(nTabs));
            for (const auto &field : table.fields) {
                // Tested before adding, so a table with exactly kFieldsPerTab fields fits and
                // causes no message.
                if (list->count() >= kFieldsPerTab) {
                    cut << QStringLiteral("the fields of table %1 (%2 shown)")
                               .arg(table.name)
                               .arg(kFieldsPerTab);
                    break;
                }
                addItem(*list, field.second, false);
            }
            fUi->additionalPgCtl->addTab(list, table.name);
            fUserTableNames << table.name;
            checkLists[std::size_t(nTabs)] = list;
            ++nTabs;
        }
    }

    // The standard fields, the diseases and the tests.
    QListWidget &fields = *fUi->FieldCheckListBox;
    fields.clear();
    for (int key = 0; key < kStandardFields; ++key)
        addItem(fields, QString::fromUtf8(kStandardCaptions[std::size_t(key)]), stored(key));
    const TManifestations &diseases = Manifestations();
    // Diseases start at row kStandardFields of the main list, and tests follow after nDiseases
    // more rows. With 25 standard fields and 3 diseases, the first test is in row 28.
    nDiseases = std::min(diseases.numManifestations(), kMaxDiseases);
    if (diseases.numManifestations() > kMaxDiseases)
        cut << QStringLiteral("the diseases (%1 shown)").arg(kMaxDiseases);
    for (int k = 0; k < nDiseases; ++k) {
        const TManifestation *disease = diseases.getManifestation(k);
        // A disease that cannot be fetched still gets a row, with an empty text; leaving it out
        // would shift the rows of the diseases and tests after it.
        addItem(fields,
                disease != nullptr ? disease->description() : QString(),
                stored(kFirstDiseaseKey + k));
    }
    nTests = 0;
    if (fModule != nullptr) {
        TDataConnection &pedigreeDB = fModule->PedigreeDBConnection;
        // A test's settings key comes from its place in this result, so the order by TestID is
        // what ties a stored tick to its test.
        TStatementResult tests =
            pedigreeDB.run(QStringLiteral("SELECT Name FROM Tests ORDER BY TestID;"));
        // After a failed query the errors are shown and nTests stays 0, so the form opens without
        // test columns.
        if (!tests.ok()) {
            showDBErrors(pedigreeDB.connection());
        } else {
            while (tests.query.next()) {
                // The limit is checked after another row was read, so the message appears only
                // when there really is a test that does not fit.
                if (nTests >= kMaxTests) {
                    cut << QStringLiteral("the tests (%1 shown)").arg(kMaxTests);
                    break;
                }
                addItem(fields, tests.query.value(0).toString(), stored(kFirstTestKey + nTests));
                ++nTests;
            }
        }
    }

    fUi->ResultsFieldsCheckbox->clear();
    for (int r = 0; r < kResultFields; ++r)
        addItem(*fUi->ResultsFieldsCheckbox,
                QString::fromUtf8(kResultCaptions[std::size_t(r)]),
                stored(kFirstResultKey + r));
    fUi->ManifestationsFieldsCheckbox->clear();
    for (int m = 0; m < kManifestationFields; ++m)
        addItem(*fUi->ManifestationsFieldsCheckbox,
                QString::fromUtf8(kManifestationCaptions[std::size_t(m)]),
                stored(kFirstManifestationKey + m));

    // The user fields share one flat range of keys, with kFieldsPerTab keys for each tab. If a tab
    // had room for 100 fields, key 203 would be position 3 of tab 2. Keys that have no tab or row
    // at present are passed over. storeChoices computes the same number the other way round.
    for (int key = 0; key < TViewAttributes::kCSVUserFieldCount; ++key) {
        QListWidget *list = checkList(key / kFieldsPerTab);
        const int position = key % kFieldsPerTab;
        if (list != nullptr && position < list->count() && settings().getCSVUserFields(key) == -1)
            list->item(position)->setCheckState(Qt::Checked);
    }

    fUi->HeaderCheckBox->setChecked(settings().CSVHeader());

    // This comes up before the dialog itself, because Execute calls FormShow first.
    if (!cut.isEmpty())
        showMessageDialog(kTitle,
                          QStringLiteral("Some lists are longer than this form can hold."),
                          QStringLiteral("Only the first entries can be chosen of ")
                              + cut.join(QStringLiteral(", ")) + QLatin1Char('.'),
                          cbOK,
                          0,
                          tiInformation);
}

// Appends to `output` without clearing it. When the dialog is not closed with OK it returns false,
// with neither `output` nor the stored choices changed. The pedigree is kept by pointer because
// individualLine needs it for the pedigree number, so it must be set before any line is built.
bool TcsvOutputForm::Execute(QStringList &output, TPedigree &pedigree)
{
    basePedigree = &pedigree;
    FormShow();
    if (presenter().execModal(*this) != mrOk)
        return false;
    storeChoices();
    if (fUi->HeaderCheckBox->isChecked()) {
        const QString header = headerLine();
        if (!header.isEmpty())
            output << header;
    }
    // The user tables are read once ahead of the loop, which spares a query per individual;
    // individualLine only looks rows up in what this call collected.
    readUserRows(pedigree.DBPedigreeID());
    for (int i = 0; i < pedigree.numSymbols(); ++i) {
        const TSymbol *symbol = pedigree.getSymbol(i);
        // Skipped symbols still use up their index, so the sequence numbers in the output can have
        // gaps.
        if (symbol == nullptr || symbol->isDeleted())
            continue;
        const QString line = individualLine(*symbol, i);
        if (!line.isEmpty())
            output << line;
    }
    return true;
}

// Saves the state of the ticks under the keys from which FormShow restores them. The loops cover
// just the tabs, diseases and tests now on the form, so choices stored for others are left as they
// were.
void TcsvOutputForm::storeChoices()
{
    TViewAttributes &choices = settings();
    for (int tab = 0; tab < nTabs; ++tab) {
        const QListWidget *list = checkLists[std::size_t(tab)];
        for (int position = 0; position < list->count(); ++position)
            choices.putCSVUserFields(tab * kFieldsPerTab + position,
                                     checked(list, position) ? -1 : 0);
    }
    const QListWidget *fields = fUi->FieldCheckListBox;
    for (int key = 0; key < kStandardFields; ++key)
        choices.putCSVFields(key, checked(fields, key) ? -1 : 0);
    // The key and the row run in step but start at different numbers: the key at kFirstDiseaseKey,
    // the row at kStandardFields.
    for (int k = 0; k < nDiseases; ++k)
        choices.putCSVFields(kFirstDiseaseKey + k, checked(fields, kStandardFields + k) ? -1 : 0);
    for (int t = 0; t < nTests; ++t)
        choices.putCSVFields(kFirstTestKey + t,
                             checked(fields, kStandardFields + nDiseases + t) ? -1 : 0);
    for (int r = 0; r < kResultFields; ++r)
        choices.putCSVFields(kFirstResultKey + r, checked(fUi->ResultsFieldsCheckbox, r) ? -1 : 0);
    for (int m = 0; m < kManifestationFields; ++m)
        choices.putCSVFields(kFirstManifestationKey + m,
                             checked(fUi->ManifestationsFieldsCheckbox, m) ? -1 : 0);
    choices.setCSVHeader(fUi->HeaderCheckBox->isChecked());
}

// Builds the caption line from the ticks in the lists. A ticked disease or test adds one column
// for each ticked detail, named by both: "X" with the first diagnosis detail becomes "X.Age of
// diagnosis 1". A disease with no detail ticked therefore adds nothing.
QString TcsvOutputForm::headerLine() const
{
    const QListWidget *fields = fUi->FieldCheckListBox;
    QStringList standard;
    for (int key = 0; key < kStandardFields; ++key)
        if (checked(fields, key))
            standard << fields->item(key)->text();
    // The standard captions are fixed texts without commas or quotes, so they can be joined as
    // they are; the names from the databases go through csvColumn.
    QString line = standard.join(QLatin1Char(','));
    for (int tab = 0; tab < nTabs; ++tab) {
        const QListWidget *list = checkLists[std::size_t(tab)];
        for (int position = 0; position < list->count(); ++position) {
            if (!checked(list, position))
                continue;
            // Keeps the line from starting with a comma when no standard field is ticked.
            if (!line.isEmpty())
                line += QLatin1Char(',');
            line += csvColumn(list->item(position)->text());
        }
    }
    for (int k = 0; k < nDiseases; ++k) {
        if (!checked(fields, kStandardFields + k))
            continue;
        for (int m = 0; m < kManifestationFields; ++m)
            if (checked(fUi->ManifestationsFieldsCheckbox, m))
                line += QLatin1Char(',')
                        + csvColumn(fields->item(kStandardFields + k)->text() + QLatin1Char('.')
                                    + QString::fromUtf8(kManifestationCaptions[std::size_t(m)]));
    }
    for (int t = 0; t < nTests; ++t) {
        const int row = kStandardFields + nDiseases + t;
        if (!checked(fields, row))
            continue;
        for (int r = 0; r < kResultFields; ++r)
            if (checked(fUi->ResultsFieldsCheckbox, r))
                line += QLatin1Char(',')
                        + csvColumn(fields->item(row)->text() + QLatin1Char('.')
                                    + QString::fromUtf8(kResultCaptions[std::size_t(r)]));
    }
    return line;
}

// Collects the rows of this pedigree by accession number, one map per tab. The maps are emptied
// first, so rows of an earlier export cannot turn up in this one. A tab with nothing ticked is not
// queried.
void TcsvOutputForm::readUserRows(int pedigreeID)
{
    for (auto &rows : userRows)
        rows.clear();
    if (nTabs == 0 || fUserDB == nullptr)
        return;
    TDataConnection &user = fUserDB->connection();
    for (int tab = 0; tab < nTabs; ++tab) {
        const QListWidget *list = checkLists[std::size_t(tab)];
        bool wanted = false;
        for (int position = 0; position < list->count() && !wanted; ++position)
            wanted = checked(list, position);
        if (!wanted)
            continue;
        // The pedigree number is bound as a parameter, but SQL does not allow that for a table
        // name, which is why the name goes through quotedTable. Forward-only is enough because the
        // loop reads the rows once, from first to last.
        TStatementResult rows =
            user.run(QStringLiteral("SELECT * FROM ") + fUserDB->quotedTable(fUserTableNames[tab])
                         + QStringLiteral(" WHERE PedigreeID = :param0;"),
                     {pedigreeID},
                     eStatementUse::suForwardOnly);
        // A table that cannot be read leaves its map empty: its ticked columns stay in the output
        // without values, and the other tables are still read.
        if (!rows.ok()) {
            showDBErrors(user.connection());
            continue;
        }
        QHash<int, QSqlRecord> &byAccession = userRows[std::size_t(tab)];
        while (rows.query.next()) {
            const QSqlRecord record = rows.query.record();
            bool whole = false;
            // Read as text and trimmed, so " 12 " gives 12, whatever type the column has. Rows
            // whose number is not an integer are left out.
            const int accession =
                record.value(QStringLiteral("AccessionNo")).toString().trimmed().toInt(&whole);
            // When several rows have the same accession number, the first one read is used.
            if (whole && !byAccession.contains(accession))
                byAccession.insert(accession, record);
        }
    }
}

// Builds one individual's line. A ticked column without a value still gets its separator, so that
// the values after it stay under their captions.
QString TcsvOutputForm::individualLine(const TSymbol &symbol, int index) const
{
    const QListWidget *fields = fUi->FieldCheckListBox;
    QString line;
    // Columns are counted, not read off the line: an empty value must not shift the next one.
    int columns = 0;
    for (int key = 0; key < kStandardFields; ++key) {
        if (!checked(fields, key))
            continue;
        QString value = standardValue(*basePedigree, symbol, index, key);
        // Standard values are quoted whatever they contain, so the quotes inside are doubled here
        // without a test for special characters. An empty value still gives a pair of quotes.
        value.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        line += (columns == 0 ? QStringLiteral("\"") : QStringLiteral(", \"")) + value
                + QLatin1Char('"');
        ++columns;
    }

    bool hasID = false;
    const int dbID = symbol.getDBID(PedigreeDB).trimmed().toInt(&hasID);
    for (int tab = 0; tab < nTabs; ++tab) {
        const QListWidget *list = checkLists[std::size_t(tab)];
        // The user rows are found by the individual's database ID. An ID that is not a whole
        // number takes the same path as an individual without a row: the end iterator.
        const auto row =
            hasID ? userRows[std::size_t(tab)].constFind(dbID) : userRows[std::size_t(tab)].cend();
        for (int position = 0; position < list->count(); ++position) {
            if (!checked(list, position))
                continue;
            // The column is counted and separated before the row is tested. Two ticked fields
            // without a row, and nothing before them, give a single comma: two empty columns.
            if (columns++ > 0)
                line += QLatin1Char(',');
            if (row == userRows[std::size_t(tab)].cend())
                continue;
            // The text shown in the list is also the name under which the value is looked up in
            // the record.
            const QString field = list->item(position)->text();
            line += csvColumn(fUserDB->checkUserDBForListText(field, row->value(field).toString()));
        }
    }

    for (int k = 0; k < nDiseases; ++k) {
        if (!checked(fields, kStandardFields + k))
            continue;
        const TIndManifestation *entry = nullptr;
        // Stops at the first entry whose ID equals the disease's position in the list. If there is
        // none, `entry` stays null and the loop below writes only the separators.
        for (int d = 0; d < symbol.numManifestations() && entry == nullptr; ++d) {
            const TIndManifestation *candidate = symbol.getManifestation(d);
            if (candidate != nullptr && candidate->ID() == k)
                entry = candidate;
        }
        for (int m = 0; m < kManifestationFields; ++m) {
            if (!checked(fUi->ManifestationsFieldsCheckbox, m))
                continue;
            line += QLatin1Char(',');
            if (entry != nullptr)
                line += csvColumn(diagnosisValue(*entry, m));
        }
    }

    for (int t = 0; t < nTests; ++t) {
        const int row = kStandardFields + nDiseases + t;
        if (!checked(fields, row))
            continue;
        // Results are matched by the test's name as shown in the list, and the first match is
        // used.
        const QString name = fields->item(row)->text();
        const TTestResult *result = nullptr;
        for (const auto &candidate : symbol.testResults())
            if (candidate && candidate->ttTest == name) {
                result = candidate.get();
                break;
            }
        for (int r = 0; r < kResultFields; ++r) {
            if (!checked(fUi->ResultsFieldsCheckbox, r))
                continue;
            // Written before the result is tested, so a test the individual lacks takes up as many
            // columns as one with a result.
            line += QLatin1Char(',');
            if (result != nullptr)
                line += csvColumn(resultValue(*result, r));
        }
    }
    return line;
}

// Works on the tab in front only; the ticks on other tabs stay. Without tabs nothing happens.
void TcsvOutputForm::ClearAllBtnClick()
{
    const int tab = fUi->additionalPgCtl->currentIndex();
    if (QListWidget *list = checkList(tab))
        checkAll(list, list->count(), false);
}

void TcsvOutputForm::SelectAllBtnClick()
{
    const int tab = fUi->additionalPgCtl->currentIndex();
    if (QListWidget *list = checkList(tab))
        checkAll(list, list->count(), true);
}

// Reaches only the standard fields at the head of the list; the ticks of the diseases and tests
// below them are kept.
void TcsvOutputForm::PedClearBitBtnClick()
{
    checkAll(fUi->FieldCheckListBox, kStandardFields, false);
}

void TcsvOutputForm::PedSelAllBitBtnClick()
{
    checkAll(fUi->FieldCheckListBox, kStandardFields, true);
}
