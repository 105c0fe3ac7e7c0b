#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test headless.
# Each test starts the peers it needs (dbus-daemon, Xvfb or Xorg,
# PulseAudio, loopback servers) and stops them.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/deps.sh
BUILD=${BRIMLET_BUILD_DIR:-build/asan}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DBRIMLET_SANITIZE=ON >/dev/null
cmake --build "$BUILD" --parallel

# Nothing of the caller's desktop leaks into the tests.
unset DISPLAY WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS
export XDG_RUNTIME_DIR
XDG_RUNTIME_DIR=$(mktemp -d)
trap 'rm -rf "$XDG_RUNTIME_DIR"' EXIT

status=0
# Every QML module against the type information of the modules it uses;
# any warning fails.
cmake --build "$BUILD" --target all_qmllint || status=1
# Every fuzz target replays its corpus once (seconds in all) where clang is.
if command -v clang++ >/dev/null; then
  scripts/fuzz.sh --replay || status=1
fi
# Tests reach nothing but loopback: where the kernel lets us (as root), they
# run in a network namespace of their own whose only interface is lo, so a
# stray request from the real binary (the weather, the artwork catalogue)
# fails at once instead of going out.
tests=(ctest --test-dir "$BUILD" --output-on-failure --parallel "$(nproc)" "$@")
if [ "$(id -u)" = 0 ] && unshare --net true 2>/dev/null; then
  unshare --net sh -c 'ip link set lo up && exec "$@"' sh "${tests[@]}" || status=$?
else
  echo "test.sh: no network namespace here (needs root); tests run on the host's network" >&2
  "${tests[@]}" || status=$?
fi

exit $status
