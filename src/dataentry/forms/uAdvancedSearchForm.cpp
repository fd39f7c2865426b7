/*
 * Runs a wizard that turns the values in its controls into an SQL statement, kept in AFQuery with
 * the parameter values in Params, and either hands it to the caller by closing with mrOk or
 * previews its rows as a report. The click handlers take a snapshot with pages(), pass it to a
 * builder, and store the result through putStatement. RunType decides which pages, buttons and
 * query types are offered, so it must be set before showWizard, whose FormShow does the arranging.
 * Settings are read once at construction, put into the controls on showing and written back on
 * closing, with fClosed making sure that one showing is saved once.
 */
#include "dataentry/forms/uAdvancedSearchForm.h"

#include "database/uLibraryDBSource.h"
#include "database/uPedigreeDB.h"
#include "database/uPedigreeDataModule.h"
#include "database/uTestResultQueries.h"
#include "database/uUserTables.h"
#include "dataentry/forms/uLoadQueryForm.h"
#include "dataentry/forms/uReportFormatForm.h"
#include "dataentry/forms/uSaveQueryForm.h"
#include "dataentry/uUserQueries.h"
#include "foundation/forms/uDateOrderHint.h"
#include "foundation/uCurrentUser.h"
#include "foundation/uDBErrors.h"
#include "foundation/uDateDisplay.h"
#include "foundation/uHelp.h"
#include "foundation/uIniFile.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uSettingsFiles.h"
#include "ui_uAdvancedSearchForm.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QSyntaxHighlighter>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// readSettings and writeSettings share this section name, and each key is spelled out again in
// both; a key changed in only one of them loses the user's saved value.
const QString kSection = QStringLiteral("Advanced search");
const QString kLike = QStringLiteral("like");
const QString kIncludes = QStringLiteral("Includes");
// The position is the meaning: the chosen index is saved in the settings and passed to the
// builder, and PedFieldCBChange takes index 1, "ranges from", as the sign to show a second value.
// "like" follows at 4 and "Includes" at 5, so new entries must not shift these.
const QStringList kBaseContents = {QStringLiteral("equal to"),
                                   QStringLiteral("ranges from"),
                                   QStringLiteral("less than"),
                                   QStringLiteral("greater than")};

/** The query types in their full order; the run types leave some out. */
enum TQueryKind { qkOne, qkTwo, qkPedigree, qkTests, qkGeneralSql, qkIndividuals, qkSelectAll };
// Indexed by TQueryKind, so both must keep the same order: qkTests is 3 and picks "Test results".
const QStringList kQueryTypes = {QStringLiteral("A single diagnosis"),
                                 QStringLiteral("Two diagnoses"),
                                 QStringLiteral("Pedigree characteristics"),
                                 QStringLiteral("Test results"),
                                 QStringLiteral("General SQL Queries"),
                                 QStringLiteral("List of individuals"),
                                 QStringLiteral("Select all pedigrees")};

/** Help topics by page. */
constexpr int kPageHelp[TAdvancedSearchForm::kPageCount] = {305, 307, 308, 309, 308, 306, 308, 305};
// Topic of the wizard's own Help button, whatever page is open; the help buttons on the pages go
// through kPageHelp instead.
constexpr int kWizardHelp = 305;

const QString kIndividualsOnlyInReports = QStringLiteral("This page is only available in reports");

// The clipboard also carries text inside the form: the list clicks put a name here and
// pasteIntoMemo takes it from there.
void putOnClipboard(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

// The plain-language message of runReportQuery, shown without a connection and also after the
// database's own error when a statement fails.
void showInvalidInput(QWidget *owner)
{
    showMessageDialog(QStringLiteral("Advanced search"),
                      QStringLiteral("Invalid input"),
                      QStringLiteral("The information you entered created an error. Please try "
                                     "again."),
                      0,
                      0,
                      tiInformation,
                      owner,
                      QStringLiteral("Try again"));
}

/** The general-SQL memo's styling: keywords, quoted texts and the statement's parameters. */
class TSqlHighlighter final : public QSyntaxHighlighter
{
public:
    // The word boundaries keep a keyword from matching inside a longer name, so ORDER is not
    // coloured in ORDERS. Keywords and parameters match in either case.
    explicit TSqlHighlighter(QTextDocument *document)
        : QSyntaxHighlighter(document)
        , fKeyword(QStringLiteral("\\b(SELECT|FROM|WHERE|ORDER|GROUP|BY|HAVING|AS|AND|OR|NOT|IN|"
                                  "IS|NULL|LIKE|BETWEEN|INNER|LEFT|RIGHT|OUTER|JOIN|ON|DISTINCT|"
                                  "CASE|WHEN|THEN|ELSE|END|COUNT|ASC|DESC|UNION)\\b"),
                   QRegularExpression::CaseInsensitiveOption)
        , fQuoted(QStringLiteral("'[^']*'|\"[^\"]*\""))
        , fParameter(QStringLiteral(":param\\d+"), QRegularExpression::CaseInsensitiveOption)
    {
        fKeywordFormat.setForeground(QColor(0x00, 0x00, 0x80));
        fKeywordFormat.setFontWeight(QFont::Bold);
        fQuotedFormat.setForeground(QColor(0x80, 0x00, 0x00));
        fParameterFormat.setForeground(QColor(0x00, 0x80, 0x00));
    }

protected:
    // Qt calls this for one line of the memo at a time and no state is carried to the next, so a
    // quoted text is coloured only when both its quotes are on the same line.
    void highlightBlock(const QString &text) override
    {
        // Later rules win: a keyword inside quotes is text.
        const std::pair<const QRegularExpression &, const QTextCharFormat &> rules[] = {
            {fKeyword, fKeywordFormat}, {fParameter, fParameterFormat}, {fQuoted, fQuotedFormat}};
        for (const auto &[rule, format] : rules) {
            // setFormat replaces what an earlier rule gave the same characters. In 'a AND b' the
            // keyword rule first makes AND bold blue, then the quote rule recolours the whole
            // stretch, so the order of the rules array matters.
            for (auto matches = rule.globalMatch(text); matches.hasNext();) {
                const QRegularExpressionMatch match = matches.next();
                setFormat(int(match.capturedStart()), int(match.capturedLength()), format);
            }
        }
    }

private:
    QRegularExpression fKeyword, fQuoted, fParameter;
    QTextCharFormat fKeywordFormat, fQuotedFormat, fParameterFormat;
};

/** One diagnosis-count condition as its controls hold it; page 2 has no upper age. */
TDiagnosisCountValues diagnosisCount(const QComboBox &sex,
                                     const QComboBox &ageType,
                                     const QLineEdit &number,
                                     const QLineEdit &age,
                                     const QLineEdit *upperAge,
                                     const QComboBox &diagnosis)
{
    // Sex and age type travel as list positions, while the number and ages stay exactly as typed,
    // unchecked. The diagnosis goes by its shown name, not by the id that fillDiagnosisLists
    // stores with each item.
    TDiagnosisCountValues values;
    values.sex = sex.currentIndex();
    values.ageType = ageType.currentIndex();
    values.number = number.text();
    values.age = age.text();
    values.upperAge = upperAge ? upperAge->text() : QString();
    values.diagnosis = diagnosis.currentText();
    return values;
}

// Gives the rows from top to bottom, not in the order they were clicked. For the group list a row
// is also the group's number.
QList<int> selectedRows(const QListWidget &list)
{
    QList<int> rows;
    for (int row = 0; row < list.count(); ++row)
        if (list.item(row)->isSelected())
            rows << row;
    return rows;
}

} // namespace

// RunType is not known yet at this point, so the constructor sets up only what does not depend on
// it and leaves the pages and query buttons to FormShow.
TAdvancedSearchForm::TAdvancedSearchForm(TDataConnection *connection,
                                         eDateTypes storedDateOrder,
                                         QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TAdvancedSearchForm>())
    , fConnection(connection)
    , fDateOrder(storedDateOrder)
{
    fUi->setupUi(this);
    Ui::TAdvancedSearchForm &ui = *fUi;
    fEnabled.fill(true);
    for (QDateEdit *picker : {ui.dtp1, ui.dtp2}) {
        // FormClose saves a picker's text in this pattern and restoreValues parses it with the
        // same one, so the two must stay in step.
        picker->setDisplayFormat(shownDatePattern());
        picker->setDate(QDate::currentDate());
        showDateOrderBeside(picker);
    }
    // The position in this list is the field's number for pedFieldKind, the builder and the saved
    // settings. Sorting the box or adding an entry in front would point them at other fields.
    for (const QString &field : pedigreeFieldNames())
        ui.PedFieldCB->addItem(field);
    setContentsChoices(kBaseContents + QStringList{kLike}, 0);
    // The highlighter becomes a child of the memo's document, which deletes it; the form keeps no
    // pointer.
    new TSqlHighlighter(ui.SQLMemo->document());

    // 1., 2. (the lists are members), 3.
    readSettings();
    // Groups are read once for the life of the form, unlike the diagnoses, read on every showing,
    // and the tests, read each time their page is entered.
    fillGroupList();
    // 4. The reports run on the connection given.

    // Navigation.
    connect(ui.StartBtn, &QPushButton::clicked, this, [this] { goToPage(nextEnabledPage(-1, 1)); });
    // The search for a page leaves out its starting point, so beginning one past the end lets the
    // last page itself be found.
    connect(ui.LastBtn, &QPushButton::clicked, this, [this] {
        goToPage(nextEnabledPage(kPageCount, -1));
    });
    connect(ui.BackBtn, &QPushButton::clicked, this, &TAdvancedSearchForm::BackBtnClick);
    connect(ui.NextBtn, &QPushButton::clicked, this, &TAdvancedSearchForm::NextBtnClick);
    // Cancelling also goes through done, so the values typed so far are saved.
    connect(ui.CancelBtn, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(ui.btnCancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(ui.HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(kWizardHelp); });
    // Rows of the route map stand for pages one to one, which arrangeForRunType guarantees by
    // adding a row for every page.
    connect(ui.RouteMap, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        const int page = fUi->RouteMap->row(item);
        if (page != currentPage())
            goToPage(page);
    });
    for (QPushButton *help : {ui.QueryHelpBtn,
                              ui.Help1Btn,
                              ui.Help2Btn,
                              ui.Help3Btn,
                              ui.Help4Btn,
                              ui.Help5Btn,
                              ui.Help6Btn})
        connect(help, &QPushButton::clicked, this, &TAdvancedSearchForm::showHelp);

    // The age types.
    connect(ui.ageType1CB, &QComboBox::currentIndexChanged, this, [this] { ageType1Change(); });
    connect(ui.ageType2aCB, &QComboBox::currentIndexChanged, this, [this] { ageType2Change(); });
    connect(ui.ageType2bCB, &QComboBox::currentIndexChanged, this, [this] { ageType2Change(); });
    connect(ui.IndAgeTypeCB, &QComboBox::currentIndexChanged, this, [this] { ageType6Change(); });
    // restoreValues blocks this signal while it sets the field, because the handler would
    // otherwise run on half-restored values.
    connect(ui.PedFieldCB, &QComboBox::currentIndexChanged, this, [this] { PedFieldCBChange(); });

    // The pages' buttons.
    const std::array<QPushButton *, 3> runButtons = {
        ui.RunQuery1Btn, ui.RunQuery2Btn, ui.RunQuery3Btn};
    const std::array<QPushButton *, 3> viewButtons = {
        ui.ViewSQL1Btn, ui.ViewSQL2Btn, ui.ViewSQL3Btn};
    const std::array<QPushButton *, 3> reportButtons = {
        ui.Diag1ReportBtn, ui.Diag2ReportBtn, ui.CreatePedReportBtn};
    for (int i = 0; i < 3; ++i) {
        // The three button arrays are in page order, so i = 0 serves page 1 and i = 2 serves page
        // 3. The lambdas capture the number by value because the loop variable is gone when they
        // run.
        const int page = i + 1;
        connect(runButtons[i], &QPushButton::clicked, this, [this, page] { RunQueryClick(page); });
        connect(viewButtons[i], &QPushButton::clicked, this, [this, page] { ViewSQLClick(page); });
        connect(reportButtons[i], &QPushButton::clicked, this, [this, page] {
            SearchReportBtnClick(page);
        });
    }
    connect(ui.CreateIndReportBtn,
            &QPushButton::clicked,
            this,
            &TAdvancedSearchForm::CreateIndReportBtnClick);
    connect(ui.CreateIndReport6Btn,
            &QPushButton::clicked,
            this,
            &TAdvancedSearchForm::CreateIndReportBtnClick);
    connect(ui.btnOtherCreateReport,
            &QPushButton::clicked,
            this,
            &TAdvancedSearchForm::btnOtherCreateReportClick);
    connect(ui.btnFormat, &QPushButton::clicked, this, &TAdvancedSearchForm::btnFormatClick);
    connect(ui.btnSaveQuery, &QPushButton::clicked, this, &TAdvancedSearchForm::btnSaveQueryClick);
    connect(ui.btnLoadQuery, &QPushButton::clicked, this, &TAdvancedSearchForm::btnLoadQueryClick);
    connect(ui.btnClear, &QPushButton::clicked, this, &TAdvancedSearchForm::btnClearClick);

    // Page 5's lists.
    connect(ui.lstTables, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        tableClick(item->text());
    });
    // The table is copied again before pasting, since pasteIntoMemo inserts whatever the clipboard
    // holds at that moment.
    connect(ui.lstTables, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        tableClick(item->text());
        pasteIntoMemo(false);
    });
    connect(ui.lstFields, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        fieldClick(item->text());
    });
    // Fields are pasted with a trailing comma so that several can be double-clicked in a row into
    // a SELECT list; tables and relations go in without one.
    connect(ui.lstFields, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        fieldClick(item->text());
        pasteIntoMemo(true);
    });
    connect(ui.lstRelations, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        relationClick(fUi->lstRelations->row(item));
    });
    connect(ui.lstRelations, &QListWidget::itemDoubleClicked, this, [this](QListWidgetItem *item) {
        relationClick(fUi->lstRelations->row(item));
        pasteIntoMemo(false);
    });
}

// Defined here because the unique_ptr member needs the complete Ui class to delete it.
TAdvancedSearchForm::~TAdvancedSearchForm() = default;

// ---- settings ----

void TAdvancedSearchForm::readSettings()
{
    // Values go into members, not controls, because the diagnosis lists are still empty during
    // construction; restoreValues moves them over once the lists are filled.
    const TMemIniFile &file = settingsFiles().secondUserSettings();
    const auto text = [&file](const char *key, const QString &fallback) {
        return file.ReadString(kSection, QString::fromLatin1(key), fallback);
    };
    const auto number = [&file](const char *key, int fallback) {
        return file.ReadInteger(kSection, QString::fromLatin1(key), fallback);
    };
    // These defaults apply only where a key is missing; a key stored with other text is taken as
    // it is.
    const QString two = QStringLiteral("2");
    const QString age = QStringLiteral("65");
    TDiagnosisCountValues &one = fSettings.one;
    one.diagnosis = text("Diagnosis1", QString());
    one.sex = number("Sexes1", 0);
    one.number = text("Num1", two);
    one.ageType = number("AgeType1", 1);
    one.age = text("Age1", age);
    // "Age2" is the upper age of page 1. The ages of page 2 are under "Age2a" and "Age2b".
    one.upperAge = text("Age2", age);
    // The suffix completes the key, so "a" reads "Diagnosis2a", "Sexes2a", "Num2a" and so on into
    // twoA. The upper age is left alone, as this page has no range.
    for (auto [half, suffix] : {std::pair{&fSettings.twoA, "a"}, std::pair{&fSettings.twoB, "b"}}) {
        const QByteArray s(suffix);
        half->diagnosis = text(("Diagnosis2" + s).constData(), QString());
        half->sex = number(("Sexes2" + s).constData(), 0);
        half->number = text(("Num2" + s).constData(), two);
        half->ageType = number(("AgeType2" + s).constData(), 1);
        half->age = text(("Age2" + s).constData(), age);
    }
    fSettingsField = number("Ped fields", 0);
    fSettingsContents = number("Contents", 0);
    fFieldContents1 = text("Field contents 1", QString());
    fFieldContents2 = text("Field contents 2", QString());
    fIndAgeType = number("IndAge", 0);
    fIndAge1 = text("indAge1", QString());
    fIndAge2 = text("indAge2", QString());
}

// Reads the controls directly, so FormClose must first have moved dates, sizes and truth values
// into the text edits. The result of the final UpdateFile is discarded, and closing goes on
// whatever it returns.
void TAdvancedSearchForm::writeSettings()
{
    const Ui::TAdvancedSearchForm &ui = *fUi;
    TMemIniFile &file = settingsFiles().secondUserSettings();
    const auto text = [&file](const QString &key, const QString &value) {
        file.WriteString(kSection, key, value);
    };
    const auto number = [&file](const QString &key, int value) {
        file.WriteInteger(kSection, key, value);
    };
    text(QStringLiteral("Diagnosis1"), ui.Diagnosis1CB->currentText());
    number(QStringLiteral("Sexes1"), ui.sex1CB->currentIndex());
    text(QStringLiteral("Num1"), ui.M1EB->text());
    number(QStringLiteral("AgeType1"), ui.ageType1CB->currentIndex());
    text(QStringLiteral("Age1"), ui.Age1EB->text());
    text(QStringLiteral("Age2"), ui.age2EB->text());
    text(QStringLiteral("Diagnosis2a"), ui.Diagnosis2aCB->currentText());
    text(QStringLiteral("Diagnosis2b"), ui.Diagnosis2bCB->currentText());
    number(QStringLiteral("Sexes2a"), ui.sex2aCB->currentIndex());
    number(QStringLiteral("Sexes2b"), ui.sex2bCB->currentIndex());
    text(QStringLiteral("Num2a"), ui.Num2aEB->text());
    text(QStringLiteral("Num2b"), ui.Num2bEB->text());
    number(QStringLiteral("AgeType2a"), ui.ageType2aCB->currentIndex());
    number(QStringLiteral("AgeType2b"), ui.ageType2bCB->currentIndex());
    text(QStringLiteral("Age2a"), ui.Age2aEB->text());
    text(QStringLiteral("Age2b"), ui.Age2bEB->text());
    number(QStringLiteral("Ped fields"), ui.PedFieldCB->currentIndex());
    // This is -1 when no choice is ticked; restoreValues turns that, like a number past the end,
    // into the first choice.
    number(QStringLiteral("Contents"), contentsChoice());
    text(QStringLiteral("Field contents 1"), ui.edt1->text());
    text(QStringLiteral("Field contents 2"), ui.edt2->text());
    number(QStringLiteral("IndAge"), ui.IndAgeTypeCB->currentIndex());
    text(QStringLiteral("indAge1"), ui.IndAge1EB->text());
    text(QStringLiteral("indAge2"), ui.IndAge2EB->text());
    (void)file.UpdateFile();
}

// Must run while the controls still hold the user's values. It sets fClosed last, which keeps done
// and showWizard from saving a second time.
void TAdvancedSearchForm::FormClose()
{
    Ui::TAdvancedSearchForm &ui = *fUi;
    // The special kinds keep their values in the text edits.
    switch (pedFieldKind(std::max(0, ui.PedFieldCB->currentIndex()))) {
    // Only two text settings exist for the field's values, so pickers, spin boxes and truth
    // buttons are written into the same edits, and restoreValues converts them back by the field's
    // kind.
    case TPedFieldKind::Date:
        ui.edt1->setText(ui.dtp1->text());
        ui.edt2->setText(ui.dtp2->text());
        break;
    case TPedFieldKind::Size:
        ui.edt1->setText(ui.spn1->text());
        ui.edt2->setText(ui.spn2->text());
        break;
    // A truth value is kept as "1" or "0", the form that restoreValues compares with.
    case TPedFieldKind::Boolean:
        ui.edt1->setText(QString::number(ui.True1Btn->isChecked() ? 1 : 0));
        ui.edt2->setText(QString::number(ui.True2Btn->isChecked() ? 1 : 0));
        break;
    // A text field already has its values in the edits. The selected groups are not among the
    // saved settings.
    case TPedFieldKind::Groups:
    case TPedFieldKind::Text:
        break;
    }
    writeSettings();
    fClosed = true;
}

// QDialog's accept, reject and Escape end here as well as the form's own buttons, so this one
// override covers them. Saving comes before the base class hides the dialog.
void TAdvancedSearchForm::done(int result)
{
    if (!fClosed)
        FormClose();
    QDialog::done(result);
}

// ---- lists read from the database ----

void TAdvancedSearchForm::fillGroupList()
{
    QListWidget &list = *fUi->lstGroups;
    list.clear();
    // The 32 plain numbers are put in first, so the list can be used without a connection or after
    // a failed read, and row n is group n in either case.
    for (int group = 0; group < 32; ++group)
        list.addItem(QString::number(group));
    if (!fConnection)
        return;
    const std::optional<QList<TUserGroupRow>> groups = readUserGroups(*fConnection);
    if (!groups) {
        showDBErrors(fConnection->connection());
        return;
    }
    for (const TUserGroupRow &row : *groups) {
        // The list has rows 0 to 31 only; for another number item() would return null and the call
        // on it would crash.
        if (row.groupID < 0 || row.groupID > 31)
            continue;
        // Without a name, or with one that just repeats the number, the row keeps its plain
        // number.
        const QString number = QString::number(row.groupID);
        if (row.name.isEmpty() || row.name == number)
            continue;
        // Builds columns by padding to 4 and 10 characters: group 3 named "Twins" starts with "3",
        // three spaces, "Twins" and five spaces, then the description. Longer names are not cut,
        // they push the description right. pages() hands this same text on in groupTexts.
        list.item(int(row.groupID))
            ->setText(number.leftJustified(4) + row.name.leftJustified(10) + row.description);
    }
}

void TAdvancedSearchForm::fillDiagnosisLists()
{
    Ui::TAdvancedSearchForm &ui = *fUi;
    const std::array<QComboBox *, 3> lists = {ui.Diagnosis1CB, ui.Diagnosis2aCB, ui.Diagnosis2bCB};
    // Emptied before anything can fail, so that a repeated showing does not double the entries and
    // a failed read leaves empty lists instead of old ones.
    for (QComboBox *list : lists)
        list->clear();
    if (!fConnection)
        return;
    // One forward pass fills the three boxes together, which is why a forward-only result is
    // enough.
    TStatementResult read = fConnection->run(
        QStringLiteral("SELECT ManifestationID, Name FROM Manifestations ORDER BY Name;"),
        {},
        eStatementUse::suForwardOnly);
    if (!read.ok()) {
        showDBErrors(fConnection->connection());
        return;
    }
    while (read.query.next()) {
        const QVariant id = read.query.value(0);
        const QString name = read.query.value(1).toString();
        for (QComboBox *list : lists)
            list->addItem(name, id);
    }
}

// enterPage calls this on each visit to the tests page, so tests selected on an earlier visit are
// no longer selected.
void TAdvancedSearchForm::fillTestList()
{
    QListWidget &list = *fUi->lstTests;
    list.clear();
    if (!fConnection)
        return;
    TStatementResult read = fConnection->run(testListStatement(), {}, eStatementUse::suForwardOnly);
    if (!read.ok()) {
        showDBErrors(fConnection->connection());
        return;
    }
    // The statement is written elsewhere, so the column is found by its name and its position is
    // not relied on.
    const int name = read.query.record().indexOf(QStringLiteral("Name"));
    while (read.query.next())
        list.addItem(read.query.value(name).toString());
}

// ---- showing ----

void TAdvancedSearchForm::FormShow()
{
    // The steps below depend on each other: restoreValues looks up diagnoses in lists that must be
    // filled first, and PedFieldCBChange needs the field and choice it has restored. Clearing
    // fClosed lets this showing be saved when it ends.
    fClosed = false;
    // 1.
    fillDiagnosisLists();
    // 2.
    restoreValues();
    // 3., 5.
    arrangeForRunType();
    // 4.
    PedFieldCBChange();
    // Otherwise Back could lead to a page visited in an earlier showing.
    fHistory.clear();
    // In an edit run the query-type page is disabled, so the wizard opens on the pedigree page.
    const int first = RunType == asfEdit ? int(pgPedigree) : int(pgQueryType);
    fUi->Pages->setCurrentIndex(first);
    // goToPage is not used here: it does nothing when the page is already the current one, and it
    // would add a page to the history that the user did not visit.
    enterPage(first);
    updateButtons();
}

// Returns the dialog's result; after mrOk the caller finds the statement in AFQuery and Params.
// The check after the modal run saves the settings if the dialog ended without passing through
// done.
int TAdvancedSearchForm::showWizard()
{
    FormShow();
    const int result = presenter().execModal(*this);
    if (!fClosed)
        FormClose();
    return result;
}

void TAdvancedSearchForm::restoreValues()
{
    Ui::TAdvancedSearchForm &ui = *fUi;
    // A saved position that no longer fits falls back to the first entry: 7 in a list of four
    // becomes 0, as does a negative number.
    const auto choose = [](QComboBox *list, int index) {
        list->setCurrentIndex(index >= 0 && index < list->count() ? index : 0);
    };
    // A diagnosis no longer in the database gives -1 from findText and leaves the box without a
    // selection, which is better than silently picking a different one.
    const auto diagnosis = [](QComboBox *list, const QString &name) {
        list->setCurrentIndex(list->findText(name));
    };
    const TDiagnosisCountValues &one = fSettings.one;
    diagnosis(ui.Diagnosis1CB, one.diagnosis);
    choose(ui.sex1CB, one.sex);
    ui.M1EB->setText(one.number);
    choose(ui.ageType1CB, one.ageType);
    ui.Age1EB->setText(one.age);
    ui.age2EB->setText(one.upperAge);
    diagnosis(ui.Diagnosis2aCB, fSettings.twoA.diagnosis);
    diagnosis(ui.Diagnosis2bCB, fSettings.twoB.diagnosis);
    choose(ui.sex2aCB, fSettings.twoA.sex);
    choose(ui.sex2bCB, fSettings.twoB.sex);
    ui.Num2aEB->setText(fSettings.twoA.number);
    ui.Num2bEB->setText(fSettings.twoB.number);
    choose(ui.ageType2aCB, fSettings.twoA.ageType);
    choose(ui.ageType2bCB, fSettings.twoB.ageType);
    ui.Age2aEB->setText(fSettings.twoA.age);
    ui.Age2bEB->setText(fSettings.twoB.age);

    {
        const QSignalBlocker quiet(ui.PedFieldCB);
        choose(ui.PedFieldCB, fSettingsField);
    }
    // Uses the choices now on the page, not yet fitted to the field. A saved 5, "Includes", is
    // beyond the initial five choices and becomes 0 here; PedFieldCBChange then selects "Includes"
    // again if the field is the groups kind.
    const QStringList choices = contentsChoices();
    setContentsChoices(
        choices,
        fSettingsContents >= 0 && fSettingsContents < choices.size() ? fSettingsContents : 0);
    ui.edt1->setText(fFieldContents1);
    ui.edt2->setText(fFieldContents2);
    // The special kinds read their values back from the texts they were kept in.
    const std::array<QString, 2> kept = {fFieldContents1, fFieldContents2};
    const std::array<QDateEdit *, 2> pickers = {ui.dtp1, ui.dtp2};
    const std::array<QSpinBox *, 2> spins = {ui.spn1, ui.spn2};
    const std::array<QRadioButton *, 2> truths = {ui.True1Btn, ui.True2Btn};
    const std::array<QRadioButton *, 2> falsehoods = {ui.False1Btn, ui.False2Btn};
    switch (pedFieldKind(ui.PedFieldCB->currentIndex())) {
    case TPedFieldKind::Date:
        for (int i = 0; i < 2; ++i) {
            // Text that does not parse, such as an empty setting or a date saved in another
            // pattern, leaves the picker on the date it has.
            const QDate day = QDate::fromString(kept[i], shownDatePattern());
            if (day.isValid())
                pickers[i]->setDate(day);
        }
        break;
    case TPedFieldKind::Size:
        for (int i = 0; i < 2; ++i) {
            // The flag separates a saved 0 from text that is no number; the latter leaves the spin
            // box alone.
            bool ok = false;
            const int size = kept[i].toInt(&ok);
            if (ok)
                spins[i]->setValue(size);
        }
        break;
    case TPedFieldKind::Boolean:
        // Everything other than "1", an empty setting included, ticks the false button.
        for (int i = 0; i < 2; ++i)
            (kept[i] == QStringLiteral("1") ? truths[i] : falsehoods[i])->setChecked(true);
        break;
    case TPedFieldKind::Groups:
    case TPedFieldKind::Text:
        break;
    }

    choose(ui.IndAgeTypeCB, fIndAgeType);
    ui.IndAge1EB->setText(fIndAge1);
    ui.IndAge2EB->setText(fIndAge2);
    // Called outright because a combo box signals only a real change: restoring the index it
    // already has would leave the age fields shown or hidden as before.
    ageType1Change();
    ageType2Change();
    ageType6Change();
}

void TAdvancedSearchForm::arrangeForRunType()
{
    Ui::TAdvancedSearchForm &ui = *fUi;
    // Pages and query types are worked out afresh on each showing, but buttons hidden below are
    // not shown again, so one form should keep one RunType.
    fEnabled.fill(true);
    const auto disable = [this](std::initializer_list<TPage> pages) {
        for (TPage page : pages)
            fEnabled[std::size_t(page)] = false;
    };
    // Starts with every kind in TQueryKind order; the cases below only take kinds out, which
    // preserves that order.
    QList<int> kinds = {
        qkOne, qkTwo, qkPedigree, qkTests, qkGeneralSql, qkIndividuals, qkSelectAll};
    switch (RunType) {
    case asfReport:
        for (QPushButton *button : {ui.RunQuery1Btn,
                                    ui.RunQuery2Btn,
                                    ui.RunQuery3Btn,
                                    ui.ViewSQL1Btn,
                                    ui.ViewSQL2Btn,
                                    ui.ViewSQL3Btn})
            button->hide();
        disable({pgSqlView});
        kinds.removeAll(qkSelectAll);
        // Keeps the page out of reach for users who are not administrators. buildGeneralSql checks
        // again before a statement is run.
        if (!generalSqlAllowed()) {
            disable({pgGeneralSql});
            kinds.removeAll(qkGeneralSql);
        }
        break;
    // A search ends by handing its statement to the caller, so the report buttons and the pages
    // that only lead to reports are taken away.
    case asfSearch:
        for (QPushButton *button : {ui.Diag1ReportBtn, ui.Diag2ReportBtn, ui.CreatePedReportBtn})
            button->hide();
        disable({pgTestResults, pgGeneralSql, pgIndividuals});
        ui.CreateIndReport6Btn->setEnabled(false);
        kinds.removeAll(qkTests);
        kinds.removeAll(qkGeneralSql);
        kinds.removeAll(qkIndividuals);
        break;
    // The query types are left complete here because the page that shows them is itself disabled.
    case asfEdit:
        for (QPushButton *button : {ui.RunQuery1Btn, ui.RunQuery2Btn, ui.RunQuery3Btn})
            button->hide();
        for (QPushButton *button : {ui.Diag1ReportBtn, ui.Diag2ReportBtn, ui.CreatePedReportBtn})
            button->setText(QStringLiteral("Edit..."));
        disable({pgQueryType,
                 pgOneDiagnosis,
                 pgTwoDiagnoses,
                 pgTestResults,
                 pgGeneralSql,
                 pgIndividuals});
        ui.IndividualsPageTitle->setText(kIndividualsOnlyInReports);
        ui.CreateIndReport6Btn->setEnabled(false);
        break;
    }

    // The route map lists every page's title; a disabled page is greyed.
    ui.RouteMap->clear();
    // A title is found by name, the page's object name followed by "Title". A page without such a
    // label still gets an empty row, so that row numbers stay equal to page numbers.
    for (int page = 0; page < kPageCount; ++page) {
        const auto *title = ui.Pages->widget(page)->findChild<QLabel *>(
            ui.Pages->widget(page)->objectName() + QStringLiteral("Title"));
        auto *item = new QListWidgetItem(title ? title->text() : QString(), ui.RouteMap);
        if (!fEnabled[std::size_t(page)])
            item->setFlags(item->flags() & ~(Qt::ItemIsEnabled | Qt::ItemIsSelectable));
    }
    // Hidden for an edit run, where most pages are disabled and the work happens on the pedigree
    // page.
    ui.RouteMap->setVisible(RunType != asfEdit);

    // The query types.
    for (QRadioButton *button : std::as_const(fQueryButtons))
        delete button;
    // Deleting at once is possible because this runs on showing the form, not from a click on one
    // of these buttons; setContentsChoices has to be more careful.
    fQueryButtons.clear();
    // Maps a button's position to its kind, since the two differ by run type: position 3 is
    // qkTests in a report but qkSelectAll in a search.
    fQueryKinds = kinds;
    for (int position = 0; position < kinds.size(); ++position) {
        auto *button = new QRadioButton(kQueryTypes[kinds[position]], ui.QueryRG);
        ui.QueryRGLayout->addWidget(button);
        // clicked comes from a click and not from setChecked, so QueryRGClick can tick the button
        // without calling itself again.
        connect(button, &QRadioButton::clicked, this, [this, position] { QueryRGClick(position); });
        fQueryButtons << button;
    }
}

// The texts are in button order, so an index in this list can be passed to QueryRGClick.
QStringList TAdvancedSearchForm::queryTypes() const
{
    QStringList types;
    for (const QRadioButton *button : fQueryButtons)
        types << button->text();
    return types;
}

// Takes a position among the offered types, not a TQueryKind. Ticking the button matters when the
// call does not come from a click on it.
void TAdvancedSearchForm::QueryRGClick(int position)
{
    if (position < 0 || position >= fQueryKinds.size())
        return;
    if (position < fQueryButtons.size())
        fQueryButtons[position]->setChecked(true);
    switch (fQueryKinds[position]) {
    case qkOne:
        goToPage(pgOneDiagnosis);
        return;
    case qkTwo:
        goToPage(pgTwoDiagnoses);
        return;
    case qkPedigree:
        goToPage(pgPedigree);
        return;
    case qkTests:
        goToPage(pgTestResults);
        return;
    case qkGeneralSql:
        goToPage(pgGeneralSql);
        return;
    case qkIndividuals:
        goToPage(pgIndividuals);
        return;
    case qkSelectAll:
        // A report leaves this type out of its list; should it arrive all the same, it ends in the
        // message below instead of closing the wizard.
        if (RunType == asfReport)
            break;
        // A statement "View SQL..." left is not part of this one.
        AFQuery = selectAllPedigreesStatement(RunType);
        Params.clear();
        done(mrOk);
        return;
    default:
        break;
    }
    showMessageDialog(QStringLiteral("Searching"),
                      QStringLiteral("This function is yet to be implemented"),
                      QStringLiteral("It is a promise of work in progress."),
                      cbOK,
                      0,
                      tiInformation,
                      this);
}

// ---- navigation ----

int TAdvancedSearchForm::currentPage() const
{
    return fUi->Pages->currentIndex();
}

// Accepts out-of-range numbers and answers false, so callers need no check before indexing
// fEnabled.
bool TAdvancedSearchForm::pageEnabled(int page) const
{
    return page >= 0 && page < kPageCount && fEnabled[std::size_t(page)];
}

// Looks past `from`, which is itself left out, and returns -1 when nothing is found. With pages 4
// and 5 disabled, 3 with step 1 gives 6; -1 with step 1 gives the first enabled page.
int TAdvancedSearchForm::nextEnabledPage(int from, int step) const
{
    for (int page = from + step; page >= 0 && page < kPageCount; page += step)
        if (pageEnabled(page))
            return page;
    return -1;
}

// The forward way to change pages, which records the page left for Back. updateButtons comes last
// because it reads both the current page and the history.
void TAdvancedSearchForm::goToPage(int page)
{
    const int current = currentPage();
    if (!pageEnabled(page) || page == current)
        return;
    leavePage(current);
    fHistory << current;
    fUi->Pages->setCurrentIndex(page);
    enterPage(page);
    updateButtons();
}

// Goes back without recording the page left, so there is no way forward again through the history.
void TAdvancedSearchForm::BackBtnClick()
{
    const int current = currentPage();
    int target = -1;
    // pageFrom is 4 after "View SQL" on the pedigree page, a marker and not a page number. It
    // names the way back even when the history is empty and is cleared once used.
    if (current == pgSqlView && pageFrom == 4) {
        target = pgPedigree;
        pageFrom = 0;
    }
    // Entries that are disabled or equal to the current page are dropped on the way.
    while (target < 0 && !fHistory.isEmpty()) {
        const int page = fHistory.takeLast();
        if (pageEnabled(page) && page != current)
            target = page;
    }
    if (target < 0)
        return;
    // With the marker the target was not taken from the history, where goToPage also recorded it.
    // A history of query type, pedigree becomes just query type, so the next Back does not try the
    // pedigree page again.
    if (!fHistory.isEmpty() && fHistory.last() == target)
        fHistory.removeLast();
    leavePage(current);
    fUi->Pages->setCurrentIndex(target);
    enterPage(target);
    updateButtons();
}

void TAdvancedSearchForm::NextBtnClick()
{
    const int next = nextEnabledPage(currentPage(), 1);
    if (next >= 0)
        goToPage(next);
}

// Reads what a page shows at the moment it is opened, after the page has been switched. The route
// map is kept silent while its row follows, so that the move does not count as a user's choice.
void TAdvancedSearchForm::enterPage(int page)
{
    switch (page) {
    case pgTestResults:
        fillTestList();
        break;
    case pgGeneralSql:
        enterGeneralSql();
        break;
    case pgSqlView:
        fUi->SQLViewMemo->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        break;
    default:
        break;
    }
    const QSignalBlocker quiet(fUi->RouteMap);
    fUi->RouteMap->setCurrentRow(page);
}

// Empties only the view; AFQuery keeps the statement.
void TAdvancedSearchForm::leavePage(int page)
{
    if (page == pgSqlView)
        fUi->SQLViewMemo->clear();
}

void TAdvancedSearchForm::updateButtons()
{
    Ui::TAdvancedSearchForm &ui = *fUi;
    const int page = currentPage();
    // Everything starts off except Help, and each page below turns on what it offers. The
    // diagnosis pages offer only Back because they are finished with their own buttons.
    bool start = false, last = false, back = false, next = false, help = true;
    switch (page) {
    case pgQueryType:
        next = nextEnabledPage(page, 1) >= 0;
        break;
    case pgOneDiagnosis:
    case pgTwoDiagnoses:
        back = !fHistory.isEmpty();
        break;
    case pgPedigree:
        break;
    case pgSqlView:
        // The marker counts too, since BackBtnClick can return to the pedigree page without a
        // history.
        back = !fHistory.isEmpty() || pageFrom == 4;
        help = false;
        break;
    default:
        // The wizard's own defaults.
        start = nextEnabledPage(-1, 1) >= 0 && nextEnabledPage(-1, 1) != page;
        last = nextEnabledPage(kPageCount, -1) >= 0 && nextEnabledPage(kPageCount, -1) != page;
        back = !fHistory.isEmpty();
        next = nextEnabledPage(page, 1) >= 0;
        break;
    }
    ui.StartBtn->setEnabled(start);
    ui.LastBtn->setEnabled(last);
    ui.BackBtn->setEnabled(back);
    ui.NextBtn->setEnabled(next);
    // The wizard is ended by the run, report and edit buttons on its pages, so Finish stays off.
    ui.FinishBtn->setEnabled(false);
    ui.CancelBtn->setEnabled(true);
    ui.HelpBtn->setEnabled(help);
}

void TAdvancedSearchForm::showHelp()
{
    // currentPage is -1 for an empty stack, which the clamp turns into the first page's topic.
    showHelpTopic(kPageHelp[std::clamp(currentPage(), 0, int(kPageCount) - 1)]);
}

// ---- age types ----

namespace {

/** An age and its label unless "at any age" (item 0); the upper age's widgets for a range. */
void showAges(int type, QWidget *age, QWidget *ageLabel, std::initializer_list<QWidget *> upper)
{
    // Type 3 is the range and the only one that shows the upper age; types 1 and 2 show a single
    // age.
    age->setVisible(type != 0);
    ageLabel->setVisible(type != 0);
    for (QWidget *widget : upper)
        widget->setVisible(type == 3);
}

} // namespace

void TAdvancedSearchForm::ageType1Change()
{
    Ui::TAdvancedSearchForm &ui = *fUi;
    showAges(
        ui.ageType1CB->currentIndex(), ui.Age1EB, ui.Age1Lbl, {ui.And1Lbl, ui.age2EB, ui.Age2Lbl});
}

void TAdvancedSearchForm::ageType2Change()
{
    Ui::TAdvancedSearchForm &ui = *fUi;
    // Page 2 has no range.
    showAges(ui.ageType2aCB->currentIndex() == 0 ? 0 : 1, ui.Age2aEB, ui.Age2aLbl, {});
    // The index is reduced to 0 or 1 before it is passed on, so no entry of these lists can be
    // taken for the range type 3.
    showAges(ui.ageType2bCB->currentIndex() == 0 ? 0 : 1, ui.Age2bEB, ui.Age2bLbl, {});
}

void TAdvancedSearchForm::ageType6Change()
{
    Ui::TAdvancedSearchForm &ui = *fUi;
    showAges(ui.IndAgeTypeCB->currentIndex(),
             ui.IndAge1EB,
             ui.IndAge1Lbl,
             {ui.IndToLbl, ui.IndAge2EB, ui.IndAge2Lbl});
}

// ---- page 3 ----

QStringList TAdvancedSearchForm::contentsChoices() const
{
    // The buttons themselves are the record of the current choices; no separate list has to be
    // kept in step with them.
    QStringList choices;
    for (const QRadioButton *button : fContentsButtons)
        choices << button->text();
    return choices;
}

int TAdvancedSearchForm::contentsChoice() const
{
    for (int i = 0; i < fContentsButtons.size(); ++i)
        if (fContentsButtons[i]->isChecked())
            return i;
    return -1;
}

// Replaces the buttons only when the texts differ. An unchanged list just has its button ticked,
// and an index outside the list then changes nothing.
void TAdvancedSearchForm::setContentsChoices(const QStringList &choices, int chosen)
{
    if (choices == contentsChoices()) {
        if (chosen >= 0 && chosen < fContentsButtons.size())
            fContentsButtons[chosen]->setChecked(true);
        return;
    }
    // A click on a choice may be what changes them: the old buttons go once it has ended.
    for (QRadioButton *button : std::as_const(fContentsButtons)) {
        // Once unparented, an old button is no longer in the exclusive set of the group box, so it
        // cannot affect which new button is ticked.
        fUi->ContentsRGLayout->removeWidget(button);
        button->hide();
        button->setParent(nullptr);
        button->deleteLater();
    }
    fContentsButtons.clear();
    for (int i = 0; i < choices.size(); ++i) {
        auto *button = new QRadioButton(choices[i], fUi->ContentsRG);
        fUi->ContentsRGLayout->addWidget(button);
        button->setChecked(i == chosen);
        connect(button, &QRadioButton::clicked, this, [this, i] { ContentsClick(i); });
        fContentsButtons << button;
    }
}

// Passes on to PedFieldCBChange because the choice decides whether a second value is shown.
void TAdvancedSearchForm::ContentsClick(int index)
{
    if (index < 0 || index >= fContentsButtons.size())
        return;
    fContentsButtons[index]->setChecked(true);
    PedFieldCBChange();
}

void TAdvancedSearchForm::PedFieldCBChange()
{
    Ui::TAdvancedSearchForm &ui = *fUi;
    // Without a selected field the page behaves as for the first one, as pages() and FormClose
    // also do.
    const TPedFieldKind kind = pedFieldKind(std::max(0, ui.PedFieldCB->currentIndex()));
    QStringList choices = contentsChoices();
    int chosen = contentsChoice();
    // Keeps the tick on the same text while entries move. From a groups field to a date field the
    // choice is 5, "Includes": removing "like" at 4 lowers it to 4, then removing "Includes" at 4
    // resets it to 0.
    const auto remove = [&choices, &chosen](const QString &text) {
        const int at = int(choices.indexOf(text));
        if (at < 0)
            return;
        choices.removeAt(at);
        if (chosen == at)
            chosen = 0;
        else if (chosen > at)
            --chosen;
    };
    // 1.
    bool contentsShown = true;
    switch (kind) {
    case TPedFieldKind::Date:
    case TPedFieldKind::Size:
        remove(kLike);
        break;
    case TPedFieldKind::Groups:
        contentsShown = false;
        break;
    case TPedFieldKind::Boolean:
        contentsShown = false;
        remove(kLike);
        break;
    case TPedFieldKind::Text:
        // Puts "like" back at its fixed position 4, after the four comparisons, when the field
        // before was a date, size or truth value. The minimum guards against inserting past the
        // end of a shorter list.
        if (!choices.contains(kLike))
            choices.insert(std::min<qsizetype>(4, choices.size()), kLike);
        break;
    }
    ui.ContentsRG->setVisible(contentsShown);
    const bool groups = kind == TPedFieldKind::Groups;
    ui.IncludesLbl->setVisible(groups);
    // 2.
    ui.lstGroups->setVisible(groups);
    ui.GroupsHintLbl->setVisible(groups);
    ui.ContentsRG->setEnabled(!groups);
    // The special widgets are hidden first for every kind; the groups branch relies on this when
    // it returns early, and the others show again just what they need.
    for (QWidget *special : std::initializer_list<QWidget *>{
             ui.dtp1, ui.dtp2, ui.spn1, ui.spn2, ui.TrueRG1, ui.TrueRG2})
        special->hide();
    if (groups) {
        // 3. "Includes" follows the five choices of a text field.
        if (!choices.contains(kIncludes)) {
            // Coming from a date field there are four choices, so "like" is added first and
            // "Includes" lands at 5, the same number as when coming from a text field.
            if (!choices.contains(kLike))
                choices << kLike;
            choices << kIncludes;
        }
        chosen = int(choices.indexOf(kIncludes));
        setContentsChoices(choices, chosen);
        for (QWidget *value :
             std::initializer_list<QWidget *>{ui.edt1, ui.edt2, ui.FromLbl, ui.ToLbl})
            value->hide();
        return;
    }
    // 4.
    remove(kIncludes);
    // A truth value can only be compared for equality, so the choice is fixed at 0, "equal to",
    // and cannot be changed.
    if (kind == TPedFieldKind::Boolean) {
        ui.ContentsRG->setEnabled(false);
        chosen = 0;
    }
    if (chosen < 0)
        chosen = 0;
    setContentsChoices(choices, chosen);
    // Each value has four possible widgets, and at most one of them is shown, by the field's kind.
    const auto place =
        [kind](QWidget *edit, QWidget *picker, QWidget *spin, QWidget *truth, bool shown) {
            edit->setVisible(shown && kind == TPedFieldKind::Text);
            picker->setVisible(shown && kind == TPedFieldKind::Date);
            spin->setVisible(shown && kind == TPedFieldKind::Size);
            truth->setVisible(shown && kind == TPedFieldKind::Boolean);
        };
    // Index 1 is "ranges from", the one choice that needs an upper value and the from and to
    // labels.
    const bool range = chosen == 1;
    place(ui.edt1, ui.dtp1, ui.spn1, ui.TrueRG1, true);
    place(ui.edt2, ui.dtp2, ui.spn2, ui.TrueRG2, range);
    ui.FromLbl->setVisible(range);
    ui.ToLbl->setVisible(range);
}

// ---- values ----

QStringList TAdvancedSearchForm::memoLines() const
{
    // Counterpart of setMemo, with the same line separator. An empty memo gives one empty line,
    // not an empty list.
    return fUi->SQLMemo->toPlainText().split(QLatin1Char('\n'));
}

void TAdvancedSearchForm::setMemo(const QStringList &lines)
{
    // setPlainText also clears the undo history, so the user cannot undo back to the text that was
    // replaced.
    fUi->SQLMemo->setPlainText(lines.join(QLatin1Char('\n')));
}

TSearchPages TAdvancedSearchForm::pages() const
{
    // Gathers every page, not just the open one, and leaves the choice of what to use to the
    // builder. Texts, dates, sizes and truth values are therefore filled in together whatever the
    // field's kind.
    const Ui::TAdvancedSearchForm &ui = *fUi;
    TSearchPages pages;
    pages.one = diagnosisCount(
        *ui.sex1CB, *ui.ageType1CB, *ui.M1EB, *ui.Age1EB, ui.age2EB, *ui.Diagnosis1CB);
    pages.twoA = diagnosisCount(
        *ui.sex2aCB, *ui.ageType2aCB, *ui.Num2aEB, *ui.Age2aEB, nullptr, *ui.Diagnosis2aCB);
    pages.twoB = diagnosisCount(
        *ui.sex2bCB, *ui.ageType2bCB, *ui.Num2bEB, *ui.Age2bEB, nullptr, *ui.Diagnosis2bCB);

    TPedigreeFieldValues &pedigree = pages.pedigree;
    pedigree.field = std::max(0, ui.PedFieldCB->currentIndex());
    pedigree.contents = std::max(0, contentsChoice());
    pedigree.text1 = ui.edt1->text();
    pedigree.text2 = ui.edt2->text();
    pedigree.date1 = ui.dtp1->date();
    pedigree.date2 = ui.dtp2->date();
    pedigree.size1 = ui.spn1->value();
    pedigree.size2 = ui.spn2->value();
    pedigree.truth1 = ui.True1Btn->isChecked();
    pedigree.truth2 = ui.True2Btn->isChecked();
    // Groups are given twice, by number, which is the row, and by the padded text shown in the
    // list.
    for (int row : selectedRows(*ui.lstGroups)) {
        pedigree.groups << row;
        pedigree.groupTexts << ui.lstGroups->item(row)->text();
    }

    // An index other than 1, including -1 for no selection, counts as the first choice.
    pages.tests.testsChoice = ui.cbTestsSelected->currentIndex() == 1 ? 1 : 0;
    for (int row : selectedRows(*ui.lstTests))
        pages.tests.chosenTests << ui.lstTests->item(row)->text();
    pages.generalSql = memoLines();
    return pages;
}

// Tells the builder which form of SQL to write. Without a connection the form keeps its default,
// so a statement can still be built and viewed.
TStatementTarget TAdvancedSearchForm::target() const
{
    TStatementTarget target;
    if (fConnection)
        target.form = statementFormOf(*fConnection);
    target.storedDateOrder = fDateOrder;
    return target;
}

// ---- building ----

void TAdvancedSearchForm::putStatement(const TBuiltStatement &statement)
{
    AFQuery = statement.lines;
    Params = statement.params;
}

bool TAdvancedSearchForm::buildSearch(int page)
{
    // Cleared before building, so a refusal leaves no earlier statement behind that could be run
    // by mistake.
    AFQuery.clear();
    Params.clear();
    // The builder counts from 0, so pages 1 to 3 become 0 to 2; buildGeneralSql uses 3.
    const TBuildResult built = buildQuery(page - 1, pages(), RunType, target());
    if (!built.ok()) {
        reportBuildRefusal(built.refusal, this);
        return false;
    }
    putStatement(built.statement);
    writeStatementFiles(built.statement);
    return true;
}

void TAdvancedSearchForm::RunQueryClick(int page)
{
    // After a refusal the wizard stays open for the user to correct the input.
    if (buildSearch(page))
        done(mrOk);
}

void TAdvancedSearchForm::ViewSQLClick(int page)
{
    if (!buildSearch(page))
        return;
    // Set before the page changes, because updateButtons consults the marker to light Back.
    if (page == pgPedigree)
        pageFrom = 4;
    goToPage(pgSqlView);
    fUi->SQLViewMemo->setPlainText(AFQuery.join(QLatin1Char('\n')));
    updateButtons();
}

void TAdvancedSearchForm::SearchReportBtnClick(int page)
{
    // In an edit run the same button returns the statement to the caller and no report is made.
    if (RunType == asfEdit) {
        // "Edit...": the grid lists what the statement finds.
        if (buildSearch(page))
            done(mrOk);
        return;
    }
    if (!buildSearch(page))
        return;
    // The statement is also put in the general-SQL memo for later formatting or saving. Without
    // the flag, entering that page would overwrite it with the blank template.
    setMemo(AFQuery);
    Page7FromOtherPage = true;
    // Starts from a fresh default layout, so column widths or orientation chosen for an earlier
    // report do not carry over to this one.
    fLayout = defaultReportLayout(0, searchSubHeading(page, pages()));
    makeReport();
}

void TAdvancedSearchForm::CreateIndReportBtnClick()
{
    Params.clear();
    // One snapshot serves both the statement and the sub-heading, so the two describe the same
    // selection. This path has no refusal to handle, unlike buildSearch.
    const TSearchPages values = pages();
    putStatement(buildTestResultsQuery(values.tests, target()));
    setMemo(AFQuery);
    Page7FromOtherPage = true;
    fLayout = defaultReportLayout(1, searchSubHeading(4, values));
    makeReport();
}

void TAdvancedSearchForm::makeReport()
{
    // The report comes straight from the page; the general-SQL page keeps its statement for
    // "Format report" and "Save query".
    TWizardRows rows;
    // A failed run has already been reported, so nothing is previewed and the wizard stays open.
    if (runReportQuery(rows))
        previewWizardReport(rows, AFQuery, fLayout, this);
}

// ---- the general-SQL page ----

void TAdvancedSearchForm::enterGeneralSql()
{
    Ui::TAdvancedSearchForm &ui = *fUi;
    // A statement brought from another page is kept; otherwise the memo starts with the skeleton
    // of a query to fill in.
    if (!Page7FromOtherPage)
        setMemo({QStringLiteral("SELECT "),
                 QString(),
                 QStringLiteral("FROM "),
                 QString(),
                 QStringLiteral("WHERE "),
                 QString(),
                 QStringLiteral("ORDER BY ")});
    ui.lstTables->clear();
    ui.lstFields->clear();
    ui.lstRelations->clear();
    // fLinks and the relation list are indexed by the same row, so they must be cleared together.
    fLinks.clear();
    ui.FieldsHeaderLbl->setText(QStringLiteral("Table fields"));
    if (fConnection)
        ui.lstTables->addItems(userTableNames(fConnection->database()));
    currentDBTable.clear();
}

// Replaces the memo's text whatever it came from, a report page's statement included.
void TAdvancedSearchForm::btnClearClick()
{
    const QString blank = QStringLiteral("   ");
    setMemo({QStringLiteral("SELECT "),
             blank,
             QStringLiteral("FROM "),
             blank,
             QStringLiteral("WHERE "),
             blank,
             QStringLiteral("ORDER BY ;"),
             blank});
}

void TAdvancedSearchForm::tableClick(const QString &table)
{
    Ui::TAdvancedSearchForm &ui = *fUi;
    // fieldClick and relationClick build their text from this name, so it must change together
    // with the lists below.
    currentDBTable = table;
    putOnClipboard(table);
    ui.FieldsHeaderLbl->setText(QStringLiteral("Fields for ") + table);
    ui.lstFields->clear();
    ui.lstRelations->clear();
    fLinks.clear();
    if (!fConnection)
        return;
    ui.lstFields->addItems(tableFieldNames(fConnection->database(), table));
    fLinks = tableLinks(fConnection->database(), table);
    for (const TTableLink &link : std::as_const(fLinks)) {
        // An entry has two lines, the linked table and the note. It is appended in the order of
        // fLinks, so relationClick can look up a link by row.
        auto *item = new QListWidgetItem(link.foreignTable + QLatin1Char('\n') + link.note(),
                                         ui.lstRelations);
        item->setTextAlignment(Qt::AlignHCenter);
    }
}

void TAdvancedSearchForm::fieldClick(const QString &field)
{
    // The copied text depends on the table last clicked and on the connection's SQL form, so it
    // can differ from the bare field name shown.
    putOnClipboard(fieldClipboardExpression(currentDBTable, field, target().form));
}

void TAdvancedSearchForm::relationClick(int row)
{
    if (row >= 0 && row < fLinks.size())
        putOnClipboard(linkClipboardText(currentDBTable, fLinks[row]));
}

// Expects the caller to have filled the clipboard. The text goes in at the cursor, replacing a
// selection, and the focus returns to the memo so that typing can go on.
void TAdvancedSearchForm::pasteIntoMemo(bool withComma)
{
    QPlainTextEdit &memo = *fUi->SQLMemo;
    if (const QClipboard *clipboard = QGuiApplication::clipboard())
        memo.insertPlainText(clipboard->text());
    if (withComma)
        memo.insertPlainText(QStringLiteral(", "));
    memo.setFocus();
}

bool TAdvancedSearchForm::generalSqlAllowed()
{
    // A free statement reads whatever the database holds: only a user who sees every family.
    return currentUser().isAdministrator();
}

bool TAdvancedSearchForm::buildGeneralSql()
{
    // Checked here as well as when the pages are arranged, so that running and formatting a
    // statement depend on the rights at that moment. AFQuery is emptied so that no earlier
    // statement remains.
    if (!generalSqlAllowed()) {
        AFQuery.clear();
        showMessageDialog(QStringLiteral("General SQL Query"),
                          QStringLiteral("Only an administrator may run general SQL queries"),
                          QString(),
                          cbOK,
                          0,
                          tiError,
                          this);
        return false;
    }
    // The present Params are passed in because a statement copied here from another page carries
    // only its parameter markers in the text; the values are still in Params. A refusal leaves
    // them in place, so the corrected text can be tried again.
    const TBuildResult built = buildQuery(3, pages(), RunType, target(), Params);
    if (!built.ok()) {
        AFQuery.clear();
        reportBuildRefusal(built.refusal, this);
        return false;
    }
    putStatement(built.statement);
    return true;
}

bool TAdvancedSearchForm::runReportQuery(TWizardRows &rows)
{
    if (!fConnection) {
        showInvalidInput(this);
        return false;
    }
    // The window's source may hold a check-point open on this connection.
    const TPedigreeDBSource *source = libraryDBSource();
    // True only when the library window works on this very connection and has a transaction open;
    // the runner is told so because it shares that transaction.
    const bool transactionOpen =
        source && source->pedigreeConnection() == fConnection && source->transactionOpen();
    QSqlError error;
    if (!runWizardStatement(
            *fConnection, TBuiltStatement{AFQuery, Params}, rows, &error, transactionOpen)) {
        // The error came back in a local variable, so it is put on the connection from which
        // showDBErrors reports.
        fConnection->connection().setLastError(error);
        showDBErrors(fConnection->connection());
        showInvalidInput(this);
        return false;
    }
    // Each report path of this form reads its rows through here, so they are filtered before a
    // preview or the format dialog gets them.
    keepRowsUserMaySee(*fConnection, rows);
    return true;
}

void TAdvancedSearchForm::btnOtherCreateReportClick()
{
    TWizardRows rows;
    // The order counts: the statement is built and checked first, and is run only if that
    // succeeds.
    if (!buildGeneralSql() || !runReportQuery(rows))
        return;
    previewWizardReport(rows, AFQuery, fLayout, this);
}

void TAdvancedSearchForm::btnFormatClick()
{
    TWizardRows rows;
    // The query is run just to learn its column names, which the format dialog needs; the rows
    // themselves are not shown.
    if (!buildGeneralSql() || !runReportQuery(rows))
        return;
    TReportFormatForm format(rows.fieldNames, this);
    format.colWidths = fLayout.colLengths;
    // PortraitMode is 1 for landscape, contrary to what its name suggests, and is written back
    // below in the same sense.
    format.isLandscape = fLayout.PortraitMode == 1;
    format.showSQL = fLayout.showingSQL == 1;
    // Cancelling leaves fLayout as it was.
    if (presenter().execModal(format) != mrOk)
        return;
    applyColumnWidths(fLayout, format.colWidths);
    fLayout.PortraitMode = format.isLandscape ? 1 : 0;
    fLayout.showingSQL = format.showSQL ? 1 : 0;
}

void TAdvancedSearchForm::btnSaveQueryClick()
{
    if (!fConnection)
        return;
    QStringList kept;
    // Drops only lines that are quite empty; a line of spaces, as btnClearClick writes, is kept.
    // The text is saved as typed, without being built or run.
    for (const QString &line : memoLines())
        if (!line.isEmpty())
            kept << line;
    TSaveQueryForm save(*fConnection, this);
    save.userQuery = TUserQuery::fromWizard(kept.join(QLatin1Char('\n')), fLayout);
    presenter().execModal(save);
}

void TAdvancedSearchForm::btnLoadQueryClick()
{
    // Returns without a message for a user who may not run general SQL.
    if (!fConnection || !generalSqlAllowed())
        return;
    TLoadQueryForm load(*fConnection, this);
    if (presenter().execModal(load) != mrOk)
        return;
    setMemo(load.userQuery.QueryText.split(QLatin1Char('\n')));
    TReportLayout layout = load.userQuery.layout();
    // The loaded layout replaces the current one except for the sub-heading, which is carried
    // over.
    layout.subHeading = fLayout.subHeading;
    fLayout = layout;
}

// ---- the wizard for other forms ----

TAdvancedSearchWizard::TAdvancedSearchWizard(TDataConnection *connection,
                                             eDateTypes storedDateOrder,
                                             TasfRunType runType,
                                             QWidget *owner)
    : fForm(connection, storedDateOrder, owner)
{
    // Set after construction and before run, in time for FormShow to arrange the pages by it.
    fForm.RunType = runType;
}

// Returns null when the library has no pedigree connection, so callers must test the result. The
// wizard only borrows the connection and must not outlive it.
std::unique_ptr<TAdvancedSearchWizard> libraryAdvancedSearch(TasfRunType runType, QWidget *owner)
{
    TPedigreeDBSource *source = libraryDBSource();
    if (!source || !source->pedigreeConnection())
        return nullptr;
    return std::make_unique<TAdvancedSearchWizard>(
        source->pedigreeConnection(), source->dbDateOrder(), runType, owner);
}

// Does nothing, and says nothing, when there is no connection. The wizard is destroyed as soon as
// its run ends.
void showPedigreeReports(QWidget *owner)
{
    if (std::unique_ptr<TAdvancedSearchWizard> wizard = libraryAdvancedSearch(asfReport, owner))
        wizard->run();
}
