#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include <Poly_Triangulation.hxx>
#include <Standard_Handle.hxx>
#include <TopoDS_Shape.hxx>

// The kernel's part of reading a CAD exchange file (IGES, STEP) or a triangle mesh as a CAD shape (the
// extended OBJ and STL readers), and what of it the readers need, as plain data that crosses a process
// boundary. The readers run it in a process of its own (the program "zeblin-cad-read", see
// CadKernelProcess.h): on some damaged files the kernel dereferences null entities inside its own
// reading or transfer, or sets aside memory without bound, which would end the program.

// ObjMesh: the file's triangles, of which the reader makes one unsewn shell (MakeUnsewnShell). StlMesh:
// a face per usable triangle, sewn (SewTriangleFaces), the faces that stayed one triangle carrying it
// as their mesh.
enum class CadKernelFormat { Iges, Step, NamedStep, ObjMesh, StlMesh };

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
    // After a failure: "ReadFile failed", "TransferDoc failed", "No mesh" (a mesh file the kernel gave
    // no triangles of), why a mesh file was refused, an exception's text (for mesh files a kernel
    // failure's own message).
    std::string error;
    std::string console;  // what the kernel printed and its check reports, in their order
    // IGES and plain STEP: the roots' shapes, or OneShape for a single part. Named STEP: the
    // individual parts, or the free shapes that make the single part. STL: the one shape, null when
    // the sewing gave none.
    std::vector<CadKernelShape> shapes;
    std::string lengthUnit;      // plain STEP: the file's first length unit as the kernel names it
    std::string nullShapeCheck;  // plain readers: the transfer's failures, when a root has no shape
    int conversionErrors = 0;    // STL: triangles that gave no face
    // OBJ: the triangles the kernel read, its nodes' coordinates (x, y, z of each in turn) and three
    // node numbers (from 1) a triangle. The shell is a face of its own per triangle, made of its
    // corners alone by our builder: made here of these, it is built once, where handing it over would
    // cost about what building it does.
    std::vector<double> meshNodes;
    std::vector<int32_t> meshTriangles;
};

// The triangles of an OBJ result as the kernel's triangulation; null when there are none, or the
// arrays are no whole nodes and triangles. Node numbers are taken as they come: the shell's builder
// leaves out a triangle that names a node the mesh does not have.
Handle(Poly_Triangulation) CadKernelMesh(const CadKernelResult& result);

// Reads and transfers the file in this process, under the kernel exchange lock, with the kernel's
// console captured into the result. Kernel failures and exceptions come back as a failed result. A
// mesh file is handed to the kernel as the request names it: the readers check it and give the
// kernel's text readers a closed last line first (CheckStlFile, CheckObjFile, LineEndedFile); what
// only the kernel's way of reading an STL file decides is checked here (CheckStlFileForKernel).
CadKernelResult ReadWithKernel(const CadKernelRequest& request);

// Meshes the result's shapes as the display will (MeshCadShapes). The reader program does it before it
// hands the shapes back: every core meshes there, the display then finds the meshes fine enough and
// only converts them, and a kernel crash in the mesher ends only that process, as one in the read does.
void MeshCadKernelShapes(const CadKernelResult& result);

// The request as the program's arguments (after the program's own name), and back; false for
// arguments that are no request.
std::vector<std::string> CadKernelArguments(const CadKernelRequest& request);
bool ParseCadKernelArguments(const std::vector<std::string>& arguments, CadKernelRequest& request);

// The result as bytes (the shapes in the kernel's binary format with their meshes, sharing kept; the
// one shape of a mesh file in a form of its own, MeshShapeBytes.h, where it fits that), and back.
// False, with the result left failed, for bytes that are not one whole result.
void WriteCadKernelResult(const CadKernelResult& result, std::ostream& out,
                          CadKernelFormat format = CadKernelFormat::Step);
bool ReadCadKernelResult(const std::string& bytes, CadKernelResult& result);
