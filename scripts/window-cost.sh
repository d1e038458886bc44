#!/bin/sh
# What an open plug-in window costs: host plus X server CPU time with the window
# open minus closed, as a share of one core, each figure the least of three runs.
# Starts an Xvfb of its own for every run. Usage, after a build:
#
#   scripts/window-cost.sh [build folder] [seconds]
#
# measures the stereo VU (OrloAax) and the stereo PPM (KettaAax) windows with a
# steady tone and in silence (ZDK_WINDOWS="OrloAax" measures one of them).
# The machine should be otherwise idle: the figures are small differences of
# larger ones.
set -eu

build="${1:-build}"
seconds="${2:-10}"
tool="$build/benchmarks/window_cost"
# ZDK_PLUGINS names another folder of plug-ins (another build's) to measure.
plugins="${ZDK_PLUGINS:-$build/plugins}"
[ -x "$tool" ] || { echo "build $tool first" >&2; exit 1; }

# Settings store of its own, so the user's settings stay untouched.
store="$(mktemp -d)"
trap 'rm -rf "$store"' EXIT
export XDG_CONFIG_HOME="$store"

run_once() { # module signal -> prints the cost
    display=":$(( 50 + $$ % 400 ))"
    Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
    xpid=$!
    sleep 1
    DISPLAY="$display" "$tool" "$1" "$2" "$xpid" "$seconds" | sed -n 's/.* cost \([-0-9.]*\)$/\1/p'
    kill "$xpid"
    wait "$xpid" 2>/dev/null || true
}

for module in ${ZDK_WINDOWS:-OrloAax KettaAax}; do
    for signal in tone silence; do
        least=""
        runs=""
        for i in 1 2 3; do
            c="$(run_once "$plugins/$module.so" "$signal")"
            runs="$runs $c"
            least="$(awk -v a="$c" -v b="$least" 'BEGIN { print (b == "" || a + 0 < b + 0) ? a : b }')"
        done
        echo "$module $signal: $least % of a core (runs:$runs)"
    done
done
