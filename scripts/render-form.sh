#!/bin/sh
# Renders every content page of the main form, each beside its menu page,
# enabled and disabled, into PNG files in the given folder (offscreen; the
# form opens no socket). --all also shows the groups that the tool shows
# only with "-debug" or in calibration mode.
#   sh scripts/render-form.sh OUTPUT_FOLDER [--all] [BUILD_DIR]
set -eu
if [ "$#" -lt 1 ]; then
  echo "usage: $0 OUTPUT_FOLDER [--all] [BUILD_DIR]" >&2
  exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
out=$1
shift
all=""
if [ "${1:-}" = "--all" ]; then
  all="--all"
  shift
fi
build=${1:-$top/build/plain}
sh "$top/scripts/deps.sh"
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DKV_WERROR=ON
fi
cmake --build "$build" --target kv_render_form
mkdir -p "$out"
# shellcheck disable=SC2086
QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="qt.qpa.*=false" "$build/forms/kv_render_form" "$out" $all
echo "renders written to $out"
