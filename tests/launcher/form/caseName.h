#pragma once

#include <gtest/gtest.h>

#include <string>

/** The name of a table's row, from its `name` field. */
inline constexpr auto caseName = [](const auto &info) { return std::string(info.param.name); };
