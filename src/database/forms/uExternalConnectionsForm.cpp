/*
 * Manages named pairs of connection strings held as "title=string" lines in two lists, where the
 * same row in both lists makes a pair. The lists are loaded from two settings sections in the
 * constructor, changed in memory by editing or adding, and written back by save. In memory a line
 * may hold a password, but the edits show it and the settings receive it with the password taken
 * out. useConnections saves first, then asks for the passwords that are needed and publishes the
 * finished pair before closing with OK.
 */
#include "database/forms/uExternalConnectionsForm.h"

#include "database/forms/uConnectionStringForm.h"
#include "database/uConnectionString.h"
#include "foundation/uHelp.h"
#include "foundation/uIniFile.h"
#include "foundation/uMessageDialog.h"
#include "ui_uExternalConnectionsForm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace {

// Title and value are split at the first "=" only, because connection strings contain more of
// them: "Clinic=Provider=SQLOLEDB;" has the title "Clinic" and the value "Provider=SQLOLEDB;".
QString titleOf(const QString &line)
{
    return line.section(QLatin1Char('='), 0, 0);
}

QString valueOf(const QString &line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
    // A line without "=" has no value, just a title.
    return equals < 0 ? QString() : line.mid(equals + 1);
}

QStringList sectionLines(const TMemIniFile &settings, const char *section)
{
    QStringList lines;
    const QString name = QString::fromLatin1(section);
    for (const QString &key : settings.ReadSection(name))
        lines << key + QLatin1Char('=') + settings.ReadString(name, key, QString());
    return lines;
}

} // namespace

TExternalConnectionsForm::TExternalConnectionsForm(TMemIniFile &userSettings, QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TExternalConnectionsForm>())
    , fSettings(userSettings)
{
    fUi->setupUi(this);
    TitleList = fUi->TitleList;
    PedigreeEdit = fUi->PedigreeEdit;
    UserEdit = fUi->UserEdit;
    PedigreeEditBtn = fUi->PedigreeEditBtn;
    UserEditBtn = fUi->UserEditBtn;
    IgnoreUserCheckBox = fUi->IgnoreUserCheckBox;
    UseBtn = fUi->UseBtn;

    connect(TitleList, &QListWidget::currentRowChanged, this, [this] { selectionChanged(); });
    connect(PedigreeEditBtn, &QPushButton::clicked, this, [this] { editConnection(false); });
    connect(UserEditBtn, &QPushButton::clicked, this, [this] { editConnection(true); });
    connect(fUi->NewBtn, &QPushButton::clicked, this, &TExternalConnectionsForm::newConnection);
    connect(UseBtn, &QPushButton::clicked, this, &TExternalConnectionsForm::useConnections);
    connect(fUi->SaveBtn, &QPushButton::clicked, this, &TExternalConnectionsForm::save);
    connect(fUi->HelpBtn, &QPushButton::clicked, this, [] { showHelpTopic(1620); });
    connect(fUi->CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    // The Use button follows the pedigree text wherever it is set, so code that fills the edit
    // need not enable the button itself.
    connect(PedigreeEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        UseBtn->setEnabled(!text.isEmpty());
    });

    fConnectionStrings = sectionLines(fSettings, kExternalSection);
    fUserConnectionStrings = sectionLines(fSettings, kExternalUserSection);
    for (const QString &line : fConnectionStrings)
        TitleList->addItem(titleOf(line));
    // Called directly so that the edits and buttons start in a state that fits the current row.
    selectionChanged();
}

TExternalConnectionsForm::~TExternalConnectionsForm() = default;

void TExternalConnectionsForm::selectionChanged()
{
    const int row = TitleList->currentRow();
    if (row < 0) {
        PedigreeEdit->clear();
        UserEdit->clear();
        PedigreeEditBtn->setEnabled(false);
        UserEditBtn->setEnabled(false);
        // Needed besides the textChanged handler: clearing an edit that is already empty sends no
        // signal.
        UseBtn->setEnabled(false);
        fCurIndex = -1;
        return;
    }
    // Showing the same row again would reset the ignore box to its default and lose the user's
    // choice.
    if (row == fCurIndex)
        return;
    PedigreeEdit->setText(withoutPassword(valueOf(fConnectionStrings.value(row))));
    PedigreeEditBtn->setEnabled(true);
    fCurIndex = row;
    // The two sections are read independently, so the user list can be shorter. Such a row shows
    // an empty user string and cannot be edited.
    const bool hasUserLine = row < fUserConnectionStrings.size();
    UserEditBtn->setEnabled(hasUserLine);
    const QString user = hasUserLine ? valueOf(fUserConnectionStrings.at(row)) : QString();
    UserEdit->setText(withoutPassword(user));
    // The box is preset for a user line that exists but is empty; a row with no user line leaves
    // it unchecked.
    IgnoreUserCheckBox->setChecked(hasUserLine && user.isEmpty());
}

void TExternalConnectionsForm::editConnection(bool userDatabase)
{
    const int row = TitleList->currentRow();
    // A reference, so that the assignment at the end changes the form's own list.
    QStringList &lines = userDatabase ? fUserConnectionStrings : fConnectionStrings;
    if (row < 0 || row >= lines.size())
        return;
    QLineEdit *edit = userDatabase ? UserEdit : PedigreeEdit;
    const QString answer = editConnectionString(titleOf(lines.at(row)), valueOf(lines.at(row)));
    // An empty answer leaves the stored line alone. A cancelled dialog returns the old string,
    // which is then written back unchanged.
    if (answer.isEmpty())
        return;
    edit->setText(withoutPassword(answer));
    // The complete answer, password included, is kept for this session; only the displayed text is
    // stripped.
    lines[row] = titleOf(lines.at(row)) + QLatin1Char('=') + answer;
}

void TExternalConnectionsForm::newConnection()
{
    const QString name = inputDialog(QStringLiteral("Connection name"),
                                     QStringLiteral("Enter a name for this connection:"),
                                     QString());
    if (name.isEmpty())
        return;
    const QString title = QStringLiteral("Creating new connection");
    showMessageDialog(title,
                      QStringLiteral("Now construct the connection string for the external "
                                     "pedigree database"),
                      QString(),
                      cbYes,
                      0,
                      tiInformation);
    const QString pedigree = editConnectionString(name, QString());
    // Giving up at this point leaves both lists as they were, since nothing has been added yet.
    if (pedigree.isEmpty())
        return;
    fConnectionStrings << name + QLatin1Char('=') + pedigree;
    PedigreeEdit->setText(withoutPassword(pedigree));
    showMessageDialog(title,
                      QStringLiteral("For the external user database (this can be left empty)."),
                      QString(),
                      cbOK,
                      0,
                      tiInformation);
    const QString user = editConnectionString(name, QString());
    // Added even when the user string is empty, so that the new pedigree line and its user line
    // are appended together.
    fUserConnectionStrings << name + QLatin1Char('=') + user;
    TitleList->addItem(name);
    // Selecting the row runs selectionChanged, which reads both lists, so both lines must be in
    // place before this.
    TitleList->setCurrentRow(TitleList->count() - 1);
    IgnoreUserCheckBox->setChecked(user.isEmpty());
}

void TExternalConnectionsForm::save()
{
    const auto store = [this](const QStringList &lines, const char *section) {
        const QString name = QString::fromLatin1(section);
        // The section is rewritten from scratch, so entries that are no longer in the list do not
        // linger. The lists in memory keep their passwords.
        fSettings.EraseSection(name);
        for (const QString &line : lines)
            fSettings.WriteString(name, titleOf(line), withoutPasswordItems(valueOf(line)));
    };
    store(fConnectionStrings, kExternalSection);
    store(fUserConnectionStrings, kExternalUserSection);
}

// Text that is empty or names no server user passes through without a prompt. An empty password is
// still an answer; only a cancelled prompt gives nullopt.
std::optional<QString> TExternalConnectionsForm::withAskedPassword(const QString &text)
{
    if (text.isEmpty() || !namesServerUser(text))
        return text;
    TInputRequest request;
    request.title = QStringLiteral("External connections");
    request.instruction =
        QStringLiteral("Password for ") + withoutPassword(text) + QLatin1Char(':');
    const std::optional<QString> password = presenter().input(request);
    if (!password)
        return std::nullopt;
    return withPasswordItem(text, *password);
}

void TExternalConnectionsForm::useConnections()
{
    const int row = TitleList->currentRow();
    if (row < 0 || row >= fConnectionStrings.size() || PedigreeEdit->text().isEmpty())
        return;
    // Saving comes before the prompts, so the lists stay saved even if a password prompt is then
    // cancelled.
    save();
    const std::optional<QString> pedigree = withAskedPassword(valueOf(fConnectionStrings.at(row)));
    if (!pedigree)
        return;
    // An ignored or absent user connection is a present but empty string, which keeps it distinct
    // from nullopt, the sign of a cancelled prompt.
    const std::optional<QString> user =
        IgnoreUserCheckBox->isChecked() || row >= fUserConnectionStrings.size()
            ? std::optional<QString>(QString())
            : withAskedPassword(valueOf(fUserConnectionStrings.at(row)));
    if (!user)
        return;
    // Both results are set only once neither prompt was cancelled, so the caller never sees half
    // of a new pair.
    fConnectionStr = *pedigree;
    fUserConnectionStr = *user;
    done(mrOk);
}
