#include "database/forms/uExternalConnectionsForm.h"

#include "database/forms/uConnectionStringForm.h"
#include "database/uConnectionString.h"
#include "foundation/uHelp.h"
#include "foundation/uIniFile.h"
#include "foundation/uMessageDialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString titleOf(const QString &line)
{
    return line.section(QLatin1Char('='), 0, 0);
}

QString valueOf(const QString &line)
{
    const qsizetype equals = line.indexOf(QLatin1Char('='));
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
    , fSettings(userSettings)
{
    setWindowTitle(QStringLiteral("External connections"));
    auto *layout = new QVBoxLayout(this);
    auto *instruction = new QLabel(
        QStringLiteral("To copy pedigrees, first create connections for the pedigree and user "
                       "databases. Then select one from the list of names. Click on \"Use these "
                       "connections\". You can save the connection strings using the \"Save\" "
                       "button."),
        this);
    instruction->setWordWrap(true);
    layout->addWidget(instruction);
    layout->addWidget(new QLabel(QStringLiteral("Title:"), this));
    TitleList = new QListWidget(this);
    layout->addWidget(TitleList);

    auto *grid = new QGridLayout;
    PedigreeEdit = new QLineEdit(this);
    UserEdit = new QLineEdit(this);
    PedigreeEdit->setReadOnly(true);
    UserEdit->setReadOnly(true);
    PedigreeEditBtn = new QPushButton(QStringLiteral("Edit connection..."), this);
    UserEditBtn = new QPushButton(QStringLiteral("Edit connection..."), this);
    grid->addWidget(new QLabel(QStringLiteral("Pedigree database connection string:"), this), 0, 0);
    grid->addWidget(PedigreeEdit, 1, 0);
    grid->addWidget(PedigreeEditBtn, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("User database connection string:"), this), 2, 0);
    grid->addWidget(UserEdit, 3, 0);
    grid->addWidget(UserEditBtn, 3, 1);
    layout->addLayout(grid);
    IgnoreUserCheckBox = new QCheckBox(QStringLiteral("Ignore user database"), this);
    layout->addWidget(IgnoreUserCheckBox);

    auto *buttons = new QHBoxLayout;
    auto *newBtn = new QPushButton(QStringLiteral("&New connection..."), this);
    UseBtn = new QPushButton(QStringLiteral("Use these connections"), this);
    auto *saveBtn = new QPushButton(QStringLiteral("Save"), this);
    auto *helpBtn = new QPushButton(QStringLiteral("Help"), this);
    auto *cancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    for (QPushButton *button : {newBtn, UseBtn, saveBtn, helpBtn, cancelBtn})
        buttons->addWidget(button);
    layout->addLayout(buttons);

    connect(TitleList, &QListWidget::currentRowChanged, this, [this] { selectionChanged(); });
    connect(PedigreeEditBtn, &QPushButton::clicked, this, [this] { editConnection(false); });
    connect(UserEditBtn, &QPushButton::clicked, this, [this] { editConnection(true); });
    connect(newBtn, &QPushButton::clicked, this, &TExternalConnectionsForm::newConnection);
    connect(UseBtn, &QPushButton::clicked, this, &TExternalConnectionsForm::useConnections);
    connect(saveBtn, &QPushButton::clicked, this, &TExternalConnectionsForm::save);
    connect(helpBtn, &QPushButton::clicked, this, [] { showHelpTopic(1620); });
    connect(cancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(PedigreeEdit, &QLineEdit::textChanged, this, [this](const QString &text) {
        UseBtn->setEnabled(!text.isEmpty());
    });

    fConnectionStrings = sectionLines(fSettings, kExternalSection);
    fUserConnectionStrings = sectionLines(fSettings, kExternalUserSection);
    for (const QString &line : fConnectionStrings)
        TitleList->addItem(titleOf(line));
    selectionChanged();
}

void TExternalConnectionsForm::selectionChanged()
{
    const int row = TitleList->currentRow();
    if (row < 0) {
        PedigreeEdit->clear();
        UserEdit->clear();
        PedigreeEditBtn->setEnabled(false);
        UserEditBtn->setEnabled(false);
        UseBtn->setEnabled(false);
        fCurIndex = -1;
        return;
    }
    if (row == fCurIndex)
        return;
    PedigreeEdit->setText(withoutPassword(valueOf(fConnectionStrings.value(row))));
    PedigreeEditBtn->setEnabled(true);
    fCurIndex = row;
    const bool hasUserLine = row < fUserConnectionStrings.size();
    UserEditBtn->setEnabled(hasUserLine);
    const QString user = hasUserLine ? valueOf(fUserConnectionStrings.at(row)) : QString();
    UserEdit->setText(withoutPassword(user));
    IgnoreUserCheckBox->setChecked(hasUserLine && user.isEmpty());
}

void TExternalConnectionsForm::editConnection(bool userDatabase)
{
    const int row = TitleList->currentRow();
    QStringList &lines = userDatabase ? fUserConnectionStrings : fConnectionStrings;
    if (row < 0 || row >= lines.size())
        return;
    QLineEdit *edit = userDatabase ? UserEdit : PedigreeEdit;
    const QString answer = editConnectionString(titleOf(lines.at(row)), valueOf(lines.at(row)));
    if (answer.isEmpty())
        return;
    edit->setText(withoutPassword(answer));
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
    fUserConnectionStrings << name + QLatin1Char('=') + user;
    TitleList->addItem(name);
    TitleList->setCurrentRow(TitleList->count() - 1);
    IgnoreUserCheckBox->setChecked(user.isEmpty());
}

void TExternalConnectionsForm::save()
{
    const auto store = [this](const QStringList &lines, const char *section) {
        const QString name = QString::fromLatin1(section);
        fSettings.EraseSection(name);
        for (const QString &line : lines)
            fSettings.WriteString(name, titleOf(line), withoutPasswordItems(valueOf(line)));
    };
    store(fConnectionStrings, kExternalSection);
    store(fUserConnectionStrings, kExternalUserSection);
}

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
    save();
    const std::optional<QString> pedigree = withAskedPassword(valueOf(fConnectionStrings.at(row)));
    if (!pedigree)
        return;
    const std::optional<QString> user =
        IgnoreUserCheckBox->isChecked() || row >= fUserConnectionStrings.size()
            ? std::optional<QString>(QString())
            : withAskedPassword(valueOf(fUserConnectionStrings.at(row)));
    if (!user)
        return;
    fConnectionStr = *pedigree;
    fUserConnectionStr = *user;
    done(mrOk);
}
