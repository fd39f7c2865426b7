#pragma once

#include <QString>
#include <QtGlobal>

#include <functional>
#include <memory>
#include <vector>

class TKeyTarget;

// Other programs' windows on the X11 display named by DISPLAY, reached through
// libxdo and Xlib (never through Qt, which may run on another platform). Each
// call opens its own connection; without a display every routine answers
// False, 0 or an empty list.

/** An X window id; 0 is none. */
using TX11Window = unsigned long;

/** One entry of listBrowserWindows: a window title with its window. */
struct TWindowListItem
{
    QString text;
    TX11Window window = 0;
};

/** True when DISPLAY names an X server that accepts us. */
bool hasX11Display();

/**
 * True when a top-level window titled exactly "Orvane" exists (the earlier
 * pedigree program is running); the window is remembered (rememberedWindow).
 */
bool isOrvaneRunning();

/**
 * Activates the top-level window with exactly this title, else the first whose
 * title matches without regard to case: un-minimised, raised and given the
 * focus (_NET_ACTIVE_WINDOW), waiting a bounded time until it is active. False
 * when no window matches or it did not become active.
 */
bool activateWindowByTitle(const QString &title);

/** Activates the given top-level window as activateWindowByTitle does. */
bool activateWindow(TX11Window window);

/**
 * Empties the list, then adds the title of every top-level window that has
 * one, with its window. X11 does not show another program's address box, so
 * no address entries follow the titles.
 */
void listBrowserWindows(std::vector<TWindowListItem> &list);

/** The window the last successful isOrvaneRunning or activateWindowByTitle found. */
TX11Window rememberedWindow();

/** The window the window manager reports as active (_NET_ACTIVE_WINDOW), or 0. */
TX11Window activeX11Window();

/** The process a window belongs to (its _NET_WM_PID), or 0 when it does not say. */
qint64 processOfWindow(TX11Window window);

/**
 * Waits at most timeoutMs for a top-level window whose _NET_WM_PID is pid.
 * True when one appeared; False at the time limit, as soon as stillRunning
 * answers False, or without a display.
 */
bool waitForWindowOfProcess(qint64 pid, int timeoutMs, const std::function<bool()> &stillRunning);

/** As waitForWindowOfProcess, giving the window found: 0 when none appeared. */
TX11Window windowOfProcess(qint64 pid, int timeoutMs, const std::function<bool()> &stillRunning);

/** The keyboard of the display, typing into its focused window; null without a display. */
std::unique_ptr<TKeyTarget> openX11KeyTarget();
