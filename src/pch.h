#pragma once
// Precompiled headers of the logic units: Qt Core, Gui and Sql only.
#include <QtCore>
#include <QtGui>
#include <QtSql>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
