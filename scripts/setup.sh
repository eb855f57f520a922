# Shared set-up for scripts/run and scripts/test: installs whatever deps/debian.txt
# lists that is not yet installed, then configures the given CMake preset.
# Sourced, not run.

qb_root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

qb_missing_packages() {
    local pkg
    while read -r pkg; do
        pkg="${pkg%%#*}"
        pkg="$(echo "$pkg" | tr -d '[:space:]')"
        [ -z "$pkg" ] && continue
        dpkg-query -W -f='${Status}' "$pkg" 2>/dev/null | grep -q "install ok installed" || echo "$pkg"
    done < "$qb_root/deps/debian.txt"
}

qb_install_packages() {
    local missing
    missing="$(qb_missing_packages | tr '\n' ' ')"
    [ -z "${missing// /}" ] && return 0
    echo "Installing missing packages: $missing"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            echo "Installing packages needs root: using sudo."
            sudo="sudo"
        else
            echo "Installing packages needs root: run this as root or install sudo." >&2
            exit 1
        fi
    fi
    # shellcheck disable=SC2086
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q || { echo "apt-get update failed" >&2; exit 1; }
    # shellcheck disable=SC2086
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $missing \
        || { echo "apt-get install failed" >&2; exit 1; }
}

qb_configure() {
    local preset="$1"
    cd "$qb_root"
    if [ ! -f "build/$preset/build.ninja" ]; then
        cmake --preset "$preset" || exit 1
    fi
}

qb_jobs() {
    local n
    n="$(nproc 2>/dev/null || echo 2)"
    echo "$n"
}
