#!/bin/bash
# A terminate signal (a `kill`, a logout, a shutdown) while the office suite converts: the
# application ends as when its window is closed. Afterwards no process of the suite's group runs,
# no lock or temporary file of the suite lies beside the input or in the temporary folder, and
# no workbook appears after the application has gone.
#   run_terminate_during_conversion.sh DRIVER
# DRIVER is korv_briefing_signal_driver: the application, driven to a run of one briefing.
set -euo pipefail
driver="$1"
work="$(mktemp -d)"
pid=""
cleanup() {
  if [ -n "$pid" ]; then
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  # A suite left running by a failure, only while its group is still the one this test saw: its
  # leader has the temporary folder of this test's conversions.
  local g
  for g in $(/usr/bin/sed -n 's/^office suite group \([0-9][0-9]*\)$/\1/p' "$work/out" 2>/dev/null); do
    if /usr/bin/tr '\0' '\n' 2>/dev/null <"/proc/$g/environ" | /usr/bin/grep -qF "TMPDIR=$work/tmp/"; then
      kill -KILL -- "-$g" 2>/dev/null || true
    fi
  done
  rm -rf "$work"
}
trap cleanup EXIT
fail() {
  echo "$1"
  echo "--- standard error of the application:"
  /usr/bin/cat "$work/err" || true
  exit 1
}
# Whether a process of the group runs (one that has ended and waits for its parent does not).
group_alive() {
  /usr/bin/ps -e -o pgid=,stat= | /usr/bin/awk -v g="$1" '$1 == g && $2 !~ /^Z/ { found = 1 } END { exit !found }'
}
# Polls a condition every tenth of a second for up to $1 seconds.
poll() {
  local seconds="$1"
  shift
  for _ in $(/usr/bin/seq $((seconds * 10))); do
    if "$@"; then
      return 0
    fi
    /usr/bin/sleep 0.1
  done
  "$@"
}

mkdir -p "$work/home/Documents" "$work/home/Downloads" "$work/home/.config" "$work/tmp"
in="$work/in"
HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" XDG_DATA_HOME="$work/home/.local/share" \
  TMPDIR="$work/tmp" QT_QPA_PLATFORM=offscreen LC_ALL=C.UTF-8 \
  "$driver" "$work" 20000 >"$work/out" 2>"$work/err" &
pid=$!

# Ready once the suite converts: its group known, its lock file beside the input and its own
# temporary folder in the one the application gave it, which it has as TMPDIR.
suite_tmpdir=""
suite_converting() {
  kill -0 "$pid" 2>/dev/null || return 0
  group="$(/usr/bin/sed -n 's/^office suite group \([0-9][0-9]*\)$/\1/p' "$work/out" | /usr/bin/tail -n 1)"
  [ -n "$group" ] || return 1
  [ -n "$(/usr/bin/find "$in" -maxdepth 1 -name '.~lock.*#')" ] || return 1
  [ -n "$(/usr/bin/find "$work/tmp" -mindepth 2 -maxdepth 2 -path '*/qv-office-suite-*/lu*.tmp')" ] || return 1
  suite_tmpdir="$(/usr/bin/tr '\0' '\n' 2>/dev/null <"/proc/$group/environ" | /usr/bin/sed -n 's/^TMPDIR=//p')"
  [ -n "$suite_tmpdir" ]
}
poll 900 suite_converting || fail "the office suite was never seen converting: $(/usr/bin/ls -A "$in" 2>&1)"
kill -0 "$pid" 2>/dev/null || fail "the application ended before the office suite converted"
# The suite runs with the temporary folder of its conversion, not the system's.
case "$suite_tmpdir" in
  "$work/tmp/qv-office-suite-"*) ;;
  *) fail "the office suite's TMPDIR is '$suite_tmpdir'" ;;
esac

kill -TERM "$pid"
poll 120 eval '! kill -0 "$pid" 2>/dev/null' || fail "the application did not end within 120 s of the signal"
status=0
wait "$pid" || status=$?
pid=""
left_at_exit="$(/usr/bin/ls -A "$in")"
# Every group the suite ran in, the one caught converting included.
groups="$(/usr/bin/sed -n 's/^office suite group \([0-9][0-9]*\)$/\1/p' "$work/out")"
any_alive() {
  local g
  for g in $groups; do
    group_alive "$g" && return 0
  done
  return 1
}
suite_outlived=no
if any_alive; then
  suite_outlived=yes
fi
# A suite that outlived the application would write on: wait for it to end before looking.
poll 300 eval '! any_alive' || true
left="$(/usr/bin/ls -A "$in")"

problems=()
# Its own exit, not the signal's default end (which is status 143).
[ "$status" = 0 ] || problems+=("the application ended with status $status")
[ "$suite_outlived" = no ] || problems+=("processes of the office suite's groups ($(echo $groups)) outlived the application")
[ "$left" = "$left_at_exit" ] \
  || problems+=("files appeared after the application had ended: $(echo "$left" | /usr/bin/tr '\n' ' ')(at its end: $(echo "$left_at_exit" | /usr/bin/tr '\n' ' '))")
leftovers="$(/usr/bin/find "$in" "$work/tmp" \( -name '.~lock.*' -o -name 'lu*.tmp' -o -name 'qv-office-suite-*' \) | /usr/bin/tr '\n' ' ')"
[ -z "$leftovers" ] || problems+=("the office suite's files were left: $leftovers")
if [ "${#problems[@]}" -gt 0 ]; then
  fail "$(printf '%s\n' "${problems[@]}")"
fi
echo "ended as when its window closes; left beside the input: $(echo "$left" | /usr/bin/tr '\n' ' ')"
