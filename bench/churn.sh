#!/usr/bin/env bash
# RSS and PSS of Brimlet collapsed (idle.sh's set-up), then again after the
# Preferences window has been opened and closed and the panel expanded and
# collapsed 100 times. CHURN_SMAPS=prefix keeps /proc/<pid>/smaps at each step.
source "$(dirname "$0")/common.sh"
build_release
start_display; start_bus; start_pulse; start_player; start_brimlet
xdotool search --sync --onlyvisible --classname brimlet >/dev/null
sleep "${BENCH_SETTLE:-8}"
r0=$(rss_kib "$BRIMLET_PID"); p0=$(pss_kib "$BRIMLET_PID")
[ -z "${CHURN_SMAPS:-}" ] || cp "/proc/$BRIMLET_PID/smaps" "$CHURN_SMAPS.before"
# A second start asks the running one to open its Preferences.
HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/config" XDG_DATA_HOME="$WORK/home/data" "$BRIMLET" >/dev/null 2>&1
prefs=$(xdotool search --sync --onlyvisible --name '^Brimlet Preferences$' | head -1)
sleep 2
r_open=$(rss_kib "$BRIMLET_PID")
/usr/bin/python3 "$BENCH_DIR/../tests/support/close_window.py" "$prefs"
for _ in $(seq 50); do
  xdotool search --onlyvisible --name '^Brimlet Preferences$' >/dev/null 2>&1 || break
  sleep 0.1
done
sleep 3
r_closed=$(rss_kib "$BRIMLET_PID")
[ -z "${CHURN_SMAPS:-}" ] || cp "/proc/$BRIMLET_PID/smaps" "$CHURN_SMAPS.closed"
for _ in $(seq "${BENCH_HOVERS:-100}"); do
  xdotool mousemove 0 600
  xdotool mousemove_relative -- 960 -590
  sleep 0.6
  xdotool mousemove 0 600
  sleep 0.9
done
sleep "${BENCH_SETTLE:-8}"
r1=$(rss_kib "$BRIMLET_PID"); p1=$(pss_kib "$BRIMLET_PID")
[ -z "${CHURN_SMAPS:-}" ] || cp "/proc/$BRIMLET_PID/smaps" "$CHURN_SMAPS.after"
awk -v r0="$r0" -v p0="$p0" -v ro="$r_open" -v rc="$r_closed" -v r1="$r1" -v p1="$p1" -v n="${BENCH_HOVERS:-100}" 'BEGIN {
  printf "brimlet before rss_mib=%.1f pss_mib=%.1f; preferences open rss_mib=%.1f, closed rss_mib=%.1f\n", r0 / 1024, p0 / 1024, ro / 1024, rc / 1024
  printf "brimlet after preferences and %d hovers rss_mib=%.1f pss_mib=%.1f\n", n, r1 / 1024, p1 / 1024
  printf "growth rss_mib=%.1f\n", (r1 - r0) / 1024
}'
