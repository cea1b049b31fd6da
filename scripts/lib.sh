# Shared by the run and test scripts.
LUMARO_PLATFORM_PORT=47821

platform_running() {
  (exec 3<>"/dev/tcp/127.0.0.1/$LUMARO_PLATFORM_PORT") 2>/dev/null
}

# Starts the local development platform unless one already answers.
start_platform() {
  local data=$1 log=$2
  if platform_running; then
    echo "==> The local platform already runs on 127.0.0.1:$LUMARO_PLATFORM_PORT"
    return 0
  fi
  echo "==> Starting the local platform on 127.0.0.1:$LUMARO_PLATFORM_PORT (log: $log)"
  (cd "$LUMARO_ROOT/devplatform" && exec node --import tsx src/main.ts --port "$LUMARO_PLATFORM_PORT" --data "$data") >"$log" 2>&1 &
  PLATFORM_PID=$!
  for _ in $(seq 1 100); do
    platform_running && return 0
    kill -0 "$PLATFORM_PID" 2>/dev/null || { cat "$log"; echo "The local platform did not start." >&2; return 1; }
    sleep 0.1
  done
  echo "The local platform did not answer in time." >&2
  return 1
}
