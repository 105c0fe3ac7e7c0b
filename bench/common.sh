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
  cmake --build "$ROOT/build/release" --parallel >/dev/null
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

# Clock ticks (user + system) of a process.
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
rss_kib() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
pss_kib() { awk '/^Pss:/ {print $2}' "/proc/$1/smaps_rollup"; }

# Samples CPU seconds per minute over $2 seconds for each pid in $1 (names:pids).
measure() {
  local seconds=$1; shift
  declare -A t0
  local hz; hz=$(getconf CLK_TCK)
  for entry in "$@"; do t0[$entry]=$(cpu_ticks "${entry#*:}"); done
  sleep "$seconds"
  for entry in "$@"; do
    local name=${entry%%:*} pid=${entry#*:}
    local ticks=$(( $(cpu_ticks "$pid") - ${t0[$entry]} ))
    local cpu_per_min
    cpu_per_min=$(awk -v t="$ticks" -v hz="$hz" -v s="$seconds" 'BEGIN {printf "%.3f", t / hz * 60 / s}')
    echo "$name cpu_s_per_min=$cpu_per_min rss_mib=$(awk -v k="$(rss_kib "$pid")" 'BEGIN{printf "%.1f", k/1024}') pss_mib=$(awk -v k="$(pss_kib "$pid")" 'BEGIN{printf "%.1f", k/1024}')"
  done
}

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }
