#!/usr/bin/env bash
# Runs every test of the build made by scripts/setup.sh. Tests that open a real
# window get a virtual X display of their own.
set -euo pipefail
cd "$(dirname "$0")/.."

build_dir=${ZDK_BUILD_DIR:-build}
jobs=${ZDK_JOBS:-$(nproc)}
exec xvfb-run --auto-servernum --server-args="-screen 0 1280x1024x24" \
    ctest --test-dir "$build_dir" --output-on-failure -j "$jobs"
