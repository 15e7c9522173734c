#!/usr/bin/env bash
# The reference host's main job at full speed against cat in the same run:
# a transport-stream file through the test source (rate=0) into /dev/null,
# and `cat` of the same file into /dev/null, in turn, ROUNDS times. Prints
# each command's median seconds and MB/s, the median of the pairwise rate
# ratios (host over cat) and the buffers the host lost in each round.
#
# Usage: bench/host/host_throughput.sh [BIN_DIR [FILE [ROUNDS]]]
#   BIN_DIR  the build's bin/ (default build/linux/bin)
#   FILE     the stream (default: a 1.5 GB file generated into $TMPDIR once)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
bin=${1:-$here/build/linux/bin}
file=${2:-${TMPDIR:-/tmp}/zv_host_throughput.ts}
rounds=${3:-7}
host="$bin/zarvelon-host"
settings=$(mktemp "${TMPDIR:-/tmp}/zv_host_throughput.XXXXXX.ini")
trap 'rm -f "$settings"' EXIT

if [ ! -f "$file" ]; then
  # 8 000 000 generated packets of 188 bytes: 1.5 GB, paced so nothing is lost.
  "$bin/zarvelon-host" --plugin Zarvelon_TestSource --quiet --no-status --settings "$settings" \
    -o "$file" -- packets=8000000 end=exit rate=400000000 >/dev/null 2>&1
fi
size=$(stat -c %s "$file")
cat "$file" >/dev/null  # into the page cache for both

now() { date +%s.%N; }
calc() { awk "BEGIN {printf \"%.6f\", $1}"; }
host_s=() cat_s=() ratios=() lost=()
for ((r = 0; r < rounds; ++r)); do
  t0=$(now)
  out=$("$host" --plugin Zarvelon_TestSource --quiet --no-status --settings "$settings" \
    -o /dev/null -- "file=$file" end=exit rate=0 2>&1 || true)
  t1=$(now)
  cat "$file" >/dev/null
  t2=$(now)
  h=$(calc "$t1 - $t0") c=$(calc "$t2 - $t1")
  host_s+=("$h") cat_s+=("$c")
  ratios+=("$(calc "$c / $h")")
  lost+=("$(echo "$out" | sed -nE 's/^ *lost buffers: *([0-9]+).*/\1/p')")
done

median() { printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
mh=$(median "${host_s[@]}") mc=$(median "${cat_s[@]}")
printf 'file %s: %d bytes, %d rounds\n' "$file" "$size" "$rounds"
printf 'host  median %.3f s  %8.1f MB/s\n' "$mh" "$(calc "$size / $mh / 1000000")"
printf 'cat   median %.3f s  %8.1f MB/s\n' "$mc" "$(calc "$size / $mc / 1000000")"
printf 'host/cat rate, median of pairs: %.3f\n' "$(median "${ratios[@]}")"
printf 'buffers lost per round: %s\n' "${lost[*]}"
