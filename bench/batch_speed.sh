#!/usr/bin/env bash
# The batch decoder's speed and memory against `cat` reading the same log in the same run, and
# the window's time and memory to open it. Absolute speeds differ from machine to machine; the
# ratio to cat is what compares. Build first (scripts/build.sh).
#
#   bench/batch_speed.sh [--large] [RUNS]
#
# Logs are generated into ${TMPDIR:-/tmp}/hkdecoder-bench (64 MiB; with --large also 1 GiB).
# Each figure is the median of RUNS (default 5) runs, each paired with a run of cat. MODES
# chooses the rows (default "summary tlm csv jsonl all"); CLI the program measured (default
# build/cli/hkdecoder-cli), so that an older build can be compared on the same log. The load
# column is the one-minute load average before the row's runs: other work on the machine takes
# cores from the decoder's formatting threads. The cpu column, the seconds of all the program's
# threads together, depends far less on that load.
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=(64)
if [ "${1:-}" = "--large" ]; then
    sizes+=(1024)
    shift
fi
runs=${1:-5}
build=build
cli=${CLI:-$build/cli/hkdecoder-cli}
read -r -a modes <<<"${MODES:-summary tlm csv jsonl all}"
logs=${TMPDIR:-/tmp}/hkdecoder-bench
mkdir -p "$logs"

source bench/timing.sh

printf '%-10s %-9s %9s %9s %8s %12s %9s %6s %7s\n' log mode seconds cat "ratio" "beacons/s" \
    "peak MiB" load "cpu s"
for size in "${sizes[@]}"; do
    log=$logs/$size.kss
    [ -f "$log" ] || "$build/tools/hkdecoder-genlog" --megabytes "$size" --seed 3 --output "$log" \
        2>/dev/null
    beacons=$("$cli" "$log" | awk -F', ' '/^total/ { print $4 + 0 }')
    for mode in "${modes[@]}"; do
        case $mode in
            summary) args=() ;;
            tlm) args=(--tlm /dev/null) ;;
            csv) args=(--csv /dev/null) ;;
            jsonl) args=(--jsonl /dev/null) ;;
            all) args=(--jsonl /dev/null --csv /dev/null --tlm /dev/null) ;;
        esac
        own=() cats=() before=$(load)
        for ((i = 0; i < runs; i++)); do
            cats+=("$(seconds cat "$log")")
            own+=("$(seconds "$cli" "${args[@]}" "$log")")
        done
        t=$(printf '%s\n' "${own[@]}" | median)
        c=$(printf '%s\n' "${cats[@]}" | median)
        printf '%-10s %-9s %9.3f %9.3f %7.1fx %12.0f %9s %6s %7s\n' "$size MiB" "$mode" "$t" \
            "$c" "$(awk -v a="$t" -v b="$c" 'BEGIN { print a / b }')" \
            "$(awk -v a="$beacons" -v b="$t" 'BEGIN { print a / b }')" \
            "$(peak_mib "$cli" "${args[@]}" "$log")" "$before" \
            "$(cpu_seconds "$cli" "${args[@]}" "$log")"
    done
    if [ -x "$build/bench/ui_open_bench" ]; then
        opened=$("$build/bench/ui_open_bench" "$log" | awk '{ print $1 }')
        printf '%-10s %-9s %9.3f %9s %8s %12s %9s %6s %7s\n' "$size MiB" window "$opened" - - - \
            "$(peak_mib "$build/bench/ui_open_bench" "$log")" "$(load)" -
    fi
done
