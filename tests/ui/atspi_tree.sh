#!/bin/sh
# Starts the program (argument 1) on a private display, with a private session bus and its
# accessibility bus, and reads its main window as a screen reader does (atspi_tree.py).
# Exit status 77 (skipped) when the display server, the bus or pyatspi is missing.
set -u
program=$1
here=$(dirname "$0")
for tool in Xvfb dbus-run-session /usr/libexec/at-spi-bus-launcher /usr/bin/python3; do
    command -v "$tool" >/dev/null 2>&1 || { echo "missing: $tool"; exit 77; }
done
/usr/bin/python3 -c 'import pyatspi' 2>/dev/null || { echo "missing: python3-pyatspi"; exit 77; }

if [ "${ATSPI_TREE_INSIDE:-}" != 1 ]; then
    ATSPI_TREE_INSIDE=1 exec dbus-run-session -- "$0" "$@"
fi

home=$(mktemp -d)
pids=""
finish() {
    for pid in $pids; do kill "$pid" 2>/dev/null; done
    rm -rf "$home"
}
trap finish EXIT
export HOME="$home" XDG_RUNTIME_DIR="$home" SENVORA_HOME="$home/program"

# A free display: the server writes the number it took.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$home/display" >/dev/null 2>&1 &
pids="$!"
for _ in $(seq 100); do [ -s "$home/display" ] && break; sleep 0.1; done
[ -s "$home/display" ] || { echo "Xvfb did not start"; exit 1; }
export DISPLAY=":$(head -n1 "$home/display")"

/usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
pids="$pids $!"
# Qt speaks to the accessibility bus once assistive technology is on, as a screen reader turns it.
QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$program" >"$home/program.log" 2>&1 &
pids="$pids $!"
timeout 45 /usr/bin/python3 "$here/atspi_tree.py"
status=$?
[ "$status" = 0 ] || cat "$home/program.log"
exit "$status"
