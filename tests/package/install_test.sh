#!/usr/bin/env bash
# The packages as a user gets them: cpack builds vorlan and vorlan-server,
# lintian finds no error in them, dpkg -i installs them, the service starts
# as its unit says (through systemd where it runs, otherwise the unit's own
# command line as the unit's user, in the folders systemd would make), the
# installed lobby and client play a hand at it, and dpkg --purge takes every
# trace away again. Needs root and dpkg; skips with one line otherwise.
#
#   install_test.sh BUILD_DIR INSTALLED_HAND_TEST
set -euo pipefail

build=$(cd "$1" && pwd)
hand_test=$2
unit=/lib/systemd/system/vorlan-server.service
config=/etc/vorlan/vorlan-server.conf
secret=/etc/vorlan/secret
store=/var/lib/vorlan

# ctest counts exit status 77 as skipped (SKIP_RETURN_CODE).
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*" >&2; exit 1; }
[ "$EUID" -eq 0 ] || skip "installing packages needs root"
command -v dpkg >/dev/null || skip "dpkg is missing: this is not a Debian system"
for tool in cpack dpkg-shlibdeps setpriv; do
  command -v "$tool" >/dev/null || fail "$tool is missing (bash tools/install-deps.sh installs it)"
done
for package in vorlan vorlan-server; do
  if dpkg-query -W -f '${Status}' "$package" 2>/dev/null | grep -q 'ok installed'; then
    skip "$package is installed on this machine already; this test installs and purges its own"
  fi
done

work=$(mktemp -d /tmp/vorlan-package.XXXXXX)
server_pid=""
use_systemd=false
[ -d /run/systemd/system ] && use_systemd=true
cleanup() {
  if [ -n "$server_pid" ] && kill -0 "$server_pid" 2>/dev/null; then
    kill -TERM "$server_pid" 2>/dev/null || true
    for _ in $(seq 50); do kill -0 "$server_pid" 2>/dev/null || break; sleep 0.1; done
    kill -KILL "$server_pid" 2>/dev/null || true
  fi
  dpkg --purge vorlan vorlan-server >"$work/purge.log" 2>&1 || cat "$work/purge.log" >&2
  rm -rf "$work" /run/vorlan-server
}
trap cleanup EXIT

step() { echo "== $*"; }

step "cpack: the two packages"
(cd "$build" && cpack -G DEB -B "$work/packages") >"$work/cpack.log" 2>&1 || {
  cat "$work/cpack.log"; fail "cpack failed"; }
client_deb=$(ls "$work"/packages/vorlan_*.deb)
server_deb=$(ls "$work"/packages/vorlan-server_*.deb)
echo "$(basename "$client_deb") $(basename "$server_deb")"

if command -v lintian >/dev/null; then
  step "lintian: no errors"
  lintian_ok=true
  lintian --fail-on error "$client_deb" "$server_deb" >"$work/lintian.log" 2>&1 || lintian_ok=false
  grep -v '^running with root' "$work/lintian.log" || true
  $lintian_ok || fail "lintian reports errors"
fi

step "dpkg -i"
dpkg -i "$client_deb" "$server_deb" >"$work/install.log" 2>&1 || { cat "$work/install.log"; fail "dpkg -i failed"; }

step "owners and modes"
expect_stat() {  # PATH "MODE USER GROUP"
  local seen
  seen=$(stat -c '%a %U %G' "$1") || fail "$1 is missing"
  [ "$seen" = "$2" ] || fail "$1 is $seen, expected $2"
}
expect_stat "$secret" "600 vorlan vorlan"
[ "$(stat -c %s "$secret")" -eq 32 ] || fail "$secret does not hold 32 bytes"
expect_stat "$store" "700 vorlan vorlan"
expect_stat "$config" "644 root root"
getent passwd vorlan | grep -q ':/usr/sbin/nologin$' || fail "the user vorlan may log in"
# Every file the packages brought is root's and writable by root alone.
while IFS= read -r path; do
  [ -e "$path" ] || [ -L "$path" ] || continue
  [ "$(stat -c %U:%G "$path")" = root:root ] || fail "$path belongs to $(stat -c %U:%G "$path")"
  if [ ! -L "$path" ] && [ $(( 0$(stat -c %a "$path") & 022 )) -ne 0 ]; then
    fail "$path is writable by others (mode $(stat -c %a "$path"))"
  fi
done < <(dpkg -L vorlan vorlan-server | grep '^/' | grep -v '^/\.$')
for path in /usr/bin/vorlan /usr/bin/vorlan-lobby /usr/bin/vorlan-server \
            /usr/lib/vorlan/bin/plugin/tools/libvorlan-props.so /usr/lib/vorlan/common/chat_words.txt \
            /usr/share/applications/vorlan.desktop /usr/share/icons/hicolor/48x48/apps/vorlan.png \
            /usr/share/man/man1/vorlan.1.gz /usr/share/man/man1/vorlan-lobby.1.gz \
            /usr/share/man/man1/vorlan-server.1.gz "$unit"; do
  [ -e "$path" ] || fail "$path is not installed"
done
[ "$(readlink -f /usr/bin/vorlan)" = /usr/lib/vorlan/bin/vorlan ] || fail "/usr/bin/vorlan leads elsewhere"

# As an operator would: a free port, and bots quick enough for a test hand.
accepts() { (exec 3<>"/dev/tcp/127.0.0.1/$1") 2>/dev/null; }
port=""
for _ in $(seq 50); do
  candidate=$((20000 + RANDOM % 12768))
  if ! accepts "$candidate"; then port=$candidate; break; fi
done
[ -n "$port" ] || fail "no free loopback port"
sed -i -e "s/^VORLAN_LISTEN=.*/VORLAN_LISTEN=127.0.0.1:$port/" \
       -e "s/^VORLAN_OPTIONS=.*/VORLAN_OPTIONS=--bots --bot-delay-ms 200 --ready-seconds 1 --verbose/" "$config"

# A unit setting's values, one a line (a setting may be given more than once).
unit_values() { sed -n "s/^$1=//p" "$unit"; }

# The command line systemd would run: ${NAME} is one word, $NAME is split at
# blanks, with the values of EnvironmentFile= and Environment=.
declare -A service_env=()
load_env_file() {
  local line name value
  while IFS= read -r line || [ -n "$line" ]; do
    line=${line#"${line%%[![:space:]]*}"}
    case $line in '' | '#'* | ';'*) continue ;; esac
    name=${line%%=*}
    value=${line#*=}
    if [[ $value =~ ^\"(.*)\"$ || $value =~ ^\'(.*)\'$ ]]; then value=${BASH_REMATCH[1]}; fi
    service_env[$name]=$value
  done <"$1"
}
service_command() {
  local file assignment word words
  while IFS= read -r file; do load_env_file "${file#-}"; done < <(unit_values EnvironmentFile)
  while IFS= read -r assignment; do
    [ -n "$assignment" ] && service_env[${assignment%%=*}]=${assignment#*=}
  done < <(unit_values Environment)
  command_words=()
  set -f
  read -ra words <<<"$(unit_values ExecStart)"
  set +f
  for word in "${words[@]}"; do
    if [[ $word =~ ^\$\{([A-Za-z_][A-Za-z0-9_]*)\}$ ]]; then
      command_words+=("${service_env[${BASH_REMATCH[1]}]-}")
    elif [[ $word =~ ^\$([A-Za-z_][A-Za-z0-9_]*)$ ]]; then
      set -f
      read -ra split <<<"${service_env[${BASH_REMATCH[1]}]-}"
      set +f
      command_words+=("${split[@]}")
    elif [[ $word == *[\$\"\'\\]* ]]; then
      fail "the test cannot expand ExecStart word $word"
    else
      command_words+=("$word")
    fi
  done
}

step "the service"
if $use_systemd; then
  systemctl restart vorlan-server
  server_log() { journalctl -u vorlan-server --no-pager -o cat; }
else
  user=$(unit_values User)
  group=$(unit_values Group)
  # What RuntimeDirectory= and StateDirectory= make before the start.
  install -d -o "$user" -g "$group" -m "$(unit_values RuntimeDirectoryMode)" "/run/$(unit_values RuntimeDirectory)"
  install -d -o "$user" -g "$group" -m "$(unit_values StateDirectoryMode)" "/var/lib/$(unit_values StateDirectory)"
  service_command
  env_words=()
  for name in "${!service_env[@]}"; do env_words+=("$name=${service_env[$name]}"); done
  echo "as $user: ${command_words[*]}"
  (umask "$(unit_values UMask)" && exec setpriv --reuid="$user" --regid="$group" --init-groups \
     env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin "${env_words[@]}" "${command_words[@]}") \
     >"$work/server.log" 2>&1 &
  server_pid=$!
  server_log() { cat "$work/server.log"; }
fi
for _ in $(seq 100); do
  accepts "$port" && break
  sleep 0.1
done
accepts "$port" || { server_log >&2; fail "the service does not take connections on port $port"; }
server_log | grep -m1 '^vorlan-server listening on' || true
admin=/run/vorlan-server/admin-$port.sock
expect_stat /run/vorlan-server "700 vorlan vorlan"
expect_stat "$admin" "600 vorlan vorlan"
expect_stat "$store/players.db" "600 vorlan vorlan"
if ! $use_systemd; then
  [ "$(stat -c %U "/proc/$server_pid")" = vorlan ] || fail "the server does not run as vorlan"
fi

step "a hand from the installed lobby and client"
VORLAN_INSTALLED_PORT=$port VORLAN_INSTALLED_SECRET=$secret VORLAN_INSTALLED_ADMIN=$admin \
  QT_QPA_PLATFORM=offscreen "$hand_test" --gtest_brief=1 || { server_log | tail -n 30 >&2; fail "the hand failed"; }

step "dpkg --purge"
if $use_systemd; then
  systemctl stop vorlan-server
else
  kill -TERM "$server_pid"
  wait "$server_pid" 2>/dev/null || true
  server_pid=""
fi
dpkg --purge vorlan vorlan-server >"$work/purge.log" 2>&1 || { cat "$work/purge.log"; fail "dpkg --purge failed"; }
for path in /usr/bin/vorlan /usr/bin/vorlan-lobby /usr/bin/vorlan-server /usr/lib/vorlan /usr/share/vorlan \
            /etc/vorlan "$store" "$unit" /usr/share/applications/vorlan.desktop; do
  if [ -e "$path" ] || [ -L "$path" ]; then fail "$path is left after the purge"; fi
done
echo "PASS: installed, served a hand, purged"
