#!/usr/bin/env bash
# Builds the reader and runs every test: the normal build (build/), the same tests under
# AddressSanitizer and UndefinedBehaviorSanitizer (build-sanitize/), and a short run of each
# libFuzzer target, built in build-sanitize/ too when clang's fuzzer runtime is installed.
# Usage: scripts/test.sh   (from any directory; READER_FUZZ_SECONDS sets each fuzz run's length,
# 20 s by default). Sourced, it only defines its counters and steps (run_ctest, start_build,
# finish_build, run_fuzz_targets, record, finish) and runs nothing, so the tests can try them on
# test directories and stand-in programs of their own.
set -euo pipefail

repo=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)

started=$SECONDS
jobs=$(nproc 2>/dev/null || echo 2)
fuzz_seconds=${READER_FUZZ_SECONDS:-20}
export LANG=C.UTF-8
unset LC_ALL

passed=0
skipped=0
failed=0
steps=()    # "ok|FAIL|skip  description" lines for the summary
status=0

section() {
  printf '\n==== %s ==== %s\n' "$*" "$(elapsed)"
}

record() {  # record ok|FAIL|skip description
  steps+=("$(printf '%-4s  %s' "$1" "$2")")
  if [[ $1 == FAIL ]]; then status=1; fi
}

elapsed() {
  local s=$((SECONDS - started))
  printf '%dm%02ds' $((s / 60)) $((s % 60))
}

finish() {
  section "Summary"
  local line
  for line in "${steps[@]}"; do echo "$line"; done
  echo "elapsed $(elapsed)"
  echo "$passed passed, $skipped skipped, $failed failed"
  exit "$status"
}

# A build directory made with another generator cannot be reused with Ninja.
forget_other_generator() {
  local dir=$1
  if [[ -f $dir/CMakeCache.txt ]] && ! grep -q '^CMAKE_GENERATOR:INTERNAL=Ninja$' "$dir/CMakeCache.txt"; then
    echo "$dir was configured for another generator; starting it afresh"
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
}

# forget_other_compiler DIR COMPILER — a build directory configured with another C++ compiler
# (the sanitizer build is made with clang or g++, whichever can build all it holds) starts
# afresh, as CMake keeps the compiler it first found.
forget_other_compiler() {
  local dir=$1 compiler=$2
  if [[ -f $dir/CMakeCache.txt ]] &&
     ! grep -q -x "CMAKE_CXX_COMPILER:[A-Z]*=$compiler" "$dir/CMakeCache.txt"; then
    echo "$dir was configured for another compiler; starting it afresh"
    rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
  fi
}

# configure_build DIR CMAKE-ARGS... — configures DIR and builds it; returns 2 when the configure
# step fails and 1 when the build does.
configure_build() {
  local dir=$1
  shift
  forget_other_generator "$dir"
  cmake -S . -B "$dir" -G Ninja "$@" || return 2
  cmake --build "$dir" -j "$jobs" || return 1
}

# record_build LABEL STATUS — records how configure_build ended.
record_build() {
  case $2 in
    0) record ok "$1 built" ;;
    2) record FAIL "$1 configure failed" ;;
    *) record FAIL "$1 build failed" ;;
  esac
  return "$2"
}

# configure_and_build DIR LABEL CMAKE-ARGS... — fails (and records why) when either step fails.
configure_and_build() {
  local dir=$1 label=$2 rc=0
  shift 2
  configure_build "$dir" "$@" || rc=$?
  record_build "$label" "$rc"
}

# start_build DIR CMAKE-ARGS... — runs configure_build in the background at the lowest priority,
# into a log of its own, so that it takes the cores the tests running meanwhile leave idle and
# slows them hardly at all. finish_build waits for it. One such build at a time.
background_build=""
background_log=""
start_build() {
  background_log=$(mktemp)
  (
    renice -n 19 -p "$BASHPID" >/dev/null 2>&1 || true
    configure_build "$@"
  ) >"$background_log" 2>&1 &
  background_build=$!
}

# stop_background_build — ends the build start_build began and everything it started, when the
# script ends before it has waited for it (a failure, Ctrl+C).
stop_background_build() {
  [[ -n $background_build ]] || return 0
  local pids=("$background_build") i=0 child
  while [[ $i -lt ${#pids[@]} ]]; do
    for child in $(ps -o pid= --ppid "${pids[i]}" 2>/dev/null); do pids+=("$child"); done
    i=$((i + 1))
  done
  kill "${pids[@]}" 2>/dev/null || true
}

# finish_build LABEL — waits for the build start_build began, shows its log, and records how it
# ended (as configure_and_build does).
finish_build() {
  local rc=0
  wait "$background_build" || rc=$?
  cat "$background_log"
  rm -f "$background_log"
  background_build=""
  record_build "$1" "$rc"
}

# run_ctest DIR LABEL — runs the tests, adds their counts to the totals. CTest's "out of N"
# counts the skipped tests too (a GoogleTest GTEST_SKIP, a test's skip return code); they are
# the "(Skipped)" entries of its "did not run" list and are told apart from the passed ones.
run_ctest() {
  local dir=$1 label=$2 log rc=0
  log=$(mktemp)
  ctest --test-dir "$dir" --output-on-failure -j "$jobs" --timeout 300 2>&1 | tee "$log" || rc=$?
  local summary total=0 bad=0 skips=0
  summary=$(grep -E '[0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
  if [[ $summary =~ ([0-9]+)\ tests?\ failed\ out\ of\ ([0-9]+) ]]; then
    bad=${BASH_REMATCH[1]}
    total=${BASH_REMATCH[2]}
  fi
  skips=$(grep -c -E '^[[:space:]]+[0-9]+ - .* \(Skipped\)$' "$log" || true)
  rm -f "$log"
  if [[ $rc -ne 0 && $bad -eq 0 ]]; then bad=1; fi  # ctest itself failed
  local good=$((total - bad - skips))
  if [[ $good -lt 0 ]]; then good=0; fi
  passed=$((passed + good))
  skipped=$((skipped + skips))
  failed=$((failed + bad))
  local also=""
  if [[ $skips -gt 0 ]]; then also=", $skips skipped"; fi
  if [[ $rc -eq 0 ]]; then
    record ok "$label $good tests passed$also"
  else
    record FAIL "$label $bad of $total tests failed$also"
  fi
}

# run_fuzz_targets FUZZ-DIR TARGET... — runs the libFuzzer programs all at the same time, each
# for fuzz_seconds from a copy of its seed corpus FUZZ-DIR/corpus/NAME/ (with FUZZ-DIR/NAME.dict
# when there is one) in a directory of its own, which keeps its log and the inputs that failed.
# When every one has ended, reports each in the order given: its figures, and for a failure the
# end of its log and where the rest is.
run_fuzz_targets() {
  local fuzz_dir=$1
  shift
  local targets=("$@")
  # A per-input limit of 10 s of one core's time: with more targets than cores each has a share.
  local rounds=$(( (${#targets[@]} + jobs - 1) / jobs ))
  local timeout=$((10 * rounds))
  local target name work dict pids=() works=()
  for target in "${targets[@]}"; do
    name=$(basename "$target")
    work=$(mktemp -d)
    mkdir -p "$work/corpus" "$work/artifacts"
    if [[ -d $fuzz_dir/corpus/$name ]]; then cp -R "$fuzz_dir/corpus/$name/." "$work/corpus/"; fi
    dict=()
    if [[ -f $fuzz_dir/$name.dict ]]; then dict=("-dict=$fuzz_dir/$name.dict"); fi
    (cd "$work" && exec "$target" -max_total_time="$fuzz_seconds" -timeout="$timeout" \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$work/artifacts/" \
        ${dict[@]+"${dict[@]}"} corpus >"$work/log" 2>&1) &
    pids+=("$!")
    works+=("$work")
  done
  local i rc
  for i in "${!pids[@]}"; do
    name=$(basename "${targets[i]}")
    work=${works[i]}
    rc=0
    wait "${pids[i]}" || rc=$?
    echo "-- $name"
    grep -E '^(stat::number_of_executed_units|stat::peak_rss_mb|#[0-9]+.*DONE)' "$work/log" || true
    if [[ $rc -eq 0 ]]; then
      passed=$((passed + 1))
      record ok "fuzz $name"
      rm -rf "$work"
    else
      failed=$((failed + 1))
      tail -n 60 "$work/log"
      echo "$name failed; its log and the input that failed are kept in $work"
      record FAIL "fuzz $name (see $work)"
    fi
  done
}

# Sourced: the steps above are defined, nothing runs (return works only in a sourced script).
if (return 0 2>/dev/null); then return 0; fi

cd "$repo"
probe_dir=$(mktemp -d)
trap 'stop_background_build; rm -rf "$probe_dir"' EXIT

section "Packages"
bash "$repo/scripts/ensure-packages.sh"
echo "build and test packages present"

# Two builds: the plain one, then one with the sanitizers that also holds the fuzz targets. The
# second runs while the tests of the first do.

# ---------------------------------------------------------------- normal build
section "Build (build/, RelWithDebInfo)"
# Nothing else can be tested when the plain build fails.
configure_and_build build "build/" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DREADER_WERROR=ON -DREADER_SANITIZE=OFF || finish

# The sanitizer build is made with clang when clang can link libFuzzer programs: the same
# objects, instrumented for the fuzzer too, then serve the tests and the fuzz targets, and the
# reader is compiled twice rather than three times. Without clang's fuzzer runtime it is made
# with g++ and the fuzz step is skipped. Line tables (-g1) are all the sanitizers' reports need
# for their stacks.
fuzz_skip=""
if [[ ! -f fuzz/CMakeLists.txt ]]; then
  fuzz_skip="there are no fuzz targets (fuzz/CMakeLists.txt)"
elif ! command -v clang++ >/dev/null 2>&1; then
  fuzz_skip="clang++ is not installed"
else
  printf '#include <cstddef>\n#include <cstdint>\nextern "C" int LLVMFuzzerTestOneInput(const std::uint8_t*, std::size_t) { return 0; }\n' \
    >"$probe_dir/fuzz_probe.cpp"
  if ! clang++ -fsanitize=fuzzer,address,undefined "$probe_dir/fuzz_probe.cpp" \
       -o "$probe_dir/fuzz_probe" 2>/dev/null; then
    fuzz_skip="clang++ cannot link -fsanitize=fuzzer (libclang-rt-14-dev missing?)"
  fi
fi
if [[ -z $fuzz_skip ]]; then
  sanitize_label="build-sanitize/, clang, address and undefined behaviour sanitizers, fuzz targets"
  # -O1, as is usual with the sanitizers: the fuzz targets run nearly as many inputs in their
  # time as a fully optimised build of them.
  sanitize_compiler=$(command -v clang++)
  sanitize_args=("-DCMAKE_C_COMPILER=$(command -v clang)" "-DCMAKE_CXX_COMPILER=$sanitize_compiler"
                 -DCMAKE_BUILD_TYPE=Debug "-DCMAKE_CXX_FLAGS_DEBUG=-O1 -g1"
                 -DREADER_FUZZ=ON -DREADER_SANITIZE=OFF -DREADER_WERROR=ON)
else
  sanitize_label="build-sanitize/, g++, address and undefined behaviour sanitizers"
  # Debug: with the sanitizers, g++ 12's optimisers report uninitialised members inside
  # libstdc++ (std::function in <regex>) that are not there.
  sanitize_compiler=$(command -v g++)
  sanitize_args=("-DCMAKE_C_COMPILER=$(command -v gcc)" "-DCMAKE_CXX_COMPILER=$sanitize_compiler"
                 -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG=-g1
                 -DREADER_FUZZ=OFF -DREADER_SANITIZE=ON -DREADER_WERROR=ON)
fi
forget_other_compiler build-sanitize "$sanitize_compiler"
start_build build-sanitize "${sanitize_args[@]}"

section "Tests (build/)"
run_ctest build "build/"

# ---------------------------------------------------------------- sanitizers
# Leak detection needs to stop the process's threads with ptrace; where the tests themselves
# run under a tracer it cannot, so it is tried on a tiny program first.
detect_leaks=0
printf 'int main() { return 0; }\n' >"$probe_dir/probe.cpp"
if g++ -fsanitize=address "$probe_dir/probe.cpp" -o "$probe_dir/probe" 2>/dev/null &&
   ASAN_OPTIONS=detect_leaks=1 "$probe_dir/probe" >/dev/null 2>&1; then
  detect_leaks=1
fi
export ASAN_OPTIONS="detect_leaks=$detect_leaks"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"

section "Build ($sanitize_label)"
[[ $detect_leaks == 1 ]] || echo "leak detection is not available here; running without it"
sanitize_built=1
finish_build "build-sanitize/" || sanitize_built=0

if [[ $sanitize_built == 1 ]]; then
  section "Tests (build-sanitize/)"
  run_ctest build-sanitize "build-sanitize/"
fi

# ---------------------------------------------------------------- fuzzing
section "Fuzzing (build-sanitize/, ${fuzz_seconds} s per target)"
if [[ -n $fuzz_skip ]]; then
  echo "fuzz step skipped: $fuzz_skip"
  record skip "fuzzing: $fuzz_skip"
elif [[ $sanitize_built == 1 ]]; then
  targets=()
  shopt -s nullglob
  for f in build-sanitize/fuzz_*; do
    [[ -f $f && -x $f ]] && targets+=("$repo/$f")
  done
  shopt -u nullglob
  if [[ ${#targets[@]} -eq 0 ]]; then
    echo "fuzz step: no fuzz_* programs were built"
    record skip "fuzzing: no fuzz_* programs"
  else
    run_fuzz_targets "$repo/fuzz" "${targets[@]}"
  fi
fi

finish
