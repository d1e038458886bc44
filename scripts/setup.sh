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
"${as_root[@]}" apt-get update
# shellcheck disable=SC2086
"${as_root[@]}" apt-get install -y --no-install-recommends $packages

build_dir=${ZDK_BUILD_DIR:-build}
jobs=${ZDK_JOBS:-$(nproc)}
export CCACHE_BASEDIR="$PWD"
cmake -S . -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build "$build_dir" -j "$jobs"
cmake --install "$build_dir"
