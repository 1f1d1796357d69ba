#!/usr/bin/env bash
# Writes the VTK legacy and XML fixtures into vtk/ with VTK's own writers (Debian's python3-vtk9), the
# program these files are made with: a legacy file of every kind of data set the readers take, in
# ASCII and binary and in the older (4.2) and newer (5.1) cell layouts, and XML poly data and
# unstructured grids in every encoding the XML writers have (inline ASCII and base64, appended raw
# and base64, compressed with zlib, LZ4 and LZMA, 32- and 64-bit block headers).
set -euo pipefail
cd "$(dirname "$0")"
if ! /usr/bin/python3 -c "import vtkmodules" 2>/dev/null; then
  apt-get install -y --no-install-recommends python3-vtk9
fi
rm -rf vtk
mkdir -p vtk
/usr/bin/python3 - <<'PY'
import vtkmodules.all as vtk

def sphere():
    source = vtk.vtkSphereSource()
    source.SetThetaResolution(8)
    source.SetPhiResolution(6)
    source.Update()
    poly = vtk.vtkPolyData()
    poly.DeepCopy(source.GetOutput())
    return poly

def add_arrays(data):
    points, cells = data.GetNumberOfPoints(), data.GetNumberOfCells()
    velocity = vtk.vtkFloatArray()
    velocity.SetName("velocity")
    velocity.SetNumberOfComponents(3)
    temperature = vtk.vtkDoubleArray()
    temperature.SetName("temperature")
    count = vtk.vtkIntArray()
    count.SetName("count")
    for i in range(points):
        velocity.InsertNextTuple3(0.5 * i, -0.25 * i, 1.0)
        temperature.InsertNextValue(20.0 + 0.1 * i)
        count.InsertNextValue(i % 7)
    data.GetPointData().AddArray(velocity)
    data.GetPointData().SetScalars(temperature)
    data.GetPointData().AddArray(count)
    pressure = vtk.vtkFloatArray()
    pressure.SetName("pressure")
    for i in range(cells):
        pressure.InsertNextValue(100.0 + i)
    data.GetCellData().AddArray(pressure)
    run = vtk.vtkIntArray()
    run.SetName("run")
    run.InsertNextValue(7)
    data.GetFieldData().AddArray(run)
    return data

def grid():
    # One each of the common cells, side by side.
    points = vtk.vtkPoints()
    for k in range(2):
        for j in range(2):
            for i in range(4):
                points.InsertNextPoint(i, j, k)
    ugrid = vtk.vtkUnstructuredGrid()
    ugrid.SetPoints(points)
    p = lambda i, j, k: i + 4 * j + 8 * k
    ugrid.InsertNextCell(vtk.VTK_HEXAHEDRON, 8, [p(0, 0, 0), p(1, 0, 0), p(1, 1, 0), p(0, 1, 0),
                                                 p(0, 0, 1), p(1, 0, 1), p(1, 1, 1), p(0, 1, 1)])
    ugrid.InsertNextCell(vtk.VTK_WEDGE, 6, [p(1, 0, 0), p(2, 0, 0), p(1, 1, 0), p(1, 0, 1), p(2, 0, 1), p(1, 1, 1)])
    ugrid.InsertNextCell(vtk.VTK_TETRA, 4, [p(2, 0, 0), p(3, 0, 0), p(2, 1, 0), p(2, 0, 1)])
    ugrid.InsertNextCell(vtk.VTK_QUAD, 4, [p(2, 1, 1), p(3, 1, 1), p(3, 0, 1), p(2, 0, 1)])
    return add_arrays(ugrid)

def image():
    data = vtk.vtkImageData()
    data.SetDimensions(4, 3, 2)
    data.SetSpacing(0.5, 1.0, 2.0)
    data.SetOrigin(1, 2, 3)
    return add_arrays(data)

def structured():
    data = vtk.vtkStructuredGrid()
    data.SetDimensions(4, 3, 2)
    points = vtk.vtkPoints()
    for k in range(2):
        for j in range(3):
            for i in range(4):
                points.InsertNextPoint(i + 0.1 * j, j, k + 0.05 * i)
    data.SetPoints(points)
    return add_arrays(data)

def rectilinear():
    data = vtk.vtkRectilinearGrid()
    data.SetDimensions(4, 3, 2)
    for values, setter in (([0, 1, 2.5, 4], data.SetXCoordinates), ([0, 1, 3], data.SetYCoordinates),
                           ([0, 2], data.SetZCoordinates)):
        array = vtk.vtkDoubleArray()
        for v in values:
            array.InsertNextValue(v)
        setter(array)
    return add_arrays(data)

kinds = {"polydata": (lambda: add_arrays(sphere()), vtk.vtkPolyDataWriter),
         "unstructured": (grid, vtk.vtkUnstructuredGridWriter),
         "structured-points": (image, vtk.vtkStructuredPointsWriter),
         "structured-grid": (structured, vtk.vtkStructuredGridWriter),
         "rectilinear": (rectilinear, vtk.vtkRectilinearGridWriter)}
for name, (make, writer_class) in kinds.items():
    for version in (42, 51):
        for binary in (False, True):
            writer = writer_class()
            writer.SetInputData(make())
            writer.SetFileVersion(version)
            if binary:
                writer.SetFileTypeToBinary()
            writer.SetFileName("vtk/%s-%d-%s.vtk" % (name, version, "binary" if binary else "ascii"))
            assert writer.Write() == 1

def xml(writer_class, data, name):
    modes = [("ascii", "ascii", None, 64), ("base64", "binary", None, 64), ("appended-raw", "appended", None, 64),
             ("appended-base64", "appended-base64", None, 64), ("zlib", "binary", "zlib", 64),
             ("appended-zlib", "appended", "zlib", 64), ("appended-lz4", "appended", "lz4", 64),
             ("appended-lzma", "appended", "lzma", 64), ("appended-zlib-header32", "appended", "zlib", 32)]
    for label, mode, compressor, header in modes:
        writer = writer_class()
        writer.SetInputData(data)
        writer.SetFileName("vtk/%s-%s.%s" % (name, label, "vtp" if name == "polydata" else "vtu"))
        if mode == "ascii":
            writer.SetDataModeToAscii()
        elif mode == "binary":
            writer.SetDataModeToBinary()
        else:
            writer.SetDataModeToAppended()
            writer.SetEncodeAppendedData(mode == "appended-base64")
        if compressor is None:
            writer.SetCompressorTypeToNone()
        elif compressor == "zlib":
            writer.SetCompressorTypeToZLib()
        elif compressor == "lz4":
            writer.SetCompressorTypeToLZ4()
        else:
            writer.SetCompressorTypeToLZMA()
        if header == 32:
            writer.SetHeaderTypeToUInt32()
        assert writer.Write() == 1

xml(vtk.vtkXMLPolyDataWriter, add_arrays(sphere()), "polydata")
xml(vtk.vtkXMLUnstructuredGridWriter, grid(), "unstructured")

with open("vtk/WRITER.txt", "w") as out:
    out.write("Written by VTK %s (Debian's python3-vtk9) with make-vtk.sh.\n" % vtk.vtkVersion.GetVTKVersion())
PY
dpkg-query -W -f='python3-vtk9 ${Version}\n' python3-vtk9 >> vtk/WRITER.txt
ls vtk
