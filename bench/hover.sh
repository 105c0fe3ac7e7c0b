#!/usr/bin/env bash
# Time from the pointer entering the notch to the expanded frame size,
# median of 20.
source "$(dirname "$0")/common.sh"
build_release
start_display; start_bus; start_brimlet
win=$(xdotool search --sync --onlyvisible --classname brimlet | head -1)
sleep 2
times=()
for i in $(seq "${BENCH_RUNS:-20}"); do
  xdotool mousemove 0 500; sleep 1.2   # collapsed again
  t0=$(date +%s%N)
  xdotool mousemove_relative -- 960 -490
  until xdotool getwindowgeometry "$win" | grep -q 'Geometry: 800x'; do sleep 0.005; done
  t1=$(date +%s%N)
  times+=($(( (t1 - t0) / 1000000 )))
done
echo "hover_ms runs=${#times[@]} median=$(printf '%s\n' "${times[@]}" | median) all=${times[*]}"
