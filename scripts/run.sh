#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/setup-debian.sh"
bash "$here/build.sh"
cd "$here/.."
if [ -x build/src/launcher/famyra ]; then
    exec build/src/launcher/famyra "$@"
fi
# Until the launcher exists, the test host opens the main library as the launcher will and shows
# the demonstration family in the pedigree window.
exec build/tests/window/host/stirpexHost "$PWD/build/src/libStirpex.so" --show "$@"
