#!/usr/bin/env bash
# Builds the fuzz targets of fuzz/ with clang under AddressSanitizer and UndefinedBehaviorSanitizer
# (in build-fuzz/, apart from the program's build) and runs each for a bounded time.
#
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
#   scripts/fuzz.sh --build-only [target ...]
#
# Each target starts from its seeds in fuzz/corpus/<target> and keeps what it finds in
# build-fuzz/corpus/<target>; a crash is written to build-fuzz/crashes/<target>/ and named in the
# summary. LINEACOR_JOBS sets the build jobs (default: one per core); CXX may name another clang++.
# The exit status is 1 when any target crashed. CI builds the targets (--build-only), so that
# a source they lack fails the run, and runs none.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
seconds="${1:-60}"
shift || true
build_only=false
if [ "$seconds" = --build-only ]; then
  build_only=true
fi
build="$here/build-fuzz"
# ccache takes the sources that use the precompiled header only with this sloppiness.
export CCACHE_SLOPPINESS="${CCACHE_SLOPPINESS:-pch_defines,time_macros}"
cmake -S "$here/fuzz" -B "$build" -G Ninja \
  -DCMAKE_CXX_COMPILER="${CXX:-clang++}" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  # Every target of the build's list (fuzz/CMakeLists.txt), one a line.
  mapfile -t targets <"$build/fuzz-targets.txt"
fi
cmake --build "$build" --parallel "${LINEACOR_JOBS:-$(nproc)}" --target "${targets[@]}"
if $build_only; then
  exit 0
fi

export QT_QPA_PLATFORM=offscreen
# A clean home for each run: the readers look for settings files there.
fuzz_home="$(mktemp -d)"
trap 'rm -rf "$fuzz_home"' EXIT
failed=()
for target in "${targets[@]}"; do
  corpus="$build/corpus/$target"
  crashes="$build/crashes/$target"
  mkdir -p "$corpus" "$crashes"
  echo "== $target: $seconds s"
  if HOME="$fuzz_home" "$build/$target" "$corpus" "$here/fuzz/corpus/$target" \
      -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$crashes/" >"$build/$target.log" 2>&1; then
    grep -E '^stat::number_of_executed_units|^stat::new_units_added' "$build/$target.log" || true
  else
    failed+=("$target")
    tail -n 40 "$build/$target.log"
  fi
done
if [ ${#failed[@]} -gt 0 ]; then
  echo "Crashed: ${failed[*]} (inputs in $build/crashes/)"
  exit 1
fi
echo "No crash in: ${targets[*]}"
