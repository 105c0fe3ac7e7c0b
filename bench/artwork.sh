#!/usr/bin/env bash
# RSS of Brimlet collapsed with a player whose tracks carry large covers
# (BENCH_ART_SIDE square, 3000 by default, a flat PNG of a few KiB that
# decodes to 34 MiB), before and after BENCH_COVERS new covers one after
# the other (12 by default, 2 s apart), and after the panel has shown them.
source "$(dirname "$0")/common.sh"
build_release
covers=${BENCH_COVERS:-12}
mkdir -p "$WORK/covers"
start_display; start_bus; start_pulse
start_player --art-dir "$WORK/covers" --art-count "$covers" --art-side "${BENCH_ART_SIDE:-3000}" \
  --changes "$((covers - 1))" --interval-ms 2000 --start-ms "$(( (${BENCH_SETTLE:-8} + 4) * 1000 ))"
start_brimlet
xdotool search --sync --onlyvisible --classname brimlet >/dev/null
sleep "${BENCH_SETTLE:-8}"
r0=$(rss_kib "$BRIMLET_PID")
sleep 4
# Each cover shown once in the panel as it arrives.
for _ in $(seq "$covers"); do
  xdotool mousemove 0 600
  xdotool mousemove_relative -- 960 -590
  sleep 1.2
  xdotool mousemove 0 600
  sleep 0.8
done
sleep 3
r1=$(rss_kib "$BRIMLET_PID")
awk -v r0="$r0" -v r1="$r1" -v n="$covers" 'BEGIN {
  printf "brimlet first cover rss_mib=%.1f; after %d covers rss_mib=%.1f; growth rss_mib=%.1f\n", r0 / 1024, n, r1 / 1024, (r1 - r0) / 1024
}'
