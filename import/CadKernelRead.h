#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include <TopoDS_Shape.hxx>

// The kernel's part of reading an IGES or STEP file: the read and the transfer, and what of them the
// readers need, as plain data that crosses a process boundary. The readers run it in a process of its
// own (the program "zeblin-cad-read", see CadKernelProcess.h): on some damaged files the kernel
// dereferences null entities inside its own reading or transfer, which would end the program.

enum class CadKernelFormat { Iges, Step, NamedStep };

struct CadKernelRequest {
    CadKernelFormat format = CadKernelFormat::Step;
    bool singlePart = false;
    std::string path;  // as the kernel opens it
};

struct CadKernelShape {
    TopoDS_Shape shape;  // null for a root the kernel transferred without a shape
    std::string name;    // UTF-8, the named STEP reader's part name
    int subItem = 0;     // the named STEP reader's sub-item
};

struct CadKernelResult {
    bool ok = false;
    std::string error;    // after a failure: "ReadFile failed", "TransferDoc failed", an exception's text
    std::string console;  // what the kernel printed and its check reports, in their order
    // IGES and plain STEP: the roots' shapes, or OneShape for a single part. Named STEP: the
    // individual parts, or the free shapes that make the single part.
    std::vector<CadKernelShape> shapes;
    std::string lengthUnit;      // plain STEP: the file's first length unit as the kernel names it
    std::string nullShapeCheck;  // plain readers: the transfer's failures, when a root has no shape
};

// Reads and transfers the file in this process, under the kernel exchange lock, with the kernel's
// console captured into the result. Kernel failures and exceptions come back as a failed result.
CadKernelResult ReadWithKernel(const CadKernelRequest& request);

// Meshes the result's shapes as the display will (MeshCadShapes). The reader program does it before it
// hands the shapes back: every core meshes there, the display then finds the meshes fine enough and
// only converts them, and a kernel crash in the mesher ends only that process, as one in the read does.
void MeshCadKernelShapes(const CadKernelResult& result);

// The request as the program's arguments (after the program's own name), and back; false for
// arguments that are no request.
std::vector<std::string> CadKernelArguments(const CadKernelRequest& request);
bool ParseCadKernelArguments(const std::vector<std::string>& arguments, CadKernelRequest& request);

// The result as bytes (the shapes in the kernel's binary format with their meshes, sharing kept), and back.
// False, with the result left failed, for bytes that are not one whole result.
void WriteCadKernelResult(const CadKernelResult& result, std::ostream& out);
bool ReadCadKernelResult(const std::string& bytes, CadKernelResult& result);
