#!/usr/bin/env bash
# How adding to an SQLite archive and reading it back scale, each paired with what it is
# compared to in the same run. Absolute times differ from machine to machine and with its load
# (printed with each figure); the ratios are what compare. Build first (scripts/build.sh). The
# sqlite3 shell's import and PostgreSQL's COPY are compared by build/bench/archive_bench.
#
#   bench/archive_scale.sh [--large-only|--small-only] [RUNS] [PROGRAM]
#
# Figures (median of RUNS runs, default 3; the large log is added once):
#   growth   the 64 MiB log (seed 7) added to an archive of the 1 GiB log (seed 3), against
#            added to an empty archive (goal <= 1.3x)
#   large    the 1 GiB log added to an empty archive, per beacon, against a beacon of the
#            64 MiB log added to an empty archive (goal <= 1.25x)
#   size     bytes a beacon takes on disk in the archive of the 1 GiB log
#   read     --from-archive --csv of the 64 MiB log's archive against --csv of the log
#            itself: time and peak memory (goal <= 1.0x, < 32 MiB)
# PROGRAM: another build of hkdecoder-cli to measure (an older one, to compare).
# Logs and archives go to ${TMPDIR:-/tmp}/hkdecoder-archive-scale (about 6 GB a build).
set -euo pipefail
cd "$(dirname "$0")/.."
runs=3
case "${1:-}" in
    --large-only | --small-only) only=$1; shift ;;
    *) only= ;;
esac
if [ -n "${1:-}" ]; then runs=$1; fi
program=${2:-build/cli/hkdecoder-cli}
logs=${TMPDIR:-/tmp}/hkdecoder-archive-scale
# Archives apart for each build measured: an older one may not read a newer one's.
work=$logs/$(md5sum "$program" | cut -c 1-12)
mkdir -p "$work"

source bench/timing.sh
log_of() { # MEGABYTES SEED -> path of the generated log
    local log=$logs/$1-$2.kss
    [ -f "$log" ] || build/tools/hkdecoder-genlog --megabytes "$1" --seed "$2" --output "$log" \
        >/dev/null 2>&1
    echo "$log"
}
beacons_of() { "$program" "$1" | awk -F', ' '/^total/ { print $4 + 0 }'; }
fresh() { rm -f "$1" "$1-wal" "$1-shm"; }

small=$(log_of 64 7)
large=$(log_of 1024 3)
small_beacons=$(beacons_of "$small")
printf '%-8s %10s %10s %8s %8s  %s\n' figure seconds against ratio load note

# A beacon of the small log added to an empty archive: the unit both adding figures use.
empty=() loads=()
for ((i = 0; i < runs; i++)); do
    fresh "$work/small.db"
    loads+=("$(load)")
    empty+=("$(seconds "$program" --archive "$work/small.db" "$small")")
done
t_empty=$(printf '%s\n' "${empty[@]}" | median)

if [ "$only" != --small-only ]; then
    large_archive=$work/large.db
    if [ ! -f "$large_archive" ]; then
        fresh "$large_archive"
        l=$(load)
        t_large=$(seconds "$program" --archive "$large_archive" "$large")
        large_beacons=$(beacons_of "$large")
        per_large=$(awk -v t="$t_large" -v n="$large_beacons" 'BEGIN { print t / n }')
        per_small=$(awk -v t="$t_empty" -v n="$small_beacons" 'BEGIN { print t / n }')
        printf '%-8s %10.2f %10.2f %7sx %8s  %s\n' large "$t_large" "$t_empty" \
            "$(ratio "$per_large" "$per_small")" "$l" \
            "$large_beacons beacons against $small_beacons, per beacon"
        bytes=$(stat -c %s "$large_archive")
        printf '%-8s %10s %10s %8s %8s  %s\n' size - - - - \
            "$(awk -v b="$bytes" -v n="$large_beacons" 'BEGIN { printf "%.0f", b / n }') bytes a beacon"
    fi
    grown=() pairs=() loads=()
    for ((i = 0; i < runs; i++)); do
        fresh "$work/grown.db"
        cp "$large_archive" "$work/grown.db"
        fresh "$work/small.db"
        loads+=("$(load)")
        a=$(seconds "$program" --archive "$work/small.db" "$small")
        b=$(seconds "$program" --archive "$work/grown.db" "$small")
        grown+=("$b")
        pairs+=("$(ratio "$b" "$a")")
    done
    printf '%-8s %10.2f %10.2f %7sx %8s  %s\n' growth \
        "$(printf '%s\n' "${grown[@]}" | median)" "$t_empty" \
        "$(printf '%s\n' "${pairs[@]}" | median)" "$(printf '%s\n' "${loads[@]}" | median)" \
        "median of paired ratios"
    fresh "$work/grown.db"
fi

if [ "$only" != --large-only ]; then
    fresh "$work/small.db"
    "$program" --archive "$work/small.db" "$small" >/dev/null 2>&1
    own=() logs=() pairs=() loads=()
    for ((i = 0; i < runs; i++)); do
        loads+=("$(load)")
        a=$(seconds "$program" --csv /dev/null "$small")
        b=$(seconds "$program" --from-archive "$work/small.db" --csv /dev/null)
        logs+=("$a")
        own+=("$b")
        pairs+=("$(ratio "$b" "$a")")
    done
    printf '%-8s %10.2f %10.2f %7sx %8s  %s\n' read \
        "$(printf '%s\n' "${own[@]}" | median)" "$(printf '%s\n' "${logs[@]}" | median)" \
        "$(printf '%s\n' "${pairs[@]}" | median)" "$(printf '%s\n' "${loads[@]}" | median)" \
        "peak $(peak_mib "$program" --from-archive "$work/small.db" --csv /dev/null) MiB (the log's $(peak_mib "$program" --csv /dev/null "$small") MiB)"
fi
