#!/usr/bin/env bash
# A private MariaDB server for the tests, on 127.0.0.1 and a free port.
#   mariadb-test-server.sh start DIR   makes DIR, starts the server, writes DIR/server.env
#   mariadb-test-server.sh stop DIR    stops the server and removes DIR
# DIR/server.env holds LINEACOR_MYSQL_HOST, _PORT, _USER, _PASSWORD, _DATABASE.
# LINEACOR_MARIADB_BUFFER_POOL sets the InnoDB buffer pool (default 64M, enough for the tests;
# a benchmark of 100,000 families wants its tables in memory, as a clinic's server has them: 1G).
# The waits below are counted in seconds of the clock, not in tries: on a machine loaded to
# several times its cores a try takes far longer than its pause. The CTest time limits of the
# fixture (tests/support/CMakeLists.txt) leave room for them.
set -euo pipefail

# How long the server is given to come up, and to go once asked to.
start_wait=300
stop_wait=60

action=${1:?start or stop}
dir=${2:?folder}

stop_server() {
    if [ -f "$dir/mariadbd.pid" ]; then
        pid=$(cat "$dir/mariadbd.pid" 2>/dev/null || true)
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            deadline=$((SECONDS + stop_wait))
            while kill -0 "$pid" 2>/dev/null && [ "$SECONDS" -lt "$deadline" ]; do
                sleep 0.1
            done
            kill -9 "$pid" 2>/dev/null || true
        fi
    fi
    rm -rf "$dir"
}

case "$action" in
stop)
    stop_server
    exit 0
    ;;
start) ;;
*)
    echo "usage: $0 start|stop DIR" >&2
    exit 2
    ;;
esac

command -v mariadbd >/dev/null 2>&1 || PATH="$PATH:/usr/sbin"
# A server left by an earlier run that died goes first.
stop_server
mkdir -p "$dir/data"

user_args=()
[ "$(id -u)" = 0 ] && user_args=(--user=root)

mariadb-install-db --no-defaults --datadir="$dir/data" --auth-root-authentication-method=normal \
    "${user_args[@]}" --skip-test-db >"$dir/install.log" 2>&1 || {
    cat "$dir/install.log" >&2
    exit 1
}

# Starts the server on a free port and waits until it answers: 0 once it does; 2 when another
# program took the port between its choice and the server's start; 1 otherwise.
start_server() {
    port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()' 2>/dev/null \
        || echo $((20000 + RANDOM % 20000)))
    : >"$dir/error.log"
    mariadbd --no-defaults --datadir="$dir/data" --socket="$dir/mysql.sock" --pid-file="$dir/mariadbd.pid" \
        --bind-address=127.0.0.1 --port="$port" --lower_case_table_names=1 --skip-log-bin \
        --innodb-buffer-pool-size="${LINEACOR_MARIADB_BUFFER_POOL:-64M}" --log-error="$dir/error.log" "${user_args[@]}" &
    echo $! >"$dir/mariadbd.pid"
    local deadline=$((SECONDS + start_wait))
    while [ "$SECONDS" -lt "$deadline" ]; do
        if mariadb-admin --no-defaults --socket="$dir/mysql.sock" -uroot ping >/dev/null 2>&1; then
            return 0
        fi
        if ! kill -0 "$(cat "$dir/mariadbd.pid")" 2>/dev/null; then
            grep -q "Address already in use" "$dir/error.log" && return 2
            echo "the test MariaDB server ended while starting" >&2
            return 1
        fi
        sleep 0.1
    done
    echo "the test MariaDB server did not answer within $start_wait seconds" >&2
    return 1
}

outcome=2
for _ in 1 2 3; do
    outcome=0
    start_server || outcome=$?
    [ "$outcome" = 2 ] || break
done
if [ "$outcome" != 0 ]; then
    [ "$outcome" = 2 ] && echo "the test MariaDB server found no free port" >&2
    cat "$dir/error.log" >&2 || true
    stop_server
    exit 1
fi

password="lineacor-test-$RANDOM$RANDOM"
mariadb --no-defaults --socket="$dir/mysql.sock" -uroot <<SQL
CREATE DATABASE lineacor_test;
CREATE USER 'lineacor'@'127.0.0.1' IDENTIFIED BY '$password';
CREATE USER 'lineacor'@'localhost' IDENTIFIED BY '$password';
GRANT ALL PRIVILEGES ON *.* TO 'lineacor'@'127.0.0.1' WITH GRANT OPTION;
GRANT ALL PRIVILEGES ON *.* TO 'lineacor'@'localhost' WITH GRANT OPTION;
FLUSH PRIVILEGES;
SQL

cat >"$dir/server.env" <<ENV
LINEACOR_MYSQL_HOST=127.0.0.1
LINEACOR_MYSQL_PORT=$port
LINEACOR_MYSQL_USER=lineacor
LINEACOR_MYSQL_PASSWORD=$password
LINEACOR_MYSQL_DATABASE=lineacor_test
ENV
echo "test MariaDB server on 127.0.0.1:$port"
