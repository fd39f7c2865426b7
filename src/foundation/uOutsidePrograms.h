#pragma once

#include <QString>
#include <QStringList>

/**
 * Starts an outside program. When the program text holds a double quote, the
 * program is the text before the first one. It starts by its full path (a
 * relative path counts from the current folder, never from PATH), with its own
 * folder as working folder, which also becomes this process's current folder.
 * The arguments reach it as a list, with no shell between. showWindow is kept
 * for the callers; X11 cannot hand it on.
 *
 * With wait, blocks until the program ends. Without, waits at most 10 s for a
 * top-level window of the new process (when there is an X11 display), or for
 * its end.
 *
 * Returns 0 when the program started, else the errno of the failed start,
 * after the message "Starting new process" with the system's text for it.
 */
int runAndWait(const QString &program, int showWindow, bool wait, const QStringList &arguments);

/**
 * Starts an outside program by its full path without waiting for it, in the working folder
 * given (this process's current folder stays), the arguments as a list, and gives its process
 * id in `pid`. Waits at most timeoutMs for a top-level window of the new process and gives it
 * in `window`: 0 when none appeared, the program ended first, or there is no X11 display.
 * Returns 0 when the program started, else the errno of the failed start, after the message
 * "Starting new process".
 */
int startProgram(const QString &program,
                 const QStringList &arguments,
                 const QString &workingFolder,
                 int timeoutMs,
                 qint64 &pid,
                 unsigned long &window);

/** As above, the argument text split as a command line (QProcess::splitCommand). */
int runAndWait(const QString &program, int showWindow, bool wait, const QString &arguments);

/** Linux has no short (8.3) names: the path stays as it is. */
void shortPathName(QString &path);

/**
 * Opens an http or https address in the desktop's browser. Any other text
 * (a local file, another scheme, no address) opens nothing and gives False,
 * as does an opener that fails.
 */
bool openInBrowser(const QString &parameters);
