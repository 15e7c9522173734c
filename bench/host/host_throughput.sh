#!/usr/bin/env bash
# The reference host's main job at full speed against dd and cat in the same
# run: a transport-stream file through the test source (rate=0)
#   into /dev/null   against  cat FILE > /dev/null
#   into a file      against  dd if=FILE of=OUT bs=1M (the aim: >= 0.8)
#   into a pipe      against  cat FILE | cat > /dev/null
# each pair in turn, ROUNDS times. Prints for each the medians and min/max of
# both rates, the median of the pairwise rate ratios (host over baseline)
# and the buffers the host lost in each round (the aim: 0 in every round).
# Mode `slow` streams a generated 40 Mbit/s stream for 4 s and counts the
# polling thread's wake-ups per second against the buffers per second the
# source delivers (the aim: a wake-up per several buffers, not ~1000/s).
#
# Usage: bench/host/host_throughput.sh [BIN_DIR [FILE [ROUNDS [MODES]]]]
#   BIN_DIR  the build's bin/ (default build/linux/bin)
#   FILE     the stream (default: a 1.5 GB file generated into $TMPDIR once)
#   MODES    any of null file pipe slow (default all four)
set -euo pipefail
here=$(cd "$(dirname "$0")/../.." && pwd)
bin=${1:-$here/build/linux/bin}
file=${2:-${TMPDIR:-/tmp}/zv_host_throughput.ts}
rounds=${3:-5}
modes=${4:-null file pipe slow}
host="$bin/zarvelon-host"
settings=$(mktemp "${TMPDIR:-/tmp}/zv_host_throughput.XXXXXX.ini")
out=$(mktemp "${TMPDIR:-/tmp}/zv_host_throughput.XXXXXX.out")
trap 'rm -f "$settings" "$out"' EXIT

if [ ! -f "$file" ]; then
  # 8 000 000 generated packets of 188 bytes: 1.5 GB, paced so nothing is lost.
  "$host" --plugin Zarvelon_TestSource --quiet --no-status --settings "$settings" \
    -o "$file" -- packets=8000000 end=exit rate=400000000 >/dev/null 2>&1
fi
size=$(stat -c %s "$file")
cat "$file" >/dev/null  # into the page cache for every command

now() { date +%s.%N; }
calc() { awk "BEGIN {printf \"%.6f\", $1}"; }
median() { printf '%s\n' "$@" | sort -g | awk '{a[NR] = $1} END {print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2}'; }
least() { printf '%s\n' "$@" | sort -g | head -1; }
most() { printf '%s\n' "$@" | sort -g | tail -1; }
host_args=(--plugin Zarvelon_TestSource --quiet --no-status --settings "$settings")
source_args=(-- "file=$file" end=exit rate=0)

# Runs the host in one mode; prints its summary (stdout, or stderr with -o -).
run_host() {
  case $1 in
    null) "$host" "${host_args[@]}" -o /dev/null "${source_args[@]}" 2>&1 || true ;;
    file) "$host" "${host_args[@]}" -o "$out" "${source_args[@]}" 2>&1 || true ;;
    pipe) { { "$host" "${host_args[@]}" -o - "${source_args[@]}" || true; } 2>&1 >&3 | cat >&2; } 3>&1 | cat >/dev/null ;;
  esac
}
run_baseline() {
  case $1 in
    null) cat "$file" >/dev/null ;;
    file) dd if="$file" of="$out" bs=1M status=none ;;
    pipe) cat "$file" | cat >/dev/null ;;
  esac
}
baseline_name() {
  case $1 in
    null) echo "cat FILE > /dev/null" ;;
    file) echo "dd bs=1M into a file" ;;
    pipe) echo "cat FILE | cat" ;;
  esac
}

printf 'file %s: %d bytes, %d rounds; load average %s\n' "$file" "$size" "$rounds" \
  "$(cut -d' ' -f1-3 /proc/loadavg)"
# The main thread's voluntary context switches: its waits between polls.
wakeups() { sed -nE 's/^voluntary_ctxt_switches:\s*([0-9]+)/\1/p' "/proc/$1/status" 2>/dev/null || echo 0; }
slow_round() {
  "$host" "${host_args[@]}" --seconds 4 -o /dev/null -- rate=40000000 >/dev/null 2>&1 &
  local pid=$!
  sleep 1
  local w0
  w0=$(wakeups "$pid")
  sleep 2
  local w1
  w1=$(wakeups "$pid")
  wait "$pid" || true
  calc "($w1 - $w0) / 2"
}

for mode in $modes; do
  if [ "$mode" = slow ]; then
    per_s=()
    for ((r = 0; r < rounds; ++r)); do per_s+=("$(slow_round)"); done
    printf 'slow: 40 Mbit/s delivers %.0f buffers/s; polling thread wake-ups/s min %.0f median %.0f max %.0f\n' \
      "$(calc "40000000 / 8 / 32712")" "$(least "${per_s[@]}")" "$(median "${per_s[@]}")" "$(most "${per_s[@]}")"
    continue
  fi
  host_rates=() base_rates=() ratios=() lost=()
  for ((r = 0; r < rounds; ++r)); do
    rm -f "$out"
    t0=$(now)
    summary=$(run_host "$mode" 2>&1)
    t1=$(now)
    rm -f "$out"
    t2=$(now)
    run_baseline "$mode"
    t3=$(now)
    h=$(calc "$size / ($t1 - $t0) / 1000000") b=$(calc "$size / ($t3 - $t2) / 1000000")
    host_rates+=("$h") base_rates+=("$b")
    ratios+=("$(calc "$h / $b")")
    n=$(echo "$summary" | sed -nE 's/^ *lost buffers: *([0-9]+).*/\1/p')
    lost+=("${n:-?}")
  done
  printf '%s: host MB/s min %.0f median %.0f max %.0f; %s MB/s min %.0f median %.0f max %.0f\n' \
    "$mode" "$(least "${host_rates[@]}")" "$(median "${host_rates[@]}")" "$(most "${host_rates[@]}")" \
    "$(baseline_name "$mode")" "$(least "${base_rates[@]}")" "$(median "${base_rates[@]}")" \
    "$(most "${base_rates[@]}")"
  aim=""
  [ "$mode" = file ] && aim=" (aim >= 0.8)"
  printf '%s: host / %s, median of pairs: %.3f%s\n' "$mode" "$(baseline_name "$mode")" \
    "$(median "${ratios[@]}")" "$aim"
  printf '%s: buffers lost per round: %s (aim: 0 in every round)\n' "$mode" "${lost[*]}"
done
