#!/usr/bin/env bash
# Makes the sample data of the program folder's Resources/Samples, which the user guide's first
# steps open: a CSV time series written by pandas, a STEP assembly written by FreeCAD and a PNG
# picture drawn with Pillow. The files are kept in the repository; run this only to make them again.
# Needs Debian's python3-pandas, python3-pil and freecad-python3 (freecadcmd).
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
out="$here/Resources/Samples"
mkdir -p "$out"
/usr/bin/python3 "$here/samples/make_flow_series.py" "$out"
/usr/bin/python3 "$here/samples/make_picture.py" "$out/Rings.png"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
# FreeCAD writes its settings into the home folder: a folder of its own keeps the user's untouched.
(cd "$work" && HOME="$work" OUTPUT="$out/Bracket.step" freecadcmd "$here/samples/make_assembly.py" > "$work/log" 2>&1) \
    || { cat "$work/log" >&2; exit 1; }
[ -s "$out/Bracket.step" ] || { cat "$work/log" >&2; exit 1; }
ls -l "$out"
