#pragma once

#include <QObject>
#include <QUrl>

/**
 * Opens documents and web addresses with the desktop's opener, `xdg-open`, and tells the user
 * when nothing could open one. The desktop services count the opener's start a success, though
 * it may end a moment later with "no method available"; here its end is watched, without
 * waiting for it: an opener that ends in failure is told then, with the file or address to
 * open. One that keeps running shows the document, or waits for the program that does.
 *
 * Installed for the file, http and https schemes while it lives (QDesktopServices then hands
 * those addresses to it), so every caller of QDesktopServices::openUrl gets the same answer.
 */
class TDesktopOpener : public QObject
{
    Q_OBJECT
public:
    /** How long the opener is given to start, in milliseconds. */
    static constexpr int kStartWaitMs = 5000;

    explicit TDesktopOpener(QObject *parent = nullptr);
    ~TDesktopOpener() override;
    TDesktopOpener(const TDesktopOpener &) = delete;
    TDesktopOpener &operator=(const TDesktopOpener &) = delete;

    /**
     * Whether the opener started with the address; when it did not, the user has been told.
     * Its failure later is told when it ends.
     */
    static bool open(const QUrl &url);

public Q_SLOTS:
    void openUrl(const QUrl &url);
};
