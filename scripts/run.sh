#!/usr/bin/env bash
# Sets up, builds, and decodes the bundled sample log.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
build/cli/hkdecoder-cli examples/sample.kss
