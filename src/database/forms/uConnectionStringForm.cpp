/*
 * Turns the parts of a database connection into one connection string, and takes an existing
 * string apart into the same fields. A combo box picks the kind, which decides both the visible
 * page and the fields that are read back. setConnectionString fills the fields, remembers the text
 * it was given and clears the edited mark as its last step. Any later change sets that mark, and
 * connectionString then builds a new string instead of returning the remembered one.
 * editConnectionString runs this whole cycle in a modal dialog and falls back to the start text
 * unless the dialog ends with OK.
 */
#include "database/forms/uConnectionStringForm.h"

#include "database/uConnectionString.h"
#include "database/uPedigreeDataModule.h"
#include "foundation/uPresenter.h"
#include "ui_uConnectionStringForm.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QSpinBox>
#include <QStackedWidget>

namespace {

const QString kJetProvider = QStringLiteral("Microsoft.Jet.OLEDB.4.0");
const QString kMySqlProvider = QStringLiteral("MySQL Provider");
const QString kSqlServerProvider = QStringLiteral("SQLOLEDB");

// Each item carries its own closing semicolon, so callers can join items in any number without
// caring which is last. Only the value goes through connectionItemValue; the key is written as it
// stands.
QString item(const QString &key, const QString &value)
{
    return key + QLatin1Char('=') + connectionItemValue(value) + QLatin1Char(';');
}

} // namespace

TConnectionStringForm::TConnectionStringForm(const QString &label, QWidget *parent)
    : QDialog(parent)
    , fUi(std::make_unique<Ui::TConnectionStringForm>())
{
    fUi->setupUi(this);
    fUi->PromptLabel->setText(QStringLiteral("Connection string for the ") + label
                              + QStringLiteral(" database:"));
    fUi->HintLabel->hide();

    // The entries must stay in the order of TKind, because kind() casts the combo's index straight
    // to the enum.
    KindCombo = new QComboBox(this);
    KindCombo->addItems({QStringLiteral("Embedded database file"),
                         QStringLiteral("MariaDB server"),
                         QStringLiteral("SQL Server"),
                         QStringLiteral("Other")});
    fPages = new QStackedWidget(this);

    auto *filePage = new QWidget(fPages);
    auto *fileRow = new QHBoxLayout(filePage);
    FileEdit = new QLineEdit(filePage);
    auto *browse = new QPushButton(QStringLiteral("&Browse..."), filePage);
    fileRow->addWidget(FileEdit);
    fileRow->addWidget(browse);
    connect(browse, &QPushButton::clicked, this, &TConnectionStringForm::browseFile);
    fPages->addWidget(filePage);

    // The two server kinds share one set of fields.
    auto *serverPage = new QWidget(fPages);
    auto *serverForm = new QFormLayout(serverPage);
    ServerEdit = new QLineEdit(serverPage);
    PortSpin = new QSpinBox(serverPage);
    // Zero stands for "no port given": as the minimum it is shown as "default", and builtString
    // leaves the port out.
    PortSpin->setRange(0, 65535);
    PortSpin->setSpecialValueText(QStringLiteral("default"));
    DatabaseEdit = new QLineEdit(serverPage);
    UserEdit = new QLineEdit(serverPage);
    PasswordEdit = new QLineEdit(serverPage);
    PasswordEdit->setEchoMode(QLineEdit::Password);
    serverForm->addRow(QStringLiteral("&Server:"), ServerEdit);
    serverForm->addRow(QStringLiteral("P&ort:"), PortSpin);
    serverForm->addRow(QStringLiteral("&Database:"), DatabaseEdit);
    serverForm->addRow(QStringLiteral("&User:"), UserEdit);
    serverForm->addRow(QStringLiteral("&Password:"), PasswordEdit);
    fPages->addWidget(serverPage);

    auto *otherPage = new QWidget(fPages);
    auto *otherRow = new QHBoxLayout(otherPage);
    // The line edit made by setupUi moves to the third page instead of being replaced, so
    // fUi->ConnectionStringEdit stays the one field for free text.
    fUi->mainLayout->removeWidget(fUi->ConnectionStringEdit);
    fUi->ConnectionStringEdit->setParent(otherPage);
    otherRow->addWidget(fUi->ConnectionStringEdit);
    fPages->addWidget(otherPage);

    fUi->mainLayout->insertWidget(1, KindCombo);
    fUi->mainLayout->insertWidget(2, fPages);
    connect(KindCombo, &QComboBox::currentIndexChanged, this, [this](int kind) {
        // Four kinds map to three pages: 0 to page 0, 1 and 2 to the shared server page 1, and 3
        // to page 2. The pages must therefore be added in the order file, server, other.
        fPages->setCurrentIndex(kind == ckEmbedded ? 0 : kind == ckOther ? 2 : 1);
        fEdited = true;
    });
    // These handlers also run while setConnectionString fills the fields, which is why it resets
    // fEdited afterwards.
    for (QLineEdit *edit :
         {FileEdit, ServerEdit, DatabaseEdit, UserEdit, PasswordEdit, fUi->ConnectionStringEdit})
        connect(edit, &QLineEdit::textChanged, this, [this] { fEdited = true; });
    connect(PortSpin, &QSpinBox::valueChanged, this, [this] { fEdited = true; });
    // Text typed as a whole string is taken as it is.
    connect(fUi->ConnectionStringEdit, &QLineEdit::textChanged, this, [this] {
        // Without this test, loading a MariaDB string would first select that kind and then jump
        // to "Other" as soon as the whole text is put into its edit.
        if (!fFilling)
            KindCombo->setCurrentIndex(ckOther);
    });
}

TConnectionStringForm::~TConnectionStringForm() = default;

TConnectionStringForm::TKind TConnectionStringForm::kind() const
{
    return static_cast<TKind>(KindCombo->currentIndex());
}

void TConnectionStringForm::browseFile()
{
    TFileRequest request;
    request.kind = TFileRequest::Open;
    request.title = QStringLiteral("Embedded database file");
    request.fileName = FileEdit->text();
    request.filter = QStringLiteral("Embedded databases (*.mdb)");
    const QString chosen = presenter().chooseFile(request);
    // An empty answer keeps the path already entered.
    if (!chosen.isEmpty())
        FileEdit->setText(chosen);
}

// Reads only the fields that belong to the current kind; text left in the fields of another kind
// has no effect. Names and paths are trimmed, but passwords are taken exactly as typed, since a
// space can be part of one.
QString TConnectionStringForm::builtString() const
{
    switch (kind()) {
    case ckEmbedded:
        return item(QStringLiteral("Provider"), kJetProvider)
               + item(QStringLiteral("Data Source"), FileEdit->text().trimmed());
    case ckMariaDb: {
        QString text = item(QStringLiteral("Provider"), kMySqlProvider)
                       + item(QStringLiteral("Server"), ServerEdit->text().trimmed());
        if (PortSpin->value() > 0)
            text += item(QStringLiteral("Port"), QString::number(PortSpin->value()));
        text += item(QStringLiteral("Database"), DatabaseEdit->text().trimmed())
                + item(QStringLiteral("User"), UserEdit->text().trimmed());
        if (!PasswordEdit->text().isEmpty())
            text += item(QStringLiteral("Password"), PasswordEdit->text());
        return text;
    }
    case ckSqlServer: {
        QString server = ServerEdit->text().trimmed();
        // SQL Server takes the port inside the data source, after a comma: server "dbhost" with
        // port 1433 becomes "dbhost,1433". setConnectionString splits it again at the comma.
        if (PortSpin->value() > 0)
            server += QLatin1Char(',') + QString::number(PortSpin->value());
        QString text = item(QStringLiteral("Provider"), kSqlServerProvider)
                       + item(QStringLiteral("Data Source"), server)
                       + item(QStringLiteral("Initial Catalog"), DatabaseEdit->text().trimmed());
        // Without a user name the item is left out altogether, unlike the MariaDB string, which
        // has its User item even when empty.
        if (!UserEdit->text().trimmed().isEmpty())
            text += item(QStringLiteral("User ID"), UserEdit->text().trimmed());
        if (!PasswordEdit->text().isEmpty())
            text += item(QStringLiteral("Password"), PasswordEdit->text());
        return text;
    }
    case ckOther:
        break;
    }
    return fUi->ConnectionStringEdit->text().trimmed();
}

// A rebuilt string holds just the items the pages know, so returning the start text when nothing
// changed also preserves any further items in it.
QString TConnectionStringForm::connectionString() const
{
    return fEdited ? builtString() : fStartText;
}

namespace {

/** Does the string name SQL Server's own providers (the page that builds such strings)? */
bool isSqlServerProvider(const TConnectionItems &items)
{
    // A prefix is compared, so names with a version suffix such as "SQLNCLI11" match too.
    const QString provider = items.valueOf({"Provider"});
    return provider.startsWith(QLatin1String("SQLOLEDB"), Qt::CaseInsensitive)
           || provider.startsWith(QLatin1String("SQLNCLI"), Qt::CaseInsensitive);
}

} // namespace

// Chooses the kind from the parsed text, then fills the matching fields. Empty text selects the
// embedded file, which makes that the starting kind for a new connection.
void TConnectionStringForm::setConnectionString(const QString &text)
{
    // Restores the flag on leaving the function, whichever way that happens.
    const QScopedValueRollback filling(fFilling, true);
    const TQtConnectionSpec spec = qtConnectionFor(text);
    const TConnectionItems items = TConnectionItems::parse(text);
    TKind kind = ckOther;
    if (text.trimmed().isEmpty() || (spec.isValid() && spec.kind == dbtMSAccess))
        kind = ckEmbedded;
    else if (spec.isValid() && spec.kind == dbtMySql)
        kind = ckMariaDb;
    else if (spec.isValid() && spec.kind == dbtSQLServer && isSqlServerProvider(items))
        kind = ckSqlServer;
    // Any other make through its own ODBC driver (a data source name, say) has no page of its
    // own: its string is kept as it stands.
    KindCombo->setCurrentIndex(kind);
    FileEdit->setText(kind == ckEmbedded ? spec.databaseName : QString());
    // The full text is stored for every kind, so switching to "Other" shows the string as it was
    // loaded.
    fUi->ConnectionStringEdit->setText(text);
    if (kind == ckMariaDb || kind == ckSqlServer) {
        QString server =
            kind == ckMariaDb ? spec.hostName : items.valueOf({"Data Source", "Server"});
        // A negative port from the parsed string becomes 0, the "default" entry. For SQL Server
        // the port starts at 0 and can only come from the text after the comma.
        int port = kind == ckMariaDb ? qMax(spec.port, 0) : 0;
        // "dbhost,1433" gives server "dbhost" and port 1433. If the part after the comma is not a
        // number, toInt yields 0 and the port shows as default.
        if (const qsizetype comma = server.indexOf(QLatin1Char(',')); comma >= 0) {
            port = server.mid(comma + 1).trimmed().toInt();
            server = server.left(comma).trimmed();
        }
        ServerEdit->setText(server);
        PortSpin->setValue(port);
        DatabaseEdit->setText(kind == ckMariaDb ? spec.databaseName
                                                : items.valueOf({"Initial Catalog", "Database"}));
        // Several spellings of the key are accepted on reading, including both that builtString
        // writes: "User" for MariaDB and "User ID" for SQL Server.
        UserEdit->setText(items.valueOf({"User", "Uid", "User ID"}));
        PasswordEdit->setText(items.valueOf({"Password", "Pwd"}));
    }
    fStartText = text;
    // Must come after all the setters above, since their change signals have set the mark.
    fEdited = false;
}

// The caller cannot tell a cancel from an unchanged OK: both give back startText. With an empty
// start text, an empty result therefore means that no connection was entered.
QString editConnectionString(const QString &label, const QString &startText)
{
    TConnectionStringForm form(label);
    form.setConnectionString(startText);
    if (presenter().execModal(form) != mrOk)
        return startText;
    return form.connectionString();
}
