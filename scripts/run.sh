#!/bin/sh
# The demo: builds the tool and the device simulator and starts both together
# inside one private network namespace (nothing they send leaves the
# machine): kavrin-sim serves a simulated mkII on 10.77.0.2, and the tool
# finds it by its discovery broadcast and connects to it over TCP. Runs in
# build/run/, where the tool's log "Kavrin.log" and the simulator's message
# log "kavrin-sim.log" land. Arguments go to the tool ("-debug", "-cal").
#   sh scripts/run.sh [TOOL ARGUMENTS...]
# With a reachable X display ($DISPLAY) the window opens there and the tool
# runs until it is closed. Without one it runs under Xvfb, a screenshot of
# its window connected to the device is saved to
# build/run/Kv_configurator.png, and the tool is ended. KV_JOBS (default: the
# number of cores) is how many compilers the build runs at a time.
set -eu
top=$(cd "$(dirname "$0")/.." && pwd)
cd "$top"

. scripts/jobs.sh

sh scripts/deps.sh run

build=$top/build/plain
if [ ! -f "$build/build.ninja" ]; then
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKV_WERROR=ON
fi
cmake --build "$build" -j "$jobs" --target Kv_configurator kavrin-sim
tool=$build/app/Kv_configurator
sim=$build/sim/tool/kavrin-sim
rundir=$top/build/run
mkdir -p "$rundir"
cd "$rundir"
# The log goes to Kavrin.log only while QTDIR is unset.
unset QTDIR

# The display must be reachable from inside the namespace, which has a
# loopback of its own: a display over TCP (ssh forwarding) is not.
if [ -n "${DISPLAY:-}" ] && sh "$top/scripts/netns.sh" xdpyinfo >/dev/null 2>&1; then
  echo "Starting kavrin-sim and Kv_configurator on $DISPLAY; logs: $rundir/Kavrin.log, $rundir/kavrin-sim.log"
  exec sh "$top/scripts/netns.sh" sh "$top/scripts/with-sim.sh" "$sim" "$tool" "$@"
fi

shot=$rundir/Kv_configurator.png
rm -f "$shot"
echo "No reachable display: starting kavrin-sim and Kv_configurator under Xvfb; logs: $rundir/Kavrin.log, $rundir/kavrin-sim.log"
exec sh "$top/scripts/netns.sh" sh "$top/scripts/with-sim.sh" "$sim" \
  xvfb-run -a -s "-screen 0 1920x1080x24" sh "$top/scripts/shot-connected.sh" "$tool" "$shot" "$@"
