#pragma once

#include <functional>

class QWidget;

/**
 * The window of this copy that a second start brings to the front: asked each
 * time a request arrives (a modal window that is open is raised in its place).
 */
using TInstanceWindow = std::function<QWidget *()>;

/**
 * Registers this copy of the program, or finds that maxInstances copies started
 * from the same program file already run. True means such a copy runs and has
 * been asked to restore and raise its window: this copy must end now. Copies
 * started from other folders do not count, and a copy that ended abnormally
 * leaves nothing behind. Call it before the application object exists; this
 * copy answers requests from the moment the application object is made.
 */
bool checkPreviousInstance(TInstanceWindow handle, int maxInstances);
