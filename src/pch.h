#pragma once
// Precompiled headers of the logic units: only what nearly every unit reads. A larger set
// (all of Qt Core, Gui and Sql) cost more to load into each compile than it saved.
#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
