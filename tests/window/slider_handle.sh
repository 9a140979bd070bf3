#!/usr/bin/env bash
# Runs the windowed game under a virtual display with slider_handle.script and, once the home
# screen is ready, presses the slider's handle with the real mouse where it sticks out past the
# track's left end and drags it ten steps to the right.
#   slider_handle.sh XVFB_RUN NAPPET DATA_DIR SCRIPT
set -u
xvfb=$1 exe=$2 data=$3 script=$4
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cat > drive.sh <<'DRIVE'
#!/usr/bin/env bash
set -u
exe=$1 data=$2 script=$3
"$exe" --data-dir "$data" --save-dir "$PWD/save" --script "$script" &
game=$!
for _ in $(seq 1 600); do [ -s ready.png ] && break; sleep 0.1; done
if [ ! -s ready.png ]; then echo "the home screen never became ready"; kill "$game"; exit 1; fi
win=$(xdotool search --sync --onlyvisible --name Nappet | head -1)
eval "$(xdotool getwindowgeometry --shell "$win")"
# The 720 x 1280 screen is letterboxed into the window: one scale, centred. Logical x 86 is
# left of the track (its left end is at 110), on the handle; x 294 is ten steps on.
to_window() {
  awk -v W="$WIDTH" -v H="$HEIGHT" -v X="$X" -v Y="$Y" -v lx="$1" -v ly="$2" 'BEGIN {
    s = W / 720; if (H / 1280 < s) s = H / 1280
    printf "%d %d\n", X + (W - 720 * s) / 2 + lx * s, Y + (H - 1280 * s) / 2 + ly * s }'
}
read -r px py < <(to_window 86 970)
read -r qx _ < <(to_window 294 970)
xdotool mousemove "$px" "$py"
sleep 0.3
xdotool mousedown 1
sleep 0.3
steps=8
for i in $(seq 1 $steps); do
  xdotool mousemove $((px + (qx - px) * i / steps)) "$py"
  sleep 0.1
done
sleep 0.3
xdotool mouseup 1
wait "$game"
DRIVE
chmod +x drive.sh
"$xvfb" -a -s "-screen 0 900x1200x24" ./drive.sh "$exe" "$data" "$script"
status=$?
if [ "$status" -ne 0 ]; then echo "the windowed game exited with $status"; exit 1; fi
echo "slider handle: pressed past the track's end and dragged ten steps"
