/*
 * Lets the user choose a table and columns of another database as the external disease list, and
 * passes the choice on to the user object. The description carries the state: the caller prefills
 * it, the connection dialog changes its string, and Update or OK writes table and columns back
 * into it. Opening the form or editing the connection reopens the form's own connection and
 * refills the tables, then the columns of the table shown. A store of closures over the data
 * module does the loading for the user object and splits the password from the string for the
 * settings.
 */
#include "admin/forms/uExtDiseaseListForm.h"

#include "database/forms/uConnectionStringForm.h"
#include "database/uConnectionString.h"
#include "database/uDBConnections.h"
#include "database/uExtDiseaseListSource.h"
#include "foundation/uCipher.h"
#include "foundation/uHelp.h"
#include "foundation/uPresenter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlRecord>
#include <QVBoxLayout>

namespace {

// The result of "Update". It differs from the dialog's accept (1) and reject (0) codes, so a
// caller can tell the buttons apart; getDatabaseDiseaseList treats it like OK.
constexpr int kUpdateResult = 4;
constexpr int kHelpContext = 1905;

} // namespace

TExtDiseaseListForm::TExtDiseaseListForm(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("TExtDiseaseListForm"));
    setWindowTitle(QStringLiteral("External Disease List Form"));
    auto *layout = new QVBoxLayout(this);
    auto *note = new QLabel(QStringLiteral("To access the disease list, get the connection to the "
                                           "database; choose the disease table; and select the "
                                           "field holding the disease names."),
                            this);
    note->setWordWrap(true);
    layout->addWidget(note);
    layout->addWidget(new QLabel(QStringLiteral("Connection string for database"), this));
    ConnectionMemo = new QPlainTextEdit(this);
    ConnectionMemo->setObjectName(QStringLiteral("ConnectionMemo"));
    ConnectionMemo->setReadOnly(true);
    ConnectionMemo->setMaximumHeight(80);
    layout->addWidget(ConnectionMemo);
    EditConnectionBtn = new QPushButton(QStringLiteral("Edit connection"), this);
    EditConnectionBtn->setObjectName(QStringLiteral("EditConnectionBtn"));
    layout->addWidget(EditConnectionBtn, 0, Qt::AlignLeft);

    auto *form = new QFormLayout;
    TablesCombo = new QComboBox(this);
    TablesCombo->setObjectName(QStringLiteral("TablesCombo"));
    form->addRow(QStringLiteral("List of tables"), TablesCombo);
    Columns = std::make_unique<TDiseaseColumnChoice>(
        this, *form, QStringLiteral("ICD10 number:"), QStringLiteral("Other code system number:"));
    layout->addLayout(form);

    auto *buttons = new QDialogButtonBox(this);
    UpdateBtn = buttons->addButton(QStringLiteral("Update"), QDialogButtonBox::ApplyRole);
    UpdateBtn->setObjectName(QStringLiteral("UpdateBtn"));
    OKBtn = buttons->addButton(QDialogButtonBox::Ok);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    buttons->addButton(QDialogButtonBox::Cancel);
    QPushButton *help = buttons->addButton(QDialogButtonBox::Help);
    layout->addWidget(buttons);

    connect(EditConnectionBtn, &QPushButton::clicked, this, [this] { editConnection(); });
    // This signal comes only from a choice by the user. Selecting a table in code does not raise
    // it, so fillTables calls tableChosen itself.
    connect(TablesCombo, &QComboBox::activated, this, [this] { tableChosen(); });
    connect(Columns->DiseaseFieldCombo, &QComboBox::currentIndexChanged, this, [this] {
        enableUpdate();
    });
    connect(TablesCombo, &QComboBox::currentIndexChanged, this, [this] { enableUpdate(); });
    // The description is taken before the dialog ends, because the caller reads it as soon as the
    // modal call returns.
    connect(UpdateBtn, &QPushButton::clicked, this, [this] {
        takeDescription();
        done(kUpdateResult);
    });
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        takeDescription();
        accept();
    });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { showHelpTopic(kHelpContext); });
    // Both lists are still empty here, so Update starts disabled.
    enableUpdate();
}

TExtDiseaseListForm::~TExtDiseaseListForm()
{
    fConnection.Close();
}

void TExtDiseaseListForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog can get several show events, for instance when it is hidden and shown again. The
    // flag keeps a later one from refilling the lists over the user's choices.
    if (!fPrepared)
        prepare();
}

void TExtDiseaseListForm::prepare()
{
    fPrepared = true;
    ConnectionMemo->setPlainText(withoutPassword(description.connectionString));
    Columns->OtherSysEdit->setText(description.otherSysName);
    fillTables();
}

void TExtDiseaseListForm::fillTables()
{
    // Filling the list would raise an index change at several steps. The signals stay blocked
    // until the method returns, so each way out has to bring the Update button up to date itself.
    const QSignalBlocker quiet(TablesCombo);
    TablesCombo->clear();
    // The columns are emptied before the connection is tried, so the early return below does not
    // leave those of the former database on offer.
    Columns->fill({}, description);
    fConnection.Close();
    const QString &text = description.connectionString;
    fConnection.setConnectionString(text);
    // A string that opens nothing leaves the lists empty, without a message.
    if (text.isEmpty() || !qtConnectionFor(text).isValid() || !fConnection.Open()) {
        enableUpdate();
        return;
    }
    QStringList tables = fConnection.database().tables(QSql::Tables);
    tables.sort(Qt::CaseInsensitive);
    TablesCombo->addItems(tables);
    // The match ignores case, so a kept "diseases" finds "Diseases". A table that is not found
    // (-1) gives way to the first entry; in an empty list index 0 selects nothing, and tableChosen
    // then fills in no columns.
    const int shown = TablesCombo->findText(description.table, Qt::MatchFixedString);
    TablesCombo->setCurrentIndex(shown < 0 ? 0 : shown);
    tableChosen();
}

void TExtDiseaseListForm::tableChosen()
{
    const QString table = TablesCombo->currentText();
    QStringList columns;
    // The table's structure is asked for only on an open connection; otherwise the column lists
    // are filled with nothing.
    if (!table.isEmpty() && fConnection.Connected()) {
        const QSqlRecord record = fConnection.database().record(table);
        for (int i = 0; i < record.count(); ++i)
            columns << record.fieldName(i);
    }
    Columns->fill(columns, description);
    enableUpdate();
}

void TExtDiseaseListForm::editConnection()
{
    // The connection stays closed while the string is edited. fillTables opens it again after
    // Cancel too, and selects the table named in the description, not one merely picked in the
    // list.
    fConnection.Close();
    TConnectionStringForm form(QStringLiteral("External disease list"), this);
    form.setConnectionString(description.connectionString);
    if (presenter().execModal(form) == mrOk)
        description.connectionString = form.connectionString();
    ConnectionMemo->setPlainText(withoutPassword(description.connectionString));
    fillTables();
}

void TExtDiseaseListForm::enableUpdate()
{
    // Update needs a connection string, a table and a name column; the columns for the codes are
    // not asked for.
    UpdateBtn->setEnabled(!description.connectionString.isEmpty()
                          && !TablesCombo->currentText().isEmpty()
                          && !Columns->DiseaseFieldCombo->currentText().isEmpty());
}

void TExtDiseaseListForm::takeDescription()
{
    // The name is taken as the database spells it, which may differ in case from the one the
    // caller set.
    description.table = TablesCombo->currentText();
    Columns->take(description);
}

TExtDiseaseListStore extDiseaseListStore(TPedigreeDataModule &module)
{
    // The closures hold the module by reference, so the module must outlive the store and its
    // copies.
    TExtDiseaseListStore store;
    // Closing also empties the data set, so no rows of an earlier definition remain.
    store.close = [&module] {
        module.ExtDiseaseListConnection.Close();
        module.extDiseaseListCDS.clear();
    };
    store.loadFile = [&module](const QString &path) {
        return extdiseaselist::loadListFile(module.extDiseaseListCDS, path);
    };
    store.loadSource = [&module](const TExtDiseaseListDefinition &definition, const QString &path) {
        return extdiseaselist::loadListSource(
            module.ExtDiseaseListConnection, module.extDiseaseListCDS, definition, path);
    };
    store.shownConnection = [](const QString &text) { return withoutPassword(text); };
    // The password is kept enciphered with the connections file's phrase, apart from the string.
    store.toSettings = [](const QString &text) {
        const QString password = passwordItem(text);
        // Without a password the string is kept unchanged, and the empty second part tells
        // fromSettings that there is nothing to decipher.
        if (password.isEmpty())
            return std::pair(text, QString());
        // If enciphering fails, the second part is empty and the password is left out of the
        // settings altogether, rather than written in plain text.
        const std::optional<QString> enciphered =
            cipher::encipherText(password, TDBConnections::cipherPhrase());
        return std::pair(withoutPasswordItems(text), enciphered.value_or(QString()));
    };
    store.fromSettings = [](const QString &kept, const QString &encipheredPassword) {
        if (encipheredPassword.isEmpty())
            return kept;
        // The reverse of toSettings, with the same phrase. If deciphering fails, the string comes
        // back without a password.
        const std::optional<QString> password =
            cipher::decipherText(encipheredPassword, TDBConnections::cipherPhrase());
        return password ? withPasswordItem(kept, *password) : kept;
    };
    return store;
}

void getDatabaseDiseaseList(QWidget *owner)
{
    TUserDetails &user = UserDetails();
    TExtDiseaseListDefinition definition;
    {
        // The form lives only in this block, so its own connection is closed before the user
        // object reads the list from the same source.
        TExtDiseaseListForm form(owner);
        form.description.connectionString = user.EDLConnectionString();
        form.description.table = user.EDLTableName();
        form.description.nameField = user.EDLFieldName();
        const int result = presenter().execModal(form);
        if (result != mrOk && result != kUpdateResult) {
            // The list as the file holds it, as after every definition.
            user.loadExtDiseaseList(false);
            return;
        }
        // Copied out because the form is gone when the definition is used.
        definition = form.description;
    }
    user.defineExtDiseaseList(definition);
}
