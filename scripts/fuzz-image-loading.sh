#!/usr/bin/env bash
# Fuzzes image loading with clang's libFuzzer for a while (default 600 seconds): builds the fuzz
# target in build-fuzz/ with clang, writes a starting corpus (valid files of every format and the
# damaged files of the loader's tests) and runs the target on it. Inputs that crash, hang, leak or
# allocate without bound land in build-fuzz/fuzz-findings/; the corpus grows in build-fuzz/fuzz-corpus/.
# Not part of CI. Needs clang and its libFuzzer (Debian: clang libclang-rt-14-dev).
#
#   bash scripts/fuzz-image-loading.sh [seconds]
set -euo pipefail

seconds="${1:-600}"
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$repo_root/scripts/ccache-env.sh"
build="$repo_root/build-fuzz"

cmake -S "$repo_root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVEXO_BUILD_FUZZERS=ON -DVEXO_BUILD_TESTING=OFF -DVEXO_BUILD_BENCHMARKS=OFF
cmake --build "$build" --target VexoImageLoadFuzzer

corpus="$build/fuzz-corpus"
findings="$build/fuzz-findings"
mkdir -p "$corpus" "$findings"
export ASAN_OPTIONS="detect_leaks=1:print_stacktrace=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$repo_root/scripts/lsan.supp:print_suppressions=0"

VEXO_FUZZ_SEEDS="$corpus" "$build/bin/VexoImageLoadFuzzer"
echo "Fuzzing image loading for $seconds seconds; corpus $corpus, findings $findings"
# Allocations up to the RSS limit are allowed as such: the limit catches them once they are used,
# and the DICOM check's child process refuses large ones under its own address-space limit.
status=0
"$build/bin/VexoImageLoadFuzzer" "$corpus" \
  -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -malloc_limit_mb=65536 -max_len=65536 \
  -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$findings/" || status=$?
echo "Findings: $(find "$findings" -type f | wc -l) file(s) in $findings"
exit "$status"
