#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>
#include <optional>

namespace Ui {
class TExternalConnectionsForm;
}

class QCheckBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class TMemIniFile;

/**
 * "External connections": named pairs of connection strings, one for another pedigree database
 * and one (which may be empty) for its user database, kept in the user settings file without
 * their passwords. OK ("Use these connections") leaves the chosen pair in `ConnectionStr` and
 * `userConnectionStr`; a server string that names a user is given its password, asked for
 * through the presenter, for this use only.
 */
class TExternalConnectionsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TExternalConnectionsForm(TMemIniFile &userSettings, QWidget *parent = nullptr);
    ~TExternalConnectionsForm() override;

    QString ConnectionStr() const { return fConnectionStr; }
    QString userConnectionStr() const { return fUserConnectionStr; }

    /** Lines made of the title, "=" and the connection string, paired by position. */
    QStringList fConnectionStrings;
    QStringList fUserConnectionStrings;
    int fCurIndex = -1;

    QListWidget *TitleList = nullptr;
    QLineEdit *PedigreeEdit = nullptr;
    QLineEdit *UserEdit = nullptr;
    QPushButton *PedigreeEditBtn = nullptr;
    QPushButton *UserEditBtn = nullptr;
    QCheckBox *IgnoreUserCheckBox = nullptr;
    QPushButton *UseBtn = nullptr;

    /** The selection changed: the pair at the selected position is shown. */
    void selectionChanged();
    /** "Edit connection..." of one of the two strings. */
    void editConnection(bool userDatabase);
    /** "&New connection...". */
    void newConnection();
    /** "Save": both lists into the user settings, each string without its password items. */
    void save();
    /** "Use these connections". */
    void useConnections();

private:
    /** The string with the password asked for when it names a server user; nothing: cancelled. */
    std::optional<QString> withAskedPassword(const QString &text);

    std::unique_ptr<Ui::TExternalConnectionsForm> fUi;
    TMemIniFile &fSettings;
    QString fConnectionStr;
    QString fUserConnectionStr;
};

/** The section names of the pairs in the user settings file. */
inline constexpr const char *kExternalSection = "External connections";
inline constexpr const char *kExternalUserSection = "External userDB connections";
