# Shared by the scripts: the pinned Node toolchain and the local platform.
# Expects LUMARO_ROOT to be the checkout.
LUMARO_PLATFORM_PORT=47821
LUMARO_NODE_TOOLS="$LUMARO_ROOT/tools/node"
LUMARO_NODE_BIN="$LUMARO_NODE_TOOLS/node_modules/.bin"

# Puts the pinned Node and npm (tools/node, installed by scripts/setup) first on PATH.
use_pinned_node() {
  case ":$PATH:" in
    *":$LUMARO_NODE_BIN:"*) ;;
    *) export PATH="$LUMARO_NODE_BIN:$PATH" ;;
  esac
}

# Configures the shell's build folder once; its compile commands serve clang-tidy.
configure_shell() {
  if [ ! -f "$LUMARO_ROOT/build/build.ninja" ]; then
    cmake -S "$LUMARO_ROOT/shell" -B "$LUMARO_ROOT/build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
  fi
}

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
