#!/usr/bin/env bash
# Installs what is missing, builds a release and starts Brimlet.
# With no display it starts Xvfb and runs Brimlet there.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release -DBRIMLET_TESTS=OFF >/dev/null
cmake --build build/release --parallel

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec 3< <(Xvfb -displayfd 1 -screen 0 1920x1080x24 -nolisten tcp 2>/dev/null)
  read -r -u 3 num
  export DISPLAY=":$num"
  echo "run: no display found; started Xvfb on $DISPLAY"
fi
# Wayland sessions run Brimlet through XWayland.
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-xcb}"
exec build/release/src/brimlet "$@"
