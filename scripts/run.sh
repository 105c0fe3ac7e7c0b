#!/usr/bin/env bash
# Installs what is missing, builds a release and starts Brimlet.
# With no display it starts Xvfb and runs Brimlet there.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRIMLET_TESTS=OFF >/dev/null
cmake --build build/release --parallel

# Qt wants a private runtime folder; a bare ssh or container session has
# none. One per user, reused; a fresh one if that one is not ours alone.
if [ -z "${XDG_RUNTIME_DIR:-}" ]; then
  dir="${TMPDIR:-/tmp}/brimlet-runtime-$(id -u)"
  if ! mkdir -m 700 "$dir" 2>/dev/null; then
    if [ -L "$dir" ] || [ ! -O "$dir" ] || [ "$(stat -c %a "$dir")" != 700 ]; then
      dir=$(mktemp -d)
    fi
  fi
  export XDG_RUNTIME_DIR="$dir"
fi

# Wayland sessions run Brimlet through XWayland.
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec build/release/src/brimlet "$@"
fi

fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
xvfb=$!
trap 'kill "$xvfb" 2>/dev/null' EXIT
read -r num <"$fifo"
rm -f "$fifo"
export DISPLAY=":$num"
build/release/src/brimlet "$@" &
app=$!
trap 'kill "$app" 2>/dev/null' INT TERM
echo "run: no display found, so Brimlet runs on a virtual display: Xvfb on $DISPLAY (1920x1080),"
echo "run: which nothing on this machine shows. Stop it with Ctrl+C, or from another shell"
echo "run: with 'kill $app'; the virtual display stops with it."
# A trapped signal ends a wait early; wait on until Brimlet has gone.
status=0
while :; do
  wait "$app" && status=0 || status=$?
  kill -0 "$app" 2>/dev/null || break
done
exit $status
