#!/bin/sh
# Under Xvfb, with kavrin-sim serving (scripts/with-sim.sh): starts the tool,
# waits until it has connected to the simulated device and shows its live
# levels, saves a screenshot of its window and ends the tool.
#   sh scripts/shot-connected.sh TOOL SHOT.png [TOOL ARGUMENTS...]
set -eu
tool=$1
shot=$2
shift 2

"$tool" "$@" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT

# Waits up to $1 half-seconds for the test in the rest of the arguments;
# gives up early when the tool has ended.
wait_for() {
  limit=$1
  shift
  n=0
  while ! "$@"; do
    if ! kill -0 $pid 2>/dev/null || [ $n -ge "$limit" ]; then
      return 1
    fi
    sleep 0.5
    n=$((n + 1))
  done
}

window_id() {
  xwininfo -root -tree 2>/dev/null | grep "\"Kavrin configurator" | head -n 1 | awk '{print $1}'
}
has_window() {
  window=$(window_id)
  [ -n "$window" ]
}
# The tool asks for live levels only once the device is connected in
# application mode and the live page is shown; ten of them answered means
# the connection text, the records and the levels are on screen.
live_requests() {
  grep -c ": received cmd 80," kavrin-sim.log 2>/dev/null || true
}
polling() {
  [ "$(live_requests)" -ge 10 ]
}

window=""
if ! wait_for 60 has_window; then
  echo "the window did not appear" >&2
  exit 1
fi
if ! wait_for 120 polling; then
  echo "the tool did not connect to the simulated device; see Kavrin.log and kavrin-sim.log" >&2
  exit 1
fi
# One more moment for the last reply to be painted.
sleep 1
import -window "$window" "$shot"
title=$(xwininfo -id "$window" | sed -n "s/^xwininfo: Window id: [^ ]* \"\(.*\)\"$/\1/p")
echo "window \"$title\", connected to the simulated device, saved to $shot"
