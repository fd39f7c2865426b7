#!/usr/bin/env bash
# Runs a test program as an ordinary account: the cases that need an ordinary user's file
# permissions (a read-only folder that cannot be written) skip when they run as root, as the
# tests do in CI. Run as another user, nothing changes: the program runs as it is.
#   run-unprivileged.sh <program> [arguments...]
# The program is copied into a folder of its own that the account can reach, with a home of its
# own; a run in which a case was skipped, or none ran, fails.
set -euo pipefail
program="$1"
shift
if [ "$(id -u)" != 0 ]; then
    exec "$program" "$@"
fi
account=nobody
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cp "$program" "$work/"
install -d -m 700 -o "$account" "$work/home"
output="$work/output.txt"
status=0
setpriv --reuid="$account" --regid="$(id -g "$account")" --clear-groups \
    env -u XDG_RUNTIME_DIR HOME="$work/home" XDG_DATA_HOME="$work/home/.local/share" \
        XDG_CONFIG_HOME="$work/home/.config" XDG_CACHE_HOME="$work/home/.cache" TMPDIR=/tmp \
        "$work/$(basename "$program")" "$@" > "$output" 2>&1 || status=$?
cat "$output"
if [ "$status" != 0 ]; then
    exit "$status"
fi
if grep -q '^\[  SKIPPED \]' "$output" || grep -q 'Running 0 tests' "$output"; then
    echo "run-unprivileged.sh: a case was skipped or none ran" >&2
    exit 1
fi
