# Shared set-up for ./zorvik, ./test and ./fuzz: install what is missing, then configure and build.
# Sourced, not run; expects ZORVIK_ROOT to be the project's root.

# zorvik_missing_packages [LIST...]: the packages of setup/LIST (debian-packages by default) not installed.
zorvik_missing_packages() {
    local pkg list missing=()
    [ $# -gt 0 ] || set -- debian-packages
    for list in "$@"; do
        while read -r pkg; do
            case "$pkg" in ''|'#'*) continue ;; esac
            dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q 'install ok installed' || missing+=("$pkg")
        done <"$ZORVIK_ROOT/setup/$list"
    done
    printf '%s\n' "${missing[@]}"
}

# zorvik_install_packages [LIST...]: installs what the lists of setup/ lack, or says how. Without dpkg
# (not Debian) it names the Debian packages and goes on: the build says what it cannot find.
zorvik_install_packages() {
    local missing
    if ! command -v dpkg-query >/dev/null; then
        [ $# -gt 0 ] || set -- debian-packages
        echo "No dpkg here: ZORVIK builds with these Debian 12 packages (or this system's equivalents):" >&2
        (cd "$ZORVIK_ROOT/setup" && grep -hv '^#' "$@" | grep . | tr '\n' ' ') >&2
        echo >&2
        return 0
    fi
    missing=$(zorvik_missing_packages "$@" | tr '\n' ' ')
    [ -z "${missing// /}" ] && return 0
    if [ "$(id -u)" != 0 ]; then
        echo "ZORVIK needs these Debian packages; install them with:" >&2
        echo "  sudo apt-get update && sudo apt-get install -y --no-install-recommends $missing" >&2
        return 1
    fi
    echo "Installing Debian packages: $missing" >&2
    export DEBIAN_FRONTEND=noninteractive
    apt-get update -qq >&2 && apt-get install -y -qq --no-install-recommends $missing >&2
}

# The compiler launcher: ccache when it is there.
zorvik_launcher() {
    if command -v ccache >/dev/null; then echo "-DCMAKE_CXX_COMPILER_LAUNCHER=ccache"; fi
}

# zorvik_build BUILD_DIR [extra cmake arguments...]
zorvik_build() {
    local dir=$1; shift
    if [ ! -f "$dir/build.ninja" ]; then
        cmake -S "$ZORVIK_ROOT" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
            $(zorvik_launcher) "$@" >&2 || return 1
    fi
    cmake --build "$dir" -j "$(nproc)" >&2
}

# zorvik_build_quietly BUILD_DIR: the same, saying nothing unless the build fails, so that a model's
# report is all that ./zorvik prints.
zorvik_build_quietly() {
    local log
    log=$(mktemp)
    [ -f "$1/build.ninja" ] || echo "Building ZORVIK into $1 (the first time takes a few minutes)..." >&2
    if ! zorvik_build "$@" >"$log" 2>&1; then
        cat "$log" >&2
        rm -f "$log"
        return 1
    fi
    rm -f "$log"
}
