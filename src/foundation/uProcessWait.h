#pragma once

class QProcess;

/**
 * Waits at most `limitMs` for a started process to end. Where there is an application its event
 * loop runs meanwhile without user input, so windows are still painted; elsewhere the wait
 * blocks. True when the process has ended; a process still running is left to the caller.
 */
bool finishedWithin(QProcess &process, int limitMs);
