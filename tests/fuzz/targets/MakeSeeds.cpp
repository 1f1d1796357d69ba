// Writes the seed inputs of the fuzz targets: small valid files of every format and variant the
// readers take (text and binary, each VTK data set type, compressed and appended XML data), made by
// VTK's own writers where VTK has one, and IGES and STEP files by the CAD kernel's writers. Usage:
// zeblin_fuzz_seeds <seeds folder>
#include <cstdio>
#include <fstream>
#include <string>

#include <sys/stat.h>

#include <vtkBMPWriter.h>
#include <vtkCellArray.h>
#include <vtkDICOMCTGenerator.h>
#include <vtkDICOMMRGenerator.h>
#include <vtkDICOMSCGenerator.h>
#include <vtkDICOMWriter.h>
#include <vtkCellData.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkIdList.h>
#include <vtkImageData.h>
#include <vtkIntArray.h>
#include <vtkJPEGWriter.h>
#include <vtkLookupTable.h>
#include <vtkNew.h>
#include <vtkOBJWriter.h>
#include <vtkPLYWriter.h>
#include <vtkPNGWriter.h>
#include <vtkPointData.h>
#include <vtkPoints.h>
#include <vtkPolyData.h>
#include <vtkPolyDataWriter.h>
#include <vtkRectilinearGrid.h>
#include <vtkRectilinearGridWriter.h>
#include <vtkSTLWriter.h>
#include <vtkSphereSource.h>
#include <vtkTIFFWriter.h>
#include <vtkStructuredGrid.h>
#include <vtkStructuredGridWriter.h>
#include <vtkStructuredPointsWriter.h>
#include <vtkUnsignedCharArray.h>
#include <vtkUnstructuredGrid.h>
#include <vtkUnstructuredGridWriter.h>
#include <vtkXMLImageDataWriter.h>
#include <vtkXMLPolyDataWriter.h>
#include <vtkXMLRectilinearGridWriter.h>
#include <vtkXMLStructuredGridWriter.h>
#include <vtkXMLUnstructuredGridWriter.h>
#include <wx/string.h>

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <gp_Ax2.hxx>

#include "scene/Profile.h"
#include "tests/support/CadFixtures.h"
#include "support/D3plotWriter.h"
#include "support/DemFiles.h"

namespace {

// Builds small models and texts in memory and writes each into the subfolder of root that belongs
// to its fuzz target. main sets root and creates it before anything else, because Folder adds one
// level below it and is called for each file path. Hand-written texts go through WriteText, VTK
// data through the writer templates, and the CAD, profile and DICOM code asks Folder for a path
// and passes that on. The seed functions share nothing but root and build their own data, so their
// order in main is free.
std::string root;

// mkdir makes a single level, so root has to exist by now. The result is ignored on purpose of
// repetition: from the second file of a target on, the folder is there, mkdir fails with "exists",
// and the path is still right.
std::string Folder(const std::string& target) {
    const std::string folder = root + "/" + target;
    mkdir(folder.c_str(), 0755);
    return folder;
}

// Binary mode keeps the bytes as given, which matters for the CRLF texts and the d3plot data. The
// string is written by its length, so zero bytes inside it don't cut the file short. The stream is
// a temporary, so the file is closed when the statement ends, and an older file of that name is
// replaced.
void WriteText(const std::string& target, const std::string& name, const std::string& text) {
    std::ofstream(Folder(target) + "/" + name, std::ios::binary) << text;
}

// A coarse sphere with a point scalar, a point vector and a cell scalar.
vtkSmartPointer<vtkPolyData> Sphere() {
    vtkNew<vtkSphereSource> sphere;
    // With 5 steps around and 4 from pole to pole the sphere has 2 poles and 2 rings of 5, so 12
    // points, and 20 triangles: 5 at each pole and 10 between the rings.
    sphere->SetThetaResolution(5);
    sphere->SetPhiResolution(4);
    sphere->Update();
    // The smart pointer holds its own reference, so the mesh outlives the source, which is deleted
    // at the end of this function.
    vtkSmartPointer<vtkPolyData> poly = sphere->GetOutput();
    vtkNew<vtkFloatArray> temperature;
    temperature->SetName("temperature");
    vtkNew<vtkDoubleArray> velocity;
    velocity->SetName("velocity");
    velocity->SetNumberOfComponents(3);
    // One value a point, as point data requires. Point 2, for example, gets temperature 3 and
    // velocity (2, -2, 1), so negative and fractional numbers reach the files too.
    for (vtkIdType i = 0; i < poly->GetNumberOfPoints(); ++i) {
        temperature->InsertNextValue(static_cast<float>(i) * 1.5f);
        velocity->InsertNextTuple3(i, -i, 0.5 * i);
    }
    poly->GetPointData()->AddArray(temperature);
    poly->GetPointData()->AddArray(velocity);
    vtkNew<vtkIntArray> part;
    part->SetName("part");
    for (vtkIdType c = 0; c < poly->GetNumberOfCells(); ++c) part->InsertNextValue(static_cast<int>(c % 3));
    poly->GetCellData()->AddArray(part);
    return poly;
}

// One tetrahedron, one hexahedron, one wedge and one polyhedron (a pyramid given by its faces).
vtkSmartPointer<vtkUnstructuredGrid> MixedGrid() {
    vtkNew<vtkPoints> points;
    const double xyz[][3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {0, 0, 1},    {1, 0, 1},
                             {1, 1, 1}, {0, 1, 1}, {2, 0, 0}, {2, 1, 0}, {0.5, 0.5, 2}};
    for (const auto& p : xyz) points->InsertNextPoint(p);
    auto grid = vtkSmartPointer<vtkUnstructuredGrid>::New();
    grid->SetPoints(points);
    // The cells share the points of one unit cube: the tetrahedron uses four of its corners, the
    // hexahedron all eight, and the wedge joins the hexahedron at the face 1 2 6 5.
    const vtkIdType tetra[] = {0, 1, 3, 4};
    const vtkIdType hexahedron[] = {0, 1, 2, 3, 4, 5, 6, 7};
    const vtkIdType wedge[] = {1, 8, 2, 5, 9, 6};
    grid->InsertNextCell(VTK_TETRA, 4, tetra);
    grid->InsertNextCell(VTK_HEXAHEDRON, 8, hexahedron);
    grid->InsertNextCell(VTK_WEDGE, 6, wedge);
    // A face list in which each face starts with its own point count: 4 for the base 4 5 6 7, then
    // 3 for each of the four sides that meet at point 10. That makes 5 faces and 21 numbers; a
    // wrong count would shift the reading of all the faces after it.
    const vtkIdType pyramidFaces[] = {4, 4, 5, 6, 7, 3, 4, 5, 10, 3, 5, 6, 10, 3, 6, 7, 10, 3, 7, 4, 10};
    const vtkIdType pyramid[] = {4, 5, 6, 7, 10};
    // The first 5 counts the distinct points in pyramid, the second 5 the faces in pyramidFaces.
    // They are equal by chance of the shape, so a different polyhedron needs both adjusted.
    grid->InsertNextCell(VTK_POLYHEDRON, 5, pyramid, 5, pyramidFaces);
    vtkNew<vtkFloatArray> pressure;
    pressure->SetName("pressure");
    for (vtkIdType i = 0; i < points->GetNumberOfPoints(); ++i) pressure->InsertNextValue(0.25f * i);
    grid->GetPointData()->AddArray(pressure);
    vtkNew<vtkIntArray> material;
    material->SetName("material");
    // The 4 stands for the four cells inserted above and has to grow with them, since cell data
    // needs one value a cell.
    for (int c = 0; c < 4; ++c) material->InsertNextValue(c + 1);
    grid->GetCellData()->AddArray(material);
    return grid;
}

vtkSmartPointer<vtkImageData> Image() {
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(3, 3, 2);
    image->SetSpacing(0.5, 0.5, 1);
    image->AllocateScalars(VTK_FLOAT, 1);
    auto* scalars = static_cast<float*>(image->GetScalarPointer());
    // 18 is 3 x 3 x 2, the points set by SetDimensions. The loop writes straight into the buffer,
    // so the two have to change together or it would leave values unset or run past the end.
    for (int i = 0; i < 18; ++i) scalars[i] = static_cast<float>(i);
    // The scalar array exists only once AllocateScalars has made it, so the name can't be set
    // earlier.
    image->GetPointData()->GetScalars()->SetName("density");
    return image;
}

vtkSmartPointer<vtkRectilinearGrid> Rectilinear() {
    auto grid = vtkSmartPointer<vtkRectilinearGrid>::New();
    // The dimensions have to match the lengths of the three coordinate arrays, 3, 2 and 2, and
    // their product 12 is the length of the level array below. The x steps are uneven, 0.5 and
    // then 1.5, which an image with fixed spacing could not express.
    grid->SetDimensions(3, 2, 2);
    vtkNew<vtkDoubleArray> x, y, z;
    for (double v : {0.0, 0.5, 2.0}) x->InsertNextValue(v);
    for (double v : {0.0, 1.0}) y->InsertNextValue(v);
    for (double v : {-1.0, 1.0}) z->InsertNextValue(v);
    grid->SetXCoordinates(x);
    grid->SetYCoordinates(y);
    grid->SetZCoordinates(z);
    vtkNew<vtkFloatArray> level;
    level->SetName("level");
    for (int i = 0; i < 12; ++i) level->InsertNextValue(static_cast<float>(i % 4));
    grid->GetPointData()->AddArray(level);
    return grid;
}

vtkSmartPointer<vtkStructuredGrid> Structured() {
    auto grid = vtkSmartPointer<vtkStructuredGrid>::New();
    grid->SetDimensions(2, 3, 1);
    vtkNew<vtkPoints> points;
    // VTK expects the points of a structured grid with the first index running fastest, so i is
    // the inner loop. The last point, i = 1 and j = 2, lies at (1, 2.1, 0.4), so the grid is
    // sheared rather than aligned with the axes.
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 2; ++i) points->InsertNextPoint(i, j + 0.1 * i, 0.2 * j);
    grid->SetPoints(points);
    return grid;
}

// A call names the Writer and leaves Data to be deduced from the pointer. Deduction doesn't look
// through a smart pointer, which is why the callers pass Get(). SetFileName copies the path, so
// the temporary string may go away after that line.
template <class Writer, class Data>
void WriteLegacy(const std::string& name, Data* data, bool binary) {
    vtkNew<Writer> writer;
    writer->SetInputData(data);
    writer->SetFileName((Folder("vtk") + "/" + name).c_str());
    if (binary)
        writer->SetFileTypeToBinary();
    else
        writer->SetFileTypeToASCII();
    writer->Write();
}

// The ways a VTK XML file can carry its arrays: as numbers in text, as base64 inside the elements,
// the same after zlib compression, or as plain bytes in one block behind the elements, which the
// arrays refer to by offset.
enum class XmlMode { Ascii, Base64, Compressed, AppendedRaw };

// Works as WriteLegacy does, with the encoding chosen by mode. The "vtp" folder takes the XML
// files of the other data set types as well, so one target covers them all.
template <class Writer, class Data>
void WriteXml(const std::string& name, Data* data, XmlMode mode) {
    vtkNew<Writer> writer;
    writer->SetInputData(data);
    writer->SetFileName((Folder("vtp") + "/" + name).c_str());
    switch (mode) {
        case XmlMode::Ascii:
            writer->SetDataModeToAscii();
            writer->SetCompressorTypeToNone();
            break;
        case XmlMode::Base64:
            writer->SetDataModeToBinary();
            // VTK's XML writers start out with a zlib compressor, so without this line the file
            // would come out compressed, just like the next case.
            writer->SetCompressorTypeToNone();
            break;
        case XmlMode::Compressed:
            writer->SetDataModeToBinary();
            writer->SetCompressorTypeToZLib();
            break;
        case XmlMode::AppendedRaw:
            writer->SetDataModeToAppended();
            // Appended data is base64 by default; switching that off puts the bytes into the file
            // as they are.
            writer->EncodeAppendedDataOff();
            writer->SetCompressorTypeToNone();
            break;
    }
    writer->Write();
}

// One sphere serves all the writers here. The colour array is added to that same object, and only
// after the loop, so the plain PLY and STL files are written before the mesh has colours.
void WriteMeshSeeds() {
    const auto sphere = Sphere();
    for (bool binary : {false, true}) {
        // The same spheres are read as meshes ("stl") and as sewn shapes ("stlshape").
        for (const char* target : {"stl", "stlshape"}) {
            vtkNew<vtkSTLWriter> stl;
            stl->SetInputData(sphere);
            stl->SetFileName(
                (Folder(target) + (binary ? "/sphere-binary.stl" : "/sphere-ascii.stl")).c_str());
            binary ? stl->SetFileTypeToBinary() : stl->SetFileTypeToASCII();
            stl->Write();
        }

        vtkNew<vtkPLYWriter> ply;
        ply->SetInputData(sphere);
        ply->SetFileName((Folder("ply") + (binary ? "/sphere-binary.ply" : "/sphere-ascii.ply")).c_str());
        binary ? ply->SetFileTypeToBinary() : ply->SetFileTypeToASCII();
        ply->Write();
    }
    // Big-endian binary PLY with per-vertex colours.
    vtkNew<vtkUnsignedCharArray> colours;
    // The writer finds the colours by this name, so it has to equal the one given to SetArrayName
    // below. The remainder keeps each component within a byte: point 11, the last of this sphere,
    // gets (110, 128, 145), and a finer sphere would wrap round at 256.
    colours->SetName("RGB");
    colours->SetNumberOfComponents(3);
    for (vtkIdType i = 0; i < sphere->GetNumberOfPoints(); ++i)
        colours->InsertNextTuple3(i * 10 % 256, 128, 255 - i * 10 % 256);
    vtkNew<vtkPLYWriter> ply;
    ply->SetInputData(sphere);
    ply->SetFileName((Folder("ply") + "/coloured-big-endian.ply").c_str());
    ply->SetFileTypeToBinary();
    ply->SetDataByteOrderToBigEndian();
    ply->SetArrayName("RGB");
    ply->SetColorModeToDefault();
    // The writer reads its input during Write, so adding the array after SetInputData is early
    // enough, but it has to happen before the next line.
    sphere->GetPointData()->AddArray(colours);
    ply->Write();

    for (const char* target : {"obj", "objshape"}) {
        vtkNew<vtkOBJWriter> obj;
        obj->SetInputData(sphere);
        obj->SetFileName((Folder(target) + "/sphere.obj").c_str());
        obj->Write();
        // Each corner gives position, texture and normal index, and the square is cut into two
        // triangles along the diagonal from vertex 1 to 3.
        WriteText(target, "square-with-normals-and-texture.obj",
                  "# square\n"
                  "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\n"
                  "vt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\n"
                  "vn 0 0 1\nvn 0 0 1\nvn 0 0 1\nvn 0 0 1\n"
                  "f 1/1/1 2/2/2 3/3/3\nf 1/1/1 3/3/3 4/4/4\n");
    }
    // Negative indices count back from the last vertex read so far. The fifth vertex stands before
    // the second face, so -1 -5 -4 means vertices 5, 1 and 2; moving that vertex line would change
    // the triangle. The first face is a quad with positive indices.
    WriteText("objshape", "quads-and-negative-indices.obj",
              "v 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 0\nf 1 2 3 4\nv 0 0 1\nf -1 -5 -4\n");
    // Corners here have a normal but no texture index, as in 1//1. Lines, points, a smoothing
    // switch and a vertex with a fourth number stand between the faces, and vertex 5 comes after
    // faces that are already complete. No none.mtl is written beside the file, so the reader meets
    // a material library it can't find.
    WriteText("obj", "groups-lines-points.obj",
              "mtllib none.mtl\no first\ng side\nv 0 0 0\nv 1 0 0\nv 1 1 0\nv 0 1 1.5\n"
              "vn 0 0 1\nusemtl red\nf 1//1 2//1 3//1\nf 1//1 3//1 4//1\n"
              "g wire\nl 1 2 3 4 1\np 1 3\ns off\n"
              "v 2 2 2 1.0\nf 2//1 3//1 5//1\n");
}

void WriteVtkSeeds() {
    const auto sphere = Sphere();
    const auto grid = MixedGrid();
    const auto image = Image();
    const auto rectilinear = Rectilinear();
    const auto structured = Structured();
    // Surface and unstructured data are written both as text and as binary; the three grid types
    // below appear as text only.
    for (bool binary : {false, true}) {
        const std::string suffix = binary ? "-binary.vtk" : "-ascii.vtk";
        WriteLegacy<vtkPolyDataWriter>("polydata" + suffix, sphere.Get(), binary);
        WriteLegacy<vtkUnstructuredGridWriter>("unstructured" + suffix, grid.Get(), binary);
    }
    WriteLegacy<vtkStructuredPointsWriter>("structured-points-ascii.vtk", image.Get(), false);
    WriteLegacy<vtkRectilinearGridWriter>("rectilinear-ascii.vtk", rectilinear.Get(), false);
    WriteLegacy<vtkStructuredGridWriter>("structured-ascii.vtk", structured.Get(), false);
    // The second number of LINES and VERTICES counts all the integers that follow: the one line
    // takes 5, its count 4 and four indices, and the two vertices take 2 each, so 4. CELL_DATA is
    // 3 because the line and both vertices are cells. These totals have to be corrected by hand if
    // a cell is added.
    WriteText("vtk", "lines-and-field-data.vtk",
              "# vtk DataFile Version 3.0\nlines\nASCII\nDATASET POLYDATA\n"
              "POINTS 4 float\n0 0 0 1 0 0 1 1 0 0 1 0\n"
              "LINES 1 5\n4 0 1 2 3\n"
              "VERTICES 2 4\n1 0\n1 3\n"
              "POINT_DATA 4\nSCALARS height float 1\nLOOKUP_TABLE default\n0 1 2 3\n"
              "FIELD extra 1\nlabel 1 4 int\n7 8 9 10\n"
              "CELL_DATA 3\nSCALARS kind int 1\nLOOKUP_TABLE default\n1 2 2\n");

    // The same sphere goes through all four encodings, so these files differ only in how the
    // arrays are stored. The other data set types follow with one or two encodings each.
    WriteXml<vtkXMLPolyDataWriter>("sphere-ascii.vtp", sphere.Get(), XmlMode::Ascii);
    WriteXml<vtkXMLPolyDataWriter>("sphere-base64.vtp", sphere.Get(), XmlMode::Base64);
    WriteXml<vtkXMLPolyDataWriter>("sphere-zlib.vtp", sphere.Get(), XmlMode::Compressed);
    WriteXml<vtkXMLPolyDataWriter>("sphere-appended-raw.vtp", sphere.Get(), XmlMode::AppendedRaw);
    WriteXml<vtkXMLUnstructuredGridWriter>("mixed-ascii.vtu", grid.Get(), XmlMode::Ascii);
    WriteXml<vtkXMLUnstructuredGridWriter>("mixed-zlib.vtu", grid.Get(), XmlMode::Compressed);
    WriteXml<vtkXMLImageDataWriter>("image-ascii.vti", image.Get(), XmlMode::Ascii);
    WriteXml<vtkXMLRectilinearGridWriter>("rectilinear-base64.vtr", rectilinear.Get(), XmlMode::Base64);
    WriteXml<vtkXMLStructuredGridWriter>("structured-ascii.vts", structured.Get(), XmlMode::Ascii);
}

void WriteTextSeeds() {
    WriteText("csv", "header-comma.csv",
              "X,Y,Z,Temperature,Name,ID\n"
              "0.0,0.0,0.0,20.5,alpha,1\n1.5,0.0,0.25,21.0,beta,2\n1.5,2.0,0.5,-3e2,gamma,3\n"
              "0,2,0.75,1e-3,delta,4\n");
    // The text opens with the three bytes of the UTF-8 byte order mark, directly in front of the
    // first quoted name. The row 9;10;11;bad puts a word into a column that holds numbers
    // elsewhere.
    WriteText(
        "csv", "semicolon-quoted-crlf-bom.csv",
        "\xEF\xBB\xBF\"x\";\"y\";\"z\";\"value\"\r\n1;2;3;4\r\n5;6;7;8\r\n9;10;11;bad\r\n12;13;14;15\r\n");
    // Without a header the first row is already data, and an empty line separates the third row
    // from the fourth.
    WriteText("csv", "no-header-tabs.csv", "1\t2\t3\n4\t5\t6\n7\t8\t9\n\n10\t11\t12\n");
    // Rows 1 and 5 are whole. Between them row 2 has an empty Z, row 3 a letter for Y and row 4
    // five cells under four names, so good rows stand on both sides of the bad ones.
    WriteText("csv", "error-lines.csv", "X,Y,Z,Count\n1,1,1,3\n2,2,,4\n3,x,3,5\n4,4,4,6,7\n5,5,5,8\n");
    // Names and values in double quotes, as spreadsheets and pandas write them.
    WriteText("csv", "quoted-fields.csv",
              "X;Y;Z;\"Velocity, m/s\";\"Label\"\n\"0.5\";\"-3\";100;\"0.125\";\"probe \"\"1\"\"; inlet\"\n"
              "1;\"-1.75\";101;0.25;\"a;b\" \n");
    // As pandas writes by default: the unnamed index, empty cells, a text column, a quoted text over
    // two lines, and a name with a comma in a ";" file.
    WriteText("csv", "pandas-index-gaps-text.csv",
              ",X,Y,Z,Material,T\n0,0.0,1.5,2.0,steel,20.5\n1,1.0,,2.5,\"PVC, grey\",\n"
              "2,2.0,3.5,,\"oak\nboard\",21.0\n3,,4.5,3.5,copper,22.25\n");
    // The quoted note contains CRLF while the rows end in LF, so a line break doesn't settle where
    // a row ends. The second row has an empty velocity and the last row an empty note after its
    // final separator.
    WriteText("csv", "pandas-semicolon-names.csv",
              "X;Y;Z;Velocity, m/s;Note\n0.0;-0.0;0.0;0.0;inlet\n1.0;-1.0;10.0;;\"probe moved\r\nafter run 2\"\n"
              "2.0;-2.0;20.0;0.5;\n");
    // Decimal commas, as spreadsheets in most of Europe write them, with a date column, a unit after a
    // number and a cell that mixes both separators.
    WriteText("csv", "decimal-comma-dates-units.csv",
              "Time;X;Y;Z;T\n2024-03-01 00:00:10;-4,96;2,955;0;21,5 \xC2\xB0"
              "C\n"
              "2024-03-01 00:00:20;1,25;-0,5;1e-3;22%\n2024-03-01 00:00:30;3,5;4,5;1,5,2;\"2,5\"\n");
    WriteText("txt", "spaces.txt", "0 0 0 1 0 0\n1 0 0 0 1 0\n1 1 0 0 0 1\n0 1 0 1 1 1\n");
    // A header of names as point cloud tools write it, and decimal commas between tabs.
    WriteText("txt", "slashes-header.txt",
              "//X Y Z R G B intensity\n0.5 1 0 255 0 0 0.25\n1.5 2 1 0 255 0 1\n");
    // Besides ordinary values such as 1,5e2, which is 150, the last row has numbers with no digit
    // before the comma, ",5", and none after it, "4,".
    WriteText("txt", "decimal-comma-tabs.txt", "X\tY\tZ\tT\n0,5\t1,25\t-3\t1,5e2\n,5\t2\t3,0\t4,\n");
    // The rows have 3, 2, 7 and 3 cells, so neither the first row nor the longest gives the width
    // of all. The last one adds an exponent, a plus sign and a number that starts with its point.
    WriteText("txt", "tabs-short-rows.txt", "1.5\t2.5\t3.5\n4\t5\n6\t7\t8\t9\t10\t11\t12\n-1e10\t+2\t.5\n");
    WriteText("txt", "commas-crlf.txt", "1,2,3\r\n4,5,6\r\n7,8,9\r\n");
    // The second row has four cells, the second of which contains a tab inside its quotes;
    // splitting at each tab would give five.
    WriteText("txt", "quoted-tabs.txt", "\"0.5\"\t\"-3\"\t\"100\"\n\"1\"\t\"a\tb\"\t2\t3\n");
    // Each record has five cells once the quoted line break is taken as part of its cell. The last
    // one begins and ends with an empty cell.
    WriteText("txt", "commas-gaps-lines.txt", "1,2,3,,\"a\nb\"\n4,,6,7,c\n,8,9,x,\n");
}

void WriteFeSeeds() {
    // The same models serve the mesh form ("fe") and the shape form ("feshape").
    for (const char* target : {"fe", "feshape"}) {
        // Two numbers follow an element's keyword and then its nodes: hexa8 has ten numbers for
        // eight nodes, and "tetra4 2 1 1 2 3 5" uses nodes 1, 2, 3 and 5. One keyword is in
        // capitals, and a comment sits inside another.
        WriteText(target, "cube-comments.fe",
                  "// a unit cube\n/* nested /* comment */ here */\n"
                  "node 1 0 0 0\nnode 2 1 0 0\nnode 3 0 1 0\nnode 4 1 1 0\n"
                  "NODE 5 0 0 1\nnode 6 1 0 1\nnode 7 0 1 1\nnode 8 1 1 1\n"
                  "hexa8 1 1 1 2 3 4 5 6 7 8\ntetra4 2 1 1 2 3 5\nbeam 3 1 1 8\n");
        // The nodes have two coordinates instead of three and form a 3 x 3 square, and the lines
        // end in CRLF. The quad9 uses all nine nodes, while the smaller elements reuse some of
        // them.
        WriteText(target, "flat-shells-crlf.fe",
                  "node 1 0 0\r\nnode 2 1 0\r\nnode 3 2 0\r\nnode 4 0 1\r\nnode 5 1 1\r\nnode 6 2 1\r\n"
                  "node 7 0 2\r\nnode 8 1 2\r\nnode 9 2 2\r\n"
                  "quad9 1 1 1 2 3 4 5 6 7 8 9\r\nshell4 2 1 1 2 4 5\r\ntri3 3 1 5 6 9\r\nrod 4 1 1 9\r\n");
    }
    // The first byte picks the model of the "feout" target: even the cube, odd the flat square.
    WriteText("feout", "cube-two-steps.out",
              "b results of the cube\n\nnode_result, dispx, dispy, dispz, stress, name\n"
              "time/step 1\n1, 0.5, 0.25, 0.125, 10, a\n8, -1, -2, -3, 80, b\n\n"
              "time/step 2\n2 1 2 3 20 c\n7\t1\t2\t3\t70\td\n");
    // The letter "a" is 97, odd, and so picks the square, while the "b" that opens the cube text
    // is 98. Rewording either first line can therefore change the model. The column names mix
    // double quotes, single quotes and none, and the second step gives a value for node 3 only.
    WriteText("feout", "square-crlf.out",
              "a results of the square\r\n\r\n\"node_result\" 'dispx' dispy\r\n"
              "time/step 1\r\n1, 0.5, 0.25\r\n4, 1, 1\r\n\r\ntime/step 2\r\n3, 2, 2\r\n");
}

void WriteProfileSeeds() {
    Profile profile;
    // "Parts" here and "Heat" below are the names under which the two colour tables are added
    // later, so field and table have to be renamed together.
    FieldInfo* field = profile.AddField("Material", "int", true, "Parts", "Other");
    field->valueLabels = {{1, "steel"}, {2, "glass"}};
    field->units = "-";
    profile.AddField("Temperature", "float", false, "Heat", "Other")->displayName = "T";
    vtkNew<vtkLookupTable> parts;
    parts->IndexedLookupOn();
    // The size has to be set before SetTableValue, which writes into existing entries. Build keeps
    // colours that were set by hand, so the three entries survive it; the last one is half
    // transparent.
    parts->SetNumberOfTableValues(3);
    parts->SetTableValue(0, 1, 0, 0, 1);
    parts->SetTableValue(1, 0, 1, 0, 1);
    parts->SetTableValue(2, 0, 0, 1, 0.5);
    parts->Build();
    profile.AddColorTable("Parts", parts);
    vtkNew<vtkLookupTable> heat;
    // The hue runs from blue at 0.66 to red at 0, spread over 16 colours by Build.
    heat->SetHueRange(0.66, 0);
    heat->SetNumberOfTableValues(16);
    heat->Build();
    profile.AddColorTable("Heat", heat);
    Profile::ResetChartColors(profile.chartColors);
    profile.SaveToFile(wxString::FromUTF8(Folder("profile") + "/full.profile"));
    // Holds a single setting, so the reader has to manage without the fields and colour tables
    // that the full profile carries.
    WriteText("profile", "minimal.profile",
              "<?xml version='1.0'?>\n<Profile><General><PointSize>3</PointSize>"
              "</General></Profile>\n");

    // Header and Trailer stand at the top level here, and the fields take their content in
    // different ways: a fixed value, a propvalue, or a choice whose value is a list split by
    // semicolons. The trailer has one empty line element.
    WriteText("export", "openfoam.export",
              "<?xml version=\"1.0\"?>\n<ExportTemplate format=\"OpenFOAM\" autoLoad=\"no\">\n<General "
              "title=\"Run\"><Field name=\"gridSize\" type=\"real\" value=\"0.5\" "
              "prompt=\"y\"/></General>\n<Header><Line><Field value=\"# case\"/><Field name=\"n\" "
              "propvalue=\"NPoints\" type=\"int\"/></Line></Header>\n<Model><Section><Values><Line><Field "
              "name=\"bc\" type=\"choice\" value=\"wall;0;inlet;1\" prompt=\"y\" data-extra=\"type "
              "wall;\"/></Line></Values></Section></Model>\n<Trailer><Line/></Trailer>\n</ExportTemplate>\n");
    // The counterpart with Header and Trailer inside the Section, no XML declaration, no
    // attributes on the root, and the field types bool and file, which the other template lacks.
    WriteText("export", "sections.export",
              "<ExportTemplate><Model><Section><Header><Line><Field name=\"a\" type=\"bool\" "
              "value=\"true\"/></Line></Header><Values><Line><Field name=\"f\" type=\"file\" "
              "prompt=\"y\"/></Line></Values><Trailer/></Section></Model></ExportTemplate>\n");

    // The doubled backslashes are single in the file, so the first rule reads scan_[0-9]+\.csv.
    // Expression and name are parted by a space or a tab, one rule has extra words after the name,
    // and the last two use a repeated group and a character class with a length range.
    WriteText("profilemap", "ProfileMap.dat",
              "# rules: expression, then profile name\n"
              "scan_[0-9]+\\.csv Scans\n"
              ".*\\.(txt|dat)\tText\n"
              "model.*\\.vtk Models extra words\n"
              "(a|b)*c Letters\n"
              "[[:alpha:]]{2,8}\\.stl Short\n");
}

// A box with a round hole through it: planes, a cylinder and circular edges.
TopoDS_Shape DrilledBox() {
    const TopoDS_Shape box = zeblin::test::Box(0, 0, 0, 4, 4, 2);
    // The cylinder starts at z = -1 and is 4 high, so it passes the box, which lies between 0 and
    // 2, by 1 on both sides. Ending exactly on a box face would give the cut coinciding faces to
    // resolve. Radius 1 around (2, 2) leaves a wall of 1 to the sides.
    const TopoDS_Shape drill =
        BRepPrimAPI_MakeCylinder(gp_Ax2(gp_Pnt(2, 2, -1), gp_Dir(0, 0, 1)), 1, 4).Shape();
    return BRepAlgoAPI_Cut(box, drill).Shape();
}

void WriteCadSeeds() {
    using zeblin::test::Box;
    const std::string iges = Folder("iges"), step = Folder("step");
    zeblin::test::WriteIges(iges + "/two-boxes.igs", {Box(0, 0, 0, 1, 1, 1), Box(2, 0, 0, 1, 2, 3)});
    zeblin::test::WriteIges(iges + "/drilled-box.igs", {DrilledBox()});
    zeblin::test::WriteStep(step + "/plain-two-boxes.step", {Box(0, 0, 0, 1, 1, 1), Box(2, 0, 0, 1, 2, 3)});
    // The name has a letter outside ASCII, so the file has to carry encoded text.
    zeblin::test::WriteNamedStep(step + "/named-drilled.step", {{DrilledBox(), "Kühler"}});
    // An assembly of one part placed twice.
    zeblin::test::FixtureDocument document;
    const TDF_Label part = document.AddPart(Box(0, 0, 0, 1, 1, 1), "Bolt");
    // NewShape makes an empty label that becomes an assembly through its components. Both
    // components refer to the label of the one part, so the box is stored once and placed at x = 0
    // and x = 5.
    const TDF_Label assembly = document.tool->NewShape();
    gp_Trsf shift;
    shift.SetTranslation(gp_Vec(5, 0, 0));
    document.tool->AddComponent(assembly, part, TopLoc_Location());
    document.tool->AddComponent(assembly, part, TopLoc_Location(shift));
    // Rebuilds the assembly's compound shape from its components, so it has to come after the last
    // AddComponent and before the document is written.
    document.tool->UpdateAssemblies();
    document.Write(step + "/assembly.step");
}

// LS-DYNA databases of two hexahedra and three states in each word layout, one with a shell part,
// one without accelerations and one ending in the end-of-data word.
void WriteD3plotSeeds() {
    using zeblin::test::D3plotDatabase;
    // A seed is a file name and a change to the default database. The lambdas capture nothing,
    // which is what lets them convert to a plain function pointer.
    struct Seed {
        const char* name;
        void (*change)(D3plotDatabase&);
    };
    const Seed seeds[] = {
        {"hexahedra-4-byte", [](D3plotDatabase&) {}},
        {"hexahedra-8-byte", [](D3plotDatabase& d) { d.wordSize = 8; }},
        {"hexahedra-swapped", [](D3plotDatabase& d) { d.swapBytes = true; }},
        {"hexahedra-end-word", [](D3plotDatabase& d) { d.endMarker = true; }},
        {"hexahedra-no-accelerations", [](D3plotDatabase& d) { d.accelerations = false; }},
        {"hexahedra-and-shell",
         [](D3plotDatabase& d) {
             d.shells = {1, 2, 5, 4, 2};
             d.shellMaterials = 1;
             d.shellOutputFlags[3] = 1;
             d.shellValueCount = 4;
             d.globalCount = 6;
         }},
    };
    for (const Seed& seed : seeds) {
        // A fresh database for each seed keeps a change from carrying over: the swapped file, for
        // instance, has the default word size and not the 8 bytes set by the seed before it.
        D3plotDatabase database = zeblin::test::HexBlockD3plot(2, 1, 1, 3);
        seed.change(database);
        WriteText("d3plot", seed.name, zeblin::test::D3plotBytes(database));
    }
}

}  // namespace

// A small picture of the given components and sample type, a gradient so that every codec has work.
vtkSmartPointer<vtkImageData> Picture(int components, int type) {
    auto image = vtkSmartPointer<vtkImageData>::New();
    // The extent bounds are inclusive, so the picture is 12 x 8 x 1, and the loops below rely on
    // these numbers. The remainder keeps samples from 0 to 255 for the wider types too: x = 11, y
    // = 7, c = 0 gives 430 and is stored as 174.
    image->SetExtent(0, 11, 0, 7, 0, 0);
    image->AllocateScalars(type, components);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 12; ++x)
            for (int c = 0; c < components; ++c)
                image->SetScalarComponentFromDouble(x, y, 0, c, (x * 20 + y * 30 + c * 50) % 256);
    return image;
}

// The image parameter has a fixed type, so the smart pointer returned by Picture converts by
// itself and no Get() is needed. That temporary lives until the call returns, by which time the
// file is written.
template <class Writer>
void WriteImage(const std::string& target, const std::string& name, vtkImageData* image) {
    vtkNew<Writer> writer;
    writer->SetInputData(image);
    writer->SetFileName((Folder(target) + "/" + name).c_str());
    writer->Write();
}

// The 16-bit samples go to PNG and TIFF only, as VTK's JPEG and BMP writers take 8-bit ones.
void WriteImageSeeds() {
    WriteImage<vtkPNGWriter>("png", "grey.png", Picture(1, VTK_UNSIGNED_CHAR));
    WriteImage<vtkPNGWriter>("png", "rgba.png", Picture(4, VTK_UNSIGNED_CHAR));
    WriteImage<vtkPNGWriter>("png", "rgb16.png", Picture(3, VTK_UNSIGNED_SHORT));
    WriteImage<vtkJPEGWriter>("jpeg", "rgb.jpg", Picture(3, VTK_UNSIGNED_CHAR));
    WriteImage<vtkJPEGWriter>("jpeg", "grey.jpg", Picture(1, VTK_UNSIGNED_CHAR));
    WriteImage<vtkBMPWriter>("bmp", "rgb.bmp", Picture(3, VTK_UNSIGNED_CHAR));
    WriteImage<vtkTIFFWriter>("tiff", "rgb.tif", Picture(3, VTK_UNSIGNED_CHAR));
    WriteImage<vtkTIFFWriter>("tiff", "grey16.tif", Picture(1, VTK_UNSIGNED_SHORT));
}

void WriteDemSeeds() {
    zeblin::test::DemSpec small;
    WriteText("dem", "ten.dem", zeblin::test::DemText(small));
    zeblin::test::DemSpec ragged;
    ragged.columns = 6;
    ragged.rows = 5;
    ragged.elevationUnit = 1;
    // Even columns start at row 1 with 5 values and odd ones at row 2 with 4, so the starts differ
    // but each column ends at row 5, the number of rows set above. Changing one of the two
    // functions alone could run a column past it.
    ragged.firstRow = [](int c) { return 1 + c % 2; };
    ragged.length = [](int c) { return 5 - c % 2; };
    WriteText("dem", "ragged.dem", zeblin::test::DemText(ragged));
}

void WriteDicomSeeds() {
    auto write = [](const std::string& name, vtkDICOMGenerator* generator, int slices) {
        vtkSmartPointer<vtkImageData> image = Picture(1, VTK_SHORT);
        image->SetExtent(0, 5, 0, 3, 0, slices - 1);
        // Picture allocated memory for its own 12 x 8 size; after the new extent of 6 x 4 x slices
        // the scalars have to be allocated again, and the loop then fills them all with 0 to 8.
        // The 24 points of one slice become 72 for three.
        image->AllocateScalars(VTK_SHORT, 1);
        for (vtkIdType i = 0; i < image->GetNumberOfPoints(); ++i)
            static_cast<short*>(image->GetScalarPointer())[i] = static_cast<short>(i % 9);
        vtkNew<vtkDICOMWriter> writer;
        writer->SetGenerator(generator);
        // A single slice keeps the writer's two-dimensional default. For several, the generator
        // has to describe frames and the writer has to treat the file as a volume, so that the
        // slices end up in one file instead of one file each.
        if (slices > 1) {
            generator->MultiFrameOn();
            writer->SetFileDimensionality(3);
        }
        writer->SetInputData(image);
        writer->SetFileName((Folder("dcm") + "/" + name).c_str());
        writer->Write();
    };
    vtkNew<vtkDICOMCTGenerator> ct;
    vtkNew<vtkDICOMMRGenerator> mr;
    vtkNew<vtkDICOMSCGenerator> sc;
    write("ct.dcm", ct, 1);
    write("mr.dcm", mr, 1);
    write("frames.dcm", sc, 3);
}

// Takes exactly one argument, the folder, and returns 2 with a usage line otherwise. Only the last
// level of the path is created, so its parent has to exist.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seeds folder>\n", argv[0]);
        return 2;
    }
    root = argv[1];
    mkdir(root.c_str(), 0755);
    WriteMeshSeeds();
    WriteVtkSeeds();
    WriteTextSeeds();
    WriteFeSeeds();
    WriteProfileSeeds();
    WriteCadSeeds();
    WriteD3plotSeeds();
    WriteImageSeeds();
    WriteDemSeeds();
    WriteDicomSeeds();
    return 0;
}
