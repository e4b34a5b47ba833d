#!/bin/sh
# Renders the real main window, every page at its first show and again, in
# every mode, with and without a connected USB device, into PNG files; with
# --compare, compares two such folders pixel by pixel and fails on any
# difference, saying on standard error how far it is every tenth of the
# renders. The window broadcasts, so the renders run inside the private
# network namespace. KV_JOBS (default: the number of cores) is how many
# compilers the build runs at a time.
#   sh scripts/render-window.sh OUTPUT_FOLDER [BUILD_DIR]
#   sh scripts/render-window.sh --compare FOLDER_A FOLDER_B [BUILD_DIR]
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/jobs.sh"
if [ "${1:-}" = --compare ]; then
  [ "$#" -ge 3 ] || { echo "usage: $0 --compare FOLDER_A FOLDER_B [BUILD_DIR]" >&2; exit 2; }
  build=${4:-$top/build/plain}
  cmake --build "$build" -j "$jobs" --target kv_render_window
  exec env QT_QPA_PLATFORM=offscreen "$build/tests/fit/kv_render_window" --compare "$2" "$3"
fi
if [ "$#" -lt 1 ]; then
  echo "usage: $0 OUTPUT_FOLDER [BUILD_DIR]" >&2
  exit 2
fi
build=${2:-$top/build/plain}
cmake --build "$build" -j "$jobs" --target kv_render_window
mkdir -p "$1"
exec sh "$top/scripts/netns.sh" env QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="qt.qpa.*=false" \
  LC_ALL=C.UTF-8 LANG=C.UTF-8 "$build/tests/fit/kv_render_window" "$1"
