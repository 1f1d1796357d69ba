#pragma once

// Reads STEP and IGES files back with the kernel's own readers, for the tests of our writers.

#include <fstream>
#include <set>
#include <string>
#include <vector>

#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Reader.hxx>
#include <STEPCAFControl_Reader.hxx>
#include <TDF_LabelSequence.hxx>
#include <TopAbs_ShapeEnum.hxx>
#include <TopExp_Explorer.hxx>
#include <gp_Pnt.hxx>

#include "support/CadFixtures.h"

namespace zeblin::test {

// The free shapes of a STEP file with their names, in file order; empty when it cannot be read.
inline std::vector<NamedShape> ReadNamedStep(const std::string& path) {
    std::vector<NamedShape> parts;
    FixtureDocument document;
    {
        KernelConsoleCapture quiet;
        auto lock = LockKernelExchange();
        STEPCAFControl_Reader reader;
        reader.SetNameMode(true);
        if (reader.ReadFile(path.c_str()) != IFSelect_RetDone || !reader.Transfer(document.document))
            return parts;
    }
    TDF_LabelSequence labels;
    document.tool->GetFreeShapes(labels);
    for (TDF_LabelSequence::Iterator it(labels); it.More(); it.Next()) {
        NamedShape part;
        part.shape = XCAFDoc_ShapeTool::GetShape(it.Value());
        Handle(TDataStd_Name) name;
        if (it.Value().FindAttribute(TDataStd_Name::GetID(), name)) {
            const TCollection_ExtendedString& text = name->Get();
            std::string utf8(static_cast<size_t>(text.LengthOfCString()), '\0');
            Standard_PCharacter buffer = utf8.data();
            utf8.resize(static_cast<size_t>(text.ToUTF8CString(buffer)));
            part.name = utf8;
        }
        parts.push_back(part);
    }
    return parts;
}

inline std::vector<std::string> Names(const std::vector<NamedShape>& parts) {
    std::vector<std::string> names;
    for (const NamedShape& part : parts) names.push_back(part.name);
    return names;
}

// The shapes of an IGES file, one per root; empty when it cannot be read.
inline std::vector<TopoDS_Shape> ReadIges(const std::string& path) {
    std::vector<TopoDS_Shape> shapes;
    KernelConsoleCapture quiet;
    auto lock = LockKernelExchange();
    IGESControl_Reader reader;
    if (reader.ReadFile(path.c_str()) != IFSelect_RetDone) return shapes;
    reader.TransferRoots();
    for (int i = 1; i <= reader.NbShapes(); ++i) shapes.push_back(reader.Shape(i));
    return shapes;
}

// The entity types of an IGES file's directory section (the first of each pair of "D" lines).
inline std::set<int> IgesEntityTypes(const std::string& path) {
    std::set<int> types;
    std::ifstream in(path);
    bool first = true;
    for (std::string line; std::getline(in, line);) {
        if (line.size() < 73 || line[72] != 'D') continue;
        if (first) types.insert(std::stoi(line.substr(0, 8)));
        first = !first;
    }
    return types;
}

inline int CountFaces(const TopoDS_Shape& shape) {
    int count = 0;
    for (TopExp_Explorer it(shape, TopAbs_FACE); it.More(); it.Next()) ++count;
    return count;
}

inline gp_Pnt SurfaceCentre(const TopoDS_Shape& shape) {
    GProp_GProps properties;
    BRepGProp::SurfaceProperties(shape, properties);
    return properties.CentreOfMass();
}

}  // namespace zeblin::test
