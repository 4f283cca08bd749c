#!/usr/bin/env bash
# Starts PROGRAM on the X display of DISPLAY and checks that its window's WM_CLASS is the one
# that DESKTOP_FILE names in StartupWMClass, by which docks and task bars match the window to
# its desktop entry. Run it under a display of its own:
#     xvfb-run -a scripts/check-wm-class.sh build/tolvane packaging/org.tolvane.Tolvane.desktop
set -euo pipefail
program=$1
desktop_file=$2

expected=$(sed -n 's/^StartupWMClass=//p' "$desktop_file")
[ -n "$expected" ] || { echo "$desktop_file has no StartupWMClass" >&2; exit 1; }

# A home of its own, so that nothing of the user's settings or cache is touched.
home=$(mktemp -d)
trap 'kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
HOME=$home XDG_CONFIG_HOME=$home/.config XDG_CACHE_HOME=$home/.cache XDG_RUNTIME_DIR=$home/runtime \
    QT_QPA_PLATFORM=xcb "$program" &
pid=$!

window=$(timeout 30 xdotool search --sync --onlyvisible --pid "$pid" --name Tolvane | head -n 1)
# WM_CLASS(STRING) = "instance", "class": the instance is the program's file name, the class
# its application name, which is what desktops compare with StartupWMClass.
read -r instance class < <(xprop -id "$window" WM_CLASS |
    sed -n 's/^WM_CLASS(STRING) = "\(.*\)", "\(.*\)"$/\1 \2/p')
if [ "$class" != "$expected" ]; then
    echo "WM_CLASS is \"$instance\", \"$class\"; $desktop_file expects $expected" >&2
    exit 1
fi
echo "WM_CLASS: \"$instance\", \"$class\" matches StartupWMClass=$expected"
