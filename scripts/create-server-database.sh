#!/usr/bin/env bash
# Makes the pedigree and user databases of a clinic on a MariaDB server, with their tables, first
# rows and the first administrator, and the application account the workstations use, and writes
# this computer's connections to them, as that account, into the connections file of the common
# data folder (enciphered, read-only).
#
#   bash scripts/create-server-database.sh --host HOST [--port 3306] --user ACCOUNT \
#        [--app-user lineacor_app] [--pedigree-database lineacor_pedigree] \
#        [--user-database lineacor_user]
#
# ACCOUNT must be allowed to create databases and accounts and to grant rights. Its password is
# read from the environment variable LINEACOR_DB_PASSWORD, else from standard input (asked for
# without echo at a terminal); the application account's password likewise from
# LINEACOR_APP_PASSWORD, else from the next line of standard input. Neither is ever taken from the
# command line. The application account is made new, with rights on the two databases only
# (reading and writing rows, and the new tables, columns and indexes of the program's upgrades).
# A database that already holds tables, or an application account that already exists, is
# refused and nothing is changed. Other workstations take the connections file ("Stirpex.cst" in
# their common data folder) as a copy of the one written here.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
# LINEACOR_SERVER_SETUP names the program when it was built elsewhere than build/.
tool="${LINEACOR_SERVER_SETUP:-$here/../build/src/lineacor-server-setup}"

for argument in "$@"; do
    case "$argument" in
    --password* | -p*)
        echo "The password is read from LINEACOR_DB_PASSWORD or standard input, never from the command line." >&2
        exit 2
        ;;
    esac
done

if [ ! -x "$tool" ]; then
    bash "$here/build.sh" lineacor-server-setup >&2
fi

# ask VARIABLE PROMPT: the variable from the environment, else asked for or read from the input.
ask() {
    if [ -z "${!1+set}" ]; then
        if [ -t 0 ]; then
            read -r -s -p "$2" "$1"
            echo >&2
        else
            IFS= read -r "$1" || true
        fi
    fi
    export "${1?}"
}
ask LINEACOR_DB_PASSWORD "Password of the database account: "
ask LINEACOR_APP_PASSWORD "Password of the new application account: "
exec "$tool" "$@" </dev/null
