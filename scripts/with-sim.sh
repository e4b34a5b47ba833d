#!/bin/sh
# Inside the private network namespace: starts kavrin-sim (one simulated
# mkII application on 10.77.0.2, TCP 20108, discovery on UDP 1500), waits
# until it serves, runs COMMAND, and stops the simulator when COMMAND ends.
# The simulator's output goes to kavrin-sim.out and every message it
# receives to kavrin-sim.log, both in the working directory.
#   sh scripts/with-sim.sh KAVRIN_SIM COMMAND [ARGS...]
set -eu
if [ "$#" -lt 2 ]; then
  echo "usage: $0 KAVRIN_SIM COMMAND [ARGS...]" >&2
  exit 2
fi
if [ "${KV_IN_NETNS:-}" != 1 ]; then
  echo "$0: runs only inside the private network namespace (scripts/netns.sh)" >&2
  exit 2
fi
sim=$1
shift

: >kavrin-sim.log
"$sim" --log kavrin-sim.log >kavrin-sim.out 2>&1 &
simpid=$!
trap 'kill $simpid 2>/dev/null || true' EXIT
trap 'exit 130' INT TERM

tries=0
until grep -q "^kavrin-sim: ready" kavrin-sim.out 2>/dev/null; do
  if ! kill -0 $simpid 2>/dev/null || [ $tries -ge 100 ]; then
    echo "kavrin-sim did not start:" >&2
    cat kavrin-sim.out >&2
    exit 1
  fi
  sleep 0.2
  tries=$((tries + 1))
done
sed -n 's/^kavrin-sim: device/Simulated device/p' kavrin-sim.out

status=0
"$@" || status=$?
exit $status
