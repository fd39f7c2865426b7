#pragma once

#include <QObject>
#include <QUrl>

/**
 * Opens documents and web addresses with the desktop's opener, `xdg-open`, and tells the user
 * when nothing could open one. The desktop services start that opener and count it a success
 * once it runs, though it may end at once with "no method available"; here it is given a
 * moment to fail. One that still runs after it has started the document's program.
 *
 * Installed for the file, http and https schemes while it lives (QDesktopServices then hands
 * those addresses to it), so every caller of QDesktopServices::openUrl gets the same answer.
 */
class TDesktopOpener : public QObject
{
    Q_OBJECT
public:
    /** How long the opener is given to fail, in milliseconds. */
    static constexpr int kFailWaitMs = 1500;

    explicit TDesktopOpener(QObject *parent = nullptr);
    ~TDesktopOpener() override;
    TDesktopOpener(const TDesktopOpener &) = delete;
    TDesktopOpener &operator=(const TDesktopOpener &) = delete;

    /** Whether the opener took the address; when it did not, the user has been told. */
    static bool open(const QUrl &url);

public Q_SLOTS:
    void openUrl(const QUrl &url);
};
