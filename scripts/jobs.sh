# Sourced by the scripts that build or test: sets $jobs from KV_JOBS, the one
# setting for how many compilers and how many tests run at a time (default:
# the number of cores).
jobs=${KV_JOBS:-$(nproc 2>/dev/null || echo 2)}
case $jobs in
'' | *[!0-9]* | 0)
  echo "KV_JOBS must be a positive number, not '$jobs'" >&2
  exit 2
  ;;
esac
