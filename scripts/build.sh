#!/usr/bin/env bash
# Configures and builds into build/ (Ninja, ccache when present): the targets named, or all.
# LINEACOR_JOBS sets how many build jobs run at once (default: one per core).
set -euo pipefail
jobs="${LINEACOR_JOBS:-$(nproc)}"
# ccache takes the sources that use the precompiled headers only with this sloppiness.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${CI:+-DCMAKE_CXX_FLAGS=-Werror}
if [ "$#" -gt 0 ]; then
    cmake --build build --parallel "$jobs" --target "$@"
else
    cmake --build build --parallel "$jobs"
fi
