#!/usr/bin/env bash
# Makes the pedigree and user databases of a clinic on a MariaDB server, with their tables, first
# rows and the first administrator, and writes this computer's connections to them into the
# connections file of the common data folder (enciphered, read-only).
#
#   bash scripts/create-server-database.sh --host HOST [--port 3306] --user ACCOUNT \
#        [--pedigree-database lineacor_pedigree] [--user-database lineacor_user]
#
# ACCOUNT must be allowed to create databases. Its password is read from the environment variable
# LINEACOR_DB_PASSWORD, else from standard input (asked for without echo at a terminal); it is
# never taken from the command line. A database that already holds tables is refused and nothing
# is changed. Other workstations take the connections file ("Stirpex.cst" in their common data
# folder) as a copy of the one written here.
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

if [ -z "${LINEACOR_DB_PASSWORD+set}" ]; then
    if [ -t 0 ]; then
        read -r -s -p "Password of the database account: " LINEACOR_DB_PASSWORD
        echo >&2
    else
        IFS= read -r LINEACOR_DB_PASSWORD || true
    fi
fi
export LINEACOR_DB_PASSWORD
exec "$tool" "$@" </dev/null
