/*
 * Flattens the label tree of an XCAF document into a list of shapes with names. One vector is
 * handed down the recursion of AddComponents, so parts from nested assemblies and from simple free
 * shapes land in it in the order they are met. Numbers are given only after the walk, which leaves
 * no gaps for skipped labels.
 */
#include "import/XcafDocumentParts.h"

#include <TCollection_ExtendedString.hxx>
#include <TDF_Label.hxx>
#include <TDF_LabelSequence.hxx>
#include <TDataStd_Name.hxx>
#include <TopLoc_Location.hxx>
#include <XCAFDoc_ShapeTool.hxx>

namespace {

// The placed instances below an assembly, depth first in the kernel's order of components.
void AddComponents(const TDF_Label& assembly, const TopLoc_Location& placement, int depth,
                   std::vector<XcafPart>& parts) {
    // A document whose assembly refers to itself would recurse without end.
    if (depth > 64) return;
    TDF_LabelSequence components;
    // With false only the direct components are listed; the recursion below visits deeper levels,
    // so that each level's placement enters the product.
    XCAFDoc_ShapeTool::GetComponents(assembly, components, false);
    for (int i = 1; i <= components.Length(); ++i) {
        const TDF_Label& component = components.Value(i);
        TDF_Label referred;
        if (!XCAFDoc_ShapeTool::GetReferredShape(component, referred) || referred.IsNull()) continue;
        // The outer placement stands on the left: a point is moved by the component's own location
        // first, then by those of the assemblies around it.
        const TopLoc_Location location = placement * XCAFDoc_ShapeTool::GetLocation(component);
        if (XCAFDoc_ShapeTool::IsAssembly(referred)) {
            AddComponents(referred, location, depth + 1, parts);
            continue;
        }
        XcafPart part;
        // The referred shape is the part at its own origin, so the composed location is applied
        // exactly once.
        part.shape = XCAFDoc_ShapeTool::GetShape(referred).Moved(location);
        part.name = XcafLabelName(referred);
        parts.push_back(std::move(part));
    }
}

}  // namespace

std::string XcafLabelName(const TDF_Label& label) {
    Handle(TDataStd_Name) attribute;
    if (label.IsNull() || !label.FindAttribute(TDataStd_Name::GetID(), attribute) || attribute.IsNull())
        return "Unnamed";
    // wchar_t is 32-bit here: the text goes through the kernel's own UTF-8 conversion.
    const TCollection_ExtendedString& text = attribute->Get();
    // The extra byte takes the terminating zero that the conversion writes; the resize to the
    // returned length drops it again.
    std::string name(static_cast<size_t>(text.LengthOfCString()) + 1, '\0');
    Standard_PCharacter out = name.data();
    name.resize(static_cast<size_t>(text.ToUTF8CString(out)));
    return name;
}

std::vector<XcafPart> XcafIndividualParts(const Handle(XCAFDoc_ShapeTool) & tool) {
    std::vector<XcafPart> parts;
    TDF_LabelSequence free;
    tool->GetFreeShapes(free);
    for (int i = 1; i <= free.Length(); ++i) {
        const TDF_Label& label = free.Value(i);
        if (label.IsNull()) continue;
        if (XCAFDoc_ShapeTool::IsAssembly(label)) {
            AddComponents(label, XCAFDoc_ShapeTool::GetLocation(label), 0, parts);
            continue;
        }
        XcafPart part;
        part.shape = XCAFDoc_ShapeTool::GetShape(label);
        part.name = XcafLabelName(label);
        parts.push_back(std::move(part));
    }
    for (size_t i = 0; i < parts.size(); ++i) parts[i].subItem = static_cast<int>(i) + 1;
    return parts;
}

std::vector<TopoDS_Shape> XcafFreeShapes(const Handle(XCAFDoc_ShapeTool) & tool) {
    std::vector<TopoDS_Shape> shapes;
    TDF_LabelSequence free;
    tool->GetFreeShapes(free);
    for (int i = 1; i <= free.Length(); ++i)
        if (!free.Value(i).IsNull()) shapes.push_back(XCAFDoc_ShapeTool::GetShape(free.Value(i)));
    return shapes;
}
