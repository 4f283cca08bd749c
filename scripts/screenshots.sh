#!/usr/bin/env bash
# Makes the screenshots that the AppStream metainfo shows, docs/screenshots/*.png: the built
# program with a video that ffmpeg makes here, on a display of its own (Xvfb) where a window
# manager (openbox) draws the window's frame.
#     scripts/screenshots.sh [BUILD_FOLDER]      # build/ by default
set -euo pipefail

# Everything below runs on a new X display of 1280x800, which xvfb-run ends afterwards.
if [ -z "${TOLVANE_SCREENSHOT_DISPLAY:-}" ]; then
    exec env TOLVANE_SCREENSHOT_DISPLAY=1 xvfb-run --auto-servernum \
        --server-args="-screen 0 1280x800x24" "$(realpath "$0")" "$@"
fi

program=$(realpath "${1:-$(dirname "$0")/../build}")/tolvane
[ -x "$program" ] || { echo "$program is not built" >&2; exit 1; }
cd "$(dirname "$0")/.."

# A fixed folder, so that the path the window shows is the same at every run.
work=${TMPDIR:-/tmp}/tolvane-screenshots
mkdir "$work" || { echo "remove $work, left by an earlier run" >&2; exit 1; }
pids=()
stop() {
    for pid in "${pids[@]}"; do
        kill "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap stop EXIT
# A home of its own: the program's settings, cache and logs stay out of the user's.
export HOME=$work/home XDG_CONFIG_HOME=$work/home/.config XDG_CACHE_HOME=$work/home/.cache
export XDG_RUNTIME_DIR=$work/runtime QT_QPA_PLATFORM=xcb
mkdir -p "$HOME/Videos"
mkdir -m 700 "$XDG_RUNTIME_DIR"

# Eight seconds of a zoom into the Mandelbrot set, with a tone.
video=$HOME/Videos/Mandelbrot.mp4
ffmpeg -loglevel error -f lavfi -i "mandelbrot=size=640x360:rate=25" \
    -f lavfi -i "sine=frequency=440:sample_rate=44100" -t 8 \
    -c:v libx264 -pix_fmt yuv420p -c:a aac "$video"

openbox --sm-disable &
pids+=($!)
# openbox has taken the display when it names itself on the root window.
for _ in $(seq 50); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q "window id" && break
    sleep 0.1
done

"$program" "$video" &
pids+=($!)
window=$(timeout 30 xdotool search --sync --onlyvisible --pid "${pids[1]}" --name "^Tolvane V" |
    head -n 1)
xdotool windowactivate --sync "$window"

# The window's controls have fixed places; the points below are counted from the top left corner
# of the window's inside, menu bar included. Every step waits a moment for the window to draw
# what it does.
click() { xdotool mousemove --window "$1" "$2" "$3" click 1 sleep 0.5; }
drag() {
    xdotool mousemove --window "$1" "$2" "$3" mousedown 1 \
        mousemove --window "$1" "$4" "$5" sleep 0.2 mouseup 1 sleep 0.5
}
shoot() {
    xdotool mousemove 0 0 sleep 1
    scrot --overwrite --focused --border "docs/screenshots/$1"
    echo "docs/screenshots/$1"
}
mkdir -p docs/screenshots
sleep 2 # the video loads once the window is shown

# The part from frame 66 to frame 166 of 200, its sound reversed.
drag "$window" 25 316 255 316    # the start slider's handle
drag "$window" 724 355 604 355   # the end slider's handle
click "$window" 33 449           # Reverse Sound
shoot main-window.png

# The crop dialog with an area drawn on the part's last frame (its slider moved last).
click "$window" 370 488          # Crop Frame
click "$window" 545 487          # Set Cropping Area
sleep 1
dialog=$(xdotool getactivewindow)
drag "$dialog" 170 100 480 320   # across the frame
shoot crop-area.png
