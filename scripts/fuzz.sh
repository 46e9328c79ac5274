#!/usr/bin/env bash
# Fuzzes the readers of the program's own files (configuration, language,
# theme, and the 32-bit bitmaps of themes) and of the commands that later
# starts send to the running program, with clang's libFuzzer under AddressSanitizer and
# UndefinedBehaviorSanitizer, each for a bounded time. Fails on any crash,
# hang, leak or broken round trip.
#   ./scripts/fuzz.sh            30 seconds a reader
#   FUZZ_SECONDS=300 ./scripts/fuzz.sh
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${FUZZ_SECONDS:-30}
build_dir=build-fuzz
targets=(config_reader_fuzz language_reader_fuzz theme_reader_fuzz bmp_reader_fuzz
  command_reader_fuzz)

./scripts/install-deps.sh
cmake -S . -B "$build_dir" -G Ninja \
  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link \
  -DTAVREL_SANITIZE=ON -DTAVREL_FUZZ=ON -DBUILD_TESTING=OFF -DTAVREL_BENCH=OFF >/dev/null
cmake --build "$build_dir" --target "${targets[@]}"

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
for target in "${targets[@]}"; do
  reader=${target%_reader_fuzz}
  corpus="$build_dir/corpus/$reader"
  mkdir -p "$corpus"
  seeds=(tests/fuzz/seeds/"$reader")
  case "$reader" in
    language) seeds+=(data/language) ;;
    theme) [[ -d data/theme ]] && seeds+=(data/theme) ;;
  esac
  echo "Fuzzing the $reader reader for $seconds s"
  # New inputs go to the first folder; the seeds stay as they are.
  "$build_dir/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -max_len=65536 -artifact_prefix="$build_dir/$reader-" -print_final_stats=1 \
    "$corpus" "${seeds[@]}" 2>&1 | tail -n 12
done
