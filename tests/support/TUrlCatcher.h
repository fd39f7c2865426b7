#pragma once

#include <QList>
#include <QObject>
#include <QUrl>

/**
 * Takes the addresses the desktop would open in a browser: install it for a scheme with
 * `QDesktopServices::setUrlHandler(scheme, &catcher, "open")`, and remove it again.
 */
class TUrlCatcher : public QObject
{
    Q_OBJECT
public:
    QList<QUrl> urls;
public Q_SLOTS:
    void open(const QUrl &url) { urls << url; }
};
