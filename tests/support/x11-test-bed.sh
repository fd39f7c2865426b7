#!/usr/bin/env bash
# Runs one command inside a private X server: Xvfb on a free display, with the
# openbox window manager, so that window and keystroke tests never touch the
# user's screen. Both end when the command ends, also after a failure or a
# signal; if this script itself is killed, the kernel ends them (parent-death
# signal).
#   x11-test-bed.sh COMMAND [ARGS...]
# Exits with the command's status, or 2 when the X server or the window manager
# did not come up in time. Nothing of ours is written to standard output: the
# test discovery reads the command's output.
set -uo pipefail

if [ $# -lt 1 ]; then
    echo "usage: $0 COMMAND [ARGS...]" >&2
    exit 2
fi

# openbox runs its start-up command without a shell, so the folder name must not hold blanks.
base=${TMPDIR:-/tmp}
case "$base" in *[[:space:]]*) base=/tmp ;; esac
dir=$(mktemp -d "$base/lineacor-x11.XXXXXX") || exit 2

xvfb_pid=
wm_pid=
cmd_pid=

end_process() {
    local pid=$1
    [ -n "$pid" ] || return 0
    kill -TERM "$pid" 2>/dev/null || return 0
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

cleanup() {
    end_process "$cmd_pid"
    end_process "$wm_pid"
    end_process "$xvfb_pid"
    rm -rf "$dir"
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT
trap 'exit 129' HUP

fail() {
    echo "x11-test-bed: $1" >&2
    for log in "$dir"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log")" >&2; cat "$log" >&2; }
    done
    exit 2
}

# A parent-death signal, where util-linux offers it, so that nothing outlives a killed wrapper.
guard=()
if setpriv --help 2>/dev/null | grep -q -- --pdeathsig; then
    guard=(setpriv --pdeathsig KILL --)
fi

# -displayfd: the server picks a free display and writes its number when it accepts clients.
"${guard[@]}" Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
    3>"$dir/display" >"$dir/xvfb.log" 2>&1 &
xvfb_pid=$!
display=
for _ in $(seq 1 100); do
    if grep -q '^[0-9][0-9]*$' "$dir/display" 2>/dev/null; then
        display=$(head -n 1 "$dir/display")
        break
    fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$display" ] || fail "Xvfb did not start"
export DISPLAY=":$display"

# The system configuration, not the user's: the tests rely on focus following new windows.
config=()
[ -f /etc/xdg/openbox/rc.xml ] && config=(--config-file /etc/xdg/openbox/rc.xml)
"${guard[@]}" openbox --sm-disable "${config[@]}" --startup "touch $dir/wm-ready" \
    >"$dir/openbox.log" 2>&1 &
wm_pid=$!
ready=0
for _ in $(seq 1 100); do
    if [ -e "$dir/wm-ready" ]; then
        ready=1
        break
    fi
    kill -0 "$wm_pid" 2>/dev/null || break
    sleep 0.1
done
[ "$ready" = 1 ] || fail "openbox did not start"

"${guard[@]}" "$@" &
cmd_pid=$!
wait "$cmd_pid"
status=$?
cmd_pid=
exit "$status"
