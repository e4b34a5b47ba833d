#!/bin/sh
# Installs, with apt-get, whatever the build, the tests and the demo need and
# the machine lacks. Safe to run again: it only installs missing packages.
#   sh scripts/deps.sh [run]
# "run" adds what scripts/run.sh needs besides: the X server it falls back
# to and the X tools that find the tool's window and take its screenshot.
set -eu
# qttools5-dev holds the CMake package of the translation tools;
# desktop-file-utils checks the installed desktop entry.
packages="cmake ninja-build g++ pkg-config qtbase5-dev qttools5-dev qttools5-dev-tools \
libqcustomplot-dev libhidapi-dev fonts-liberation iproute2 util-linux clang-format desktop-file-utils"
if [ "${1:-}" = run ]; then
  packages="$packages xvfb xauth x11-utils imagemagick"
fi
missing=""
for p in $packages; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing="$missing $p"
  fi
done
[ -z "$missing" ] && exit 0
echo "Installing:$missing"
if [ "$(id -u)" -eq 0 ]; then
  sudo=""
else
  sudo="sudo"
fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -q
# shellcheck disable=SC2086
$sudo apt-get install -y -q --no-install-recommends $missing
