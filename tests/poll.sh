# Runs a command every tenth of a second until it succeeds, at most $1 times; false when it
# never did.
poll() {
  local tries=$1
  shift
  for _ in $(seq "$tries"); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
