#!/usr/bin/env bash
# Configures and builds into build/ (Ninja, ccache when present): the targets named, or all.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE="${BUILD_TYPE:-RelWithDebInfo}" ${CI:+-DCMAKE_CXX_FLAGS=-Werror}
if [ "$#" -gt 0 ]; then
    cmake --build build --parallel "$(nproc)" --target "$@"
else
    cmake --build build --parallel "$(nproc)"
fi
