#!/usr/bin/env bash
# The same as idle.sh with the panel expanded: the pointer stays over it.
source "$(dirname "$0")/common.sh"
build_release
start_display; start_bus; start_pulse; start_player; start_peers; start_brimlet
sleep "${BENCH_SETTLE:-8}"
# Relative moves make raw pointer events, as a real mouse does.
xdotool mousemove 0 0 && xdotool mousemove_relative -- 960 10
sleep 1
out=$(measure "${BENCH_SECONDS:-60}" "brimlet:$BRIMLET_PID" "polybar:$POLYBAR_PID" "conky:$CONKY_PID")
echo "$out"
ratio brimlet/polybar\ cpu "$(field brimlet cpu_ms_per_min "$out")" "$(field polybar cpu_ms_per_min "$out")"
