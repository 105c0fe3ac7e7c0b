#!/usr/bin/env bash
# CPU, wakeups and memory of Brimlet collapsed (the default profile, a
# player playing), next to polybar and conky running comparable modules and
# the Qt Quick floor, all on the same display at the same time.
source "$(dirname "$0")/common.sh"
build_release
start_display; start_bus; start_pulse; start_player; start_peers; start_floor; start_brimlet
sleep "${BENCH_SETTLE:-8}"
out=$(measure "${BENCH_SECONDS:-180}" "brimlet:$BRIMLET_PID" "polybar:$POLYBAR_PID" "conky:$CONKY_PID" \
  "floor:$FLOOR_PID")
echo "$out"
ratio brimlet/polybar\ cpu "$(field brimlet cpu_ms_per_min "$out")" "$(field polybar cpu_ms_per_min "$out")"
ratio brimlet/polybar\ wakeups "$(field brimlet wakeups_per_min "$out")" "$(field polybar wakeups_per_min "$out")"
ratio brimlet/floor\ rss "$(field brimlet rss_mib "$out")" "$(field floor rss_mib "$out")"
