#!/usr/bin/env bash
# Installs the dependencies, builds the suite in Release and runs every test, then builds it with
# AddressSanitizer and UndefinedBehaviorSanitizer and runs every test again under them. Exits non-zero
# at the first failure.
set -euo pipefail
cd "$(dirname "${BASH_SOURCE[0]}")/.."

bash scripts/install-deps.sh
source scripts/ccache-env.sh
jobs="${VEXO_JOBS:-$(nproc)}"

echo "== Release build (build/)"
cmake --preset release
cmake --build --preset release --parallel "$jobs"
ctest --preset release

echo "== Sanitizer build (build-asan/)"
# The build preset and the test preset both carry the sanitizer options (halt on error, stack
# traces, leak suppressions for Debian's libraries), because test discovery runs the programs.
cmake --preset asan
cmake --build --preset asan --parallel "$jobs"
ctest --preset asan

ccache --show-stats || true
