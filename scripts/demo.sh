#!/usr/bin/env bash
# Builds everything and runs the demo show full screen.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset dev >/dev/null
cmake --build --preset dev
echo "demo: the demo show is not built yet; the saver's window modes come next." >&2
