#pragma once

#include "launcher/uWebUpdate.h"

#include <QDialog>
#include <QString>

#include <memory>
#include <optional>

namespace Ui {
class TWebUpdateForm;
}

/**
 * "Update for Stirpex": asks before it connects, then checks the update server's control file
 * once per "Start", shows the answer in words and writes one line per check to the log.
 * The caller sets the fields before showing it.
 */
class TWebUpdateForm : public QDialog
{
    Q_OBJECT
public:
    explicit TWebUpdateForm(QWidget *parent = nullptr);
    ~TWebUpdateForm() override;

    /** The control file's address; empty: no address is set. */
    QString address;
    /** The installed version, as four numbers. */
    QString installedVersion;
    /** The longest wait for the server (at most kUpdateWaitLimit). */
    int waitMilliseconds = kUpdateWaitLimit;
    /** "WUPDATE.LOG" of the per-user folder; empty: no log. */
    QString logFileName;

    /** The last check's result, once "Start" ran. */
    const std::optional<TUpdateCheck> &lastCheck() const { return fLastCheck; }

public Q_SLOTS:
    void StartBtnClick();

private:
    std::unique_ptr<Ui::TWebUpdateForm> ui;
    std::optional<TUpdateCheck> fLastCheck;
};
