#!/bin/bash
# Runs drive_window.py against the real application under Xvfb on a private session bus with
# the accessibility bus. Exits 77 (skipped) when the accessibility bus or its Python binding is
# not installed.
set -euo pipefail
app="$1"
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
launcher=/usr/libexec/at-spi-bus-launcher
# Every helper by its path: the search path of a test run is not the test's to rely on.
if [ ! -x "$launcher" ] || [ ! -x /usr/bin/dbus-run-session ] || [ ! -x /usr/bin/xvfb-run ] \
  || [ ! -x /usr/bin/soffice ] || ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
  echo "the accessibility bus is not available: skipped"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/home/Documents" "$work/home/Downloads" "$work/in"
# A variable briefing of two rows, made by the office suite from CSV text.
printf '%s\n' 'Nr;Merk;Artikel;Tekst;Van;Voor;Actie 1;Actie 2;Gift;Disclaimer;Looptijd;Schapkaart;OTC kaart;Wobbler' \
  '1;Kaas;Jong;Lekker;2,99;1,99;1+1;;;;wk12;1;0;1' \
  '2;Thee;Groen;Fris;1,49;0,99;2e halve prijs;;;;wk12;1;0;0' > "$work/in/2026wk12_korv.csv"
(cd "$work/in" && HOME="$work/home" /usr/bin/soffice -env:UserInstallation="file://$work/profile" --headless \
  --infilter='csv:59,34,76,1' --convert-to xlsx 2026wk12_korv.csv >/dev/null 2>&1)
rm "$work/in/2026wk12_korv.csv"
cat > "$work/session.sh" <<INNER
#!/bin/bash
"$launcher" --launch-immediately &
# The application finds the accessibility bus only once the launcher answers for it.
for i in \$(seq 600); do
  /usr/bin/dbus-send --session --dest=org.a11y.Bus --print-reply /org/a11y/bus \
    org.a11y.Bus.GetAddress >/dev/null 2>&1 && break
  sleep 0.1
done
HOME="$work/home" QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 "$app" > "$work/app.log" 2>&1 &
pid=\$!
status=0
/usr/bin/python3 "$here/drive_window.py" "$work/in/2026wk12_korv.xlsx" || status=\$?
kill \$pid 2>/dev/null || true
exit \$status
INNER
chmod +x "$work/session.sh"
/usr/bin/xvfb-run -a -s "-screen 0 1600x1000x24" /usr/bin/dbus-run-session -- "$work/session.sh"
