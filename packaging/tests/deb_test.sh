#!/usr/bin/env bash
# The Debian packages as a user meets them: built by CPack from the build
# tree, checked by lintian, unpacked into a scratch root, the installed host
# run on the simulated receiver with a home folder of its own, and the
# example host built against the unpacked zarvelon-dev by find_package and
# by pkg-config and run on the test source.
# Usage: deb_test.sh BUILD_TREE SOURCE_TREE
set -uo pipefail
build=$1
src=$2
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zv-deb-test.XXXXXX") || exit 1
trap 'rm -rf "$scratch"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
die() { echo "FAIL: $*" >&2; exit 1; }
version=$(sed -nE 's/^#define ZARVELON_VERSION_TEXT "(.*)"$/\1/p' \
  "$build/generated/include/zarvelon/version.h")
[ -n "$version" ] || die "no version in the build tree"

# --- build the packages
if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  die "cpack failed"
fi
arch=$(dpkg --print-architecture)
runtime=$scratch/out/zarvelon_${version}_${arch}.deb
dev=$scratch/out/zarvelon-dev_${version}_${arch}.deb
for deb in "$runtime" "$dev"; do
  [ -f "$deb" ] || { ls "$scratch/out"; die "$(basename "$deb") was not made"; }
done

# --- what each package holds, and what it declares
contents() { dpkg-deb -c "$1" | awk '{print $6}' | sed 's|^\./|/|'; }
contents "$runtime" >"$scratch/runtime.list"
contents "$dev" >"$scratch/dev.list"
expect_in() {  # list file, then paths
  local list=$1; shift
  for path in "$@"; do grep -qxF "$path" "$list" || fail "$(basename "$list" .list) lacks $path"; done
}
expect_in "$scratch/runtime.list" /usr/bin/zarvelon-host \
  /usr/lib/zarvelon/libZarvelon_SourceHelper.so.$version /usr/lib/zarvelon/libZarvelon_SourceHelper.so.${version%%.*} \
  /usr/lib/zarvelon/libZarvelon_SourceHelper.so /usr/lib/zarvelon/libZarvelon_UiQt.so \
  /usr/lib/zarvelon/libZarvelon_TTUSB20.so /usr/lib/zarvelon/libZarvelon_DVBFrontend.so \
  /usr/lib/zarvelon/libZarvelon_VaviZARE.so /usr/lib/zarvelon/libZarvelon_TestSource.so \
  /usr/lib/zarvelon/libZarvelon_ZVR.so \
  /usr/share/zarvelon/Zarvelon_TTUSB20.ini /usr/share/zarvelon/Zarvelon_DVBFrontend.ini \
  /usr/share/man/man1/zarvelon-host.1.gz /usr/share/doc/zarvelon/copyright
expect_in "$scratch/dev.list" /usr/include/zarvelon/records.h /usr/include/zarvelon/sourcehelper.h \
  /usr/include/zarvelon/plugin.h /usr/include/zarvelon/platform_types.h /usr/include/zarvelon/version.h \
  /usr/lib/cmake/Zarvelon/ZarvelonConfig.cmake /usr/lib/cmake/Zarvelon/ZarvelonConfigVersion.cmake \
  /usr/lib/pkgconfig/zarvelon.pc /usr/share/doc/zarvelon-dev/copyright
# Nothing of the tests, the benchmarks or the build's own pieces.
if grep -E '_test|_bench|/pch/|\.a$' "$scratch/runtime.list" "$scratch/dev.list"; then
  fail "the packages hold files of the build"
fi
depends=$(dpkg-deb -f "$runtime" Depends)
for dep in libc6 libstdc++6 libexpat1 libqt6widgets6; do
  [[ "$depends" == *"$dep"* ]] || fail "zarvelon does not depend on $dep (Depends: $depends)"
done
[[ "$(dpkg-deb -f "$dev" Depends)" == *"zarvelon (= $version)"* ]] ||
  fail "zarvelon-dev does not depend on zarvelon (= $version)"

# --- lintian: no errors (warnings are listed for the log)
if command -v lintian >/dev/null; then
  lintian --tag-display-limit 0 "$runtime" "$dev" >"$scratch/lintian.log" 2>&1
  cat "$scratch/lintian.log"
  grep -q '^E: ' "$scratch/lintian.log" && fail "lintian reports errors"
else
  fail "lintian is not installed (scripts/install-deps.sh installs it)"
fi

# --- unpack into a scratch root, as dpkg would install them
root=$scratch/root
mkdir -p "$root"
dpkg -x "$runtime" "$root" && dpkg -x "$dev" "$root" || die "dpkg -x failed"
host=$root/usr/bin/zarvelon-host
readelf -d "$root/usr/lib/zarvelon/libZarvelon_SourceHelper.so.$version" |
  grep -q "SONAME.*\[libZarvelon_SourceHelper.so.${version%%.*}\]" || fail "the helper's SONAME is not .so.${version%%.*}"
for lib in "$root"/usr/lib/zarvelon/libZarvelon_{TTUSB20,UiQt,ZVR}.so; do
  readelf -d "$lib" | grep -q "SONAME.*\[$(basename "$lib")\]" || fail "$(basename "$lib") has no SONAME"
done

home=$scratch/home
mkdir -p "$home"
run_host() { env -u XDG_DATA_HOME HOME="$home" "$@"; }
out=$(run_host "$host" --version) || fail "--version failed"
[ "$out" = "zarvelon-host $version" ] || fail "--version said \"$out\""
data=$home/.local/share/zarvelon/
out=$(run_host "$host" --help) || fail "--help failed"
grep -qxF "data folder: $data (the user's folder)" <<<"$out" || fail "--help does not name $data: $out"
[ -e "$data" ] && fail "--help made the data folder"

find "$root" -printf '%P %s %T@\n' | sort >"$scratch/root.before"
cd "$scratch" || die "no scratch folder"
# 12380 MHz horizontal, 27500 kSym/s, LNB 10600 MHz, tone on, DiSEqC input 2.
if ! run_host "$host" --seconds 2 -o "$scratch/out.ts" -- 12380 H 27500 10600 1 2 \
    >"$scratch/host.out" 2>"$scratch/host.err"; then
  cat "$scratch/host.out" "$scratch/host.err"
  fail "the installed host did not stream from the simulated receiver"
fi
size=$(stat -c %s "$scratch/out.ts" 2>/dev/null || echo 0)
{ [ "$size" -gt 0 ] && [ $((size % 188)) -eq 0 ]; } || fail "out.ts holds $size bytes"
grep -Eq "dish: +LNB 10600 MHz, tone on, 18 V \(H/L\), DiSEqC port 2" "$scratch/host.out" ||
  fail "the summary lacks the dish: $(cat "$scratch/host.out")"
for f in Zarvelon_TTUSB20.ini Zarvelon_DVBFrontend.ini; do
  cmp -s "$root/usr/share/zarvelon/$f" "$data$f" || fail "$f was not seeded into $data"
done
find "$root" -printf '%P %s %T@\n' | sort >"$scratch/root.after"
cmp -s "$scratch/root.before" "$scratch/root.after" || {
  diff "$scratch/root.before" "$scratch/root.after"
  fail "the run wrote into the installation"
}

# A user's own file is kept at the next start; a file they removed comes back.
printf '; mine\n' >>"$data/Zarvelon_TTUSB20.ini"
rm "$data/Zarvelon_DVBFrontend.ini"
run_host "$host" --seconds 1 -o /dev/null -- 12380 H 27500 10600 1 2 >/dev/null 2>&1 ||
  fail "the second run failed"
tail -n 1 "$data/Zarvelon_TTUSB20.ini" | grep -qx '; mine' || fail "the user's settings were replaced"
[ -f "$data/Zarvelon_DVBFrontend.ini" ] || fail "a removed default was not seeded again"

# A scan writes its list into the data folder, not beside the host.
run_host "$host" --plugin Zarvelon_DVBFrontend --scan dvbt "UK UHF" >"$scratch/scan.out" 2>&1 ||
  { cat "$scratch/scan.out"; fail "the installed host's scan failed"; }
[ -s "$data/DVBT.lst" ] || fail "the scan left no DVBT.lst in $data"

# XDG_DATA_HOME, when absolute, is the base.
xdg=$scratch/xdg
out=$(HOME="$home" XDG_DATA_HOME="$xdg" "$host" --help) || fail "--help failed"
grep -qxF "data folder: $xdg/zarvelon/ (the user's folder)" <<<"$out" || fail "XDG_DATA_HOME is not used: $out"

# --- the example host against the unpacked SDK
example=$src/examples/minimal_host
if cmake -S "$example" -B "$scratch/example-cmake" -DCMAKE_PREFIX_PATH="$root/usr" \
     >"$scratch/example.log" 2>&1 && cmake --build "$scratch/example-cmake" >>"$scratch/example.log" 2>&1; then
  built=$scratch/example-cmake/zarvelon-minimal-host
else
  cat "$scratch/example.log"
  fail "the example did not build with find_package"
  built=""
fi
export PKG_CONFIG_PATH=$root/usr/lib/pkgconfig
if cflags=$(pkg-config --define-prefix --cflags zarvelon) &&
   plugindir=$(pkg-config --define-prefix --variable=plugindir zarvelon); then
  [ "$plugindir" = "$root/usr/lib/zarvelon" ] || fail "pkg-config's plugindir is $plugindir"
  # shellcheck disable=SC2086
  cc $cflags -DZARVELON_LIBRARY_DIR="\"$plugindir\"" "$example/minimal_host.c" \
    -o "$scratch/minimal-host-pc" -ldl || fail "the example did not build with pkg-config"
else
  fail "pkg-config does not know zarvelon"
fi
for program in $built "$scratch/minimal-host-pc"; do
  [ -x "$program" ] || continue
  rm -f "$scratch/example.ts"
  if ! "$program" Zarvelon_TestSource "$scratch/example.ts" 2 rate=8000000 >"$scratch/run.out" 2>&1; then
    cat "$scratch/run.out"
    fail "$(basename "$program") did not stream from the test source"
  fi
  size=$(stat -c %s "$scratch/example.ts" 2>/dev/null || echo 0)
  { [ "$size" -gt 0 ] && [ $((size % 188)) -eq 0 ]; } || fail "$(basename "$program") wrote $size bytes"
  grep -q "wrote $size bytes" "$scratch/run.out" || fail "$(basename "$program") says: $(cat "$scratch/run.out")"
done

[ "$failures" -eq 0 ] && echo "packages, install and example: all checks passed"
[ "$failures" -eq 0 ]
