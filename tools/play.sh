#!/usr/bin/env bash
# Plays a table on this machine: builds the programs, starts vorlan-server on
# loopback with bots, then vorlan-lobby, which seats you and starts vorlan.
# Extra arguments go to vorlan-lobby (for example --account NAME).
set -euo pipefail
cd "$(dirname "$0")/.."

# VORLAN_BUILD_DIR picks another build folder; build/ by default.
build=${VORLAN_BUILD_DIR:-build}

bash tools/install-deps.sh --play
cmake -S . -B "$build" -G Ninja >/dev/null
# Only the three programs: the tests and benchmarks are not needed to play.
targets=()
for t in vorlan vorlan-server vorlan-lobby; do
  if ninja -C "$build" -t targets all | grep -q "^$t:"; then targets+=("$t"); fi
done
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$build" --target "${targets[@]}"
fi
for program in vorlan-server vorlan-lobby vorlan; do
  if [ ! -x "$build/bin/$program" ]; then
    echo "play: $build/bin/$program was not built; it is needed to play a table." >&2
    exit 1
  fi
done
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
  echo "play: no display found (DISPLAY or WAYLAND_DISPLAY); the lobby and the table need one." >&2
  exit 1
fi

work=$(mktemp -d "${TMPDIR:-/tmp}/vorlan-play.XXXXXX")
server_pid=""
stop_server() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    for _ in $(seq 30); do
      kill -0 "$server_pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$server_pid" 2>/dev/null || true
    wait "$server_pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap stop_server EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A fresh server secret for this run, readable only by us.
secret="$work/secret"
(umask 077 && od -An -tx1 -N32 /dev/urandom | tr -d ' \n' >"$secret")

accepts() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# The client reads the port as a 16-bit signed number, so stay below 32768
# (the kernel's own ephemeral ports all lie above it).
port=""
for _ in $(seq 50); do
  candidate=$((20000 + RANDOM % 12768))
  if ! accepts "$candidate"; then port=$candidate; break; fi
done
[ -n "$port" ] || { echo "play: found no free loopback port" >&2; exit 1; }

# The admin interface (its default: a socket only this user can open, in the
# server's runtime folder) lets the lobby store the nickname typed into its
# seat form.
"$build/bin/vorlan-server" --listen "127.0.0.1:$port" --secret-file "$secret" \
  --db "$work/players.db" --bots --bot-delay-ms 500 >"$work/server.log" 2>&1 &
server_pid=$!

for _ in $(seq 150); do
  accepts "$port" && break
  if ! kill -0 "$server_pid" 2>/dev/null; then
    echo "play: vorlan-server stopped before it accepted connections:" >&2
    tail -n 20 "$work/server.log" >&2
    exit 1
  fi
  sleep 0.1
done
if ! accepts "$port"; then
  echo "play: vorlan-server does not accept connections on 127.0.0.1:$port" >&2
  tail -n 20 "$work/server.log" >&2
  exit 1
fi
echo "play: vorlan-server listens on 127.0.0.1:$port (log: $work/server.log)"
admin_socket=$(sed -n 's/^vorlan-server listening on .* admin \(.*\)$/\1/p' "$work/server.log" | head -n 1)
admin_args=()
if [ -n "$admin_socket" ]; then admin_args=(--admin "$admin_socket"); fi

# Not exec: the trap has to stop the server once the lobby is closed. The
# lobby runs in the background so that a TERM or INT sent to this script
# alone is handled at once: it closes the lobby (which ends the table), then
# the server.
"$build/bin/vorlan-lobby" --sit --host 127.0.0.1 --port "$port" --secret-file "$secret" \
  "${admin_args[@]}" "$@" &
lobby_pid=$!
trap 'kill -TERM "$lobby_pid" 2>/dev/null; wait "$lobby_pid" 2>/dev/null; exit 130' INT
trap 'kill -TERM "$lobby_pid" 2>/dev/null; wait "$lobby_pid" 2>/dev/null; exit 143' TERM
wait "$lobby_pid"
