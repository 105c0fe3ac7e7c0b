#!/usr/bin/env bash
# Builds the libFuzzer targets of tests/fuzz with clang in their own build
# folder and runs each one over its seed corpus (tests/fuzz/<name>/).
#   scripts/fuzz.sh [seconds] [name...]   fuzz each target (default 60 s)
#   scripts/fuzz.sh --replay [name...]    run every corpus input once (CI)
# BRIMLET_FUZZ_FLAGS adds libFuzzer flags (say "-fork=1 -ignore_crashes=1"
# to go on past a finding). New inputs go to build/fuzz/corpus/<name>/, crashes and hangs to
# build/fuzz/artifacts/; copy a crashing input into tests/fuzz/<name>/ to
# keep it as a regression seed.
set -euo pipefail
cd "$(dirname "$0")/.."

mode=fuzz
seconds=60
if [ "${1:-}" = "--replay" ]; then
  mode=replay
  shift
elif [[ "${1:-}" =~ ^[0-9]+$ ]]; then
  seconds=$1
  shift
fi

BUILD=${BRIMLET_FUZZ_BUILD_DIR:-build/fuzz}
if [ -z "${BRIMLET_FUZZ_NO_BUILD:-}" ]; then
  CC=clang CXX=clang++ cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS=-O1 \
    -DBRIMLET_TESTS=OFF -DBRIMLET_FUZZ=ON >/dev/null
  cmake --build "$BUILD" --target brimlet_fuzzers --parallel "${BRIMLET_FUZZ_JOBS:-6}" >/dev/null
fi

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for exe in "$BUILD"/tests/fuzz/fuzz_*; do
    if [ -f "$exe" ] && [ -x "$exe" ]; then
      names+=("${exe##*/fuzz_}")
    fi
  done
fi

# No desktop, bus or user folder reaches a target.
unset DISPLAY WAYLAND_DISPLAY
export QT_QPA_PLATFORM=offscreen DBUS_SESSION_BUS_ADDRESS=disabled: DBUS_SYSTEM_BUS_ADDRESS=disabled:
export QT_LOGGING_RULES='*.debug=false;*.info=false;*.warning=false'
HOME=$(mktemp -d)
export HOME XDG_CONFIG_HOME=$HOME/.config XDG_DATA_HOME=$HOME/.local/share XDG_RUNTIME_DIR=$HOME/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
trap 'rm -rf "$HOME"' EXIT
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export LSAN_OPTIONS=suppressions=$PWD/tests/lsan.supp:print_suppressions=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1

status=0
for name in "${names[@]}"; do
  exe=$BUILD/tests/fuzz/fuzz_$name
  seeds=tests/fuzz/$name
  if [ ! -x "$exe" ] || [ ! -d "$seeds" ]; then
    echo "fuzz: no target or corpus named $name" >&2
    status=1
    continue
  fi
  if [ "$mode" = replay ]; then
    if "$exe" -runs=0 -timeout=10 -rss_limit_mb=2048 -artifact_prefix="$BUILD/replay-$name-" "$seeds" >"$BUILD/replay-$name.log" 2>&1; then
      echo "fuzz: $name corpus replayed clean ($(find "$seeds" -type f | wc -l) inputs)"
    else
      echo "fuzz: $name FAILED on its corpus; log follows" >&2
      tail -n 60 "$BUILD/replay-$name.log" >&2
      status=1
    fi
    continue
  fi
  mkdir -p "$BUILD/corpus/$name" "$BUILD/artifacts"
  echo "fuzz: $name for ${seconds} s"
  if ! "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 -print_final_stats=1 \
      ${BRIMLET_FUZZ_FLAGS:-} -artifact_prefix="$BUILD/artifacts/$name-" "$BUILD/corpus/$name" "$seeds"; then
    echo "fuzz: $name stopped on a finding; see $BUILD/artifacts/" >&2
    status=1
  fi
done
exit $status
