#!/usr/bin/env bash
# A private MariaDB server for the tests, on 127.0.0.1 and a free port.
#   mariadb-test-server.sh start DIR   makes DIR, starts the server, writes DIR/server.env
#   mariadb-test-server.sh stop DIR    stops the server and removes DIR
# DIR/server.env holds LINEACOR_MYSQL_HOST, _PORT, _USER, _PASSWORD, _DATABASE.
# LINEACOR_MARIADB_BUFFER_POOL sets the InnoDB buffer pool (default 64M, enough for the tests;
# a benchmark of 100,000 families wants its tables in memory, as a clinic's server has them: 1G).
set -euo pipefail

action=${1:?start or stop}
dir=${2:?folder}

stop_server() {
    if [ -f "$dir/mariadbd.pid" ]; then
        pid=$(cat "$dir/mariadbd.pid" 2>/dev/null || true)
        if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
            kill "$pid" 2>/dev/null || true
            for _ in $(seq 1 100); do
                kill -0 "$pid" 2>/dev/null || break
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

port=$(python3 -c 'import socket; s=socket.socket(); s.bind(("127.0.0.1",0)); print(s.getsockname()[1]); s.close()' 2>/dev/null \
    || echo $((20000 + RANDOM % 20000)))
user_args=()
[ "$(id -u)" = 0 ] && user_args=(--user=root)

mariadb-install-db --no-defaults --datadir="$dir/data" --auth-root-authentication-method=normal \
    "${user_args[@]}" --skip-test-db >"$dir/install.log" 2>&1 || {
    cat "$dir/install.log" >&2
    exit 1
}

mariadbd --no-defaults --datadir="$dir/data" --socket="$dir/mysql.sock" --pid-file="$dir/mariadbd.pid" \
    --bind-address=127.0.0.1 --port="$port" --lower_case_table_names=1 --skip-log-bin \
    --innodb-buffer-pool-size="${LINEACOR_MARIADB_BUFFER_POOL:-64M}" --log-error="$dir/error.log" "${user_args[@]}" &
echo $! >"$dir/mariadbd.pid"

password="lineacor-test-$RANDOM$RANDOM"
ready=0
for _ in $(seq 1 300); do
    if mariadb-admin --no-defaults --socket="$dir/mysql.sock" -uroot ping >/dev/null 2>&1; then
        ready=1
        break
    fi
    kill -0 "$(cat "$dir/mariadbd.pid")" 2>/dev/null || break
    sleep 0.1
done
if [ "$ready" != 1 ]; then
    echo "the test MariaDB server did not start" >&2
    cat "$dir/error.log" >&2 || true
    stop_server
    exit 1
fi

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
