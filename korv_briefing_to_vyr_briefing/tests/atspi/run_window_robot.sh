#!/usr/bin/env bash
# Runs window_robot.py against the application under Xvfb, on a private session bus with the
# accessibility bus. Usage: run_window_robot.sh APPLICATION [full|toggles] [--seed N] [--only RE]
# Without --seed a seed is drawn here and printed, with the command that replays it; the rest of
# the arguments go to the robot as they are. Exits 77 (skipped) when the accessibility bus or its
# Python binding is not installed.
set -euo pipefail
app="$1"
mode="${2:-full}"
shift $(($# < 2 ? $# : 2))
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
extra=("$@")
case " ${extra[*]-} " in
  *" --seed "*) ;;
  *)
    seed=$(( $(od -An -N4 -tu4 /dev/urandom) % 1000000 + 1 ))
    extra+=(--seed "$seed")
    echo "window robot seed $seed; to replay this order:"
    ;;
esac
# Quoted for the shell that reads them again (a screen's name holds spaces).
args="$(printf '%q ' "${extra[@]}")"
if [ -n "${seed-}" ]; then
  echo "  /bin/bash $here/run_window_robot.sh $app $mode $args"
fi
launcher=/usr/libexec/at-spi-bus-launcher
if [ ! -x "$launcher" ] || [ ! -x /usr/bin/dbus-run-session ] || [ ! -x /usr/bin/xvfb-run ] \
  || [ ! -x /usr/bin/soffice ] \
  || ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  echo "the accessibility bus is not available: skipped"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cat > "$work/session.sh" <<INNER
#!/usr/bin/env bash
"$launcher" --launch-immediately &
launcher_pid=\$!
# The application looks for the accessibility bus once, at start: wait until it is there.
for _ in \$(seq 600); do
  if /usr/bin/dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
    org.freedesktop.DBus.NameHasOwner string:org.a11y.Bus 2>/dev/null | grep -q 'boolean true'; then
    break
  fi
  sleep 0.1
done
status=0
/usr/bin/python3 "$here/window_robot.py" "$app" "$work" --mode "$mode" $args || status=\$?
kill \$launcher_pid 2>/dev/null || true
exit \$status
INNER
chmod +x "$work/session.sh"
/usr/bin/xvfb-run -a -s "-screen 0 1600x1000x24" /usr/bin/dbus-run-session -- "$work/session.sh"
