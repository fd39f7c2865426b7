#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

namespace Ui {
class TSQLCopyForm;
}

class QListWidget;
class TDataConnection;

/**
 * "Copy to SQL": the families of the pedigree database in a check list; each one checked is
 * written as a file of statements that rebuild it (`writePedigreeSQLFile`) into the temporary
 * folder.
 */
class TSQLCopyForm : public QDialog
{
    Q_OBJECT
public:
    /** On the library's pedigree connection; hosts make it by its type name. */
    Q_INVOKABLE explicit TSQLCopyForm(QWidget *parent = nullptr);
    /** Reads the database's version and lists every pedigree number of the connection. */
    explicit TSQLCopyForm(TDataConnection *pedigreeConnection, QWidget *parent = nullptr);
    ~TSQLCopyForm() override;

    /** Shows the form modally through the presenter; its modal result. */
    Q_INVOKABLE int execute();

    /** Writes a file for each checked entry; a family that cannot be written is reported. */
    void CopyToSQLBtnClick();
    /** Help topic 4060. */
    void HelpBtnClick();

    /** The files written by the last "Copy to SQL", in the order of the list. */
    const QStringList &writtenFiles() const { return fWritten; }

    /** The schema version the database says it has; empty when it could not be read. */
    QString fDBVersion;
    QListWidget *localLB = nullptr;

private:
    std::unique_ptr<Ui::TSQLCopyForm> fUi;
    TDataConnection *fConnection = nullptr;
    QStringList fWritten;
};
