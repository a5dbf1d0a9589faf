# Polling for an event, shared by the scripts that wait on processes and
# screens; sourced. The deadline counts steps, not the clock, so on a busy
# machine it only grows: a hang reaches it, a slow second does not.

# Waits up to $1 seconds for the command "${@:2}" to succeed.
wait_for() {
  local seconds=$1
  shift
  for _ in $(seq $((seconds * 10))); do
    "$@" && return 0
    sleep 0.1
  done
  return 1
}
