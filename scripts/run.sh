#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program. LINEACOR_JOBS sets how many build jobs
# run at once (default: one per core).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
bash "$here/setup-debian.sh"
# Only what runs: the launcher, which brings the main library it loads (tests and benchmarks are
# built by the test command).
bash "$here/build.sh" famyra
cd "$here/.."
# The launcher sits beside the main library, which it loads from its own folder. At the first start
# the library makes the embedded databases in the common data folder, with the first administrator.
exec build/src/famyra "$@"
