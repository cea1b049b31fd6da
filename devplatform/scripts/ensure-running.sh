#!/bin/sh
# Starts the development platform in the background unless something already answers on its port.
# Usage: scripts/ensure-running.sh [port] — extra arguments after the port are passed to the server.
set -eu
here=$(cd "$(dirname "$0")/.." && pwd)
port=${1:-47821}
[ $# -gt 0 ] && shift
url="http://127.0.0.1:$port/v1/client/configuration"
# The checkout's pinned Node (scripts/setup installs it) comes first.
if [ -x "$here/../tools/node/node_modules/.bin/node" ]; then
  PATH="$(cd "$here/../tools/node/node_modules/.bin" && pwd):$PATH"
  export PATH
fi

if curl -fsS -o /dev/null "$url" 2>/dev/null; then
  echo "devplatform already running on port $port"
  exit 0
fi

if [ ! -d "$here/node_modules" ]; then
  (cd "$here" && npm ci --no-audit --no-fund)
fi

mkdir -p "$here/data"
cd "$here"
nohup node --import tsx src/main.ts --port "$port" "$@" >"$here/data/devplatform.log" 2>&1 &
echo $! >"$here/data/devplatform.pid"

tries=0
until curl -fsS -o /dev/null "$url" 2>/dev/null; do
  tries=$((tries + 1))
  if [ "$tries" -ge 100 ]; then
    echo "devplatform did not start; see $here/data/devplatform.log" >&2
    exit 1
  fi
  sleep 0.2
done
echo "devplatform running on port $port (pid $(cat "$here/data/devplatform.pid"), log: $here/data/devplatform.log)"
