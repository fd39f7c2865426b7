#pragma once

#include "foundation/uAttributes.h"

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class TEmailSettingsForm;
}

/**
 * The pass key and e-mail settings. The caller sets the public texts, shows
 * the form modally and reads them back when it answers mrOk; OK copies the
 * edits into the texts, Cancel leaves them as they were. Message text line
 * breaks are CR LF in the texts, as the settings hold them.
 */
class TEmailSettingsForm : public QDialog
{
    Q_OBJECT
public:
    explicit TEmailSettingsForm(QWidget *parent = nullptr);
    ~TEmailSettingsForm() override;

    /** Puts the public texts into the edits (done on showing as well). */
    void loadEdits();

    /** OK: copies the edits into the texts and closes with mrOk. */
    void accept() override;
    /** Cancel, Esc or the title bar: closes with mrCancel, texts untouched. */
    void reject() override;

    QString FPassKey;
    QString FTargetName;
    QString FTargetAddr;
    QString FSenderName;
    QString FSenderAddr;
    QString FMsgSubject;
    QString FMsgContent;

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<Ui::TEmailSettingsForm> fUi;
};

/**
 * Shows the form through the presenter, filled from the settings, and copies
 * the texts back into them on OK. Returns whether OK was pressed.
 */
bool editEmailSettings(TViewAttributes &settings);

/**
 * The hook that makes the settings object ask through editEmailSettings while its pass key is
 * empty, for whoever puts it in place.
 */
TViewAttributes::TEmailSettingsHook emailSettingsHook();
