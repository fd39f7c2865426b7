#pragma once

#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QLabel;
class QProgressBar;

namespace Ui {
class TprogressForm;
}

/**
 * True in a remote session, where the progress form takes its plain look: the
 * host's command line holds "/TS" (in any case), or the display is remote
 * (sshConnection, the value of SSH_CONNECTION, is not empty).
 */
bool isRemoteSession(const QStringList &arguments, const QString &sshConnection);
/** isRemoteSession for this process: its own arguments and environment. */
bool isRemoteSession();

/**
 * The form shown while a family loads. It is centred on the main form the
 * host registered (TMainForm; else on the screen) and kept on the screen.
 * Long work on the user-interface thread calls setPercent, which runs the
 * application's pending events: the form stays responsive, and callers must
 * expect events (user input included) to be handled inside that call.
 */
class TprogressForm : public QWidget
{
    Q_OBJECT
public:
    explicit TprogressForm(QWidget *parent = nullptr);
    ~TprogressForm() override;

    /** Shows the text under the heading and repaints it. */
    void setLabel(const QString &text);
    /** Sets the meter (0 .. 100), repaints it and handles the pending events. */
    void setPercent(int percent);

    /** The last text given to setLabel. */
    const QString &meterValue() const { return fMeterValue; }
    /** True when the form took the remote look (height 200, no picture). */
    bool remoteLook() const { return fRemoteLook; }

    QLabel *JvLabel1() const;
    QLabel *RecordsLabel() const;
    QProgressBar *ProgressMeter() const;
    QLabel *Image1() const;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void place();

    std::unique_ptr<Ui::TprogressForm> fUi;
    QString fMeterValue;
    bool fRemoteLook = false;
};
