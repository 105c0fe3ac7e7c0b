#!/usr/bin/env bash
# Installs what is missing, builds a release and starts Brimlet.
# With no display it starts Xvfb and runs Brimlet there.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRIMLET_TESTS=OFF >/dev/null
cmake --build build/release --parallel

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  fifo=$(mktemp -u)
  mkfifo "$fifo"
  Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$fifo" 2>/dev/null &
  xvfb=$!
  trap 'kill $xvfb 2>/dev/null' EXIT
  read -r num <"$fifo"
  rm -f "$fifo"
  export DISPLAY=":$num"
  echo "run: no display found; started Xvfb on $DISPLAY"
fi
# Wayland sessions run Brimlet through XWayland.
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"
status=0
build/release/src/brimlet "$@" || status=$?
exit $status
