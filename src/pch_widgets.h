#pragma once
// Precompiled headers of the form units.
#include "pch.h"
#include <QDialog>
#include <QWidget>
