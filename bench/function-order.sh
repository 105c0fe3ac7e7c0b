#!/usr/bin/env bash
# Writes cmake/brimlet-functions.order: the functions Brimlet runs from its
# start to a minute collapsed (the default profile, a player playing), then
# those a few hovers add, as callgrind sees them in the release build, and
# the compiled QML documents none of whose code ran collapsed. The release
# link lays them out first, in that order; run it again after larger
# changes (what it does not name is laid out after it, as before).
source "$(dirname "$0")/common.sh"
build_release
command -v valgrind >/dev/null || { echo "function-order: needs valgrind" >&2; exit 1; }
REAL=$BRIMLET
BRIMLET="$WORK/brimlet-callgrind"
cat >"$BRIMLET" <<SH
#!/bin/sh
exec valgrind --tool=callgrind --demangle=no --callgrind-out-file="$WORK/profile" "$REAL" "\$@"
SH
chmod +x "$BRIMLET"
start_display; start_bus; start_pulse; start_player; start_brimlet
# Start-up under callgrind takes some seconds.
sleep "${BENCH_SECONDS:-60}"
callgrind_control --dump "$BRIMLET_PID" >/dev/null
for _ in $(seq "${BENCH_HOVERS:-3}"); do
  xdotool mousemove 0 600
  xdotool mousemove_relative -- 960 -590
  sleep 8
  xdotool mousemove 0 600
  sleep 8
done
kill -TERM "$BRIMLET_PID"
for _ in $(seq 100); do kill -0 "$BRIMLET_PID" 2>/dev/null || break; sleep 0.2; done
python3 "$BENCH_DIR/callgrind_functions.py" "$REAL" "$WORK/profile.1" "$WORK/profile" \
  >"$ROOT/cmake/brimlet-functions.order"
echo "function-order: $(wc -l <"$ROOT/cmake/brimlet-functions.order") functions in cmake/brimlet-functions.order"
