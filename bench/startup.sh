#!/usr/bin/env bash
# Time from process start to the first overlay window mapped, median of 10.
source "$(dirname "$0")/common.sh"
build_release
start_display; start_bus
times=()
for i in $(seq "${BENCH_RUNS:-10}"); do
  rm -rf "$WORK/home"
  t0=$(date +%s%N)
  start_brimlet
  # xdotool's own --sync waits half a second between looks; poll finer.
  until xdotool search --onlyvisible --classname brimlet >/dev/null 2>&1; do sleep 0.005; done
  t1=$(date +%s%N)
  times+=($(( (t1 - t0) / 1000000 )))
  kill "$BRIMLET_PID"; wait "$BRIMLET_PID" 2>/dev/null || true
done
echo "startup_ms runs=${#times[@]} median=$(printf '%s\n' "${times[@]}" | median) all=${times[*]}"
