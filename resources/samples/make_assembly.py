"""Writes the tutorial's assembly with FreeCAD: a base plate, a post standing on it and a pin
through the post, each a solid of its own, exported together as one STEP file whose parts carry
their labels. Run with freecadcmd: OUTPUT=path/Bracket.step freecadcmd make_assembly.py"""
import os

import FreeCAD
import Import
import Part

document = FreeCAD.newDocument("Bracket")
base = document.addObject("Part::Feature", "Base")
base.Label = "Base"
base.Shape = Part.makeBox(60, 40, 5)
post = document.addObject("Part::Feature", "Post")
post.Label = "Post"
post.Shape = Part.makeCylinder(6, 30, FreeCAD.Vector(30, 20, 5))
pin = document.addObject("Part::Feature", "Pin")
pin.Label = "Pin"
pin.Shape = Part.makeCylinder(2, 24, FreeCAD.Vector(30, 8, 28), FreeCAD.Vector(0, 1, 0))
document.recompute()
Import.export([base, post, pin], os.environ["OUTPUT"])
