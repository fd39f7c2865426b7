#pragma once
// Precompiled headers of the test programs: the widgets units' set and GoogleTest.
#include "pch_widgets.h"
#include <gtest/gtest.h>
