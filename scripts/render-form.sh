#!/bin/sh
# Renders every content page of the main form, each beside its menu page,
# enabled and disabled, into PNG files in the given folder (offscreen; the
# form opens no socket). --all also shows the groups that the tool shows
# only with "-debug" or in calibration mode. --language draws the pages in
# one of the program's languages, by its catalogue's name (dutch_NL, ...).
# KV_JOBS (default: the number of cores) is how many compilers the build runs
# at a time.
#   sh scripts/render-form.sh OUTPUT_FOLDER [--all] [--language NAME] [BUILD_DIR]
set -eu
if [ "$#" -lt 1 ]; then
  echo "usage: $0 OUTPUT_FOLDER [--all] [--language NAME] [BUILD_DIR]" >&2
  exit 2
fi
top=$(cd "$(dirname "$0")/.." && pwd)
. "$top/scripts/jobs.sh"
out=$1
shift
all=""
language=""
while [ "$#" -gt 0 ]; do
  case "$1" in
    --all) all="--all"; shift ;;
    --language)
      [ "$#" -ge 2 ] || { echo "--language needs a name (dutch_NL, ...)" >&2; exit 2; }
      language="--language $2"; shift 2 ;;
    *) break ;;
  esac
done
build=${1:-$top/build/plain}
sh "$top/scripts/deps.sh"
if [ ! -f "$build/build.ninja" ] && [ ! -f "$build/Makefile" ]; then
  cmake -S "$top" -B "$build" -G Ninja -DKV_WERROR=ON
fi
cmake --build "$build" -j "$jobs" --target kv_render_form
mkdir -p "$out"
# shellcheck disable=SC2086
QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES="qt.qpa.*=false" "$build/forms/kv_render_form" "$out" $all $language
echo "renders written to $out"
