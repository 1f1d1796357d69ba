#include "export/X3dWriter.h"

#include <cerrno>
#include <string>

#include <vtkActor.h>
#include <vtkActorCollection.h>
#include <vtkCamera.h>
#include <vtkCellData.h>
#include <vtkLight.h>
#include <vtkLightCollection.h>
#include <vtkMapper.h>
#include <vtkMatrix4x4.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkPolyDataMapper.h>
#include <vtkPolyDataNormals.h>
#include <vtkProperty.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include <vtkRendererCollection.h>
#include <vtkUnsignedCharArray.h>
#include <vtkX3DExporter.h>

#include "base/ReaderReporter.h"
#include "base/WriteFailure.h"
#include "export/SaveFiles.h"
#include "platform/CNumericLocale.h"

namespace {

// The colours the mapper draws the data in, as plain RGB, and whether they belong to the cells; null
// when it draws the actor's own colour. VTK's exporter maps scalars by itself, and takes a selection
// index of one byte per cell for a colour already, which makes every part black.
vtkSmartPointer<vtkUnsignedCharArray> DrawnColours(vtkMapper* mapper, vtkPolyData* data, bool& cells) {
    cells = false;
    if (!mapper->GetScalarVisibility()) return nullptr;
    int cellFlag = 0;
    vtkAbstractArray* scalars =
        vtkAbstractMapper::GetAbstractScalars(data, mapper->GetScalarMode(), mapper->GetArrayAccessMode(),
                                              mapper->GetArrayId(), mapper->GetArrayName(), cellFlag);
    if (!scalars || cellFlag > 1) return nullptr;
    vtkUnsignedCharArray* rgba = mapper->MapScalars(data, 1.0, cellFlag);
    if (!rgba || rgba->GetNumberOfComponents() < 3) return nullptr;
    auto rgb = vtkSmartPointer<vtkUnsignedCharArray>::New();
    rgb->SetName("Colors");
    rgb->SetNumberOfComponents(3);
    rgb->SetNumberOfTuples(rgba->GetNumberOfTuples());
    const int n = rgba->GetNumberOfComponents();
    for (vtkIdType i = 0; i < rgba->GetNumberOfTuples(); ++i)
        for (int c = 0; c < 3; ++c) rgb->SetValue(3 * i + c, rgba->GetValue(n * i + c));
    cells = cellFlag == 1;
    return rgb;
}

// The actor as an X3D viewer is to show it: the drawn colours as direct colours, normals on its
// surfaces (smooth within 30 degrees, as on screen), and points and lines, which X3D draws unlit in
// their emissive colour, given their colour as that (VTK writes the ambient colour there).
vtkSmartPointer<vtkActor> ViewerActor(vtkActor* actor) {
    vtkMapper* mapper = actor->GetMapper();
    auto* input = mapper ? vtkPolyData::SafeDownCast(mapper->GetInputDataObject(0, 0)) : nullptr;
    if (!input || input->GetNumberOfPoints() == 0) return nullptr;
    auto data = vtkSmartPointer<vtkPolyData>::New();
    data->SetPoints(input->GetPoints());
    data->SetVerts(input->GetVerts());
    data->SetLines(input->GetLines());
    data->SetPolys(input->GetPolys());
    data->SetStrips(input->GetStrips());
    bool cellColours = false;
    vtkSmartPointer<vtkUnsignedCharArray> colours = DrawnColours(mapper, input, cellColours);
    if (colours) {
        vtkDataSetAttributes* owner =
            cellColours ? static_cast<vtkDataSetAttributes*>(data->GetCellData()) : data->GetPointData();
        owner->SetScalars(colours);
    }
    const bool surface = data->GetNumberOfPolys() + data->GetNumberOfStrips() > 0;
    vtkSmartPointer<vtkPolyData> shown = data;
    if (surface && input->GetPointData()->GetNormals()) {
        data->GetPointData()->SetNormals(input->GetPointData()->GetNormals());
    } else if (surface) {
        vtkNew<vtkPolyDataNormals> normals;
        normals->SetInputData(data);
        normals->ConsistencyOff();  // the order of the polygons stays as drawn
        normals->Update();
        shown = normals->GetOutput();
    }
    vtkNew<vtkPolyDataMapper> copy;
    copy->SetInputData(shown);
    copy->SetScalarVisibility(colours != nullptr);
    copy->SetColorModeToDirectScalars();
    if (cellColours)
        copy->SetScalarModeToUseCellData();
    else
        copy->SetScalarModeToUsePointData();
    auto out = vtkSmartPointer<vtkActor>::New();
    out->SetMapper(copy);
    out->GetProperty()->DeepCopy(actor->GetProperty());
    if (!surface) {
        out->GetProperty()->SetAmbient(1);
        out->GetProperty()->SetAmbientColor(actor->GetProperty()->GetColor());
    }
    vtkNew<vtkMatrix4x4> placement;
    actor->GetMatrix(placement);
    out->SetUserMatrix(placement);
    return out;
}

// The scene of the window with its actors as ViewerActor makes them, in a window that is never
// drawn: the page's own actors stay as they are.
vtkSmartPointer<vtkRenderWindow> ViewerScene(vtkRenderWindow* window) {
    auto scene = vtkSmartPointer<vtkRenderWindow>::New();
    scene->SetSize(window->GetSize());
    vtkRendererCollection* renderers = window->GetRenderers();
    renderers->InitTraversal();
    while (vtkRenderer* renderer = renderers->GetNextItem()) {
        vtkNew<vtkRenderer> copy;
        copy->SetBackground(renderer->GetBackground());
        copy->SetActiveCamera(renderer->GetActiveCamera());
        copy->SetLayer(renderer->GetLayer());
        copy->SetViewport(renderer->GetViewport());
        vtkLightCollection* lights = renderer->GetLights();
        lights->InitTraversal();
        while (vtkLight* light = lights->GetNextItem()) copy->AddLight(light);
        copy->AutomaticLightCreationOff();
        vtkActorCollection* actors = renderer->GetActors();
        actors->InitTraversal();
        while (vtkActor* actor = actors->GetNextActor())
            if (actor->GetVisibility())
                if (vtkSmartPointer<vtkActor> shown = ViewerActor(actor)) copy->AddActor(shown);
        scene->AddRenderer(copy);
    }
    return scene;
}

// VTK's XML encoder leaves the closing tag of the document out when the last shape is a point set.
void CloseXmlDocument(std::string& document) {
    const size_t tail = document.size() > 64 ? document.size() - 64 : 0;
    if (document.find("</X3D>", tail) == std::string::npos) document += "\n</X3D>\n";
}

void ShowWriteFailure(ReaderReporter& reporter, const wxString& path, int error) {
    wxString reason = _("Write failed");
    if (error) reason += " (" + ErrnoText(error) + ")";
    reporter.Error(wxString::Format(_("Unable to write '%s': %s."), path, reason));
}

}  // namespace

bool WriteX3dFile(ReaderReporter& reporter, const wxString& path, bool text, vtkRenderWindow* window) {
    std::string document;
    if (window) {
        // The exporter reports no progress: the dialog stays at 0.
        ProgressScope progress(reporter, _("Writing Data"), wxString());
        platform::CNumericLocale numbers;
        vtkSmartPointer<vtkRenderWindow> scene = ViewerScene(window);
        vtkNew<vtkX3DExporter> exporter;
        exporter->SetBinary(text ? 0 : 1);
        // The exporter checks none of its writes to a file: it writes into memory, and the file gets
        // the bytes through a replacement that checks each.
        exporter->SetWriteToOutputString(1);
        exporter->SetRenderWindow(scene);
        exporter->Write();
        if (exporter->GetOutputStringLength() > 0 && exporter->GetOutputString())
            document.assign(exporter->GetOutputString(),
                            static_cast<size_t>(exporter->GetOutputStringLength()));
        if (!document.empty() && text) CloseXmlDocument(document);
    }
    if (document.empty()) {
        ShowWriteFailure(reporter, path, 0);
        return false;
    }
    SaveFiles save;
    int error = 0;
    if (platform::FileReplacement* file = save.Begin(path, error)) {
        wxString failed;
        if (!file->Write(document))
            error = file->Error();
        else if (save.Commit(failed, error) != SaveFiles::Outcome::Written && error == 0)
            error = EIO;
    }
    if (error) {
        ShowWriteFailure(reporter, path, error);
        return false;
    }
    return true;
}
