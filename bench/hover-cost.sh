#!/usr/bin/env bash
# CPU of ten hover cycles (expand, 1.5 s shown, collapse) on Brimlet, the
# default profile with a player playing, and in the same run ten cycles of
# the Qt Quick floor's window animated between the same sizes with the same
# timings and renderer. BENCH_FRAMES=1 also counts the frames each one
# renders per cycle (Qt's render-loop timing log, which costs a little CPU);
# BENCH_PERF=file records Brimlet's cycles with perf into that file.
source "$(dirname "$0")/common.sh"
build_release
if [ -n "${BENCH_FRAMES:-}" ]; then
  export QSG_RENDER_TIMING=1 QT_LOGGING_RULES='qt.scenegraph.time.renderloop=true'
fi
frames() { grep -c 'Frame rendered' "$1" || true; }
start_display; start_bus; start_pulse; start_player; start_brimlet
# Read-write, so that opening the pipe waits for nobody.
mkfifo "$WORK/floor.in"
exec 4<>"$WORK/floor.in"
FLOOR_INPUT="$WORK/floor.in" start_floor --hover
xdotool search --sync --onlyvisible --classname brimlet >/dev/null
sleep "${BENCH_SETTLE:-8}"
cycles=${BENCH_CYCLES:-10}
b0=$(cpu_ns "$BRIMLET_PID"); f0=$(cpu_ns "$FLOOR_PID")
bf0=$(frames "$WORK/brimlet.log"); ff0=$(frames "$WORK/floor.log")
if [ -n "${BENCH_PERF:-}" ]; then
  perf record -q -F 1999 --call-graph dwarf,16384 -p "$BRIMLET_PID" -o "$BENCH_PERF" >/dev/null 2>&1 &
  PERF_PID=$!
  sleep 0.5
fi
for _ in $(seq "$cycles"); do
  xdotool mousemove 0 600
  # Relative moves make raw pointer events, as a real mouse does.
  xdotool mousemove_relative -- 960 -590
  echo cycle >&4
  sleep 1.78            # 0.28 s expansion, 1.5 s shown
  xdotool mousemove 0 600
  sleep 1.5             # 0.3 s delay, 0.22 s collapse, the fade and a rest
done
b=$(( $(cpu_ns "$BRIMLET_PID") - b0 )); f=$(( $(cpu_ns "$FLOOR_PID") - f0 ))
if [ -n "${BENCH_PERF:-}" ]; then kill -INT "$PERF_PID"; wait "$PERF_PID" || true; fi
if [ -n "${BENCH_FRAMES:-}" ]; then
  awk -v b="$(( $(frames "$WORK/brimlet.log") - bf0 ))" -v f="$(( $(frames "$WORK/floor.log") - ff0 ))" -v n="$cycles" \
    'BEGIN {printf "brimlet frames_per_cycle=%.1f floor frames_per_cycle=%.1f\n", b / n, f / n}'
fi
awk -v b="$b" -v f="$f" -v n="$cycles" \
  'BEGIN {printf "brimlet cpu_ms=%.1f floor cpu_ms=%.1f cycles=%d\n", b / 1e6, f / 1e6, n}'
ratio brimlet/floor\ hovercpu "$b" "$f"
awk -v b="$b" -v n="$cycles" 'BEGIN {printf "brimlet ms_per_cycle=%.1f\n", b / 1e6 / n}'
