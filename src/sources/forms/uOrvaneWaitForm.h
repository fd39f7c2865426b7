#pragma once

#include <functional>

class QWidget;

/**
 * The modal "Waiting for Orvane to write GEDCOM file" with its one Cancel button, shown through
 * the presenter. `tick` runs every `intervalMs` while it is shown; the box closes when a tick
 * answers true. False when the user cancelled.
 */
bool waitForOrvaneFile(QWidget *owner, int intervalMs, const std::function<bool()> &tick);
