#!/usr/bin/env bash
# Takes the pictures of the user guide from the built program: starts it on an X server of its own
# (Xvfb), drives it with xdotool through the menus and dialogs a user would use, and saves each
# picture with ImageMagick's import as docs/images/<name>.png.
# Usage: docs/screenshots.sh [path/to/zeblin] [display]   (defaults: build/bin/zeblin and :97)
# Needs: xvfb, xdotool, imagemagick, python3 and chromium (the report page is shown as a browser draws
# it). Run by docs/make-docs.sh; not part of the test command.
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
program="$(realpath "${1:-$here/../build/bin/zeblin}")"
display="${2:-:97}"
images="$here/images"
mkdir -p "$images"
[ -x "$program" ] || { echo "no program at $program" >&2; exit 1; }
browser="$(command -v chromium || true)"
[ -n "$browser" ] || { echo "no chromium (apt-get install chromium)" >&2; exit 1; }

work="$(mktemp -d /tmp/zeblin-docs.XXXXXX)"
xvfb_pid=""
program_pid=""
cleanup() {
    [ -n "$program_pid" ] && kill "$program_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap "exit 1" INT TERM

# The program's settings and data folders go into the work folder, so the pictures show the sample
# profile and never the user's own.
mkdir -p "$work/config/Zeblin" "$work/data/Zeblin" "$work/home" "$work/series"
export XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" HOME="$work/home"
export DISPLAY="$display" GDK_BACKEND=x11 NO_AT_BRIDGE=1
# The desktop's viewer, as the program starts it for the report: here it only notes the file, which is
# drawn below by a headless browser of its own.
mkdir -p "$work/bin"
cat > "$work/bin/xdg-open" <<EOF
#!/bin/sh
echo "\$1" >> "$work/opened"
EOF
chmod +x "$work/bin/xdg-open"
export PATH="$work/bin:$PATH"
printf '[General]\nShowFileBrowser=0 240\n' > "$work/config/Zeblin/Zeblin.config"
cat > "$work/data/Zeblin/Flow.profile" <<'EOF'
<?xml version='1.0' encoding='utf-8'?>
<Profile>
  <General>
    <BackgroundColor>1 1 1</BackgroundColor>
    <TextColor>0 0 0</TextColor>
    <DefaultField>Velocity</DefaultField>
    <PointSize>4</PointSize>
    <ViewType>Points</ViewType>
    <AnimationTitle>Step %S</AnimationTitle>
  </General>
</Profile>
EOF
printf '.*\\.csv Flow\n' > "$work/data/Zeblin/ProfileMap.dat"

# A small time series of four steps: a cloud that turns, with a velocity and a temperature field.
python3 - "$work/series" <<'EOF'
import math, os, random, sys
random.seed(7)
base = [(random.uniform(-1, 1), random.uniform(-1, 1), random.uniform(0, 2)) for _ in range(3000)]
for step in range(4):
    with open(os.path.join(sys.argv[1], "flow_%d.csv" % (step + 1)), "w") as f:
        f.write("X,Y,Z,Velocity,Temperature\n")
        for x, y, z in base:
            a = 0.25 * step * z
            xr, yr = x * math.cos(a) - y * math.sin(a), x * math.sin(a) + y * math.cos(a)
            f.write("%.5f,%.5f,%.5f,%.5f,%.3f\n" % (xr, yr, z, math.hypot(xr, yr) * (1 + 0.3 * step) + 0.5 * z,
                                                   280 + 15 * z + 5 * step + 3 * xr))
EOF
# An analysis template with one general value and two part values.
cat > "$work/Particles.export" <<'EOF'
<?xml version="1.0"?>
<ExportTemplate format="Particles">
 <General title="Run">
  <Field name="gridSize" label="Grid size" type="real" value="0.5" prompt="y"/>
 </General>
 <Header><Line><Field value="# points"/><Field name="n" propvalue="NPoints" type="int"/></Line></Header>
 <Model><Section><Values><Line>
  <Field name="density" label="Density" type="real" value="1000" prompt="y"/>
  <Field name="kind" label="Kind" type="choice" value="wall;0;fluid;1" prompt="y"/>
 </Line></Values></Section></Model>
 <Trailer><Line><Field value="# end"/></Line></Trailer>
</ExportTemplate>
EOF

Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.2; done

"$program" >"$work/program.log" 2>&1 &
program_pid=$!

# The id of the visible window whose name is exactly $1, waiting up to 20 s for it.
window() {
    local id
    for _ in $(seq 100); do
        id="$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | tail -1 || true)"
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    echo "no window '$1'; the screen is in $images/failed.png" >&2
    import -window root "$images/failed.png"
    return 1
}
# The newest visible window other than the main one (a dialog whose title varies).
dialog() {
    local id
    for _ in $(seq 100); do
        id="$(xdotool search --onlyvisible --name . 2>/dev/null | grep -vx "$main" | tail -1 || true)"
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.2
    done
    echo "no dialog; the screen is in $images/failed.png" >&2
    import -window root "$images/failed.png"
    return 1
}
gone() { for _ in $(seq 50); do xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0; sleep 0.2; done; }
shot() { sleep "${3:-1}"; import -window "$1" "$images/$2.png"; echo "  $2.png"; }
keys() { xdotool key --clearmodifiers --delay 150 "$@"; sleep 0.5; }
# A file chooser: go to the path typed in its location field.
choose() { keys ctrl+l ctrl+a; xdotool type --delay 15 "$1"; sleep 0.3; keys Return; sleep 1; }
# Into the 3-D view, so that its keys reach the scene.
into_view() { xdotool mousemove --window "$main" 700 350 click 1; sleep 0.5; }
first_tab() { xdotool mousemove --window "$main" 260 100 click 1; sleep 1; }

main="$(window Zeblin)"
xdotool windowmove "$main" 0 0 windowsize "$main" 1200 800
sleep 2
xdotool windowfocus "$main"

echo "Taking pictures into $images"
# Opening a series: the option dialog, then the main window.
keys ctrl+o
chooser="$(window "Open File")"
choose "$work/series/"
# All files of the folder: a click into the list gives it the focus.
xdotool windowfocus --sync "$chooser"
xdotool mousemove --window "$chooser" 400 80 click 1
sleep 0.5
keys ctrl+a Return
options="$(window "File Processing Options")"
shot "$options" open-options
keys Return
sleep 6

# A plane cut along X (the Cut X tool).
xdotool mousemove --window "$main" 172 52 click 1
cut="$(dialog)"
shot root cut-plane-full 1
import -window root -crop 1200x800+0+0 "$images/cut-plane.png"
rm -f "$images/cut-plane-full.png"
xdotool windowfocus "$cut"; keys Escape
sleep 1

# Menus open with a click on their title (keys typed into the 3-D view stay with the view); the
# titles' places on the bar of scene pages, then on the bar of assembly pages.
declare -A title=([File]=18 [Edit]=59 [View]=103 [Camera]=161 [Tools]=219 [Charts]=272 [Window]=335 [Help]=392)
menu() {  # title, then the rows to choose in the open menu and its submenus (0 is the first item)
    local name="$1" popup row
    shift
    xdotool mousemove --window "$main" "${title[$name]}" 12 click 1
    sleep 1.5
    while [ $# -gt 0 ]; do
        row="$1"
        shift
        # The newest popup is the menu just opened; its items are 25 pixels high.
        popup="$(xdotool search --onlyvisible --name '^zeblin$' 2>/dev/null | tail -1)"
        xdotool mousemove --window "$popup" 40 $((13 + 25 * row))
        sleep 1.5
        # A submenu opens on its own when the pointer rests on its item.
        [ $# -gt 0 ] || xdotool click 1
    done
    sleep 1
}

# The charts, each through its setup dialog.
chart() {  # menu row, picture name, then the places (x,y in the dialog) of the fields to tick and OK
    menu Charts "$1"
    local setup point name="$2"
    sleep 1
    setup="$(dialog)"
    shot "$setup" "$name-setup"
    shift 2
    # The fields to tick, then the OK button.
    for point in "$@"; do
        xdotool mousemove --window "$setup" "${point%,*}" "${point#*,}" click 1
        sleep 0.5
    done
    if [ $# = 0 ]; then
        # Only the dialog: its fields stay as they are.
        xdotool windowfocus "$setup"
        keys Escape
        sleep 1
        return
    fi
    sleep 3
    shot "$main" "$name"
    # Back to the series page (a chart page has no charts of its own).
    first_tab
}
chart 0 chart-distribution 139,94 313,332
chart 1 chart-line 73,66 297,89 272,260
chart 3 chart-scatter 73,66 297,89 272,260
# The particle history of three points picked in the view (p p, then a click on each): the
# velocity at each of them over the steps.
into_view
keys p p
for at in 640,300 700,360 770,430; do
    xdotool mousemove --window "$main" "${at%,*}" "${at#*,}" click 1
    sleep 1
done
keys Escape
chart 2 chart-history 162,163 322,334
# Average, maximum and minimum of the velocity over the steps.
chart 4 chart-timeline 23,163 200,163 270,163 345,163 272,334

# An animation: Play, a look while it plays, then Stop.
xdotool mousemove --window "$main" 541 52 click 1
shot "$main" animation 2
xdotool mousemove --window "$main" 541 52 click 1
sleep 2

# The report (File > Create Report): its settings, then the page it writes as a browser shows it.
menu File 8
report="$(dialog)"
shot "$report" report-settings
# A description, both fields, then OK; the program writes the page and hands it to the viewer.
xdotool mousemove --window "$report" 300 55 click 1
xdotool type --delay 15 "Four steps of the turning cloud"
for at in 107,91 107,114 313,297; do
    xdotool mousemove --window "$report" "${at%,*}" "${at#*,}" click 1
    sleep 0.5
done
for _ in $(seq 120); do [ -s "$work/opened" ] && break; sleep 0.5; done
page="$(head -1 "$work/opened" 2>/dev/null || true)"
[ -f "$page" ] || { echo "no report was opened" >&2; import -window root "$images/failed.png"; exit 1; }
sandbox=()
[ "$(id -u)" = 0 ] && sandbox=(--no-sandbox)  # chromium refuses to run as root without it
rm -f "$images/report.png"
timeout 120 "$browser" --headless --disable-gpu --no-first-run --disable-background-networking \
    --disable-component-update --disable-sync --user-data-dir="$work/browser" "${sandbox[@]}" \
    --hide-scrollbars --window-size=1000,1250 --screenshot="$images/report.png" "file://$page" \
    >"$work/browser.log" 2>&1
if [ ! -s "$images/report.png" ]; then
    echo "the browser drew no report; its log:" >&2
    cat "$work/browser.log" >&2
    exit 1
fi
echo "  report.png"

# The settings dialog, its General page (Edit > Settings).
menu Edit 2
settings="$(dialog)"
shot "$settings" settings 2
# Its Cancel button.
xdotool mousemove --window "$settings" 397 845 click 1
sleep 2

# An assembly: a box through its dialog, a sphere beside it.
xdotool windowfocus --sync "$main"
keys ctrl+n
sleep 2
# The profile prompt: its OK button.
prompt="$(dialog)"
xdotool mousemove --window "$prompt" 153 75 click 1
sleep 3
title=([File]=18 [Edit]=59 [View]=103 [Camera]=161 [Object]=224 [Tools]=277 [Charts]=330 [Window]=393 [Help]=450)
menu Object 0 0
box="$(dialog)"
shot "$box" insert-box
keys Return
sleep 3
menu Object 0 7
dialog >/dev/null
keys Return
sleep 3
shot "$main" assembly 1

# The point-cloud settings of the assembly (File > Export > Model as Point Cloud).
menu File 4 1
cloud="$(dialog)"
shot "$cloud" point-cloud
keys Escape
sleep 1

# Save Assembly As with its own controls.
menu File 6
save="$(dialog)"
shot "$save" save-assembly 2
keys Escape
sleep 1

# Export Analysis Data through the sample template.
menu File 4 0
dialog >/dev/null
choose "$work/Particles.export"
sleep 2
export_id="$(dialog)"
shot "$export_id" export 2
keys Escape
sleep 1

# The Help menu, which opens this guide, the key list and the release notes.
xdotool mousemove --window "$main" "${title[Help]}" 12 click 1
sleep 1.5
# The menu bar and the open menu only.
import -window root -crop 660x160+0+0 "$images/help-menu.png"
echo "  help-menu.png"
keys Escape
sleep 1

# A damaged file: a VTK file whose header names more points than it holds.
printf '# vtk DataFile Version 3.0\ncut short\nASCII\nDATASET POLYDATA\nPOINTS 100000 float\n0 0 0 1 0 0\n' \
    > "$work/series/damaged.vtk"
xdotool windowfocus --sync "$main"
keys ctrl+o
window "Open File" >/dev/null
choose "$work/series/damaged.vtk"
window "File Processing Options" >/dev/null
keys Return
sleep 4
import -window root -crop 1200x800+0+0 "$images/damaged.png"
echo "  damaged.png"

# First steps, as a newcomer takes them: a program started for the first time (no settings, so the
# file browser shows), the sample data of the program folder copied into the home folder.
# The damaged file's message box first: a modal box keeps the program from ending on a signal.
if box="$(xdotool search --onlyvisible --name '^Error$' 2>/dev/null | tail -1)" && [ -n "$box" ]; then
    xdotool windowfocus --sync "$box"
    keys Return
fi
kill "$program_pid" 2>/dev/null || true
for _ in $(seq 50); do kill -0 "$program_pid" 2>/dev/null || break; sleep 0.2; done
kill -9 "$program_pid" 2>/dev/null || true
wait "$program_pid" 2>/dev/null || true
first="$work/first"
mkdir -p "$first/config" "$first/data/Zeblin" "$first/home"
export XDG_CONFIG_HOME="$first/config" XDG_DATA_HOME="$first/data" HOME="$first/home"
samples="$HOME/ZeblinSamples"
cp -r "$(dirname "$program")/Resources/Samples" "$samples"
# The movie script of the sources, installed as the guide says.
cp "$here/../resources/CreateMovie.sh" "$XDG_DATA_HOME/Zeblin/CreateMovie.sh"
chmod +x "$XDG_DATA_HOME/Zeblin/CreateMovie.sh"
(cd "$HOME" && exec "$program") >"$work/first.log" 2>&1 &
program_pid=$!
main="$(window Zeblin)"
xdotool windowmove "$main" 0 0 windowsize "$main" 1200 800
sleep 3
xdotool windowfocus "$main"
title=([File]=18 [Edit]=59 [View]=103 [Camera]=161 [Tools]=219 [Charts]=272 [Window]=335 [Help]=392)

# The main window as it first comes up, with the file browser; then the pane alone.
shot "$main" main 1
convert "$images/main.png" -crop 245x520+955+80 +repage "$images/file-browser.png"
echo "  file-browser.png"

# Open the four steps of the jet: the Open dialog with them selected, then the options.
keys ctrl+o
chooser="$(window "Open File")"
choose "$samples/"
xdotool windowfocus --sync "$chooser"
xdotool mousemove --window "$chooser" 220 106 click 1
sleep 0.5
keys shift+Down shift+Down shift+Down
shot "$chooser" tut-open 1
keys Return
options="$(window "File Processing Options")"
xdotool windowfocus --sync "$options"
keys Return
sleep 5
# The pictures from here on show the page without the file browser, wider.
menu Window 1
sleep 2

# Colour by Velocity: the Field list, its last entry.
xdotool mousemove --window "$main" 757 52 click 1
sleep 1.5
xdotool mousemove --window "$main" 730 142 click 1
sleep 2
shot "$main" tut-colour 1

# The filter of the tutorial, then the filter cleared.
xdotool mousemove --window "$main" 960 52 click 1
sleep 0.5
xdotool type --delay 30 "Velocity > 1.5"
keys Return
sleep 2
shot "$main" tut-filter 1
xdotool mousemove --window "$main" 1108 52 click 1
sleep 2

# Pick a point (p p, then a click on a particle of the jet).
into_view
keys p p
xdotool mousemove --window "$main" 700 420 click 1
sleep 2
shot "$main" tut-pick 1
into_view
keys Escape

# A plane cut along X: the Cut X tool and its dialog; Escape drops it.
xdotool mousemove --window "$main" 172 52 click 1
cut="$(dialog)"
shot root tut-cut-full 1
convert "$images/tut-cut-full.png" -crop 1200x800+0+0 +repage "$images/tut-cut.png"
rm -f "$images/tut-cut-full.png"
echo "  tut-cut.png"
xdotool windowfocus "$cut"
keys Escape
sleep 1

# The volume cut (c v in the view) and its dialog.
into_view
keys c v
volume="$(dialog)"
shot "$volume" volume-cut 1
xdotool windowfocus "$volume"
keys Escape
sleep 1

# A distribution of Velocity in 20 bins.
menu Charts 0
setup="$(dialog)"
xdotool mousemove --window "$setup" 139 117 click 1
sleep 0.5
xdotool mousemove --window "$setup" 173 256 click --repeat 3 1
xdotool type --delay 30 "20"
sleep 0.5
xdotool mousemove --window "$setup" 313 361 click 1
sleep 3
shot "$main" tut-chart 1
first_tab

# Play, stop, and the movie of the frames recorded meanwhile.
xdotool mousemove --window "$main" 541 52 click 1
sleep 5
xdotool mousemove --window "$main" 541 52 click 1
sleep 2
menu File 7
movie="$(dialog)"
xdotool windowfocus --sync "$movie"
keys ctrl+a
xdotool type --delay 30 "Jet.mp4"
shot "$movie" tut-movie 1
keys Return
sleep 4

# Save Point Data (File > Export > Selected Point Data).
menu File 4 2
points="$(dialog)"
shot "$points" save-point-data 1
xdotool windowfocus "$points"
keys Escape
sleep 1

# A text page: File > Open text file with the first step.
menu File 3
window "Open File" >/dev/null
choose "$samples/Jet_1.csv"
sleep 2
shot "$main" text-page 1
first_tab

# The picture: its options, then the image page.
xdotool windowfocus --sync "$main"
keys ctrl+o
window "Open File" >/dev/null
choose "$samples/Rings.png"
image="$(window "Image Processing Options")"
shot "$image" image-options 1
xdotool windowfocus --sync "$image"
keys Return
sleep 4
shot "$main" image-page 1

# The bracket as an assembly, and a disk added to it.
xdotool windowfocus --sync "$main"
keys ctrl+o
window "Open File" >/dev/null
choose "$samples/Bracket.step"
options="$(window "File Processing Options")"
# Assembly (Pre-processing), then Load.
xdotool mousemove --window "$options" 244 295 click 1
sleep 0.5
xdotool mousemove --window "$options" 312 340 click 1
sleep 8
title=([File]=18 [Edit]=59 [View]=103 [Camera]=161 [Object]=224 [Tools]=277 [Charts]=330 [Window]=393 [Help]=450)
menu Object 0 6
disk="$(dialog)"
# Radius 8, Depth 3.
xdotool windowfocus --sync "$disk"
xdotool type --delay 30 "8"
keys Tab ctrl+a
xdotool type --delay 30 "3"
keys Return
sleep 3
shot "$main" tut-assembly 1

# Every part selected (s in the view), then Edit Geometry and Edit Part Properties on them.
into_view
keys s
sleep 1
xdotool windowfocus --sync "$main"
keys ctrl+g
geometry="$(dialog)"
shot "$geometry" edit-geometry 1
xdotool windowfocus "$geometry"
keys Escape
sleep 1
# The first time, the template: the sample of the program folder's Resources, where the dialog starts.
menu Object 2
templates="$(window "Open Export Template")"
# Its second entry (the list holds SampleOpenFOAM.export, SampleParticles.export and Samples).
xdotool windowfocus --sync "$templates"
xdotool mousemove --window "$templates" 220 106 click --repeat 2 --delay 100 1
sleep 2
properties="$(dialog)"
shot "$properties" part-properties 1
xdotool windowfocus "$properties"
keys Escape
sleep 1

# Analysis Data with the sample template: its dialog, then the file.
menu File 4 0
export_id="$(dialog)"
shot "$export_id" tut-export 1
# Its OK button.
xdotool mousemove --window "$export_id" 255 434 click 1
window "Save Analysis Export Data" >/dev/null
choose "$samples/Bracket.dat"
# The export fills the parts with points first: the file comes once that is done.
for _ in $(seq 120); do grep -q '^# end' "$samples/Bracket.dat" 2>/dev/null && break; sleep 0.5; done
grep -q '^# end' "$samples/Bracket.dat" 2>/dev/null || echo "warning: Analysis Data wrote no Bracket.dat" >&2
sleep 1

# The assembly saved as STEP with its parts' names.
menu File 6
save="$(dialog)"
xdotool windowfocus --sync "$save"
keys ctrl+a
xdotool type --delay 30 "$samples/MyBracket.step"
keys Return
for _ in $(seq 60); do [ -s "$samples/MyBracket.step" ] && break; sleep 0.5; done
[ -s "$samples/MyBracket.step" ] || echo "warning: Save Assembly As wrote no MyBracket.step" >&2
[ -s "$samples/Jet.mp4" ] || echo "warning: the movie script wrote no Jet.mp4" >&2
echo "done"
