#pragma once

#include "database/uPedigreeCopy.h"

/**
 * What the pedigree window lends a copy between databases: the drawn partnerships of a loaded
 * family rebuilt by a layout object of the copy's own (the window's layout is never touched),
 * and a drawing of the family saved as the save-on-close options say.
 */
TCopyWindowServices copyWindowServices();
