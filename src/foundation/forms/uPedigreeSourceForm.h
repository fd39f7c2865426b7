#pragma once

#include <QDialog>
#include <QString>

#include <memory>

struct TPedigreeSourceEdit;

namespace Ui {
class TPedigreeSourceForm;
}

/**
 * The comment and permission of one informant of a pedigree. The caller fills the controls,
 * shows the form modally and, when it answers mrOk, reads the comment and the permission
 * back. Comment line breaks are CR LF on both sides, as the comment is stored.
 */
class TPedigreeSourceForm : public QDialog
{
    Q_OBJECT
public:
    explicit TPedigreeSourceForm(QWidget *parent = nullptr);
    ~TPedigreeSourceForm() override;

    /** The informant's name, shown as plain text. */
    void setSymbolName(const QString &name);
    void setComment(const QString &comment);
    QString comment() const;
    void setPermissionGiven(bool given);
    bool permissionGiven() const;

    /** OK: closes with mrOk. */
    void accept() override;
    /** Cancel, Esc or the title bar: closes with mrCancel. */
    void reject() override;

private:
    std::unique_ptr<Ui::TPedigreeSourceForm> fUi;
};

/**
 * Shows the form through the presenter, on the main form, filled from `edit`; on OK copies the
 * comment and the permission back into it and returns true. Cancel leaves `edit` as it was.
 */
bool editPedigreeSource(TPedigreeSourceEdit &edit);
