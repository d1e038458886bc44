#!/usr/bin/env bash
# Measures the meters' processBlock per stereo frame beside the peer meters of
# Debian's x42-plugins, in one run on this machine, and prints each as a ratio to
# its peer (absolute times drift between runs and machines; ratios taken in the
# same run do not). Every figure is the least of several runs.
#
#   apt-get install -y --no-install-recommends x42-plugins lilv-utils   # for measuring only
#   scripts/bench-vs-peers.sh [build folder]
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-${ZDK_BUILD_DIR:-build}}
frames=4800000

command -v lv2bench >/dev/null || { echo "lv2bench is missing: apt-get install -y --no-install-recommends x42-plugins lilv-utils" >&2; exit 2; }

peer_ns() {
    local best=""
    for _ in 1 2 3 4 5; do
        local s
        s=$(lv2bench -b 512 -n "$frames" "http://gareus.org/oss/lv2/meters#$1" 2>/dev/null | awk -v u="http://gareus.org/oss/lv2/meters#$1" '$2 == u {print $1}')
        best=$(awk -v a="$s" -v b="${best:-1e9}" 'BEGIN {print (a < b ? a : b)}')
    done
    awk -v s="$best" -v n="$frames" 'BEGIN {printf "%.3f", s * 1e9 / n}'
}

ours_ns() {
    "$build_dir/benchmarks/process_block_benchmark" --benchmark_filter="$1/48kHz/512/level:-1\$" \
        --benchmark_repetitions=7 --benchmark_format=json 2>/dev/null |
        python3 -c 'import json,sys; d=json.load(sys.stdin); print("%.3f" % min(b["time_per_frame"]*1e9 for b in d["benchmarks"] if b.get("run_type")=="iteration"))'
}

least() { awk -v a="$1" -v b="$2" 'BEGIN {print (a < b ? a : b)}'; }

# Each edition beside its peer: ours between two measurements of the peer, the
# least of each taken.
for pair in StereoVU:VUstereo StereoPPM:BBCstereo SingleVU:VUmono SinglePPM:BBCmono; do
    ours=${pair%%:*}
    peer=${pair##*:}
    before=$(peer_ns "$peer")
    mine=$(ours_ns "ProcessBlock/$ours")
    after=$(peer_ns "$peer")
    theirs=$(least "$before" "$after")
    printf "%-10s %7s ns per frame   x42 %-10s %7s ns   ratio %.2fx\n" "$ours" "$mine" "$peer" "$theirs" \
        "$(awk -v a="$mine" -v b="$theirs" 'BEGIN {print a / b}')"
done
