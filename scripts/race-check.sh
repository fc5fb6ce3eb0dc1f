#!/usr/bin/env bash
# Builds the batch decoder's and the archive's tests into build-tsan/ with ThreadSanitizer and
# runs them: the outputs that format on threads of their own, and the SQLite archive's row
# preparer and log copier, must share nothing unguarded.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build-tsan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread" >/dev/null
cmake --build build-tsan --target cli_tests archive_tests
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/cli/cli_tests
TSAN_OPTIONS=halt_on_error=1 build-tsan/tests/archive/archive_tests \
    --gtest_filter='RowPreparer.*:*Sqlite*:ArchiveFaults.*' 
