/*
 * Lets the user tick families and moves them between the central database and the laptop's.
 * Opening the form sets the laptop's connection strings, fills the lists and turns to the check-in
 * page when something is overdue. Each action button hands its page's ticked list to a copy or
 * release routine inside runAction, which asks for the rights, opens the laptop connections and
 * closes them afterwards. The list methods open and close the laptop's pedigree connection
 * themselves, so within an action they run after the copying. The central connections must already
 * be open, as nothing here opens them.
 */
#include "database/forms/uCheckInOutForm.h"

#include "database/forms/uCopyEntries.h"
#include "database/interfaces.h"
#include "database/uLaptopFiles.h"
#include "database/uPedigreeCopy.h"
#include "foundation/forms/uFormPlacement.h"
#include "foundation/uClock.h"
#include "foundation/uDBErrors.h"
#include "foundation/uFolders.h"
#include "foundation/uHelp.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "foundation/uScopedInstance.h"
#include "foundation/uSettingsFiles.h"
#include "ui_uCheckInOutForm.h"

#include <QApplication>
#include <QGuiApplication>
#include <QTreeWidget>

#include <algorithm>

using namespace checkinout;

namespace {

const QString kTitle = QStringLiteral("Checking pedigrees in and out");
// Heights of the check-out list in pixels: the smaller one leaves room for the clinic tree on the
// same page, the larger one is for the page without the tree.
constexpr int kListHeightWithTree = 247;
constexpr int kListHeightAlone = 401;
/** The choice of numbers shows about five of them. */
constexpr int kSelectListHeight = 90;
constexpr int kHelpTopic = 1610;

void tellUser(const QString &title, const QString &instruction, const QString &content, int icon)
{
    showMessageDialog(title, instruction, content, cbOK, 0, icon);
}

// Only 1 takes the singular: 1 gives "1 pedigree", while 0 and 2 give "0 pedigrees" and "2
// pedigrees".
QString pedigreeCount(int count)
{
    return QString::number(count)
           + (count == 1 ? QStringLiteral(" pedigree") : QStringLiteral(" pedigrees"));
}

/** Where a database lies as the user knows it: its file, or its server and name. */
QString placeOf(TDataConnection &connection, const QString &role)
{
    // The source is optional, so a connection string that names none still gives a readable line
    // in the report.
    const std::optional<QString> source = connection.connection().dataSource();
    return role + QStringLiteral(": ")
           + (source ? *source : QStringLiteral("(not named by its connection)"));
}

} // namespace

// The heading counts the successes and the text below it names the place and then the failures. A
// check-out with 2 copied and 1 not copied gives "2 pedigrees checked out to the laptop.", and
// under the place "1 pedigree could not be checked out; the messages before this one say why.",
// with the warning icon.
void tellCopyOutcome(eCopyKinds kind, const TCopyOutcome &outcome, const QString &place)
{
    QString done;
    QString failed;
    switch (kind) {
    case ckCheckOut:
        done = QStringLiteral(" checked out to the laptop.");
        failed = QStringLiteral(" could not be checked out");
        break;
    case ckCheckIn:
        done = QStringLiteral(" checked back in from the laptop.");
        failed = QStringLiteral(" could not be checked back in");
        break;
    // Any kind other than the two above is worded as a copy into the central database; the dialog
    // passes ckCopyAndDelete here. A new kind needs its own case, or it will be reported in these
    // words.
    default:
        done = QStringLiteral(" copied from the laptop into the central database.");
        failed = QStringLiteral(" could not be copied");
        break;
    }
    // Both counts have to be zero. With 0 copied and 3 not copied the ordinary report below goes
    // out instead, so failures are not mistaken for an empty choice.
    if (outcome.copied == 0 && outcome.notCopied == 0) {
        tellUser(kTitle,
                 QStringLiteral("No pedigree is ticked in the list."),
                 QStringLiteral("Nothing was copied."),
                 tiInformation);
        return;
    }
    QString content = place;
    if (outcome.notCopied > 0)
        content += QLatin1Char('\n') + pedigreeCount(outcome.notCopied) + failed
                   + QStringLiteral("; the messages before this one say why.");
    tellUser(kTitle,
             pedigreeCount(outcome.copied) + done,
             content,
             outcome.notCopied > 0 ? tiWarning : tiInformation);
}

void tellMayNotCheckInOut()
{
    tellUser(kTitle,
             QStringLiteral("This user may not check pedigrees in or out."),
             QStringLiteral("Checking pedigrees in and out needs the right to copy pedigrees, a "
                            "laptop database and the right to change pedigrees. Nothing has been "
                            "copied."),
             tiError);
}

namespace {

/** Shows the hourglass for as long as it lives. */
class TBusyCursor
{
public:
    TBusyCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~TBusyCursor() { QGuiApplication::restoreOverrideCursor(); }
    // Qt keeps override cursors on a stack, so each set needs exactly one restore. A copy of this
    // object would restore a second time and take away a cursor that somebody else had set.
    TBusyCursor(const TBusyCursor &) = delete;
    TBusyCursor &operator=(const TBusyCursor &) = delete;
};

} // namespace

// Builds the widgets and wires the signals but opens no connection; FormShow does the database
// work and has to run before the lists mean anything. The public widget pointers are borrowed from
// the generated form, so they can be used only after setupUi and while the dialog lives.
TCheckInOutForm::TCheckInOutForm(TCheckInOutSetup setup, QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TCheckInOutForm>())
    , fSetup(std::move(setup))
{
    fUi->setupUi(this);
    CheckInOutPageCtl = fUi->CheckInOutPageCtl;
    CheckInTS = fUi->CheckInTS;
    CheckOutTS = fUi->CheckOutTS;
    ExtraPedsTS = fUi->ExtraPedsTS;
    tsIgnore = fUi->tsIgnore;
    CheckedOutLB = fUi->CheckedOutLB;
    PedigreesLB = fUi->PedigreesLB;
    SelectLB = fUi->SelectLB;
    CopyCentrallyLB = fUi->CopyCentrallyLB;
    chklstIgnore = fUi->chklstIgnore;
    LBEdit = fUi->LBEdit;
    LBEditLbl = fUi->LBEditLbl;
    // Fixed at the same constant that fitCheckOutList subtracts; if the two differed, the page
    // would change its height whenever the choice opens.
    SelectLB->setFixedHeight(kSelectListHeight);
    SelectLbl = fUi->SelectLbl;
    lblTreeView = fUi->lblTreeView;
    treeListClinics = fUi->treeListClinics;
    AddBtn = fUi->AddBtn;
    CheckOutBtn = fUi->CheckOutBtn;
    CheckBackInBtn = fUi->CheckBackInBtn;
    CopyToCentreBtn = fUi->CopyToCentreBtn;
    btnIgnore = fUi->btnIgnore;
    btnCheckAll = fUi->btnCheckAll;
    btn2 = fUi->btn2;

    connect(fUi->CloseBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, &TCheckInOutForm::HelpBtnClick);
    connect(AddBtn, &QPushButton::clicked, this, &TCheckInOutForm::AddBtnClick);
    connect(LBEdit, &QLineEdit::returnPressed, this, &TCheckInOutForm::AddBtnClick);
    connect(LBEdit, &QLineEdit::textChanged, this, &TCheckInOutForm::LBEditChange);
    // The row is passed on rather than the text, because SelectLBClick finds the family by its
    // position in fChoices.
    connect(SelectLB, &QListWidget::itemClicked, this, [this](QListWidgetItem *item) {
        SelectLBClick(SelectLB->row(item));
    });
    connect(treeListClinics, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem *item, int) {
        treeListClinicsClick(item);
    });
    connect(treeListClinics,
            &QTreeWidget::itemExpanded,
            this,
            &TCheckInOutForm::treeListClinicsExpanding);
    connect(treeListClinics,
            &QTreeWidget::itemCollapsed,
            this,
            &TCheckInOutForm::treeListClinicsCollapsing);
    connect(CheckOutBtn, &QPushButton::clicked, this, &TCheckInOutForm::CheckOutBtnClick);
    connect(CheckBackInBtn, &QPushButton::clicked, this, &TCheckInOutForm::CheckBackInBtnClick);
    connect(CopyToCentreBtn, &QPushButton::clicked, this, &TCheckInOutForm::CopyToCentreBtnClick);
    connect(btnIgnore, &QPushButton::clicked, this, &TCheckInOutForm::btnIgnoreClick);
    connect(btnCheckAll, &QPushButton::clicked, this, &TCheckInOutForm::btnCheckAllClick);
    connect(btn2, &QPushButton::clicked, this, &TCheckInOutForm::btn2Click);
    // Entering the check-in or the ignore page reads the laptop again and refills both lists, so
    // ticks set on either page are lost when the user leaves and comes back.
    connect(CheckInOutPageCtl, &QTabWidget::currentChanged, this, [this](int) {
        if (CheckInOutPageCtl->currentWidget() == CheckInTS)
            CheckInTSEnter();
        else if (CheckInOutPageCtl->currentWidget() == tsIgnore)
            tsIgnoreEnter();
    });
}

TCheckInOutForm::~TCheckInOutForm() = default;

int TCheckInOutForm::showModalForm()
{
    // Called here rather than from a show event, so it runs once for each opening, and its
    // messages and the Rezuz prompt come before the dialog is on the screen.
    FormShow();
    // Opened again and again in a session, the dialog comes back in one place, whatever the
    // window system would choose.
    centreFormOnScreen(this);
    return presenter().execModal(*this);
}

void TCheckInOutForm::FormShow()
{
    {
        // The hourglass covers only this block. It has to be gone before the steps below, which
        // may ask for a user name or show a message and wait for the user.
        const TBusyCursor busy;
        {
            // Signals are held while the page is set back, so no page handler can reach for the
            // laptop before the connection strings below are in place.
            const QSignalBlocker quiet(CheckInOutPageCtl);
            CheckInOutPageCtl->setCurrentWidget(CheckOutTS);
        }
        // Both strings are set before the first list is read, because openLaptop opens with
        // whatever string the connection holds.
        laptop().setConnectionString(fSetup.laptopPedigreeConnection);
        extUserConnection.setConnectionString(fSetup.laptopUserConnection);
        listExternalOnlyPedigrees();
        showChoices(false);
    }
    LBEdit->setFocus();

    const auto *clinics = TScopedInstance<TClinicTreeSource>::installed();
    const bool treeAvailable =
        clinics && clinics->source && clinics->source->connectionIsAvailable();
    // The tree is shown before its clinics are read, since listRezuzClinics hides it again when
    // the reading fails; the other way round, an empty tree would stay on the page.
    showClinicTree(treeAvailable);
    if (treeAvailable)
        listRezuzClinics();

    // This check also empties CheckedOutLB, which is what lets the count below tell whether
    // entering the page has filled the list.
    if (hasOverduePedigrees()) {
        tellUser(QStringLiteral("Checking pedigrees in and out of database"),
                 QStringLiteral("Please check back in expired pedigrees"),
                 QStringLiteral("Several pedigrees are overdue for checking back in."),
                 tiInformation);
        CheckInOutPageCtl->setCurrentWidget(CheckInTS);
        // Entering the page fills its list; setting the page it is on already does not.
        if (CheckedOutLB->count() == 0)
            listCheckedOutPedigrees();
    }
}

void TCheckInOutForm::showClinicTree(bool shown)
{
    // Set before fitCheckOutList is called, which takes its starting height from this field.
    fTreeShown = shown;
    lblTreeView->setVisible(shown);
    treeListClinics->setVisible(shown);
    fitCheckOutList();
}

// The number edit and the selection list take turns: one is hidden whenever the other is shown.
// AddBtnClick and fitCheckOutList read the state of the choice from this hiding, so the widgets
// should not be shown or hidden elsewhere.
void TCheckInOutForm::showChoices(bool shown)
{
    SelectLbl->setVisible(shown);
    SelectLB->setVisible(shown);
    LBEditLbl->setVisible(!shown);
    LBEdit->setVisible(!shown);
    fitCheckOutList();
}

void TCheckInOutForm::fitCheckOutList()
{
    // The choice of numbers takes its room from the list below it, so the page keeps its
    // height (and the dialog its place on the screen) while the choice is open.
    int height = fTreeShown ? kListHeightWithTree : kListHeightAlone;
    // isHidden tells what was last asked of the widget itself. isVisible would also be false while
    // the dialog is not yet on the screen, and FormShow runs at just that time.
    if (!SelectLB->isHidden()) {
        // A layout may answer -1 when it has no single spacing to give; that counts as none.
        const int spacing = std::max(0, CheckOutTS->layout()->spacing());
        // The label and the list bring two gaps with them. With a label 16 high and a spacing of
        // 6, the choice takes 16 + 90 + 12 = 118, leaving 129 of 247 beside the tree, or 283 of
        // 401 without it.
        height -= SelectLbl->sizeHint().height() + kSelectListHeight + 2 * spacing;
    }
    // However tall the label comes out, the list keeps at least the height of the choice.
    PedigreesLB->setFixedHeight(std::max(height, kSelectListHeight));
}

bool TCheckInOutForm::openLaptop()
{
    // A connection that is already open is left as it is, so list methods can call this both on
    // their own and inside an action that has opened the laptop.
    if (laptop().Connected() || laptop().Open())
        return true;
    showDBErrors(laptop().connection());
    return false;
}

// Fills the check-in list and the ignore list from one reading, so both offer the same families,
// all unticked. They are cleared first and stay empty when the laptop cannot be opened or read.
// The connection is closed at the end even if the caller had opened it.
void TCheckInOutForm::listCheckedOutPedigrees()
{
    CheckedOutLB->clear();
    chklstIgnore->clear();
    if (!openLaptop())
        return;
    // No value means that the query failed; an empty list means that it worked and nothing is
    // checked out, which needs no message.
    const std::optional<QStringList> entries = checkedOutEntries(laptop());
    if (!entries)
        showDBErrors(laptop().connection());
    else
        for (const QString &entry : *entries) {
            addCheckItem(*CheckedOutLB, entry, false);
            addCheckItem(*chklstIgnore, entry, false);
        }
    laptop().Close();
}

// A laptop that cannot be opened or read counts as having nothing overdue: the error is shown, and
// FormShow stays on the check-out page.
bool TCheckInOutForm::hasOverduePedigrees()
{
    showChoices(false);
    CheckedOutLB->clear();
    if (!openLaptop())
        return false;
    // The namespace has to be written out: inside the class the bare name would find this method,
    // not the free function with the same name.
    const std::optional<bool> overdue = checkinout::hasOverduePedigrees(laptop(), clockNow());
    if (!overdue)
        showDBErrors(laptop().connection());
    laptop().Close();
    return overdue.value_or(false);
}

void TCheckInOutForm::listExternalOnlyPedigrees()
{
    CopyCentrallyLB->clear();
    if (!openLaptop())
        return;
    // Needs both databases, but only the laptop's is opened and closed here; the central one is
    // used as it stands.
    const std::optional<QStringList> numbers = externalOnlyNumbers(laptop(), central());
    if (!numbers)
        showDBErrors(laptop().connection());
    else
        for (const QString &number : *numbers)
            addCheckItem(*CopyCentrallyLB, number, false);
    laptop().Close();
}

void TCheckInOutForm::listRezuzClinics()
{
    treeListClinics->clear();
    // The callback may be unset, which is treated like an empty name: the user is asked. A name
    // given is handed back through setRezuzUserName; if the prompt is cancelled, the clinics are
    // read with an empty staff code.
    QString staffCode = fSetup.rezuzUserName ? fSetup.rezuzUserName() : QString();
    if (staffCode.isEmpty()) {
        TInputRequest request;
        request.title = QStringLiteral("Rezuz user name");
        request.instruction =
            QStringLiteral("Please enter your Rezuz user name so that the clinics can be listed");
        if (const std::optional<QString> given = presenter().input(request)) {
            staffCode = *given;
            if (fSetup.setRezuzUserName)
                fSetup.setRezuzUserName(staffCode);
        }
    }

    // A connection of the dialog's own: the Rezuz source keeps its connection to itself.
    TDataConnection rezuz(QStringLiteral("qryRezuzClinics"));
    // Stays without a value both when the connection fails and when the reading fails, so the one
    // test below covers the two cases.
    std::optional<std::vector<TClinicRow>> rows;
    if (fSetup.module->openNamedConnection(rezuz, QStringLiteral("SMSData")))
        rows =
            readClinicRows(rezuz,
                           clinicDateBound(rezuz.ConnectionString(), fSetup.module->SQLVersion()),
                           staffCode);
    if (!rows) {
        // The failure may have left no entry in the error list, and last() must not be called on
        // an empty list, so the message then ends after its opening words.
        const QList<TDBError> &errors = rezuz.connection().errors();
        showMessageDialog(QStringLiteral("Loading clinics from REZUZ"),
                          QStringLiteral("Unable to open clinics table: ")
                              + (errors.isEmpty() ? QString() : errors.last().description),
                          QString(),
                          cbOK,
                          0,
                          tiError);
        // Hiding the tree also gives its room back to the check-out list.
        showClinicTree(false);
        return;
    }
    // Two levels only, with clinics at the top and their appointments beneath;
    // treeListClinicsClick relies on this when it goes from an item to its clinic. Each item
    // belongs to the parent given to its constructor, so clearing the tree deletes them all.
    for (const TClinicNode &clinic : clinicTree(*rows)) {
        auto *top = new QTreeWidgetItem(treeListClinics, QStringList{clinic.text});
        for (const QString &appointment : clinic.appointments)
            new QTreeWidgetItem(top, QStringList{appointment});
    }
}

void TCheckInOutForm::showNumberEdit()
{
    showChoices(false);
    // Clearing a filled edit also runs LBEditChange, which takes the highlight off the check-out
    // list.
    LBEdit->clear();
    LBEdit->setFocus();
}

// The numbers are compared exactly, case included. A number already listed is ticked again instead
// of being added, so one that the user had unticked comes back ticked and does not appear twice.
void TCheckInOutForm::addForCheckOut(const QString &number)
{
    for (int row = 0; row < PedigreesLB->count(); ++row)
        if (PedigreesLB->item(row)->text() == number) {
            PedigreesLB->item(row)->setCheckState(Qt::Checked);
            return;
        }
    addCheckItem(*PedigreesLB, number, true);
}

// Takes the typed text as the start of a number. A single match is added at once if its verdict
// allows it, several are put up for choice, and none brings a message.
void TCheckInOutForm::AddBtnClick()
{
    const std::optional<std::vector<TCentralFamily>> families =
        familiesStartingWith(central(), LBEdit->text());
    if (!families) {
        showDBErrors(central().connection());
    } else if (families->empty()) {
        tellUser(kTitle,
                 QStringLiteral("Please enter a valid pedigree number"),
                 QStringLiteral("No pedigree found"),
                 tiInformation);
    } else if (families->size() == 1) {
        const TCheckOutVerdict verdict = verdictForAdd(families->front());
        if (verdict.add)
            addForCheckOut(families->front().number);
        else
            tellUser(kTitle, verdict.instruction, verdict.content, tiInformation);
    } else {
        // fChoices and the rows of SelectLB are filled together and in the same order. "None of
        // these" takes row 0, so row n stands for fChoices[n - 1].
        fChoices = *families;
        SelectLB->clear();
        SelectLB->addItem(QStringLiteral("None of these"));
        for (const TCentralFamily &family : fChoices)
            SelectLB->addItem(family.number);
        showChoices(true);
    }
    // While the choice is open the edit is hidden and keeps its text. Otherwise it is emptied for
    // the next number, after a refusal or an error too.
    if (!LBEdit->isHidden()) {
        LBEdit->clear();
        LBEdit->setFocus();
    }
}

void TCheckInOutForm::SelectLBClick(int row)
{
    // The first entry is "None of these".
    if (row > 0 && row <= int(fChoices.size())) {
        const TCentralFamily &family = fChoices[std::size_t(row - 1)];
        const TCheckOutVerdict verdict = verdictForAdd(family);
        if (verdict.add)
            addForCheckOut(family.number);
        else
            tellUser(kTitle, verdict.instruction, verdict.content, tiInformation);
    }
    // Cleared only now, because the family above is a reference into this vector.
    fChoices.clear();
    showNumberEdit();
}

// Highlights the first check-out entry that begins with the typed text, ignoring case, and changes
// no ticks. Empty text or no match leaves nothing selected.
void TCheckInOutForm::LBEditChange()
{
    const QString text = LBEdit->text();
    const int count = PedigreesLB->count();
    PedigreesLB->clearSelection();
    if (text.isEmpty() || count == 0)
        return;
    // As the list box's own search: from the second entry to the end, then the first.
    for (int step = 1; step <= count; ++step) {
        // The remainder wraps the search round: with three entries, steps 1, 2 and 3 look at rows
        // 1, 2 and 0.
        QListWidgetItem *item = PedigreesLB->item(step % count);
        if (item->text().startsWith(text, Qt::CaseInsensitive)) {
            PedigreesLB->setCurrentItem(item);
            item->setSelected(true);
            return;
        }
    }
}

// Notes that the tree has just opened or closed a branch, and when. treeListClinicsClick needs
// both: the flag to know that a stray click may follow, the time to tell it from a real one.
void TCheckInOutForm::treeListClinicsExpanding()
{
    isExpandingContracting = true;
    fSinceExpanding.start();
}

void TCheckInOutForm::treeListClinicsCollapsing()
{
    treeListClinicsExpanding();
}

// Offers the families of a whole clinic: a click on an appointment counts as a click on the clinic
// above it. Each number is looked up in the central database and judged separately, so one click
// may add several families and show several messages.
void TCheckInOutForm::treeListClinicsClick(QTreeWidgetItem *item)
{
    // The tree reports a click on an item's expander as a click on the item too, but only
    // within a double-click's time of the expansion; a later click is the user's own.
    const bool causedByExpanding =
        isExpandingContracting && fSinceExpanding.isValid()
        && fSinceExpanding.elapsed() <= QApplication::doubleClickInterval();
    // Cleared by the first click, ignored or not, so one expansion swallows at most one click.
    // With a double-click time of 400 ms, a click after 50 ms is ignored and one after 600 ms
    // counts.
    isExpandingContracting = false;
    if (causedByExpanding || !item)
        return;
    QTreeWidgetItem *clinic = item->parent() ? item->parent() : item;
    std::vector<QString> numbers{clinicNodeNumber(clinic->text(0))};
    for (int child = 0; child < clinic->childCount(); ++child)
        numbers.push_back(clinicNodeNumber(clinic->child(child)->text(0)));
    for (const QString &number : numbers) {
        // A lookup that fails is reported and only its own number is passed over; the rest of the
        // clinic still gets its turn.
        const auto family = familyOfNumber(central(), number);
        if (!family) {
            showDBErrors(central().connection());
            continue;
        }
        const TCheckOutVerdict verdict = verdictForClinicNumber(number, *family, fSetup.userID);
        // Message and permission are tested separately, because a verdict may carry a remark and
        // still let the family be added.
        if (!verdict.instruction.isEmpty())
            tellUser(QStringLiteral("Checking pedigrees in and out:"),
                     verdict.instruction,
                     verdict.content,
                     tiInformation);
        if (verdict.add)
            addForCheckOut(number);
    }
}

void TCheckInOutForm::runAction(const std::function<void()> &work)
{
    // A setup without this callback counts as a refusal, so forgetting to set it blocks the action
    // instead of opening it to everybody.
    if (!fSetup.mayCheckInOut || !fSetup.mayCheckInOut()) {
        tellMayNotCheckInOut();
        return;
    }
    showChoices(false);
    // The set-up program may make or replace the laptop's databases: it runs before they open.
    runLaptopSetupDaily(fSetup.libraryFolder);
    openLaptop();
    if (!extUserConnection.Connected() && !extUserConnection.Open())
        showDBErrors(extUserConnection.connection());
    // The work has to copy first and refresh its lists afterwards, since the list methods close
    // the laptop's pedigree connection. The laptop's user connection stays open until the work is
    // done.
    work();
    laptop().Close();
    extUserConnection.Close();
    update();
}

void TCheckInOutForm::CheckOutBtnClick()
{
    runAction([this] {
        TListWidgetCopyEntries entries(*PedigreesLB);
        // The source comes before the target in both pairs, so a check-out names the central
        // connections first. The check-in and the copy to the centre turn both pairs round; they
        // must be turned together, or pedigrees and user data would run in opposite directions.
        const TCopyOutcome outcome = copyCheckedPedigrees(entries,
                                                          central(),
                                                          laptop(),
                                                          centralUser(),
                                                          extUserConnection,
                                                          ckCheckOut,
                                                          uaCheckedOut);
        listCheckedOutPedigrees();
        // The whole list goes, including entries that were not ticked, so the next check-out
        // starts from an empty list.
        PedigreesLB->clear();
        tellCopyOutcome(ckCheckOut, outcome, placeOf(laptop(), QStringLiteral("Laptop database")));
    });
}

void TCheckInOutForm::CheckBackInBtnClick()
{
    runAction([this] {
        TListWidgetCopyEntries entries(*CheckedOutLB);
        const TCopyOutcome outcome = copyCheckedPedigrees(
            entries, laptop(), central(), extUserConnection, centralUser(), ckCheckIn, uaCheckedIn);
        // The entries were built on CheckedOutLB, which this call clears, so the copying must be
        // finished by now. The report comes after it, so the user reads it with the list already
        // renewed.
        listCheckedOutPedigrees();
        tellCopyOutcome(ckCheckIn, outcome, placeOf(central(), QStringLiteral("Central database")));
    });
}

void TCheckInOutForm::CopyToCentreBtnClick()
{
    runAction([this] {
        TListWidgetCopyEntries entries(*CopyCentrallyLB);
        const TCopyOutcome outcome = copyCheckedPedigrees(entries,
                                                          laptop(),
                                                          central(),
                                                          extUserConnection,
                                                          centralUser(),
                                                          ckCopyAndDelete,
                                                          uaCopiedIn);
        // The list is worked out again from both databases rather than by removing the ticked
        // rows, so it shows what they hold after the copying.
        listExternalOnlyPedigrees();
        tellCopyOutcome(
            ckCopyAndDelete, outcome, placeOf(central(), QStringLiteral("Central database")));
    });
}

// Works on the ignore page's own ticks, not those of the check-in page. It gives no count at the
// end; the renewed lists show the result.
void TCheckInOutForm::btnIgnoreClick()
{
    runAction([this] {
        TListWidgetCopyEntries entries(*chklstIgnore);
        ignoreCheckedOutPedigrees(entries, laptop(), central(), centralUser(), extUserConnection);
        listCheckedOutPedigrees();
    });
}

void TCheckInOutForm::CheckInTSEnter()
{
    listCheckedOutPedigrees();
}

void TCheckInOutForm::tsIgnoreEnter()
{
    listCheckedOutPedigrees();
}

void TCheckInOutForm::btnCheckAllClick()
{
    checkAll(*CheckedOutLB);
}

// Serves the ignore page as btnCheckAllClick serves the check-in page; the two lists hold the same
// families but keep separate ticks.
void TCheckInOutForm::btn2Click()
{
    checkAll(*chklstIgnore);
}

void TCheckInOutForm::HelpBtnClick()
{
    showHelpTopic(kHelpTopic);
}

bool runLaptopSetupDaily(const QString &libraryFolder)
{
    const QString section = QStringLiteral("Checking in or out");
    const QString key = QStringLiteral("Last checked");
    TMemIniFile &userSettings = settingsFiles().userSettings();
    // Year, month and day at fixed widths make text order the same as date order: within a year, 9
    // March as "0309" sorts before 10 March as "0310".
    const QString today = clockToday().toString(QStringLiteral("yyyyMMdd"));
    // With no earlier entry the empty default sorts before any date, so the program runs. An entry
    // later than today, as after the clock has been put back, also counts as done.
    if (userSettings.ReadString(section, key, QString()).compare(today) >= 0)
        return false;

    runLaptopProgram(folders::withSlash(libraryFolder) + TLaptopFiles::program,
                     {QStringLiteral("-s")});
    // Stamped after the program has been run, so if the application ends while waiting, the day
    // stays open and the next action runs it again.
    userSettings.WriteString(section, key, today);
    // A failed write is only logged and the user's action goes on; without the stamp on disk, a
    // later session may run the program again the same day.
    if (!userSettings.UpdateFile())
        qWarning("The user settings could not be written: %s",
                 qUtf8Printable(userSettings.errorString()));
    return true;
}
