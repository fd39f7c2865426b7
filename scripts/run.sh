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
exec build/tests/demo/lineacor-demo "$@"
