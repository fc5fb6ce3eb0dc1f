#!/usr/bin/env bash
# Builds the libFuzzer targets into build-fuzz/ and runs each for SECONDS (default 60),
# starting from the seeds in fuzz/corpus/. Any crash, sanitizer report or failed check ends
# the script with an error and prints the input that caused it.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
bash scripts/install-deps.sh
CC=clang-14 CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DHKDECODER_FUZZING=ON >/dev/null
cmake --build build-fuzz

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
# The list has no line end, so read reports the end of its input: that is no failure.
IFS=';' read -r -a targets <build-fuzz/fuzz/targets.txt || true
for target in "${targets[@]}"; do
    work=build-fuzz/corpus/$target
    artifacts=build-fuzz/artifacts/$target/
    mkdir -p "$work" "$artifacts"
    echo "== $target: ${seconds} s"
    status=0
    # A target of other input than logs has a dictionary of its own.
    dictionary=fuzz/$target.dict
    [ -e "$dictionary" ] || dictionary=fuzz/kiss.dict
    build-fuzz/fuzz/${target}_fuzz -max_total_time="$seconds" -dict="$dictionary" \
        -artifact_prefix="$artifacts" -print_final_stats=1 "$work" "fuzz/corpus/$target" \
        2>&1 | tail -n 40 || status=$?
    if [ "$status" -ne 0 ]; then
        echo "== $target failed with exit status $status; the input that caused it:"
        # A fuzzer killed by a signal it does not catch saves no input.
        [ -n "$(ls -A "$artifacts")" ] || echo "(none saved)"
        for input in "$artifacts"*; do
            [ -e "$input" ] || continue
            echo "$input"
            od -A d -t x1 "$input" | head -n 64
        done
        exit 1
    fi
done
