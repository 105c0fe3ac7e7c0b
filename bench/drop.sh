#!/usr/bin/env bash
# The zip drop action on 2,000 small files against /usr/bin/zip alone on
# the same files: medians of several rounds, since one round takes tens of
# milliseconds.
source "$(dirname "$0")/common.sh"
build_release
start_display
rounds=${BENCH_ROUNDS:-11}
for i in $(seq "$rounds"); do
  QT_LOGGING_RULES='*.info=false' "$ROOT/build/release/bench/brimlet_bench" zip "${BENCH_FILES:-2000}" 2>/dev/null
done | tee "$WORK/zip.txt"
action=$(sed -n 's/.*action_ms=\([0-9]*\).*/\1/p' "$WORK/zip.txt" | median)
bare=$(sed -n 's/.*bare_zip_ms=\([0-9]*\).*/\1/p' "$WORK/zip.txt" | median)
awk -v a="$action" -v b="$bare" -v r="$rounds" \
  'BEGIN {printf "zip median of %d: action_ms=%s bare_zip_ms=%s ratio=%.2f\n", r, a, b, a / b}'
