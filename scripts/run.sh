#!/bin/sh
# Builds the tool and starts it inside a private network namespace (its
# discovery broadcast never leaves the machine), in build/run/ as working
# directory, where its log "Kavrin.log" lands. Arguments go to the tool
# ("-debug", "-cal").
#   sh scripts/run.sh [TOOL ARGUMENTS...]
# With a reachable X display ($DISPLAY) the window opens there and the tool
# runs until it is closed. Without one it runs under Xvfb, a screenshot of its
# window is saved to build/run/Kv_configurator.png, and the tool is ended.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

sh scripts/deps.sh run

build=$top/build/plain
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_WERROR=ON
fi
cmake --build "$build" --target Kv_configurator
tool=$build/app/Kv_configurator
rundir=$top/build/run
mkdir -p "$rundir"
cd "$rundir"

# The display must be reachable from inside the namespace, which has a
# loopback of its own: a display over TCP (ssh forwarding) is not.
if [ -n "${DISPLAY:-}" ] && sh "$top/scripts/netns.sh" xdpyinfo >/dev/null 2>&1; then
  echo "Starting Kv_configurator on $DISPLAY; log: $rundir/Kavrin.log"
  exec sh "$top/scripts/netns.sh" "$tool" "$@"
fi

shot=$rundir/Kv_configurator.png
echo "No reachable display: starting Kv_configurator under Xvfb; log: $rundir/Kavrin.log"
export KV_TOOL="$tool" KV_SHOT="$shot"
# shellcheck disable=SC2016
sh "$top/scripts/netns.sh" xvfb-run -a -s "-screen 0 1920x1080x24" sh -c '
  "$KV_TOOL" "$@" &
  pid=$!
  window=""
  tries=0
  while [ -z "$window" ] && [ $tries -lt 60 ] && kill -0 $pid 2>/dev/null; do
    sleep 0.5
    tries=$((tries + 1))
    window=$(xwininfo -root -tree 2>/dev/null | grep "\"Kavrin configurator" | head -n 1 | awk "{print \$1}")
  done
  if [ -z "$window" ]; then
    echo "the window did not appear" >&2
    kill $pid 2>/dev/null || true
    exit 1
  fi
  # Painting follows the mapping: take shots until two in a row agree.
  previous=""
  for n in 1 2 3 4 5 6 7 8 9 10; do
    sleep 0.5
    import -window "$window" "$KV_SHOT.next.png"
    if [ -n "$previous" ] && cmp -s "$KV_SHOT.next.png" "$previous"; then
      break
    fi
    mv "$KV_SHOT.next.png" "$KV_SHOT.prev.png"
    previous="$KV_SHOT.prev.png"
  done
  mv "$KV_SHOT.next.png" "$KV_SHOT"
  rm -f "$KV_SHOT.prev.png"
  title=$(xwininfo -id "$window" | sed -n "s/^xwininfo: Window id: [^ ]* \"\(.*\)\"$/\1/p")
  echo "window \"$title\" saved to $KV_SHOT"
  kill $pid
  wait $pid 2>/dev/null || true
' sh "$@"
