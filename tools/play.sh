#!/usr/bin/env bash
# Plays a table on this machine: builds the programs, starts vorlan-server on
# loopback with bots, then vorlan-lobby, which seats you and starts vorlan.
# Extra arguments go to vorlan-lobby (for example --account NAME), except
# this script's own:
#   --servers N   start N servers (1-9, default 1); more than one needs --postgres
#   --postgres    keep the player store in a private PostgreSQL cluster (a
#                 temporary folder, a Unix socket only, removed at the end);
#                 the servers share it and the lobby seats you on the
#                 least-loaded one it lists
set -euo pipefail
cd "$(dirname "$0")/.."

servers=1
postgres=false
lobby_args=()
while [ $# -gt 0 ]; do
  case "$1" in
    --servers | --servers=*)
      if [ "$1" = --servers ]; then value=${2:-}; shift; else value=${1#--servers=}; fi
      if ! [[ "$value" =~ ^[1-9]$ ]]; then
        echo "play: --servers takes a number from 1 to 9" >&2
        exit 2
      fi
      servers=$value
      ;;
    --postgres) postgres=true ;;
    *) lobby_args+=("$1") ;;
  esac
  shift
done
if [ "$servers" -gt 1 ] && ! $postgres; then
  echo "play: several servers share one player store; add --postgres" >&2
  exit 2
fi

# VORLAN_BUILD_DIR picks another build folder; build/ by default.
build=${VORLAN_BUILD_DIR:-build}

if $postgres; then
  bash tools/install-deps.sh --play --postgres
else
  bash tools/install-deps.sh --play
fi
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
server_pids=()
pg_dir=""
pg_user=""
pg_bin=""
as_pg_owner=()

stop_servers() {
  local pid
  for pid in "${server_pids[@]}"; do kill -TERM "$pid" 2>/dev/null || true; done
  for pid in "${server_pids[@]}"; do
    for _ in $(seq 30); do
      kill -0 "$pid" 2>/dev/null || break
      sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
}

stop_postgres() {
  [ -n "$pg_dir" ] || return 0
  if [ -f "$pg_dir/data/postmaster.pid" ]; then
    (cd "$pg_dir" && "${as_pg_owner[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" stop -w -m fast \
      >/dev/null 2>&1) || true
  fi
  if [ -n "$pg_user" ]; then userdel "$pg_user" 2>/dev/null || true; fi
  rm -rf "$pg_dir"
}

clean_up() {
  stop_servers
  stop_postgres
  rm -rf "$work"
}
trap clean_up EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

# A private cluster: Debian's initdb and pg_ctl, in a folder of its own that
# only its owner enters, listening on a socket there and nowhere else, so
# trust authentication lets in this user (and root) only. PostgreSQL will
# not run as root: then it runs as a throwaway user, removed at the end.
start_postgres() {
  pg_bin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -n 1)
  if [ -z "$pg_bin" ] || [ ! -x "$pg_bin/initdb" ] || [ ! -x "$pg_bin/pg_ctl" ]; then
    echo "play: PostgreSQL's initdb and pg_ctl were not found in /usr/lib/postgresql/*/bin" >&2
    exit 1
  fi
  pg_dir=$(mktemp -d "${TMPDIR:-/tmp}/vorlan-pg.XXXXXX")
  if [ "$(id -u)" -eq 0 ]; then
    pg_user="vlplay$$"
    if ! useradd -M -s /usr/sbin/nologin "$pg_user"; then
      pg_user=""
      echo "play: could not make a user for the PostgreSQL cluster" >&2
      exit 1
    fi
    chown "$pg_user:" "$pg_dir"
    as_pg_owner=(runuser -u "$pg_user" --)
  fi
  if ! (cd "$pg_dir" && "${as_pg_owner[@]}" "$pg_bin/initdb" -D "$pg_dir/data" -U vorlan \
    --auth=trust -E UTF8 --locale=C >"$work/initdb.log" 2>&1); then
    echo "play: initdb failed:" >&2
    tail -n 20 "$work/initdb.log" >&2
    exit 1
  fi
  printf "listen_addresses = ''\nunix_socket_directories = '%s'\n" "$pg_dir" \
    >>"$pg_dir/data/postgresql.conf"
  if ! (cd "$pg_dir" && "${as_pg_owner[@]}" "$pg_bin/pg_ctl" -D "$pg_dir/data" start -w -t 60 \
    -l "$pg_dir/server.log" >/dev/null); then
    echo "play: PostgreSQL did not start:" >&2
    tail -n 20 "$pg_dir/server.log" >&2
    exit 1
  fi
  store="postgresql:///postgres?host=$pg_dir&user=vorlan"
  echo "play: PostgreSQL runs in $pg_dir (socket only)"
}

# A fresh server secret for this run, readable only by us.
secret="$work/secret"
(umask 077 && od -An -tx1 -N32 /dev/urandom | tr -d ' \n' >"$secret")

accepts() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }

# The client reads the port as a 16-bit signed number, so stay below 32768
# (the kernel's own ephemeral ports all lie above it).
free_port() {
  local candidate
  for _ in $(seq 50); do
    candidate=$((20000 + RANDOM % 12768))
    if ! accepts "$candidate"; then
      echo "$candidate"
      return 0
    fi
  done
  echo "play: found no free loopback port" >&2
  exit 1
}

# Starts server number $1 on a free port with bots; waits until it accepts.
start_server() {
  local log="$work/server.log" port pid
  [ "$1" -gt 1 ] && log="$work/server$1.log"
  port=$(free_port)
  "$build/bin/vorlan-server" --listen "127.0.0.1:$port" --secret-file "$secret" \
    --db "$store" --bots --bot-delay-ms 500 >"$log" 2>&1 &
  pid=$!
  server_pids+=("$pid")
  for _ in $(seq 150); do
    accepts "$port" && break
    if ! kill -0 "$pid" 2>/dev/null; then
      echo "play: vorlan-server stopped before it accepted connections:" >&2
      tail -n 20 "$log" >&2
      exit 1
    fi
    sleep 0.1
  done
  if ! accepts "$port"; then
    echo "play: vorlan-server does not accept connections on 127.0.0.1:$port" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
  echo "play: vorlan-server listens on 127.0.0.1:$port (log: $log)"
  first_port=${first_port:-$port}
  first_log=${first_log:-$log}
}

store="$work/players.db"
if $postgres; then start_postgres; fi
first_port=""
first_log=""
for i in $(seq "$servers"); do start_server "$i"; done

# The admin interface (its default: a socket only this user can open, in the
# server's runtime folder) lets the lobby store the nickname typed into its
# seat form; with a shared store any server's will do.
admin_socket=$(sed -n 's/^vorlan-server listening on .* admin \(.*\)$/\1/p' "$first_log" | head -n 1)
admin_args=()
if [ -n "$admin_socket" ]; then admin_args=(--admin "$admin_socket"); fi

seat_args=(--host 127.0.0.1 --port "$first_port")
if $postgres; then
  # The lobby reads the servers table; each server lists itself just after
  # it starts.
  for _ in $(seq 50); do
    listed=$("$pg_bin/psql" "$store" -tAc "SELECT count(*) FROM servers" 2>/dev/null || true)
    [ "$listed" = "$servers" ] && break
    sleep 0.1
  done
  seat_args=(--store "$store")
fi

# Not exec: the trap has to stop the servers once the lobby is closed. The
# lobby runs in the background so that a TERM or INT sent to this script
# alone is handled at once: it closes the lobby (which ends the table), then
# the servers.
"$build/bin/vorlan-lobby" --sit "${seat_args[@]}" --secret-file "$secret" \
  "${admin_args[@]}" "${lobby_args[@]}" &
lobby_pid=$!
trap 'kill -TERM "$lobby_pid" 2>/dev/null; wait "$lobby_pid" 2>/dev/null; exit 130' INT
trap 'kill -TERM "$lobby_pid" 2>/dev/null; wait "$lobby_pid" 2>/dev/null; exit 143' TERM
wait "$lobby_pid"
