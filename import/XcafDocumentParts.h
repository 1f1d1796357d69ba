#pragma once

#include <string>
#include <vector>

#include <Standard_Handle.hxx>
#include <TopoDS_Shape.hxx>

class TDF_Label;
class XCAFDoc_ShapeTool;

// One object a STEP document gives when its parts are read as individual objects.
struct XcafPart {
    TopoDS_Shape shape;  // placed where the document puts it
    std::string name;    // UTF-8; "Unnamed" for a label without a name
    int subItem = 0;     // 1-based position among the document's parts
};

// The parts of a document, from its free shapes in the kernel's order: a free simple shape is one
// part; a free assembly gives one part per placed component instance, the placements composed
// through nested assemblies, named after the part the instance refers to. Assemblies therefore do
// not show their parts twice (once placed, once at the part's own origin). In a document without
// assemblies the parts are its free shapes and each one's number is its position among them.
std::vector<XcafPart> XcafIndividualParts(const Handle(XCAFDoc_ShapeTool) & tool);

// The free shapes of a document (an assembly as the compound of its placed components), which
// together make the whole file as one object.
std::vector<TopoDS_Shape> XcafFreeShapes(const Handle(XCAFDoc_ShapeTool) & tool);

// The label's name attribute in UTF-8 (the kernel keeps it in UTF-16), "Unnamed" without one.
std::string XcafLabelName(const TDF_Label& label);
