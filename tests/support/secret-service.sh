#!/usr/bin/env bash
# Runs a command against a real Secret Service of its own: gnome-keyring-daemon on a private
# D-Bus session bus, with a fresh keyring in a temporary home, so nothing reaches the user's own
# keyring and suites can run side by side.
#
#   tests/support/secret-service.sh <command> [args...]
#
# The keyring is a plain-text one (a test keyring holds nothing worth a password), made the
# default collection before the daemon starts, so that creating it needs no prompt; the daemon is
# then unlocked with an empty password on standard input.
set -euo pipefail

if [ -z "${HALVERA_SECRET_SERVICE_SESSION:-}" ]; then
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/halvera-secret-service.XXXXXX")
  trap 'rm -rf "$scratch"' EXIT
  export HOME=$scratch/home
  export XDG_DATA_HOME=$scratch/home/data XDG_CONFIG_HOME=$scratch/home/config XDG_CACHE_HOME=$scratch/home/cache
  export XDG_RUNTIME_DIR=$scratch/run
  mkdir -p "$XDG_DATA_HOME/keyrings" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR" "$XDG_DATA_HOME/keyrings"
  printf '[keyring]\ndisplay-name=login\nctime=0\nmtime=0\nlock-on-idle=false\nlock-after=false\n' \
    >"$XDG_DATA_HOME/keyrings/login.keyring"
  printf 'login' >"$XDG_DATA_HOME/keyrings/default"
  chmod 600 "$XDG_DATA_HOME/keyrings/login.keyring"
  status=0
  HALVERA_SECRET_SERVICE_SESSION=1 dbus-run-session -- "$0" "$@" || status=$?
  exit "$status"
fi

# Inside the private session bus.
printf '' | gnome-keyring-daemon --foreground --unlock --components=secrets >"$XDG_RUNTIME_DIR/keyring.log" 2>&1 &
keyring_pid=$!
trap 'kill "$keyring_pid" 2>/dev/null || true; wait "$keyring_pid" 2>/dev/null || true' EXIT

ready=
for _ in $(seq 1 100); do
  # Asking the bus who owns the name, not the name itself, which would start a second daemon.
  if gdbus call --session --dest org.freedesktop.DBus --object-path /org/freedesktop/DBus \
    --method org.freedesktop.DBus.NameHasOwner org.freedesktop.secrets 2>/dev/null | grep -q true; then
    ready=1
    break
  fi
  kill -0 "$keyring_pid" 2>/dev/null || break
  sleep 0.05
done
if [ -z "$ready" ]; then
  echo "secret-service.sh: gnome-keyring-daemon did not come up:" >&2
  cat "$XDG_RUNTIME_DIR/keyring.log" >&2
  exit 1
fi

status=0
"$@" || status=$?
exit "$status"
