#!/usr/bin/env bash
# Installs what the project needs on a Debian machine, builds every deliverable
# and installs the VST2 plug-ins where Linux hosts look for them (~/.vst).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=$(grep -v '^#' scripts/packages.txt | tr '\n' ' ')
if [ "$(id -u)" -eq 0 ]; then
    as_root=()
else
    as_root=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive

# On a fresh machine the system's own updater often holds apt's locks for a
# while after boot. apt itself waits only for the dpkg frontend lock (with
# DPkg::Lock::Timeout); update and the downloads fail at once on theirs, so
# each call is tried again while it fails on a lock, for lock_wait seconds.
lock_wait=${ZDK_APT_LOCK_WAIT:-600}
apt_errors=$(mktemp)
trap 'rm -f "$apt_errors"' EXIT

apt_get() {
    local deadline=$((SECONDS + lock_wait)) left status
    while :; do
        # apt waits for the frontend lock itself, as long as is left; never
        # a negative time, which apt would take as "wait for ever".
        left=$((deadline > SECONDS ? deadline - SECONDS : 0))
        status=0
        # apt's errors go on to stderr as usual and into apt_errors to be read;
        # LC_ALL=C so that they read the same in every locale.
        { LC_ALL=C "${as_root[@]}" apt-get -o DPkg::Lock::Timeout="$left" "$@" \
            2>&1 >&3 | tee "$apt_errors" >&2; } 3>&1 || status=$?
        # What apt says when another process holds a lock (the second after
        # waiting for the frontend lock), and only then: not for a missing
        # package, nor for "are you root?".
        if [ "$status" -eq 0 ] ||
            ! grep -qE '^E: (Could not get lock|.*is another process using it\?)' "$apt_errors"; then
            return "$status"
        fi
        left=$((deadline - SECONDS))
        if [ "$left" -le 0 ]; then
            echo "setup.sh: apt's lock is still held after ${lock_wait} s; giving up (ZDK_APT_LOCK_WAIT sets the wait)" >&2
            return "$status"
        fi
        echo "setup.sh: another process holds apt's lock (see above); trying again, for ${left} s more at most" >&2
        sleep "$((left < 10 ? left : 10))"
    done
}

apt_get update
# shellcheck disable=SC2086
apt_get install -y --no-install-recommends $packages

build_dir=${ZDK_BUILD_DIR:-build}
jobs=${ZDK_JOBS:-$(nproc)}
export CCACHE_BASEDIR="$PWD"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" -j "$jobs"
cmake --install "$build_dir"
