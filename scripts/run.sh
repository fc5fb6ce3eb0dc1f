#!/usr/bin/env bash
# Sets up, builds, and opens the bundled sample log in the window. Without a display the
# batch decoder summarises the sample instead.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only the two programs: the tests and benchmarks are test.sh's to build.
bash scripts/build.sh hkdecoder hkdecoder-cli
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
    exec build/app/hkdecoder examples/sample.kss
fi
echo "No display: the window needs one. Summary of the sample log from the batch decoder:"
exec build/cli/hkdecoder-cli examples/sample.kss
