# Shared by the project's scripts: installs what the build needs, configures and builds.
# Sourced, not run.

MB_ROOT=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
MB_BUILD=${MB_BUILD:-$MB_ROOT/build}
MB_PACKAGES=(g++ cmake ninja-build pkg-config qt6-base-dev qt6-base-dev-tools libpq-dev
             libsqlite3-dev libxlsxwriter-dev postgresql fonts-liberation poppler-utils xauth xvfb
             unzip libreoffice-calc-nogui locales clang clang-format libclang-rt-14-dev
             qt6-translations-l10n)
MB_PACKAGES+=(abigail-tools) # abidw and abidiff: the library's interface against its release's

# Installs the Debian packages that are missing (root, or through sudo).
mb_install_packages() {
    local missing=()
    for p in "${MB_PACKAGES[@]}"; do
        dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    echo "Installing: ${missing[*]}"
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
}

# Makes sure the locale pt_BR.UTF-8 exists: the tests run a PostgreSQL session whose
# lc_numeric has a decimal comma. Generated before the server starts (a running server does
# not see locales made later); without it those tests warn and run with the C locale.
mb_ensure_locale() {
    locale -a 2>/dev/null | grep -qiE '^pt_BR\.utf-?8$' && return 0
    local sudo=""
    [ "$(id -u)" -ne 0 ] && sudo=sudo
    $sudo localedef -i pt_BR -c -f UTF-8 pt_BR.UTF-8 || echo "warning: cannot generate the locale pt_BR.UTF-8" >&2
}

# Runs what follows under the locale named (LANG and LC_ALL), which mb_ensure_locale makes
# for pt_BR.UTF-8; a locale that is not there is said and the current one kept.
mb_use_locale() {
    if locale -a 2>/dev/null | grep -qixF "$(echo "$1" | sed 's/UTF-8/utf8/I')" ||
        locale -a 2>/dev/null | grep -qixF "$1"; then
        export LANG="$1" LC_ALL="$1"
        unset LANGUAGE
    else
        echo "warning: the locale $1 is not there; the tests run under ${LC_ALL:-${LANG:-C}}" >&2
    fi
}

# Configures and builds everything into $MB_BUILD; arguments go to CMake's configuration
# (for instance -DMB_SANITIZE=ON).
mb_build() {
    cmake -G Ninja -S "$MB_ROOT" -B "$MB_BUILD" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
    cmake --build "$MB_BUILD" -j "$(nproc)"
}

# Starts a throwaway PostgreSQL cluster on loopback and exports MB_TEST_PG; stopped on exit.
mb_start_postgres() {
    local bin
    bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
    [ -x "$bin/initdb" ] || { echo "PostgreSQL server binaries not found" >&2; return 1; }
    MB_PG_DIR=$(mktemp -d /tmp/mb-pg.XXXXXX)
    mkdir -p "$MB_PG_DIR/data" "$MB_PG_DIR/sock"
    local port=${MB_PG_PORT:-55432}
    local as=()
    if [ "$(id -u)" -eq 0 ]; then
        chown -R postgres "$MB_PG_DIR"
        as=(runuser -u postgres --)
    fi
    "${as[@]}" "$bin/initdb" -D "$MB_PG_DIR/data" -U postgres --auth=trust -E UTF8 --locale=C.UTF-8 >"$MB_PG_DIR/initdb.log" 2>&1
    "${as[@]}" "$bin/pg_ctl" -D "$MB_PG_DIR/data" -l "$MB_PG_DIR/server.log" -w \
        -o "-c listen_addresses=127.0.0.1 -p $port -k $MB_PG_DIR/sock -c fsync=off -c max_connections=200" start >/dev/null
    MB_PG_STOP=("${as[@]}" "$bin/pg_ctl" -D "$MB_PG_DIR/data" -m immediate stop)
    trap 'mb_stop_postgres' EXIT
    export MB_TEST_PG="host=$MB_PG_DIR/sock port=$port user=postgres dbname=postgres"
}

mb_stop_postgres() {
    if [ -n "${MB_PG_DIR:-}" ]; then
        "${MB_PG_STOP[@]}" >/dev/null 2>&1 || true
        rm -rf "$MB_PG_DIR"
        MB_PG_DIR=""
    fi
}
