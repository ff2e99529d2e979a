#!/bin/bash
# Starts the application with a home folder that has Documents but no Downloads, a folder it
# cannot start without: it must say so and wait with its message shown, not abort.
set -euo pipefail
app="$1"
work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ]; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/home/Documents"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=offscreen \
  "$app" >"$work/out" 2>"$work/err" &
pid=$!
expected="Unhandled resolver for 'downloads' folder."
# Ready once the reason stands on standard error; the message box then holds the program.
for _ in $(/usr/bin/seq 1200); do
  if /usr/bin/grep -qF "$expected" "$work/err"; then
    break
  fi
  if ! kill -0 "$pid" 2>/dev/null; then
    break
  fi
  /usr/bin/sleep 0.1
done
if ! /usr/bin/grep -qF "$expected" "$work/err"; then
  echo "the reason never appeared on standard error:"
  /usr/bin/cat "$work/err"
  exit 1
fi
if /usr/bin/grep -qF "terminate called" "$work/err"; then
  echo "the program aborted:"
  /usr/bin/cat "$work/err"
  exit 1
fi
# Still there: waiting on its message, not gone.
/usr/bin/sleep 0.5
if ! kill -0 "$pid" 2>/dev/null; then
  wait "$pid" && status=0 || status=$?
  pid=""
  echo "the program ended (status $status) without waiting on its message"
  exit 1
fi
echo "told the user why it cannot start"
