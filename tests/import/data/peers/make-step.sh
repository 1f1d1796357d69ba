#!/usr/bin/env bash
# A STEP file as FreeCAD writes it: a channel for an OpenFOAM case, 10 long (x) and 2 by 2, with an
# inlet, an outlet and two obstacles, exported together with Import.export in freecadcmd.
# Written with FreeCAD 0.20.2 (Debian 12: freecad-python3), whose STEP writer is Open CASCADE 7.6.
#   channel.step  five labelled parts: "Channel", the four side faces of the box 0..10 x 0..2 x 0..2
#                 (a shell open at both ends); "Inlet" and "Outlet", its end faces at x = 0 and x = 10;
#                 "Inlet Block", a box 1 x 1 x 1 at (2, 0.5, 0.5); "Post", a cylinder of radius 0.3
#                 from the floor to the ceiling (z 0 to 2) with its axis at x = 6.5, y = 1
#   channel.txt   FreeCAD's volumes: "label|volume" a line, the channel's being that of the solid its
#                 walls and ends enclose
set -euo pipefail
cd "$(dirname "$0")/step"
command -v freecadcmd >/dev/null || apt-get install -y --no-install-recommends freecad-python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/write.py" <<'PY'
import os
import FreeCAD as App
import Part
import Import

doc = App.newDocument("Channel")
box = doc.addObject("Part::Box", "ChannelBox")
box.Length, box.Width, box.Height = 10, 2, 2
doc.recompute()


def end_face(x):
    return [f for f in box.Shape.Faces if abs(f.CenterOfMass.x - x) < 1e-9][0]


def feature(name, label, shape):
    part = doc.addObject("Part::Feature", name)
    part.Label = label
    part.Shape = shape
    return part


sides = [f for f in box.Shape.Faces if 1e-9 < f.CenterOfMass.x < 10 - 1e-9]
channel = feature("Channel", "Channel", Part.Shell(sides))
inlet = feature("Inlet", "Inlet", end_face(0))
outlet = feature("Outlet", "Outlet", end_face(10))
block = doc.addObject("Part::Box", "InletBlock")
block.Label = "Inlet Block"
block.Length, block.Width, block.Height = 1, 1, 1
block.Placement.Base = App.Vector(2, 0.5, 0.5)
post = doc.addObject("Part::Cylinder", "Post")
post.Label = "Post"
post.Radius, post.Height = 0.3, 2
post.Placement.Base = App.Vector(6.5, 1, 0)
doc.recompute()
box.Visibility = False
Import.export([channel, inlet, outlet, block, post], os.path.join(os.environ["STEP_OUT"], "channel.step"))
enclosed = Part.Solid(Part.Shell(sides + [inlet.Shape, outlet.Shape]))
with open(os.path.join(os.environ["STEP_OUT"], "channel.txt"), "w") as out:
    out.write("Channel|%.9g\n" % enclosed.Volume)
    for part in (block, post):
        out.write("%s|%.9g\n" % (part.Label, part.Shape.Volume))
PY
# FreeCAD keeps its preferences in the home folder: a fresh one leaves the user's alone.
HOME="$work" STEP_OUT="$PWD" freecadcmd "$work/write.py" 2>&1 | grep "^FreeCAD [0-9]"  # its banner names the version
