# The measuring helpers of the benchmark scripts, sourced by them.

seconds() { # COMMAND... -> wall seconds of one run, output thrown away
    local start end
    start=$(date +%s.%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s.%N)
    awk -v a="$start" -v b="$end" 'BEGIN { print b - a }'
}
median() { sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
peak_mib() { # COMMAND... -> peak resident memory in MiB
    /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -n 1 | awk '{ printf "%.1f", $1 / 1024 }'
}
cpu_seconds() { # COMMAND... -> user and system seconds of all its threads, the median of 3 runs
    for _ in 1 2 3; do
        /usr/bin/time -f '%U %S' "$@" 2>&1 >/dev/null | tail -n 1 | awk '{ print $1 + $2 }'
    done | median
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }
load() { awk '{ print $1 }' /proc/loadavg; }
