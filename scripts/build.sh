#!/usr/bin/env bash
# Configures and builds into build/ (Ninja, ccache when present): the targets named, or all.
# LINEACOR_JOBS sets how many build jobs run at once (default: one per core). Under CI
# (CI=true) warnings are errors and the objects carry no debug information, which takes a
# third of the compile time and most of the build folder's size.
set -euo pipefail
jobs="${LINEACOR_JOBS:-$(nproc)}"
# ccache takes the sources that use the precompiled headers only with this sloppiness.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
cd "$(dirname "$0")/.."
options=(-G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}")
if [ -n "${CI:-}" ]; then
    options+=(-DCMAKE_CXX_FLAGS=-Werror "-DCMAKE_CXX_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG"
              "-DCMAKE_C_FLAGS_RELWITHDEBINFO=-O2 -DNDEBUG")
fi
cmake -S . -B build "${options[@]}"
if [ "$#" -gt 0 ]; then
    cmake --build build --parallel "$jobs" --target "$@"
else
    cmake --build build --parallel "$jobs"
fi
