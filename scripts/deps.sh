#!/usr/bin/env bash
# The one list of Debian packages Brimlet needs to build, run and test.
# Installs only what is missing; a second run costs nothing.
set -euo pipefail

PACKAGES=(
  # toolchain
  cmake ninja-build g++ pkg-config
  # the release link lays functions out in a given order (cmake/FunctionOrder.cmake)
  lld
  # the fuzz build (scripts/fuzz.sh): clang with libFuzzer and the sanitizers
  clang libclang-rt-14-dev
  # Qt 6
  qt6-base-dev qt6-base-dev-tools qt6-declarative-dev qt6-declarative-dev-tools
  qt6-svg-dev qt6-qpa-plugins qt6-image-formats-plugins libgl-dev libvulkan-dev libxkbcommon-dev
  qml6-module-qtquick qml6-module-qtquick-controls qml6-module-qtquick-layouts
  qml6-module-qtquick-templates qml6-module-qtquick-window qml6-module-qtquick-shapes
  qml6-module-qtqml-workerscript qml6-module-qttest qml6-module-qtqml
  # X11 layer
  libxcb1-dev libxcb-xinput-dev libxcb-xfixes0-dev libxcb-shape0-dev libxcb-randr0-dev
  # system services
  libical-dev libpulse-dev dbus
  # tools the drop actions run
  zip unzip shared-mime-info
  # FAT and exFAT file systems for the copy tests (mounted through FUSE)
  dosfstools fusefat exfatprogs exfat-fuse
  # symbols and text
  fonts-material-design-icons-iconfont fonts-dejavu-core
  # install and package checks
  desktop-file-utils appstream dpkg-dev file
  # headless test peers
  xvfb xserver-xorg-core xserver-xorg-video-dummy xdotool x11-xserver-utils xcompmgr
  python3 python3-dbus python3-gi python3-dbusmock pulseaudio pulseaudio-utils
  # locale sources, to build a decimal-comma locale in the tests
  locales
  # a network namespace with only loopback for the tests (unshare, ip)
  util-linux iproute2
)

# Peers the benchmarks compare with (bench/, not run by CI), the profiler
# bench/function-order.sh runs and perf for hover-cost.sh's BENCH_PERF:
# deps.sh --bench
BENCH_PACKAGES=(polybar conky-std valgrind linux-perf)
if [ "${1:-}" = "--bench" ]; then
  PACKAGES+=("${BENCH_PACKAGES[@]}")
fi

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
    missing+=("$p")
  fi
done

if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi

echo "deps: installing ${missing[*]}"
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
