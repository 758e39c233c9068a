#!/usr/bin/env bash
# Fuzzes image loading with clang's libFuzzer for a while (default 600 seconds): builds a fuzz
# target in build-fuzz/ with clang, writes a starting corpus (valid files of every format and the
# damaged files of the loaders' tests) and runs the target on it. Inputs that crash, hang, leak or
# allocate without bound land in build-fuzz/fuzz-findings/<target>/; the corpus grows in
# build-fuzz/fuzz-corpus/<target>/. Not part of CI. Needs clang and its libFuzzer (Debian: clang
# libclang-rt-14-dev).
#
#   bash scripts/fuzz-image-loading.sh [seconds] [target]
#
# VEXO_JOBS bounds the parallel compile jobs (default: every processor).
# Targets: VexoImageLoadFuzzer (the toolkit's file facade, the default),
# ORVGenericImageReaderFuzzer (the registration framework's generic image reader) and
# ORVRegistrationFileFuzzer (its registration file reader: XML, kernel loaders, a small field file).
set -euo pipefail

seconds="${1:-600}"
target="${2:-VexoImageLoadFuzzer}"
case "$target" in
  VexoImageLoadFuzzer | ORVGenericImageReaderFuzzer | ORVRegistrationFileFuzzer) ;;
  *)
    echo "Unknown fuzz target '$target' (VexoImageLoadFuzzer, ORVGenericImageReaderFuzzer or ORVRegistrationFileFuzzer)" >&2
    exit 2
    ;;
esac
repo_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
source "$repo_root/scripts/ccache-env.sh"
build="$repo_root/build-fuzz"
jobs="${VEXO_JOBS:-$(nproc)}"

cmake -S "$repo_root" -B "$build" -G Ninja \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ \
  -DVEXO_BUILD_FUZZERS=ON -DVEXO_BUILD_TESTING=OFF -DVEXO_BUILD_BENCHMARKS=OFF
cmake --build "$build" --target "$target" --parallel "$jobs"

corpus="$build/fuzz-corpus/$target"
findings="$build/fuzz-findings/$target"
mkdir -p "$corpus" "$findings"
# The DICOM check forks a child for its inputs (the generic reader's for every input): a small
# quarantine keeps the process, and so each fork, small.
export ASAN_OPTIONS="detect_leaks=1:print_stacktrace=1:quarantine_size_mb=64"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1"
export LSAN_OPTIONS="suppressions=$repo_root/scripts/lsan.supp:print_suppressions=0"

VEXO_FUZZ_SEEDS="$corpus" "$build/bin/$target"
echo "Fuzzing $target for $seconds seconds; corpus $corpus, findings $findings"
# Allocations up to the RSS limit are allowed as such: the limit catches them once they are used,
# and the DICOM check's child process refuses large ones under its own address-space limit.
status=0
"$build/bin/$target" "$corpus" \
  -max_total_time="$seconds" -timeout=20 -rss_limit_mb=4096 -malloc_limit_mb=65536 -max_len=65536 \
  -close_fd_mask=1 -print_final_stats=1 -artifact_prefix="$findings/" || status=$?
echo "Findings: $(find "$findings" -type f | wc -l) file(s) in $findings"
exit "$status"
