#include "modelling/PointCloudGrid.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <vtkAppendPolyData.h>
#include <vtkCellArray.h>
#include <vtkCleanPolyData.h>
#include <vtkFeatureEdges.h>
#include <vtkImageData.h>
#include <vtkImageStencil.h>
#include <vtkImageStencilData.h>
#include <vtkLinearExtrusionFilter.h>
#include <vtkNew.h>
#include <vtkPolyData.h>
#include <vtkPolyDataToImageStencil.h>

#include "scene/SceneData.h"

bool CountPointCloudVoxels(const double box[6], double spacing, int counts[3], int64_t* total) {
    int64_t product = 1;
    for (int axis = 0; axis < 3; ++axis) {
        const double count = std::ceil((box[2 * axis + 1] - box[2 * axis]) / spacing);
        // Negated so that NaN fails too.
        if (!(count >= 0 && count <= static_cast<double>(MaxPointCloudVoxels))) return false;
        counts[axis] = static_cast<int>(count);
        product *= counts[axis];
        if (product > MaxPointCloudVoxels) return false;
    }
    *total = product;
    return true;
}

namespace {

// The axis a part's bounds have no extent on (z first, as flat plates lie in x-y), or -1.
int FlatAxis(const double bounds[6]) {
    for (int axis : {2, 0, 1})
        if (bounds[2 * axis] == bounds[2 * axis + 1]) return axis;
    return -1;
}

void AppendNumber(std::string& text, double value, std::chars_format format) {
    char buffer[400];  // "%f" of the largest double has 309 digits before the point
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, format, 6);
    text.append(buffer, result.ptr);
}

}  // namespace

void AppendShortNumber(std::string& text, double value) {
    AppendNumber(text, value, std::chars_format::general);
}

void AppendFixedNumber(std::string& text, double value) {
    AppendNumber(text, value, std::chars_format::fixed);
}

// The parts as one surface: a part flat on an axis is extruded by one point size along it so that
// it encloses voxels; coincident points are merged so that the faces of a part close up.
vtkSmartPointer<vtkPolyData> MergePointCloudParts(const std::vector<std::shared_ptr<SceneData>>& parts,
                                                  double s, bool* extruded) {
    vtkNew<vtkAppendPolyData> append;
    *extruded = false;
    for (const auto& part : parts) {
        auto* poly = part ? vtkPolyData::SafeDownCast(part->dataSet) : nullptr;
        if (!poly) continue;
        double bounds[6];
        poly->GetBounds(bounds);
        const int flat = FlatAxis(bounds);
        if (flat < 0) {
            append->AddInputData(poly);
            continue;
        }
        vtkNew<vtkLinearExtrusionFilter> extrusion;
        extrusion->SetInputData(poly);
        double vector[3] = {0, 0, 0};
        vector[flat] = 1;
        extrusion->SetVector(vector);
        extrusion->SetScaleFactor(s);
        extrusion->Update();
        auto output = vtkSmartPointer<vtkPolyData>::New();
        output->ShallowCopy(extrusion->GetOutput());
        append->AddInputData(output);
        *extruded = true;
    }
    auto merged = vtkSmartPointer<vtkPolyData>::New();
    if (append->GetNumberOfInputConnections(0) == 0) return merged;
    append->Update();
    vtkNew<vtkCleanPolyData> clean;
    clean->SetInputConnection(append->GetOutputPort());
    clean->Update();
    merged->ShallowCopy(clean->GetOutput());
    return merged;
}

std::vector<vtkSmartPointer<vtkPolyData>> ClosedPointCloudParts(
    const std::vector<std::shared_ptr<SceneData>>& parts) {
    std::vector<vtkSmartPointer<vtkPolyData>> closed;
    for (const auto& part : parts) {
        auto* poly = part ? vtkPolyData::SafeDownCast(part->dataSet) : nullptr;
        if (!poly || !poly->GetPolys() || poly->GetNumberOfPolys() == 0) continue;
        double bounds[6];
        poly->GetBounds(bounds);
        if (FlatAxis(bounds) >= 0) continue;
        // The faces alone: the drawn edges of a CAD part would count as open edges.
        vtkNew<vtkPolyData> faces;
        faces->SetPoints(poly->GetPoints());
        faces->SetPolys(poly->GetPolys());
        vtkNew<vtkCleanPolyData> clean;
        clean->SetInputData(faces);
        clean->Update();
        vtkNew<vtkFeatureEdges> edges;
        edges->SetInputConnection(clean->GetOutputPort());
        edges->BoundaryEdgesOn();
        edges->NonManifoldEdgesOn();
        edges->FeatureEdgesOff();
        edges->ManifoldEdgesOff();
        edges->Update();
        if (edges->GetOutput()->GetNumberOfCells() != 0) continue;
        auto surface = vtkSmartPointer<vtkPolyData>::New();
        surface->ShallowCopy(clean->GetOutput());
        closed.push_back(surface);
    }
    return closed;
}

namespace {

vtkSmartPointer<vtkImageStencilData> StencilOf(vtkPolyData* surface, vtkImageData* grid) {
    vtkNew<vtkPolyDataToImageStencil> stencil;
    stencil->SetInputData(surface);
    stencil->SetOutputOrigin(grid->GetOrigin());
    stencil->SetOutputSpacing(grid->GetSpacing());
    stencil->SetOutputWholeExtent(grid->GetExtent());
    stencil->SetTolerance(0);
    stencil->Update();
    vtkSmartPointer<vtkImageStencilData> data = stencil->GetOutput();
    return data;
}

}  // namespace

// 255 for the voxels whose centres lie inside the merged surface or inside any closed part, 0
// elsewhere. The merged surface alone counts a voxel inside two nested parts as outside.
vtkSmartPointer<vtkImageData> VoxelisePointCloud(vtkPolyData* surface,
                                                 const std::vector<vtkSmartPointer<vtkPolyData>>& closedParts,
                                                 const double gridBox[6], double s, const int n[3]) {
    auto grid = vtkSmartPointer<vtkImageData>::New();
    grid->SetSpacing(s, s, s);
    grid->SetOrigin(gridBox[0] + s / 2, gridBox[2] + s / 2, gridBox[4] + s / 2);
    grid->SetExtent(0, n[0] - 1, 0, n[1] - 1, 0, n[2] - 1);
    grid->AllocateScalars(VTK_UNSIGNED_CHAR, 1);
    auto* scalars = static_cast<unsigned char*>(grid->GetScalarPointer());
    std::fill(scalars, scalars + static_cast<size_t>(n[0]) * n[1] * n[2], static_cast<unsigned char>(255));
    vtkSmartPointer<vtkImageStencilData> inside = StencilOf(surface, grid);
    for (const auto& part : closedParts) inside->Add(StencilOf(part, grid));
    vtkNew<vtkImageStencil> cut;
    cut->SetInputData(grid);
    cut->SetStencilData(inside);
    cut->ReverseStencilOff();
    cut->SetBackgroundColor(0, 0, 0, 0);
    cut->SetEnableSMP(true);
    cut->Update();
    auto result = vtkSmartPointer<vtkImageData>::New();
    result->ShallowCopy(cut->GetOutput());
    return result;
}
