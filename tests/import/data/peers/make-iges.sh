#!/usr/bin/env bash
# IGES assemblies as FreeCAD writes them: three solids (a cylinder r 3 h 8 at the origin, a sphere r 4
# at x = 20, a cone r 3 to 1 h 5 at y = 20) exported together with Import.export in freecadcmd.
# Written with FreeCAD 0.20.2 (Debian 12: freecad-python3), whose IGES writer is Open CASCADE 7.6.
#   freecad-solids.igs  with FreeCAD's IGES preference "solids" (BrepMode on): one group entity (402,
#                       "Assembly") of three solids (186)
#   freecad-faces.igs   with FreeCAD's default "groups of faces": one group of the solids' faces (144)
set -euo pipefail
cd "$(dirname "$0")/iges"
command -v freecadcmd >/dev/null || apt-get install -y --no-install-recommends freecad-python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cat >"$work/write.py" <<'PY'
import os
import sys
import FreeCAD
# Read by the Part module when it loads, so set before it is imported.
solids = os.environ["IGES_MODE"] == "solids"
FreeCAD.ParamGet("User parameter:BaseApp/Preferences/Mod/Part/IGES").SetBool("BrepMode", solids)
import Part
import Import

doc = FreeCAD.newDocument("Assembly")
cylinder = doc.addObject("Part::Cylinder", "Cylinder")
cylinder.Radius, cylinder.Height = 3, 8
sphere = doc.addObject("Part::Sphere", "Sphere")
sphere.Radius = 4
sphere.Placement.Base = FreeCAD.Vector(20, 0, 0)
cone = doc.addObject("Part::Cone", "Cone")
cone.Radius1, cone.Radius2, cone.Height = 3, 1, 5
cone.Placement.Base = FreeCAD.Vector(0, 20, 0)
doc.recompute()
Import.export([cylinder, sphere, cone], os.environ["IGES_OUT"])
PY
for mode in solids faces; do
  # FreeCAD keeps its preferences in the home folder: a fresh one leaves the user's alone.
  HOME="$work" IGES_MODE=$mode IGES_OUT="$PWD/freecad-$mode.igs" freecadcmd "$work/write.py" 2>&1 |
    grep "^FreeCAD [0-9]"  # its banner names the version
done
