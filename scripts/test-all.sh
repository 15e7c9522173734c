#!/usr/bin/env bash
# Builds every target and runs every test suite:
#   linux (native), linux-asan (address + undefined), linux-tsan (thread),
#   win32 and win64 (mingw-w64, tests under Wine), and fuzz (clang
#   libFuzzer: the fuzz targets only, a fixed number of inputs each).
# Usage: scripts/test-all.sh [target ...]   (default: all six)
# Build trees land in build/<target>; the summary line at the end counts the
# suites (CTest tests) that passed and failed over all targets.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
cd "$here"

bash scripts/install-deps.sh || { echo "installing dependencies failed" >&2; exit 1; }

targets=("$@")
[ ${#targets[@]} -eq 0 ] && targets=(linux linux-asan linux-tsan win32 win64 fuzz)
jobs=${ZV_JOBS:-$(nproc)}  # ZV_JOBS: fewer jobs on a shared machine

# Dialog smoke tests need a display: the Qt ones run offscreen, the Win32
# ones in Wine on a private Xvfb.
xvfb_pid=""
if [ -z "${DISPLAY:-}" ]; then
  # Xvfb picks a free display itself and writes its number to the pipe, so
  # two runs side by side never share a server.
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$fifo" >/dev/null 2>&1 &
  xvfb_pid=$!
  read -r -t 20 n <"$fifo" || n=""
  rm -f "$fifo"
  [ -n "$n" ] && export DISPLAY=":$n"
fi
cleanup() {
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  for p in "${ZV_WINE_ROOT:-$HOME/.cache/zarvelon-wine}"/win{32,64}{,-dpi144}; do
    [ -d "$p" ] && WINEPREFIX=$p wineserver -k 2>/dev/null
  done
  return 0
}
trap cleanup EXIT
export QT_QPA_PLATFORM=offscreen

configure_args() {
  case "$1" in
    linux) echo "-DCMAKE_BUILD_TYPE=RelWithDebInfo" ;;
    linux-asan) echo "-DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=address,undefined -DZV_BUILD_BENCHMARKS=OFF" ;;
    linux-tsan) echo "-DCMAKE_BUILD_TYPE=RelWithDebInfo -DZV_SANITIZE=thread -DZV_BUILD_BENCHMARKS=OFF" ;;
    win32) echo "-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=$here/cmake/toolchain-win32.cmake" ;;
    win64) echo "-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_TOOLCHAIN_FILE=$here/cmake/toolchain-win64.cmake" ;;
    fuzz) echo "-DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DZV_BUILD_FUZZERS=ON -DZV_BUILD_BENCHMARKS=OFF -DZV_WITH_QT=OFF" ;;
    *) return 1 ;;
  esac
}

export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$here/tests/lsan.supp:print_suppressions=0}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export TSAN_OPTIONS=${TSAN_OPTIONS:-halt_on_error=1:second_deadlock_stack=1:suppressions=$here/tests/tsan.supp}

passed=0
failed=0
broken=()
for t in "${targets[@]}"; do
  args=$(configure_args "$t") || { echo "unknown target $t" >&2; exit 2; }
  dir="build/$t"
  echo "=== $t: configure and build"
  # shellcheck disable=SC2086
  mkdir -p "$dir"
  if ! cmake -S . -B "$dir" -G Ninja $args >"$dir.configure.log" 2>&1; then
    cat "$dir.configure.log"; broken+=("$t (configure)"); failed=$((failed + 1)); continue
  fi
  build_target=()
  [ "$t" = fuzz ] && build_target=(--target fuzzers)
  if ! cmake --build "$dir" -j "$jobs" "${build_target[@]}" >"$dir.build.log" 2>&1; then
    tail -n 60 "$dir.build.log"; broken+=("$t (build)"); failed=$((failed + 1)); continue
  fi
  echo "=== $t: tests"
  select=()
  [ "$t" = fuzz ] && select=(-L fuzz)
  ctest --test-dir "$dir" -j "$jobs" "${select[@]}" --output-on-failure --timeout 900 | tee "$dir.ctest.log"
  # CTest closes with "N% tests passed, F tests failed out of T".
  line=$(grep -Eo '[0-9]+ tests failed out of [0-9]+' "$dir.ctest.log" | tail -1)
  f=$(echo "$line" | sed -nE 's/^([0-9]+) tests failed out of ([0-9]+)$/\1/p')
  tot=$(echo "$line" | sed -nE 's/^([0-9]+) tests failed out of ([0-9]+)$/\2/p')
  [ -z "$f" ] && f=0
  [ -z "$tot" ] && tot=0
  passed=$((passed + tot - f))
  failed=$((failed + f))
  [ "$f" -ne 0 ] && broken+=("$t ($f suites)")
  [ "$tot" -eq 0 ] && { broken+=("$t (no tests)"); failed=$((failed + 1)); }
done

[ ${#broken[@]} -gt 0 ] && printf 'failed: %s\n' "${broken[@]}"
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
