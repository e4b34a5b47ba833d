#!/bin/sh
# Runs a command inside a private network namespace with a veth pair
# (10.77.0.1 <-> 10.77.0.2) and a default route, so that the tool's discovery
# broadcast to 255.255.255.255:1500 loops back to local listeners and nothing
# ever leaves the machine.
#   scripts/netns.sh COMMAND [ARGS...]
set -eu
if [ "$#" -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi
if [ "${KV_IN_NETNS:-}" = 1 ]; then
  exec "$@"
fi
if [ "$(id -u)" -eq 0 ]; then
  unshare_flags=-n
else
  unshare_flags=-rn
fi
export KV_IN_NETNS=1
exec unshare $unshare_flags sh -c '
  set -e
  ip link set lo up
  ip link add v0 type veth peer name v1
  ip addr add 10.77.0.1/24 dev v0
  ip addr add 10.77.0.2/24 dev v1
  ip link set v0 up
  ip link set v1 up
  ip route add default dev v0
  exec "$@"' sh "$@"
