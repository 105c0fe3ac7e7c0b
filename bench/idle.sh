#!/usr/bin/env bash
# CPU time per minute and memory of Brimlet collapsed, next to polybar
# and conky running comparable modules on the same display.
source "$(dirname "$0")/common.sh"
build_release
start_display; start_bus; start_pulse; start_player; start_peers; start_brimlet
sleep 5
out=$(measure "${BENCH_SECONDS:-60}" "brimlet:$BRIMLET_PID" "polybar:$POLYBAR_PID" "conky:$CONKY_PID")
echo "$out"
b=$(echo "$out" | awk '/^brimlet/ {split($2,a,"="); print a[2]}')
p=$(echo "$out" | awk '/^polybar/ {split($2,a,"="); print a[2]}')
awk -v b="$b" -v p="$p" 'BEGIN {printf "ratio brimlet/polybar cpu=%s\n", (p > 0) ? sprintf("%.2f", b / p) : ((b > 0) ? "inf (polybar used no measurable CPU)" : "1.00 (neither used measurable CPU)")}'
