#!/bin/sh
# Without a display the host ends with the start-up failure of its run stage (status 101 and one
# line on standard error), not with a toolkit crash. Run with and without a dead DISPLAY.
#   without_a_display.sh <halvera-one>
set -u
program=$1
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
expected="error while running Ostrand One: cannot open a display (neither DISPLAY nor WAYLAND_DISPLAY leads to one)"
for display in "" ":65000"; do
  if [ -n "$display" ]; then
    env -u WAYLAND_DISPLAY DISPLAY="$display" "$program" >/dev/null 2>"$errors"
  else
    env -u DISPLAY -u WAYLAND_DISPLAY "$program" >/dev/null 2>"$errors"
  fi
  status=$?
  if [ "$status" -ne 101 ] || [ "$(cat "$errors")" != "$expected" ]; then
    echo "DISPLAY='$display': status $status, standard error:" >&2
    cat "$errors" >&2
    exit 1
  fi
done
echo "both starts ended with status 101 and the one line"
