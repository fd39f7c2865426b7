#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (offscreen). LINEACOR_JOBS sets how many
# build jobs and tests run at once (default: one per core).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/setup-debian.sh"
bash "$here/build.sh"
# The fuzz targets are built, not run: a source of the program they lack fails here.
bash "$here/fuzz.sh" --build-only
cd "$here/../build"
export QT_QPA_PLATFORM=offscreen
ctest --output-on-failure --parallel "${LINEACOR_JOBS:-$(nproc)}" --timeout 300
