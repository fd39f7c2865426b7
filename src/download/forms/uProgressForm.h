#pragma once

#include "download/uSeekwell.h"

#include <QString>
#include <QWidget>

#include <memory>

namespace Ui {
class TProgressForm;
}

/**
 * "Download progress": shown (not modally) while one file comes in, with the file's name, its
 * size, the bytes so far and a bar that never moves back. Each download has a form of its own.
 */
class TProgressForm : public QWidget, public seekwell::IDownloadObserver
{
    Q_OBJECT
public:
    explicit TProgressForm(QWidget *parent = nullptr);
    ~TProgressForm() override;

    /**
     * Downloads sURL into the folder sLocalFileName holds, extending sLocalFileName by the file
     * name, and records it under iniDir / Section / Rec once the whole file has come. True when
     * it did.
     */
    bool Download_exe(const QString &sURL, QString &sLocalFileName);
    /** Shows the total on the first event that names one, then the bytes so far and the bar. */
    void URL_OnDownloadProgress(qint64 Progress, qint64 ProgressMax, const QString &StatusText);

    void fileNamed(const QString &localFileName) override;
    void progressed(qint64 received, qint64 total, const QString &status) override;

    /** The total size of the download in bytes; 0 until an event names it. */
    qint64 fileMax = 0;
    /** The percentage the bar shows. */
    int filePercent = 0;
    /** The settings file, its section and key that record the download. */
    QString iniDir;
    QString Section;
    QString Rec;

private:
    std::unique_ptr<Ui::TProgressForm> fUi;
};
