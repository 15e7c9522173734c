#!/usr/bin/env bash
# The Windows zip and installer as a user meets them, under Wine in the
# target's own prefix (one Wine start-up shared with the other tests): the
# zip's files, its host run where it was unpacked; the installer run
# silently into a scratch program folder, the installed host on the
# simulated receiver with its data in %LOCALAPPDATA%\Zarvelon, then the
# uninstaller, after which nothing of the program folder is left.
# Usage: windows_test.sh BUILD_TREE SOURCE_TREE win32|win64
set -uo pipefail
build=$1
src=$2
arch=$3
run() { "$src/cmake/wine-run" "$arch" "$@"; }
zpath() { local p=${1//\//\\}; printf 'Z:%s' "$p"; }
scratch=$(mktemp -d "${TMPDIR:-/tmp}/zv-win-test.XXXXXX") || exit 1
prefix=${ZV_WINE_ROOT:-${XDG_CACHE_HOME:-$HOME/.cache}/zarvelon-wine}/$arch
user_data=""
cleanup() {
  [ -n "$user_data" ] && rm -rf "$user_data"
  rm -rf "$scratch"
}
trap cleanup EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
die() { echo "FAIL: $*" >&2; exit 1; }
version=$(sed -nE 's/^#define ZARVELON_VERSION_TEXT "(.*)"$/\1/p' \
  "$build/generated/include/zarvelon/version.h")
[ -n "$version" ] || die "no version in the build tree"
# Windows writes CR LF; compare lines without the CR.
crlf() { tr -d '\r'; }

# --- the zip
if ! cpack --config "$build/CPackConfig.cmake" -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
  cat "$scratch/cpack.log"
  die "cpack failed"
fi
top=zarvelon-$version-$arch
zip=$scratch/out/$top.zip
[ -f "$zip" ] || die "$top.zip was not made"
unzip -Z1 "$zip" >"$scratch/zip.list" || die "unzip cannot read $top.zip"
for f in zarvelon-host.exe Zarvelon_SourceHelper.dll Zarvelon_SourceHelper.def \
  Zarvelon_SourceHelper_ordinals.def Zarvelon_SourceHelper.dll.a libZarvelon_SourceHelper_ordinals.a \
  Zarvelon_TTUSB20.dll Zarvelon_TTUSB20.def Zarvelon_TTUSB20.dll.a \
  Zarvelon_VaviZARE.dll Zarvelon_VaviZARE.def Zarvelon_VaviZARE.dll.a \
  Zarvelon_DVBFrontend.dll Zarvelon_TestSource.dll Zarvelon_ZVR.dll \
  Zarvelon_TTUSB20.ini Zarvelon_DVBFrontend.ini \
  include/zarvelon/records.h include/zarvelon/sourcehelper.h include/zarvelon/plugin.h \
  include/zarvelon/platform_types.h include/zarvelon/version.h; do
  grep -qxF "$top/$f" "$scratch/zip.list" || fail "$top.zip lacks $f"
done
grep -E '_test|_bench|\.pdb$' "$scratch/zip.list" && fail "the zip holds files of the build"
# The ordinal .def names exactly the plug-ins' imports, by ordinal only.
unzip -p "$zip" "$top/Zarvelon_SourceHelper_ordinals.def" | crlf >"$scratch/ordinals.def"
grep -qx "  SourceHelper_StartSyncThread @32 NONAME" "$scratch/ordinals.def" ||
  fail "the ordinal .def lacks ordinal 32: $(cat "$scratch/ordinals.def")"

# Each module's version resource says the project's version.
unzip -q "$zip" -d "$scratch/zip" || die "unzip failed"
python3 - "$version" "$scratch/zip/$top"/*.dll "$scratch/zip/$top/zarvelon-host.exe" <<'PY' || fail "version resources"
import struct, sys
version = sys.argv[1]
w = [int(x) for x in version.split(".")] + [0]
want = (w[0] << 16 | w[1], w[2] << 16 | w[3])
bad = 0
for path in sys.argv[2:]:
    data = open(path, "rb").read()
    # VS_FIXEDFILEINFO: signature, struct version, then the file version words.
    at = data.find(struct.pack("<I", 0xFEEF04BD))
    fixed = struct.unpack_from("<II", data, at + 8) if at >= 0 else None
    key = data.find("FileVersion".encode("utf-16-le"))
    text = version.encode("utf-16-le")
    if fixed != want or key < 0 or text not in data[key:key + 64]:
        print("no version resource of", version, "in", path)
        bad += 1
sys.exit(1 if bad else 0)
PY

# The unpacked zip keeps its data beside the host and runs from there.
unpacked=$scratch/zip/$top
out=$(run "$unpacked/zarvelon-host.exe" --help | crlf) || fail "the zip's host --help failed"
grep -qxF "data folder: $(zpath "$unpacked")\\ (beside the host)" <<<"$out" ||
  fail "the zip's host does not keep its data beside itself: $(tail -n 1 <<<"$out")"
out=$(run "$unpacked/zarvelon-host.exe" --version | crlf)
[ "$out" = "zarvelon-host $version" ] || fail "--version said \"$out\""

# --- the installer
setup=$(bash "$src/packaging/windows/make-installer.sh" "$build" "$scratch/out") ||
  die "the installer was not made"
# No blank in the folder: Wine quotes such an argument, and /D= takes no quotes.
program="$scratch/ProgramFiles/Zarvelon"
run "$setup" /S "/D=$(zpath "$program")" >"$scratch/setup.log" 2>&1 ||
  { cat "$scratch/setup.log"; die "the silent install failed"; }
for f in zarvelon-host.exe Zarvelon_SourceHelper.dll Zarvelon_TTUSB20.dll Uninstall.exe \
  Defaults/Zarvelon_TTUSB20.ini include/zarvelon/sourcehelper.h; do
  [ -f "$program/$f" ] || fail "the installer did not install $f"
done
[ -e "$program/Zarvelon_TTUSB20.ini" ] && fail "the settings were installed beside the host"

help=$(run "$program/zarvelon-host.exe" --help | crlf) || fail "the installed host's --help failed"
data=$(sed -nE 's/^data folder: (.*) \(the user.s folder\)$/\1/p' <<<"$help")
[[ "$data" == *'\Zarvelon\' ]] || die "the installed host does not use the user's folder: $(tail -n 1 <<<"$help")"
# C:\users\...\AppData\Local\Zarvelon\ inside the prefix.
user_data=$prefix/drive_c/$(sed -E 's/^[Cc]:\\//; s/\\/\//g' <<<"$data")
rm -rf "$user_data"

# 12380 MHz horizontal, 27500 kSym/s, LNB 10600 MHz, tone on, DiSEqC input 2.
# Bounded: a crash under Wine waits on its debugger's window for ever.
if ! timeout 120 "$src/cmake/wine-run" "$arch" "$program/zarvelon-host.exe" --seconds 2 -o "$(zpath "$scratch/out.ts")" \
    -- 12380 H 27500 10600 1 2 >"$scratch/host.out" 2>"$scratch/host.err"; then
  cat "$scratch/host.out" "$scratch/host.err"
  fail "the installed host did not stream from the simulated receiver"
fi
size=$(stat -c %s "$scratch/out.ts" 2>/dev/null || echo 0)
{ [ "$size" -gt 0 ] && [ $((size % 188)) -eq 0 ]; } || fail "out.ts holds $size bytes"
crlf <"$scratch/host.out" | grep -Eq "dish: +LNB 10600 MHz, tone on, 18 V \(H/L\), DiSEqC port 2" ||
  fail "the summary lacks the dish: $(cat "$scratch/host.out")"
cmp -s "$program/Defaults/Zarvelon_TTUSB20.ini" "$user_data/Zarvelon_TTUSB20.ini" ||
  fail "the settings were not seeded into $data"

# --- uninstall: it copies itself away and removes the folder once we are gone.
run "$program/Uninstall.exe" /S >"$scratch/uninstall.log" 2>&1 ||
  { cat "$scratch/uninstall.log"; fail "the silent uninstall failed"; }
for _ in $(seq 1 120); do
  [ -e "$program" ] || break
  sleep 0.5
done
if [ -e "$program" ]; then
  find "$program" >&2
  fail "the uninstaller left the program folder behind"
fi
[ -f "$user_data/Zarvelon_TTUSB20.ini" ] || fail "the uninstaller removed the user's data"

[ "$failures" -eq 0 ] && echo "zip, installer, install, run and uninstall: all checks passed"
[ "$failures" -eq 0 ]
