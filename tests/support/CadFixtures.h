#pragma once

// Small CAD exchange files written by the kernel's own writers, for tests, fuzz seeds and benchmarks.
// The writers' console output is captured and dropped.

#include <string>
#include <vector>

#include <BRepPrimAPI_MakeBox.hxx>
#include <IFSelect_ReturnStatus.hxx>
#include <IGESControl_Controller.hxx>
#include <IGESControl_Writer.hxx>
#include <Interface_Static.hxx>
#include <STEPCAFControl_Writer.hxx>
#include <STEPControl_Writer.hxx>
#include <TCollection_ExtendedString.hxx>
#include <TDataStd_Name.hxx>
#include <TDocStd_Document.hxx>
#include <TopoDS_Shape.hxx>
#include <XCAFApp_Application.hxx>
#include <XCAFDoc_DocumentTool.hxx>
#include <XCAFDoc_ShapeTool.hxx>
#include <gp_Pnt.hxx>

#include "scene/KernelConsole.h"

namespace zeblin::test {

inline TopoDS_Shape Box(double x, double y, double z, double dx, double dy, double dz) {
    return BRepPrimAPI_MakeBox(gp_Pnt(x, y, z), dx, dy, dz).Shape();
}

// One IGES entity per shape: solids as solids (B-rep mode), not as loose faces.
inline bool WriteIges(const std::string& path, const std::vector<TopoDS_Shape>& shapes) {
    KernelConsoleCapture quiet;
    auto lock = LockKernelExchange();
    IGESControl_Controller::Init();
    Interface_Static::SetIVal("write.iges.brep.mode", 1);
    IGESControl_Writer writer("MM", 1);
    for (const TopoDS_Shape& shape : shapes) writer.AddShape(shape);
    writer.ComputeModel();
    return writer.Write(path.c_str());
}

// One root per shape.
inline bool WriteStep(const std::string& path, const std::vector<TopoDS_Shape>& shapes) {
    KernelConsoleCapture quiet;
    auto lock = LockKernelExchange();
    STEPControl_Writer writer;
    for (const TopoDS_Shape& shape : shapes)
        if (writer.Transfer(shape, STEPControl_AsIs) != IFSelect_RetDone) return false;
    return writer.Write(path.c_str()) == IFSelect_RetDone;
}

struct NamedShape {
    TopoDS_Shape shape;
    std::string name;  // UTF-8
};

// A document of its own for a fixture, closed when it goes.
class FixtureDocument {
  public:
    FixtureDocument() {
        auto lock = LockKernelExchange();
        XCAFApp_Application::GetApplication()->NewDocument("MDTV-XCAF", document);
        tool = XCAFDoc_DocumentTool::ShapeTool(document->Main());
    }
    ~FixtureDocument() {
        auto lock = LockKernelExchange();
        XCAFApp_Application::GetApplication()->Close(document);
    }
    FixtureDocument(const FixtureDocument&) = delete;
    FixtureDocument& operator=(const FixtureDocument&) = delete;

    TDF_Label AddPart(const TopoDS_Shape& shape, const std::string& name) {
        TDF_Label label = tool->AddShape(shape, false);
        TDataStd_Name::Set(label, TCollection_ExtendedString(name.c_str(), true));
        return label;
    }
    bool Write(const std::string& path) {
        KernelConsoleCapture quiet;
        auto lock = LockKernelExchange();
        STEPCAFControl_Writer writer;
        writer.SetNameMode(true);
        return writer.Transfer(document) && writer.Write(path.c_str()) == IFSelect_RetDone;
    }

    Handle(TDocStd_Document) document;
    Handle(XCAFDoc_ShapeTool) tool;
};

// One free part per shape, each with its name.
inline bool WriteNamedStep(const std::string& path, const std::vector<NamedShape>& parts) {
    FixtureDocument document;
    for (const NamedShape& part : parts) document.AddPart(part.shape, part.name);
    return document.Write(path);
}

}  // namespace zeblin::test
