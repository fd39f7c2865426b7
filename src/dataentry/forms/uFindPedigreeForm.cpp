/*
 * Finds families in the pedigree database by the boxes' criteria, by repeating the last search or
 * by a wizard's statement, and gives back the number of the one to open. Each way clears the grid,
 * runs its statement into `fResults` and ends in showFound, which lays out the columns by
 * `fNumCol`. OK reads the chosen family again before it decides whether and how it opens. FormShow
 * has to run before the form is used, which showFind sees to. Closing goes through done, which
 * calls FormClose once to write the settings unless `fIgnoreIniFile` is set.
 */
#include "dataentry/forms/uFindPedigreeForm.h"

#include "database/uLibraryDBSource.h"
#include "database/uPedigreeDataModule.h"
#include "database/uSqlDialect.h"
#include "foundation/forms/uDateOrderHint.h"
#include "foundation/forms/uFormPlacement.h"
#include "foundation/uAttributes.h"
#include "foundation/uClock.h"
#include "foundation/uDBErrors.h"
#include "foundation/uDateDisplay.h"
#include "foundation/uHelp.h"
#include "foundation/uHistory.h"
#include "foundation/uIniFile.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uRezuzDate.h"
#include "foundation/uSettingsFiles.h"
#include "ui_uFindPedigreeForm.h"

#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QHeaderView>
#include <QMetaType>
#include <QSqlRecord>

#include <utility>

namespace {

const QString kFindTitle = QStringLiteral("Find pedigree");
const QString kAdvancedTitle = QStringLiteral("Advanced search");

/** The factory of the search wizard in place; null without one. */
const TFindSearchWizardFactory *wizardFactory()
{
    // An installed factory whose `make` is empty counts as none, so callers can call `make` on
    // whatever comes back.
    const auto *factory = TScopedInstance<TFindSearchWizardFactory>::installed();
    return factory && factory->make ? factory : nullptr;
}

QString advancedSection()
{
    return QString::fromLatin1(kAdvancedSearchSection);
}

void putOnClipboard(const QString &text)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(text);
}

} // namespace

TFindPedigreeForm::TFindPedigreeForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TFindPedigreeForm>())
{
    fUi->setupUi(this);
    Ui::TFindPedigreeForm &ui = *fUi;
    ui.DOBEB->setDisplayFormat(shownDatePattern());
    showDateOrderBeside(ui.DOBEB);
    fResults = new TFindResultsModel(this);
    fResults->setObjectName(QStringLiteral("PedigreeDS"));
    ui.PedigreeGrid->setModel(fResults);
    // Titles sort by the dialog's own rule (ascending, then descending on the same column),
    // not by the view's toggle.
    ui.PedigreeGrid->setSortingEnabled(false);
    ui.PedigreeGrid->horizontalHeader()->setSectionsClickable(true);
    // The titles are written to stand at the left ("  By" is indented under its column).
    ui.PedigreeGrid->horizontalHeader()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // The open library's source is the starting value; setSource can replace it before the form is
    // shown.
    fSource = libraryDBSource();

    connect(ui.FindBtn, &QPushButton::clicked, this, &TFindPedigreeForm::FindBtnClick);
    connect(ui.RepeatBtn, &QPushButton::clicked, this, &TFindPedigreeForm::RepeatBtnClick);
    connect(ui.AdvancedBtn, &QPushButton::clicked, this, &TFindPedigreeForm::AdvancedBtnClick);
    connect(ui.OKBtn, &QPushButton::clicked, this, [this] { OKBtnClick(); });
    connect(ui.CancelBtn, &QPushButton::clicked, this, [this] { CancelBtnClick(); });
    connect(ui.HelpBtn, &QPushButton::clicked, this, [this] { HelpBtnClick(); });
    connect(ui.PedigreeGrid->horizontalHeader(),
            &QHeaderView::sectionClicked,
            this,
            &TFindPedigreeForm::PedigreeGridTitleClick);
    // A double-click acts as OK only while that button is enabled, which it is only after a search
    // has found rows.
    connect(ui.PedigreeGrid, &QAbstractItemView::doubleClicked, this, [this] {
        if (fUi->OKBtn->isEnabled())
            OKBtnClick();
    });
}

TFindPedigreeForm::~TFindPedigreeForm() = default;

// The source is not owned. With null, the model keeps the date order it had, and Find reports that
// there is no connection.
void TFindPedigreeForm::setSource(TPedigreeDBSource *source)
{
    fSource = source;
    if (source)
        fResults->setStoredDateOrder(source->dbDateOrder());
}

// Null when there is no source or the source has no connection. A result that is not null
// therefore also proves that `fSource` is set, which the repeat and the opening rely on.
TDataConnection *TFindPedigreeForm::connection() const
{
    return fSource ? fSource->pedigreeConnection() : nullptr;
}

// Describes the database the statement is built for. The open connection's dialect comes first;
// without one the data module's dialect is used, and `indexedEngine` then keeps its default.
// FindBtnClick builds the statement before it tests the connection, so this has to work without
// one.
TFindTarget TFindPedigreeForm::target() const
{
    TFindTarget target;
    const TDataConnection *searched = connection();
    if (const TSqlDialect *dialect = searched ? searched->dialect() : nullptr) {
        target.dialect = dialect;
        target.indexedEngine = dialect->makesTables();
    } else if (fSource && fSource->dataModule()) {
        target.dialect = &fSource->dataModule()->pedigreeDialect();
    }
    target.dbVersion = settings().DBVersion();
    target.runningFromNetwork = settings().RunningFromNetwork();
    return target;
}

// ---- Showing ----

void TFindPedigreeForm::FormShow()
{
    Ui::TFindPedigreeForm &ui = *fUi;
    fClosed = false;
    // 1.
    pedigreeNumber.clear();
    ui.ReadOnlyCB->setChecked(false);
    ui.NumPedsLbl->clear();
    ui.DOBEB->setDate(clockToday());
    ui.OKBtn->setEnabled(false);
    // 2.
    ui.PedNumCB->clear();
    ui.PedNumCB->addItems(History().GetHistoryList(QStringLiteral("PedigreeNumber")));
    // A combo box makes its first item current when items are added, so the selection and the text
    // are both cleared to open the box empty.
    ui.PedNumCB->setCurrentIndex(-1);
    ui.PedNumCB->clearEditText();
    ui.toleranceSE->setValue(settings().DateTolerance());
    // 3.
    fillDiseases();
    fResults->forgetSortedColumn();
    // 4.
    const TMemIniFile &file = settingsFiles().secondUserSettings();
    // This has to come before the Repeat button is set below, because canRepeat answers from the
    // search held here.
    previousFindSearch().readIfEmpty(file);
    // 5.
    const int width = file.ReadInteger(advancedSection(), QStringLiteral("Form width"), -1);
    // -1 stands for no stored width, and the form then keeps the width it has. The height is not
    // stored.
    if (width != -1)
        resize(width, height());
    // 6.
    fWidths = TFindColumnWidths::read(file);
    // Collects the width lists that the grid changes from here on; FormClose writes these and
    // leaves the others in the file alone.
    fTakenLists.clear();
    // 7.
    ui.RepeatBtn->setEnabled(previousFindSearch().canRepeat());
    // The wizard is offered once it is there to run.
    ui.AdvancedBtn->setEnabled(wizardFactory() != nullptr);
    selectedInd = -1;
    // Every dialog opens in one place, whatever the window system would choose.
    centreFormOnScreen(this);
}

// Loads the diagnoses into the box and into `fDiseases`, which FindBtnClick searches when the text
// was typed. A failed read is reported and leaves both empty, and the form stays usable for
// searches without a diagnosis.
void TFindPedigreeForm::fillDiseases()
{
    QComboBox &box = *fUi->DiseaseCB;
    box.clear();
    fDiseases.clear();
    if (TDataConnection *searched = connection()) {
        TStatementResult read =
            searched->run(QStringLiteral("SELECT ManifestationID, Name FROM Manifestations "
                                         "ORDER BY Name;"),
                          {},
                          eStatementUse::suForwardOnly);
        if (!read.ok()) {
            showDBErrors(searched->connection());
        } else {
            while (read.query.next()) {
                const int id = read.query.value(0).toInt();
                const QString name = read.query.value(1).toString();
                fDiseases.append({id, name});
                box.addItem(name, id);
            }
        }
    }
    // Adding the first item has made it current. Left so, every search would be limited to the
    // first diagnosis by name.
    box.setCurrentIndex(-1);
    box.clearEditText();
}

// ---- Searching ----

void TFindPedigreeForm::clearResults()
{
    // The widths can be read only while the model still has its columns, so this comes before the
    // clear. It also files them under the current `fNumCol`, so callers change that field only
    // after this method.
    keepGridWidths();
    fResults->clear();
    fUi->NumPedsLbl->clear();
    fUi->OKBtn->setEnabled(false);
}

// Collects the boxes into criteria, builds the statement, runs it and shows the rows. The old rows
// go first, so each early return leaves an empty grid with OK disabled rather than rows of an
// earlier search.
void TFindPedigreeForm::FindBtnClick()
{
    Ui::TFindPedigreeForm &ui = *fUi;
    // 1.
    clearResults();
    const QString number = ui.PedNumCB->currentText();
    if (!number.isEmpty())
        putOnClipboard(number);
    // 2.
    TFindCriteria criteria;
    criteria.pedigreeNumber = number;
    criteria.surname = ui.NameEB->text();
    criteria.forename = ui.ForenameEB->text();
    criteria.today = clockToday();
    criteria.birthDate = ui.DOBEB->date();
    criteria.tolerance = ui.toleranceSE->value();
    criteria.healthNumber = ui.edtSSN->text();
    criteria.diagnosisText = ui.DiseaseCB->currentText();
    criteria.userIdentifier = ui.UserIDEB->text();
    const int chosen = ui.DiseaseCB->currentIndex();
    // In an editable box the current index can stay on an item while other text is typed over it.
    // The item's ID counts only when its text equals the box's: with "Asthma" current and "Ast"
    // typed, -1 is passed and the lookup has only the text to go by.
    const bool itemChosen = chosen >= 0 && ui.DiseaseCB->itemText(chosen) == criteria.diagnosisText;
    criteria.diagnosisID =
        findDiagnosisID(fDiseases,
                        criteria.diagnosisText,
                        itemChosen ? ui.DiseaseCB->itemData(chosen).toInt() : -1);
    // A health number takes precedence; otherwise the diagnosis must name a disease.
    if (criteria.healthNumber.trimmed().isEmpty() && !criteria.diagnosisText.isEmpty()
        && criteria.diagnosisID < 0) {
        showMessageDialog(kFindTitle,
                          QStringLiteral("The manifestation \"") + criteria.diagnosisText
                              + QStringLiteral("\" does not exist."),
                          QStringLiteral("Please select one from the list."),
                          cbOK,
                          0,
                          tiInformation,
                          this);
        return;
    }
    // 3.-6.
    TFindStatement search;
    {
        // Birth dates are compared in the stored order: the date type's locale and the shared
        // date format are set to it for the statement and put back whatever happens.
        const TDateFormatGuard dateFormat;
        // FormShow sets the date box to today, so the locale is changed only once the user has
        // entered an earlier date.
        if (criteria.birthDate < criteria.today)
            TRezuzDate().setLocale(dtStandard);
        search = buildFindStatement(criteria, target());
    }
    // 7.
    putOnClipboard(search.lines.join(QStringLiteral("\r\n")));
    TDataConnection *searched = connection();
    if (!searched) {
        showMessageDialog(kFindTitle,
                          QStringLiteral("No connection available"),
                          QString(),
                          cbOK,
                          0,
                          tiError,
                          this);
        return;
    }
    if (!runFindSearch(*fResults, *searched, search, previousFindSearch())) {
        // showDBErrors is given only the connection, so the model's error is placed there first.
        searched->connection().setLastError(fResults->lastError());
        showDBErrors(searched->connection());
        return;
    }
    // Taken over only after the search has run: `fNumCol` picks the layout in showFound, and
    // `fSelectiveSearch` tells OKBtnClick whether to read an individual from the row.
    fNumCol = search.numCol;
    fSelectiveSearch = search.selective;
    showFound();
}

// The common end of a find, a repeat and a wizard search. The default moves from Find to OK when
// there are rows, so that Enter opens the current one; with no rows OK is disabled and is not the
// default either.
void TFindPedigreeForm::showFound()
{
    Ui::TFindPedigreeForm &ui = *fUi;
    applyLayout();
    const bool found = fResults->rowCount() > 0;
    ui.FindBtn->setDefault(false);
    ui.OKBtn->setEnabled(found);
    ui.OKBtn->setDefault(found);
    // OKBtnClick works on the current row, so the first one is made current and OK has a family to
    // open at once.
    if (found)
        ui.PedigreeGrid->setCurrentIndex(fResults->index(0, 0));
    ui.PedigreeGrid->setFocus();
    ui.RepeatBtn->setEnabled(previousFindSearch().canRepeat());
}

// Gives the columns the titles and widths of the layout that `fNumCol` selects, and updates the
// count. It runs after each search and each sort.
void TFindPedigreeForm::applyLayout()
{
    const std::vector<TFindLayoutColumn> layout = findLayout(fNumCol);
    QStringList titles;
    for (const TFindLayoutColumn &column : layout)
        titles << column.title;
    fResults->setTitles(titles);
    const QList<int> widths = findLayoutWidths(fNumCol, fResults->columnCount(), fWidths);
    for (int column = 0; column < widths.size(); ++column)
        if (widths[column] > 0)
            fUi->PedigreeGrid->setColumnWidth(column, widths[column]);
    const int found = fResults->rowCount();
    // The number is padded to five places: 1 gives "    1 pedigree selected" and 12 gives "   12
    // pedigrees selected". Zero takes the plural.
    fUi->NumPedsLbl->setText(QString::asprintf(found == 1 ? "%5d pedigree selected"
                                                          : "%5d pedigrees selected",
                                               found));
}

// Takes the widths the user has dragged into `fWidths` and notes which lists they went to. It has
// to run before the columns or `fNumCol` change, or the widths would be filed under the wrong
// layout.
void TFindPedigreeForm::keepGridWidths()
{
    const int columns = fResults->columnCount();
    // An empty model has no widths to give, and the kept ones must not be overwritten.
    if (columns == 0)
        return;
    QList<int> grid;
    for (int column = 0; column < columns; ++column)
        grid << fUi->PedigreeGrid->columnWidth(column);
    // Each list is noted once, however often the grid is cleared or sorted, so FormClose writes it
    // once.
    for (const eFindWidthList list : storeFindLayoutWidths(fNumCol, grid, fWidths))
        if (!fTakenLists.contains(list))
            fTakenLists << list;
}

// Runs the remembered search again without reading the boxes. The grid is cleared before `fNumCol`
// changes, so the widths on show are still filed under their own layout. Without a connection or a
// search to repeat it stops there, with the grid empty.
void TFindPedigreeForm::RepeatBtnClick()
{
    clearResults();
    const TPreviousFindSearch &previous = previousFindSearch();
    fNumCol = previous.numCol;
    TDataConnection *searched = connection();
    if (!searched || !previous.canRepeat())
        return;
    if (fSource->transactionOpen()) {
        // A server engine's read-only run would end the check-point's transaction.
        showMessageDialog(kFindTitle,
                          QStringLiteral("The last search cannot be repeated now."),
                          QStringLiteral("The pedigree open in the window is in the middle of a "
                                         "check-point; repeat the search once it is stored."),
                          cbOK,
                          0,
                          tiInformation,
                          this);
        return;
    }
    if (!repeatFindSearch(*fResults, *searched, previous)) {
        searched->connection().setLastError(fResults->lastError());
        showDBErrors(searched->connection());
        return;
    }
    showFound();
}

void TFindPedigreeForm::AdvancedBtnClick()
{
    if (!wizardFactory())
        return;
    TMemIniFile &file = settingsFiles().secondUserSettings();
    // 1.
    if (file.ReadInteger(advancedSection(), QStringLiteral("Run count"), 0) == 0) {
        const int answer = showMessageDialog(
            kAdvancedTitle,
            QStringLiteral("Search is carried out in four steps"),
            QStringLiteral(
                "Firstly, select the fields to search on from the pedigree, individual, disease "
                "and test tables; secondly, set the condition the value in each field must meet; "
                "thirdly, check the output; and fourthly, choose either to examine one pedigree, "
                "print a report, or keep a list of pedigrees to view later."),
            0,
            0,
            tiInformation,
            this,
            QStringLiteral("Continue;Forget it"));
        if (answer != mrCustomFirst)
            return;
    }
    // 2.
    clearResults();
    // The factory is asked for again because the message above may have been open for some time,
    // and the one tested at the start could be gone.
    const TFindSearchWizardFactory *factory = wizardFactory();
    std::unique_ptr<IFindSearchWizard> wizard = factory ? factory->make(this) : nullptr;
    if (!wizard)
        return;
    file.WriteInteger(advancedSection(), QStringLiteral("Run count"), 1);
    const int result = wizard->run();
    // 3.
    if (result != mrOk) {
        fIgnoreIniFile = true;
        done(mrCancel);
        return;
    }
    // 4.
    const TFindStatement search = wizardFindStatement(wizard->AFQuery(), wizard->Params());
    wizard.reset();
    TDataConnection *searched = connection();
    // The wizard's statement runs read only, as a repeat does; while a check-point's transaction
    // is open a server engine's read-only run would end it, and the statement, built by the
    // wizard's own pages, runs as it is.
    const bool readOnly = !(fSource && fSource->transactionOpen());
    // A missing connection ends in the same message as a failed statement, but without database
    // errors, as there is no connection to report on. The dialog stays open with an empty grid.
    if (!searched || !runFindSearch(*fResults, *searched, search, previousFindSearch(), readOnly)) {
        if (searched) {
            searched->connection().setLastError(fResults->lastError());
            showDBErrors(searched->connection());
        }
        showMessageDialog(kAdvancedTitle,
                          QStringLiteral("Invalid input"),
                          QStringLiteral("The information you entered created an error. Please "
                                         "try again."),
                          0,
                          0,
                          tiInformation,
                          this,
                          QStringLiteral("Try again"));
        return;
    }
    // 5. The wizard's rows are families, whatever this dialog searched before.
    fNumCol = search.numCol;
    // OKBtnClick then looks for no "IDNum" in these rows and leaves `selectedInd` at -1.
    fSelectiveSearch = false;
    showFound();
    fIgnoreIniFile = false;
}

// ---- Sorting ----

bool TFindPedigreeForm::columnSortable(int column) const
{
    // Binary values (pictures, blobs) have no order to sort by.
    for (int row = 0; row < fResults->rowCount(); ++row) {
        // The first value that is not null decides for the whole column. With two nulls followed
        // by a byte array, the third row makes the column unsortable.
        const QVariant value = fResults->data(fResults->index(row, column), Qt::EditRole);
        if (!value.isNull())
            return value.typeId() != QMetaType::QByteArray;
    }
    // A column without rows, or with nulls alone, counts as sortable.
    return true;
}

void TFindPedigreeForm::PedigreeGridTitleClick(int column)
{
    if (column < 0 || column >= fResults->columnCount() || !columnSortable(column))
        return;
    // The widths are taken before the sort and applied again by applyLayout afterwards, so columns
    // the user has resized keep their size.
    keepGridWidths();
    const Qt::SortOrder order = fResults->titleClicked(column);
    fUi->PedigreeGrid->horizontalHeader()->setSortIndicator(column, order);
    applyLayout();
}

// ---- Opening and closing ----

QString TFindPedigreeForm::currentValue(const QString &field) const
{
    const int row = fUi->PedigreeGrid->currentIndex().row();
    return fResults->value(row, field).toString();
}

// Ends the form with OK only if a pedigree number is left after the checks. A failed read or a
// refusal clears the number and keeps the form open, so that another row can be chosen. No current
// row, an empty number or no connection ends it as cancelled.
void TFindPedigreeForm::OKBtnClick()
{
    Ui::TFindPedigreeForm &ui = *fUi;
    // 1.
    pedigreeNumber.clear();
    pedigreeName.clear();
    selectedInd = -1;
    if (fSelectiveSearch) {
        bool isNumber = false;
        const int number = currentValue(QStringLiteral("IDNum")).toInt(&isNumber);
        // -1 means no individual, also when the row's value does not read as a number.
        selectedInd = isNumber ? number : -1;
    }
    fIgnoreIniFile = false;
    readonly = ui.ReadOnlyCB->isChecked();
    // 2.
    const int row = ui.PedigreeGrid->currentIndex().row();
    if (row >= 0 && row < fResults->rowCount()) {
        pedigreeNumber = currentValue(QStringLiteral("UserPedigreeID"));
        pedigreeName = currentValue(QStringLiteral("PedigreeName"));
    }
    // 3.-6. The row's lock may be minutes old, and a wizard's row has none: read it again.
    TDataConnection *searched = connection();
    if (!pedigreeNumber.isEmpty() && searched) {
        // The database version decides whether the check-out columns are read, and the same answer
        // goes to the decision below so that both treat the row alike.
        const bool withCheckOut = hasCheckOutColumns(settings().DBVersion());
        QSqlError error;
        const std::optional<TFindOpenRow> stored =
            readFindOpenRow(*searched, pedigreeNumber, withCheckOut, &error);
        if (!stored) {
            searched->connection().setLastError(error);
            showDBErrors(searched->connection());
            pedigreeNumber.clear();
            pedigreeName.clear();
            return;
        }
        // Locks are aged by the database's clock, which wrote them.
        QDateTime now = TSqlDialect::databaseNow(searched->database());
        // If the database gives no valid time, the program's own clock is used.
        if (!now.isValid())
            now = clockNow();
        const TFindOpenDecision decision =
            decideFindOpen(*fSource, *stored, readonly, withCheckOut, now);
        if (decision.refused) {
            // As for a number that is not there: the family's groups are not told.
            showMessageDialog(QStringLiteral("Opening pedigree"),
                              QStringLiteral("No pedigree number \"") + pedigreeNumber
                                  + QStringLiteral("\"\r\nor author is invalid"),
                              QString(),
                              cbOK,
                              0,
                              tiError,
                              this);
            pedigreeNumber.clear();
            pedigreeName.clear();
            return;
        }
        if (!decision.message.isEmpty())
            showMessageDialog(QStringLiteral("Opening pedigree"),
                              decision.message,
                              QString(),
                              cbOK,
                              0,
                              tiWarning,
                              this);
        // The decision has the last word over the tick box, so a family can open read only
        // although the box was not ticked.
        readonly = decision.readOnly;
        // The name comes from the row just read, as the grid's may have been changed since the
        // search.
        pedigreeName = stored->pedigreeName;
    } else if (!pedigreeNumber.isEmpty()) {
        pedigreeNumber.clear();
        pedigreeName.clear();
    }
    // 7.
    if (!pedigreeNumber.isEmpty()) {
        // The tolerance is kept only when a family is opened; FormShow puts it back into the box
        // next time.
        settings().setDateTolerance(ui.toleranceSE->value());
        done(mrOk);
    } else {
        done(mrCancel);
    }
}

void TFindPedigreeForm::CancelBtnClick()
{
    // Set before done, which calls FormClose at once: a cancelled form writes neither widths nor
    // the last search.
    fIgnoreIniFile = true;
    done(mrCancel);
}

void TFindPedigreeForm::HelpBtnClick()
{
    showHelpTopic(helpContext());
}

// Escape arrives here and is treated like the Cancel button, so the settings are not written.
void TFindPedigreeForm::reject()
{
    CancelBtnClick();
}

void TFindPedigreeForm::closeEvent(QCloseEvent *event)
{
    // The frame's close box closes as cancelled; unlike Cancel it keeps the settings.
    if (!fClosed)
        done(mrCancel);
    event->accept();
}

void TFindPedigreeForm::done(int result)
{
    // FormClose runs once for each showing, however often done is called; FormShow clears the flag
    // again. It is set before the call so that a nested close cannot write twice.
    if (!fClosed) {
        fClosed = true;
        FormClose();
    }
    QDialog::done(result);
}

// Writes the column widths, the last search and the form's width, and then the file itself. With
// `fIgnoreIniFile` set it does none of this.
void TFindPedigreeForm::FormClose()
{
    if (fIgnoreIniFile)
        return;
    TMemIniFile &file = settingsFiles().secondUserSettings();
    // 1. The widths go to the lists the layouts shown read them from: by each layout's column
    // count, not the grid's, which counts IDNum too.
    keepGridWidths();
    for (const eFindWidthList list : std::as_const(fTakenLists))
        fWidths.write(file, list);
    // 2.
    previousFindSearch().write(file);
    file.WriteInteger(advancedSection(), QStringLiteral("Form width"), width());
    // The file reaches the disk now; one that cannot be written keeps its memory copy, which
    // the window writes when it closes and reports then.
    (void)file.UpdateFile();
}

// Shows the form and answers OK only together with a pedigree number. `fClosed` tells whether the
// form ended itself or the presenter merely returned an answer, which then still has to go through
// the button's own method.
int TFindPedigreeForm::showFind()
{
    FormShow();
    int result = presenter().execModal(*this);
    if (!fClosed) {
        // The presenter answered for a button without pressing it.
        if (result == mrOk)
            OKBtnClick();
        else
            CancelBtnClick();
        // OKBtnClick keeps the form open after a refusal or a failed read. Nobody is there to
        // choose another row, so it is closed as cancelled, and the result is read from the form
        // again.
        if (!fClosed)
            done(mrCancel);
        result = this->result();
    }
    return result == mrOk && !pedigreeNumber.isEmpty() ? int(mrOk) : int(mrCancel);
}

std::optional<TFindPedigreeAnswer> findPedigreeToOpen(QWidget *owner, TPedigreeDBSource *source)
{
    TFindPedigreeForm form(owner);
    // Replaces the library's source taken in the constructor and gives the model that source's
    // date order before anything is searched.
    form.setSource(source);
    if (form.showFind() != mrOk)
        return std::nullopt;
    // The values are copied out because the form is destroyed on return. `selectedIndividual` is
    // -1 when the search did not lead to one individual.
    TFindPedigreeAnswer answer;
    answer.pedigreeNumber = form.pedigreeNumber;
    answer.readOnly = form.readonly;
    answer.selectedIndividual = form.selectedInd;
    return answer;
}
