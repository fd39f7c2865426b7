/*
 * Edits the permissions of one user as a list of check boxes and can prepare a laptop for offline
 * use. `showModalForm` calls `FormShow`, which builds the list from the permission rows of the
 * database; `fBitValues` holds the bit of each list row at the same index, and the later steps
 * find their rows through it. OK merges the ticks into `permissions`. The copy button fills in
 * both connection strings, empties an entry in the laptop's settings file and starts the laptop
 * program; OK grants `copyCheck` only when both strings are present.
 */
#include "admin/forms/uPermissionsSelectForm.h"

#include "admin/forms/uAdministratorRight.h"
#include "admin/uUserDetails.h"
#include "database/uUserTables.h"
#include "foundation/rezuzViewerUtils.h"
#include "foundation/uFolders.h"
#include "foundation/uHelp.h"
#include "foundation/uIniFile.h"
#include "foundation/uMessageDialog.h"
#include "foundation/uPresenter.h"
#include "ui_uPermissionsSelectForm.h"

#include <QDir>
#include <QFileInfo>
#include <QListWidget>
#include <QPushButton>

#include <bit>

namespace {

constexpr int kPanelHeight = 340;
constexpr int kPlainHeight = 280;
constexpr int kMaxItems = 16;

/** The laptop set-up program beside the main library. */
QString laptopProgram()
{
    return folders::withSlash(UserDetails().dllPathname()) + TLaptopFiles::program;
}

} // namespace

// Returns true only when the settings have been saved. On failure the cause goes into `reason`,
// which may be null when the caller does not want it.
bool clearLaptopUser(const QString &laptopFolder, QString *reason)
{
    const QString folder = folders::withSlash(laptopFolder);
    const auto fail = [reason](const QString &why) {
        if (reason)
            *reason = why;
        return false;
    };
    // `mkpath` also succeeds for a folder that already exists, so a second run for the same laptop
    // passes.
    if (!QDir().mkpath(folder))
        return fail(QStringLiteral("The folder ") + folder + QStringLiteral(" cannot be made."));
    const QString path = folder + TLaptopFiles::settingsFile;
    TMemIniFile ini(path);
    // An error from loading ends the run before anything is saved over the file.
    if (!ini.errorString().isEmpty())
        return fail(ini.errorString());
    ini.WriteString(QStringLiteral("Database users"), QStringLiteral("Lineacor"), QString());
    QString why;
    if (!saveLaptopSettings(ini, path, &why))
        return fail(why);
    return true;
}

TPermissionsSelectForm::TPermissionsSelectForm(QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TPermissionsSelectForm>())
{
    fUi->setupUi(this);
    PermissionsCB = fUi->PermissionsCB;
    OKBtn = fUi->OKBtn;
    CancelBtn = fUi->CancelBtn;
    HelpBtn = fUi->HelpBtn;
    CheckInOutPanel = fUi->CheckInOutPanel;
    CopyBtn = fUi->CopyBtn;

    connect(PermissionsCB, &QListWidget::itemChanged, this, [this] { PermissionsCBClick(); });
    connect(OKBtn, &QPushButton::clicked, this, &TPermissionsSelectForm::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(CopyBtn, &QPushButton::clicked, this, &TPermissionsSelectForm::CopyBtnClick);
    connect(HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(1860); });
}

TPermissionsSelectForm::~TPermissionsSelectForm() = default;

int TPermissionsSelectForm::showModalForm()
{
    FormShow();
    return presenter().execModal(*this);
}

void TPermissionsSelectForm::FormShow()
{
    ConnectionChanged = false;
    setWindowTitle(QStringLiteral("Permissions selection for - ") + userName);
    // Setting a check state emits `itemChanged`, which would run `PermissionsCBClick` on a
    // half-filled list and could bring up its message. The blocker lasts to the end of the
    // function, hence the direct call there.
    const QSignalBlocker quiet(PermissionsCB);
    PermissionsCB->clear();
    fBitValues.clear();
    TDataConnection *connection = pedigreeDBConnection();
    const std::optional<QList<TPermissionName>> rows =
        connection ? readPermissionNames(*connection) : std::nullopt;
    // Without a connection, or without a result from the query, this loop runs over an empty list
    // and no boxes appear.
    for (const TPermissionName &row : rows.value_or(QList<TPermissionName>())) {
        // A row stands for one permission only when its number holds exactly one of the bits the
        // list can show; any other row names no single permission.
        if (row.permissionsID <= 0 || row.permissionsID >= (qint64(1) << kMaxItems)
            || std::popcount(quint64(row.permissionsID)) != 1 || fBitValues.size() >= kMaxItems)
            continue;
        // With exactly one bit set, the number of trailing zeros is the bit's position: 8 is
        // binary 1000 and gives bit 3. A 6 has two bits and was skipped above, as was 65536, which
        // lies beyond bits 0 to 15.
        const int bit = std::countr_zero(quint64(row.permissionsID));
        auto *item = new QListWidgetItem(row.description, PermissionsCB);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(permissions.contains(bit) ? Qt::Checked : Qt::Unchecked);
        // A skipped row gets neither an item nor an entry here, which keeps the indexes of both
        // lists equal.
        fBitValues.append(bit);
    }
    // The laptop program comes with a later installation: until it is beside the library the
    // hand-over cannot run.
    const QFileInfo program(laptopProgram());
    CopyBtn->setEnabled(program.isFile() && program.isExecutable());
    if (!CopyBtn->isEnabled())
        CopyBtn->setToolTip(QStringLiteral("Not available yet"));
    // Taking over the loaded state first keeps `PermissionsCBClick` from showing its message for a
    // permission the user already has.
    fCopyChecked = copyItemTicked();
    PermissionsCBClick();
}

int TPermissionsSelectForm::copyItem() const
{
    // Gives -1 when no listed row stands for `copyCheck`; `copyItemTicked` then answers false.
    return int(fBitValues.indexOf(copyCheck));
}

bool TPermissionsSelectForm::copyItemTicked() const
{
    const int item = copyItem();
    return item >= 0 && PermissionsCB->item(item)->checkState() == Qt::Checked;
}

void TPermissionsSelectForm::PermissionsCBClick()
{
    const bool ticked = copyItemTicked();
    CheckInOutPanel->setVisible(ticked);
    resize(width(), ticked ? kPanelHeight : kPlainHeight);
    // The handler runs for a change to any item, so the message depends on the step from unticked
    // to ticked; otherwise each further click in the list would repeat it while the box is ticked.
    if (ticked && !fCopyChecked)
        showMessageDialog(QStringLiteral("Setting up a laptop for offline use"),
                          QStringLiteral("The lower part of the dialog enables you to set up this "
                                         "facility for the user."),
                          QStringLiteral("Clicking on the button will copy program files and user "
                                         "details across to the laptop."),
                          cbOK,
                          0,
                          tiInformation);
    fCopyChecked = ticked;
}

void TPermissionsSelectForm::OKBtnClick()
{
    // Bits the list does not show (no row names them) stay as they were: the dialog changes only
    // what the administrator could see.
    bitset result = permissions;
    // With bits 2 and 9 held, and a list that shows 2 and 3 with only 3 ticked, the result is 3
    // and 9: 2 is taken away, 3 is added and the unlisted 9 stays.
    for (int item = 0; item < fBitValues.size(); ++item) {
        if (PermissionsCB->item(item)->checkState() == Qt::Checked)
            result.include(fBitValues[item]);
        else
            result.exclude(fBitValues[item]);
    }
    permissions = result;
    if (permissions.contains(copyCheck)
        && (DBConnectionStr.isEmpty() || UserConnectionStr.isEmpty())) {
        // Missing strings cost the user only this one permission; the other changes are kept and
        // the dialog still closes with OK.
        permissions.exclude(copyCheck);
        showMessageDialog(QStringLiteral("Setting user permissions"),
                          QStringLiteral("Users who can check pedigrees in and out must be "
                                         "provided with\r\npedigree and user DB connection "
                                         "strings\r\nfor the external databases."),
                          QString(),
                          cbOK,
                          0,
                          tiError);
    }
    done(mrOk);
}

void TPermissionsSelectForm::CopyBtnClick()
{
    const QString folder = laptopFolder();
    DBConnectionStr = laptopConnectionString(folder, TLaptopFiles::pedigreeDB);
    UserConnectionStr = laptopConnectionString(folder, TLaptopFiles::userDB);
    QString reason;
    // The settings file has to be ready before the program starts, so a failure here ends the
    // hand-over.
    if (!clearLaptopUser(folder, &reason)) {
        showMessageDialog(QStringLiteral("Setting up a laptop for offline use"),
                          QStringLiteral("The laptop settings file cannot be written."),
                          reason,
                          cbOK,
                          0,
                          tiError);
        return;
    }
    // `FormShow` has reset the flag, so after the dialog it is true only if the laptop program
    // reported success during this showing.
    if (runLaptopProgram(laptopProgram()))
        ConnectionChanged = true;
}
