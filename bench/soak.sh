#!/usr/bin/env bash
# Memory over time: RSS after 10 and 1,000 window rebuilds (profile
# switches), and of the running app across 10,000 track changes.
source "$(dirname "$0")/common.sh"
build_release
start_display; start_bus
QT_LOGGING_RULES='*.info=false' "$ROOT/build/release/bench/brimlet_bench" rebuilds "${BENCH_REBUILDS:-1000}"

start_pulse; start_brimlet
sleep 5
start_rss=$(rss_kib "$BRIMLET_PID")
# A first thousand changes warms up what is built once (the strip's text
# transitions, the network stack); growth is measured after it.
start_player --changes 1000 --interval-ms 2
until grep -q "changes done" "$WORK/player.log"; do sleep 0.5; done
kill "$PLAYER_PID"; sleep 3
before=$(rss_kib "$BRIMLET_PID")
start_player --changes "${BENCH_TRACKS:-10000}" --interval-ms 2
until grep -q "changes done" "$WORK/player.log"; do sleep 0.5; done
sleep 3
after=$(rss_kib "$BRIMLET_PID")
awk -v s="$start_rss" -v b="$before" -v a="$after" -v n="${BENCH_TRACKS:-10000}" \
  'BEGIN {printf "tracks changes=%d rss_start_mib=%.1f rss_after_warmup_mib=%.1f rss_after_mib=%.1f growth_mib=%.2f\n", n, s/1024, b/1024, a/1024, (a-b)/1024}'
