# Shared set-up for the benchmarks: a virtual display, a private session
# bus, a PulseAudio null sink, a fake MPRIS player, Brimlet and its peers.
# Everything started here is stopped on exit.
set -euo pipefail
BENCH_DIR=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
ROOT=$(cd "$BENCH_DIR/.." && pwd)
BRIMLET=${BRIMLET:-$ROOT/build/release/src/brimlet}
WORK=$(mktemp -d)
PIDS=()

cleanup() {
  for p in "${PIDS[@]}"; do kill "$p" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

build_release() {
  bash "$ROOT/scripts/deps.sh" --bench
  cmake -S "$ROOT" -B "$ROOT/build/release" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRIMLET_TESTS=OFF \
    -DBRIMLET_BENCH=ON >/dev/null
  cmake --build "$ROOT/build/release" --parallel 6 >/dev/null
}

start_display() {
  local fifo="$WORK/displayfd"
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
  PIDS+=($!)
  local num
  read -r num <"$fifo"
  export DISPLAY=":$num" QT_QPA_PLATFORM=xcb
}

start_bus() {
  local out
  out=$(dbus-daemon --session --fork --print-address=1 --print-pid=1 --nopidfile)
  export DBUS_SESSION_BUS_ADDRESS=$(echo "$out" | sed -n 1p)
  PIDS+=("$(echo "$out" | sed -n 2p)")
}

start_pulse() {
  mkdir -p "$WORK/pulse"
  export PULSE_RUNTIME_PATH="$WORK/pulse" PULSE_STATE_PATH="$WORK/pulse" PULSE_SERVER="unix:$WORK/pulse/native"
  HOME="$WORK" pulseaudio -n --daemonize=no --exit-idle-time=-1 --disable-shm=yes --system=no \
    -L module-null-sink -L "module-native-protocol-unix socket=$WORK/pulse/native" \
    >/dev/null 2>&1 &
  PIDS+=($!)
  for _ in $(seq 50); do pactl info >/dev/null 2>&1 && return 0; sleep 0.1; done
  echo "bench: PulseAudio did not start" >&2
}

start_player() {
  /usr/bin/python3 "$BENCH_DIR/fake_player.py" "$@" >"$WORK/player.log" 2>&1 &
  PLAYER_PID=$!
  PIDS+=($PLAYER_PID)
  sleep 0.5
}

# Brimlet with its own settings, so the default profile is used.
start_brimlet() {
  mkdir -p "$WORK/home/config/brimlet" "$WORK/home/data"
  # Not a first start: the login question would put a window on screen
  # and skew every figure.
  [ -f "$WORK/home/config/brimlet/settings.json" ] ||
    echo '{"version":1,"values":{"hasPromptedLoginItem":{"bool":true},"hasRequestedPermissions":{"bool":true}}}' \
      >"$WORK/home/config/brimlet/settings.json"
  HOME="$WORK/home" XDG_CONFIG_HOME="$WORK/home/config" XDG_DATA_HOME="$WORK/home/data" \
    "$BRIMLET" >"$WORK/brimlet.log" 2>&1 &
  BRIMLET_PID=$!
  PIDS+=($BRIMLET_PID)
}

# The Qt Quick floor (bench/floor.cpp); extra arguments go to it, and its
# standard input is FLOOR_INPUT (a command started with & in a script gets
# /dev/null unless it is named on the command itself).
start_floor() {
  "$ROOT/build/release/bench/brimlet_floor" "$@" <"${FLOOR_INPUT:-/dev/null}" >"$WORK/floor.log" 2>&1 &
  FLOOR_PID=$!
  PIDS+=($FLOOR_PID)
}

start_peers() {
  cat >"$WORK/polybar.ini" <<'INI'
[bar/bench]
width = 100%
height = 24
modules-left = date cpu memory fs net
font-0 = DejaVu Sans:size=10
[module/date]
type = internal/date
interval = 1
date = %H:%M:%S
[module/cpu]
type = internal/cpu
interval = 2
[module/memory]
type = internal/memory
interval = 2
[module/fs]
type = internal/fs
interval = 2
mount-0 = /
[module/net]
type = internal/network
interface = lo
interval = 2
INI
  polybar -c "$WORK/polybar.ini" bench >/dev/null 2>&1 &
  POLYBAR_PID=$!
  PIDS+=($POLYBAR_PID)
  cat >"$WORK/conky.conf" <<'CONF'
conky.config = { update_interval = 1, out_to_x = true, own_window = true, own_window_type = 'normal',
  double_buffer = true, use_xft = true, font = 'DejaVu Sans:size=10' }
conky.text = [[
${time %H:%M:%S}
${if_updatenr 1}${endif}CPU ${cpu}% MEM ${mem} DISK ${fs_used /} NET ${downspeed lo}
]]
CONF
  conky -c "$WORK/conky.conf" >/dev/null 2>&1 &
  CONKY_PID=$!
  PIDS+=($CONKY_PID)
}

# Nanoseconds on CPU and voluntary context switches (wakeups), summed over
# all threads of a process.
cpu_ns() { cat /proc/"$1"/task/*/schedstat 2>/dev/null | awk '{s += $1} END {printf "%d", s}'; }
wakeups() { cat /proc/"$1"/task/*/status 2>/dev/null | awk '/^voluntary_ctxt_switches/ {s += $2} END {printf "%d", s}'; }
rss_kib() { awk '/^Rss:/ {print $2}' "/proc/$1/smaps_rollup"; }
pss_kib() { awk '/^Pss:/ {print $2}' "/proc/$1/smaps_rollup"; }
mib() { awk -v k="$1" 'BEGIN {printf "%.1f", k / 1024}'; }

# Samples each process in "name:pid ..." over $1 seconds: CPU milliseconds
# and wakeups per minute, RSS and PSS at the end.
measure() {
  local seconds=$1; shift
  declare -A c0 w0
  for entry in "$@"; do c0[$entry]=$(cpu_ns "${entry#*:}"); w0[$entry]=$(wakeups "${entry#*:}"); done
  sleep "$seconds"
  for entry in "$@"; do
    local name=${entry%%:*} pid=${entry#*:}
    awk -v c="$(( $(cpu_ns "$pid") - ${c0[$entry]} ))" -v w="$(( $(wakeups "$pid") - ${w0[$entry]} ))" -v s="$seconds" \
      -v n="$name" -v r="$(mib "$(rss_kib "$pid")")" -v p="$(mib "$(pss_kib "$pid")")" \
      'BEGIN {printf "%s cpu_ms_per_min=%.1f wakeups_per_min=%.1f rss_mib=%s pss_mib=%s\n", n, c / 1e6 * 60 / s, w * 60 / s, r, p}'
  done
}

# ratio NAME A B: "ratio NAME=A/B" with two decimals.
ratio() {
  awk -v n="$1" -v a="$2" -v b="$3" 'BEGIN {
    if (b > 0) printf "ratio %s=%.2f\n", n, a / b
    else printf "ratio %s=%s\n", n, (a > 0) ? "inf" : "1.00"
  }'
}
# field NAME KEY OUTPUT: the value of KEY= on the line starting with NAME.
field() { echo "$3" | awk -v n="$1" -v k="$2" '$1 == n {for (i = 2; i <= NF; ++i) {split($i, kv, "="); if (kv[1] == k) print kv[2]}}'; }

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
