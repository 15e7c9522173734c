#!/usr/bin/env bash
# Makes the Windows installer of a win32 or win64 build tree with makensis:
#   make-installer.sh BUILD_TREE OUT_FOLDER
# Stages the tree's install (component runtime and dev), keeps the shipped
# settings apart in Defaults\ (the host then puts the user's data in
# %LOCALAPPDATA%\Zarvelon), and writes OUT_FOLDER/zarvelon-VERSION-ARCH-setup.exe.
set -euo pipefail
build=$(cd "$1" && pwd)
out=$2
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$out"
out=$(cd "$out" && pwd)
version=$(sed -nE 's/^#define ZARVELON_VERSION_TEXT "(.*)"$/\1/p' \
  "$build/generated/include/zarvelon/version.h")
# The zip's name says the architecture (packaging/CPackSettings.cmake).
arch=$(sed -nE 's/^set\(CPACK_PACKAGE_FILE_NAME "zarvelon-.*-(win32|win64)"\)$/\1/p' \
  "$build/CPackConfig.cmake" 2>/dev/null)
[ -n "$arch" ] || { echo "not a Windows build tree: $build" >&2; exit 2; }

work=$(mktemp -d "${TMPDIR:-/tmp}/zv-installer.XXXXXX")
trap 'rm -rf "$work"' EXIT
stage=$work/stage
cmake --install "$build" --prefix "$stage" --strip >/dev/null

# Windows paths from the staged ones; the settings go to Defaults\.
files=$work/files.nsh
remove=$work/remove.nsh
: >"$files"
: >"$remove"
folders=()
while IFS= read -r -d '' file; do
  rel=${file#"$stage"/}
  case "$rel" in
    *.ini) dest=Defaults/$(basename "$rel") ;;
    *) dest=$rel ;;
  esac
  dir=$(dirname "$dest")
  win_dir='$INSTDIR'
  if [ "$dir" != . ]; then
    win_dir="\$INSTDIR\\${dir//\//\\}"
    folders+=("$dir")
  fi
  printf 'SetOutPath "%s"\nFile "%s"\n' "$win_dir" "$file" >>"$files"
  printf 'Delete "$INSTDIR\\%s"\n' "${dest//\//\\}" >>"$remove"
done < <(find "$stage" -type f -print0 | sort -z)
# Folders deepest first, each only if empty.
printf '%s\n' "${folders[@]}" | sort -u -r | while IFS= read -r dir; do
  printf 'RMDir "$INSTDIR\\%s"\n' "${dir//\//\\}" >>"$remove"
  parent=$(dirname "$dir")
  if [ "$parent" != . ]; then printf 'RMDir "$INSTDIR\\%s"\n' "${parent//\//\\}" >>"$remove"; fi
done

setup=$out/zarvelon-$version-$arch-setup.exe
makensis -V2 -DVERSION="$version" -DARCH="$arch" -DFILES="$files" -DREMOVE="$remove" \
  -DOUTFILE="$setup" "$here/zarvelon.nsi" >"$work/makensis.log" 2>&1 ||
  { cat "$work/makensis.log" >&2; exit 1; }
echo "$setup"
