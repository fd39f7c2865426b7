#pragma once

#include <QDialog>
#include <QString>

#include <memory>

class QComboBox;
class QLineEdit;
class QSpinBox;
class QStackedWidget;

namespace Ui {
class TConnectionStringForm;
}

/**
 * The data-link dialog: builds the connection string of one database from its kind, an
 * embedded file, a MariaDB server, an SQL Server or any other text, with the password in a
 * password field. A string left untouched comes back as it was given.
 */
class TConnectionStringForm : public QDialog
{
    Q_OBJECT
public:
    enum TKind { ckEmbedded, ckMariaDb, ckSqlServer, ckOther };

    explicit TConnectionStringForm(const QString &label, QWidget *parent = nullptr);
    ~TConnectionStringForm() override;

    QString connectionString() const;
    /** Fills the fields of the kind the string names. */
    void setConnectionString(const QString &text);
    TKind kind() const;

    // The fields, for the tests.
    QComboBox *KindCombo = nullptr;
    QLineEdit *FileEdit = nullptr;
    QLineEdit *ServerEdit = nullptr;
    QSpinBox *PortSpin = nullptr;
    QLineEdit *DatabaseEdit = nullptr;
    QLineEdit *UserEdit = nullptr;
    QLineEdit *PasswordEdit = nullptr;

    /** "Browse...": the embedded file chosen through the presenter. */
    void browseFile();

private:
    QString builtString() const;

    std::unique_ptr<Ui::TConnectionStringForm> fUi;
    QStackedWidget *fPages = nullptr;
    QString fStartText;
    bool fEdited = false;
    bool fFilling = false;
};

/** Shows the form through the presenter; the string given on OK, else `startText`. */
QString editConnectionString(const QString &label, const QString &startText);
