#!/usr/bin/env bash
# Installs what building, running and testing need on Debian 12. Safe to run again.
set -euo pipefail

packages=(
    build-essential cmake ninja-build ccache pkg-config file python3
    # The linker: much faster than the default one on the large test programs.
    lld
    # The fuzz targets (scripts/fuzz.sh): clang with libFuzzer and the sanitizers' run-time.
    clang libclang-rt-dev
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev
    libqt6sql6-sqlite libqt6sql6-mysql libqt6sql6-odbc unixodbc tdsodbc
    # An outside clinical database of any make is reached through its ODBC driver; the tests
    # use SQLite's.
    libsqliteodbc
    libsqlite3-dev sqlite3
    libgtest-dev libgmock-dev libbenchmark-dev
    libssl-dev
    zlib1g-dev
    mariadb-server mariadb-client
    fonts-crosextra-carlito fonts-crosextra-caladea fonts-dejavu
    # The fixed-pitch face of the text-results window.
    fonts-liberation2
    # Chinese letters, which the faces above lack: the print tests print Chinese names.
    fonts-wqy-microhei
    libxdo-dev libx11-dev libxkbcommon-dev xvfb openbox
    graphviz
    # The print tests read the printed PDF pages back.
    poppler-utils
    breeze-icon-theme
    # TIFF pictures for the user symbol sets.
    qt6-image-formats-plugins
    # The desktop's mail composer, and the spreadsheet writer.
    xdg-utils
    libxlsxwriter-dev
    # The workbook reader: ".xlsx" packages and ".xls" files.
    libzip-dev libfreexl-dev
    # HTML Tidy indents the web service's request and answer for display.
    tidy
    # The tests check the BayesMendel request against its schema and compare it canonically.
    libxml2-dev
    # R runs the BayesMendel models; the tests install a small package of their own into it.
    r-base-core
    # LibreOffice converts .doc and .xls letter templates, and .xls workbooks the reader refuses.
    libreoffice-writer-nogui libreoffice-calc-nogui
)

sudo=()
if [ "$(id -u)" != 0 ]; then
    sudo=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -qq
missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
    "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

# The common data folder of the installation: settings shared by every user,
# the connections file and the embedded databases. It must outlive a reboot.
if [ ! -d /var/lib/Lineacor ]; then
    "${sudo[@]}" install -d -m 2775 /var/lib/Lineacor
    if [ -n "${SUDO_USER:-}" ]; then
        "${sudo[@]}" chgrp "$(id -gn "$SUDO_USER")" /var/lib/Lineacor || true
    elif [ "$(id -u)" != 0 ]; then
        "${sudo[@]}" chgrp "$(id -gn)" /var/lib/Lineacor || true
    fi
fi

# SQL Server databases are reached through FreeTDS under unixODBC by the driver
# name "FreeTDS"; register it when the package left it out.
if command -v odbcinst >/dev/null 2>&1 && ! odbcinst -q -d -n FreeTDS >/dev/null 2>&1; then
    if [ -f /usr/share/tdsodbc/odbcinst.ini ]; then
        "${sudo[@]}" odbcinst -i -d -f /usr/share/tdsodbc/odbcinst.ini >/dev/null
    fi
fi
