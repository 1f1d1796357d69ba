// Object > Insert Object: the primitive shapes. Each command asks for the parameters, builds the
// shape on a new object of the current scene and adds it named after its kind and the scene's
// counter for that kind ("Box1", "Torus2").
#include <memory>

#include <wx/utils.h>

#include "app/ZeblinFrame.h"
#include "modelling/PrimitiveDialogs.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

namespace {

// Shows the dialog; after OK creates the object with create(dialog, object) and, when that
// succeeded, names and adds it. Nothing without a scene; a cancelled dialog or a failed creator (which
// showed its own box) leaves the scene and its counters as they were.
template <class Dialog, class Creator>
void InsertPrimitive(wxWindow* parent, Scene3D* scene, const wxString& title, int Scene3D::*counter,
                     const char* nameFormat, Creator create) {
    if (!scene) return;
    Dialog dialog;
    dialog.Create(parent, title);
    if (dialog.ShowModal() != wxID_OK) return;

    wxBusyCursor busy;
    auto object = std::make_shared<SceneData>(scene);
    if (!create(dialog, *object)) return;
    // Picking ends (with its log line) and the new part comes in unselected: the parts selected
    // before keep their selection.
    scene->SetPickingMode(PickingKind::PickOff, false, false);
    // The source file names the part: the page's tree item, its tab and Save Assembly As take it.
    const wxString name = wxString::Format(nameFormat, ++(scene->*counter));
    object->sourceFile = scene->sceneFolder;
    object->sourceFile.SetName(name);
    object->sourceFile.ClearExt();
    object->partName = name;
    scene->AddSceneData(object, false);
}

}  // namespace

void ZeblinFrame::OnInsertBox(wxCommandEvent&) {
    InsertPrimitive<CreateBoxDialog>(this, GetCurrentScene(), _("Create Box"), &Scene3D::boxCounter, "Box%d",
                                     [](CreateBoxDialog& d, SceneData& object) {
                                         return object.CreateBox(d.openFaces, d.width, d.height, d.depth,
                                                                 d.wallThickness);
                                     });
}

void ZeblinFrame::OnInsertSolidPlate(wxCommandEvent&) {
    InsertPrimitive<CreateSolidBoxDialog>(this, GetCurrentScene(), _("Create Solid Plate"),
                                          &Scene3D::plateCounter, "Plate%d",
                                          [](CreateSolidBoxDialog& d, SceneData& object) {
                                              return object.CreatePlate(d.width, d.height, d.depth);
                                          });
}

void ZeblinFrame::OnInsertWedge(wxCommandEvent&) {
    InsertPrimitive<CreateWedgeDialog>(this, GetCurrentScene(), _("Create Wedge"), &Scene3D::wedgeCounter,
                                       "Wedge%d", [](CreateWedgeDialog& d, SceneData& object) {
                                           return object.CreateWedge(d.width, d.height, d.depth, d.xMin,
                                                                     d.zMin, d.xMax, d.zMax);
                                       });
}

void ZeblinFrame::OnInsertCone(wxCommandEvent&) {
    InsertPrimitive<CreateConeDialog>(
        this, GetCurrentScene(), _("Create Cone/Frustum"), &Scene3D::coneCounter, "Cone%d",
        [](CreateConeDialog& d, SceneData& object) {
            return object.CreateCone(d.baseRadius, d.topRadius, d.height, d.thickness);
        });
}

void ZeblinFrame::OnInsertSolidDisk(wxCommandEvent&) {
    InsertPrimitive<CreateSolidDiskDialog>(
        this, GetCurrentScene(), _("Create Solid Disk"), &Scene3D::diskCounter, "Disk%d",
        [](CreateSolidDiskDialog& d, SceneData& object) { return object.CreateDisk(d.radius, d.depth); });
}

void ZeblinFrame::OnInsertPipe(wxCommandEvent&) {
    InsertPrimitive<CreatePipeDialog>(this, GetCurrentScene(), _("Create Pipe"), &Scene3D::pipeCounter,
                                      "Pipe%d", [](CreatePipeDialog& d, SceneData& object) {
                                          return object.CreatePipe(d.innerRadius, d.outerRadius, d.length,
                                                                   d.frontCapThickness, d.rearCapThickness);
                                      });
}

void ZeblinFrame::OnInsertTorus(wxCommandEvent&) {
    InsertPrimitive<CreateTorusDialog>(this, GetCurrentScene(), _("Create Torus"), &Scene3D::torusCounter,
                                       "Torus%d", [](CreateTorusDialog& d, SceneData& object) {
                                           return object.CreateTorus(d.torusRadius, d.tubeInnerRadius,
                                                                     d.tubeOuterRadius, d.angle, d.tubeAngle1,
                                                                     d.tubeAngle2);
                                       });
}

void ZeblinFrame::OnInsertSphere(wxCommandEvent&) {
    InsertPrimitive<CreateSphereDialog>(this, GetCurrentScene(), _("Create Sphere"), &Scene3D::sphereCounter,
                                        "Sphere%d", [](CreateSphereDialog& d, SceneData& object) {
                                            return object.CreateSphere(d.innerRadius, d.outerRadius, d.angle);
                                        });
}
