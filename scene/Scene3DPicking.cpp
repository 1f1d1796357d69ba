// Picking kinds, picks of CAD sub-shapes, mesh cells and data points, and the selection queries.
#include <exception>
#include <map>

#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <GeomLProp_SLProps.hxx>
#include <Geom_Surface.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <vtkAbstractArray.h>
#include <vtkBalloonRepresentation.h>
#include <vtkBalloonWidget.h>
#include <vtkDataArray.h>
#include <vtkExtractCells.h>
#include <vtkExtractSelection.h>
#include <vtkGeometryFilter.h>
#include <vtkIdTypeArray.h>
#include <vtkInformation.h>
#include <vtkLODActor.h>
#include <vtkPointSet.h>
#include <vtkPolyData.h>
#include <vtkProperty.h>
#include <vtkRenderWindowInteractor.h>
#include <vtkSelection.h>
#include <vtkSelectionNode.h>
#include <vtkStringArray.h>
#include <wx/intl.h>
#include <wx/utils.h>

#include "base/Helpers.h"
#include "base/LogMessages.h"
#include "base/AppBase.h"
#include "scene/CadShape.h"
#include "scene/CadShapePicker.h"
#include "scene/CadShapeSource.h"
#include "scene/CadSubShapeExtractor.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

namespace {

// Turns mouse clicks into picked pieces of the scene and answers which objects are active or
// selected. SetPickingMode prepares the picker and highlight objects for one kind of pick, and the
// click handlers depend on it: OnShapePicked gives up without highlightData, OnPointPicked without
// pointPicker. OnShapePicked keeps each piece twice, under its key in pickedCells and as an input
// of highlightData, so both have to change together. OnPointPicked reads the field values at the
// point hit and puts them in the log and a balloon. The FindSceneData queries lead from a picker's
// hit back to the object that owns it.
struct KindInfo {
    const char* messageName;  // in "%s Picking is On."
    const char* pickName;     // in pick messages
    const char* keyName;      // kind name of a pick key
    int index;                // kind number of a pick key
    int selectionMode;        // CadSelectionMode of the CAD picker, -1 for none
};

// Indexed by the numeric value of PickingKind, so the rows must stay in the order of the enum. For
// example, the Face row gives pick keys the index 2 and makes SetPickingMode switch on mode 4
// alone.
const KindInfo kKinds[] = {
    {"", "", "Shape", 4, -1},             // off
    {"Vertex", "Vertex", "Vert", 0, -1},  // cell picker
    {"Edge", "Edge", "Edge", 1, 2},       //
    {"Wire", "Shape", "Shape", 4, -1},    // no picker of its own
    {"Face", "Face", "Face", 2, 4},       //
    {"Shell", "Shell", "Shell", 3, 5},    //
    {"Object", "Shape", "Shape", 4, 0},   // the whole shape
    {"Point", "", "Shape", 4, -1},        // point picker
};

// A value outside the table falls back to row 0, the row for no picking. The bound 8 is written
// out and has to follow the number of rows.
const KindInfo& Kind(PickingKind kind) {
    const int index = static_cast<int>(kind);
    return kKinds[index >= 0 && index < 8 ? index : 0];
}

// The data a part's actor shows: the filtered copy while there is one.
vtkPointSet* ShownData(const SceneData& object) {
    // Point and cell ids from a picker count in the data that is drawn. Once a filter has dropped
    // elements, the same id in dataSet can mean another point or cell.
    if (object.filteredDataSet) return object.filteredDataSet;
    return object.dataSet;
}

// Connects to the output port, so Update here also runs the filter passed in. The smart pointer
// returned takes its reference before the local geometry filter is destroyed, which keeps the
// result alive.
vtkSmartPointer<vtkPolyData> AsPolyData(vtkAlgorithm* source) {
    vtkNew<vtkGeometryFilter> geometry;
    geometry->SetInputConnection(source->GetOutputPort());
    geometry->Update();
    return geometry->GetOutput();
}

// For data that already exists, with no pipeline behind it. Of volume cells only the boundary
// faces come out, which is enough for a highlight.
vtkSmartPointer<vtkPolyData> AsPolyData(vtkDataSet* data) {
    vtkNew<vtkGeometryFilter> geometry;
    geometry->SetInputData(data);
    geometry->Update();
    return geometry->GetOutput();
}

// The outward unit normal of a face at its parameter corner (u min, v min); at a degenerate corner
// (a cone's apex, a sphere's pole) the middle of the parameter range is taken.
bool FaceNormal(const TopoDS_Face& face, double normal[3]) {
    double u0, u1, v0, v1;
    // The range comes from the face and not from its surface: a plane has no end, but a face on it
    // has finite bounds and so a usable corner.
    BRepTools::UVBounds(face, u0, u1, v0, v1);
    Handle(Geom_Surface) surface = BRep_Tool::Surface(face);
    if (surface.IsNull()) return false;
    for (const auto& uv : {std::make_pair(u0, v0), std::make_pair((u0 + u1) / 2, (v0 + v1) / 2)}) {
        // Order 1 is enough, since the normal is the cross product of the two first derivatives.
        // At a cone's apex one of them vanishes, the normal is undefined, and the loop goes on to
        // the middle of the range.
        GeomLProp_SLProps props(surface, uv.first, uv.second, 1, 0.01);
        if (!props.IsNormalDefined()) continue;
        gp_Dir n = props.Normal();
        // The surface knows nothing of how the face is used in its solid. On a reversed face the
        // surface normal points into the material, so it is flipped.
        if (face.Orientation() == TopAbs_REVERSED) n.Reverse();
        // + 0.0 turns a negated zero into 0: the log shows "-1 0 0", not "-1 -0 -0".
        normal[0] = n.X() + 0.0;
        normal[1] = n.Y() + 0.0;
        normal[2] = n.Z() + 0.0;
        return true;
    }
    return false;
}

}  // namespace

// ---- Picking kinds -------------------------------------------------------------------------------

void Scene3D::SetPickingMode(PickingKind kind, bool render, bool quiet) {
    if (kind < PickingKind::PickOff || kind > PickingKind::PickPoint) return;
    // Asking for the current kind again does nothing at all, not even a message. To have the
    // pickers set up anew for changed objects, a caller has to go through another kind, such as
    // PickOff, first.
    if (kind == pickingKind || objects.empty()) return;

    if (kind != PickingKind::PickPoint) {
        if (pointPicker) {
            // activeBalloon is the only record of which balloon is showing, so the balloon must be
            // hidden before the index is reset to -1.
            if (activeBalloon >= 0 && activeBalloon < static_cast<int>(balloonWidgets.size())) {
                if (balloonRepresentations[activeBalloon])
                    balloonRepresentations[activeBalloon]->VisibilityOff();
                if (balloonWidgets[activeBalloon]) balloonWidgets[activeBalloon]->Off();
            }
            activeBalloon = -1;
        }
        pointPicker = nullptr;
    }

    if (pickingKind != PickingKind::PickOff) {
        for (auto& actor : partActors)
            if (actor) actor->GetProperty()->EdgeVisibilityOff();
        // The renderer holds its own reference to the actor. Without RemoveActor the highlight
        // would stay in the scene after the member is cleared. The picked pieces go with it, so
        // picks do not carry over from one kind to the next.
        if (highlightActor) {
            highlightActor->VisibilityOff();
            if (renderer) renderer->RemoveActor(highlightActor);
            highlightActor = nullptr;
            highlightMapper = nullptr;
            highlightData = nullptr;
            highlightedObject.reset();
            pickedCells.clear();
            pickedName.clear();
        }
    }

    for (int i = 0; i < static_cast<int>(objects.size()); ++i)
        if (objects[i]->isSelected) SetPartSelected(i, 0, false);

    switch (kind) {
        case PickingKind::PickVertex:
        case PickingKind::PickEdge:
        case PickingKind::PickFace:
        case PickingKind::PickShell:
        case PickingKind::PickObject: {
            // OnShapePicked uses this as an index into the sub-shapes found under the cursor, so
            // face picking begins with the first of them.
            if (kind == PickingKind::PickFace) subShapeChoice = 0;
            if (!highlightActor) {
                highlightMapper = vtkSmartPointer<vtkPolyDataMapper>::New();
                highlightMapper->ScalarVisibilityOff();
                // The highlight lies on the part's own surface: draw it in front.
                highlightMapper->SetResolveCoincidentTopologyToPolygonOffset();
                // Negative values shift the depth towards the camera. Polygons, lines and points
                // have separate settings, and a highlight can consist of any of the three
                // depending on the kind.
                highlightMapper->SetRelativeCoincidentTopologyPolygonOffsetParameters(-2, -2);
                highlightMapper->SetRelativeCoincidentTopologyLineOffsetParameters(-2, -2);
                highlightMapper->SetRelativeCoincidentTopologyPointOffsetParameter(-2);
                highlightActor = vtkSmartPointer<vtkActor>::New();
                highlightActor->SetMapper(highlightMapper);
                highlightActor->VisibilityOff();
                // Otherwise the next click could hit the highlight instead of the part beneath it,
                // and FindSceneDataOfActor would find no object for that actor.
                highlightActor->PickableOff();
                if (renderer) renderer->AddActor(highlightActor);
                highlightData = vtkSmartPointer<vtkAppendPolyData>::New();
            }
            vtkProperty* property = highlightActor->GetProperty();
            property->SetEdgeVisibility(kind == PickingKind::PickEdge);
            property->SetVertexVisibility(kind == PickingKind::PickVertex);
            const double* colour = profile ? profile->SelectedObjectColor.data() : nullptr;
            const double orange[3] = {1, 0.501961, 0};
            if (!colour) colour = orange;
            property->SetColor(colour[0], colour[1], colour[2]);
            property->SetEdgeColor(colour[0], colour[1], colour[2]);
            property->SetVertexColor(colour[0], colour[1], colour[2]);
            property->SetLineWidth(3);
            double pointSize = profile ? profile->PointSize : 5.0;
            // The first part's actual point size takes precedence over the profile's, so that the
            // five added pixels are relative to what is on screen: parts drawn at 5 get a
            // highlight of 10.
            if (!partActors.empty() && partActors[0])
                pointSize = partActors[0]->GetProperty()->GetPointSize();
            property->SetPointSize(static_cast<float>(pointSize + 5));

            // Vertices are picked with the cell picker even when the scene has CAD shapes.
            // OnShapePicked chooses its branch by the same condition, so the two tests have to be
            // changed together.
            if (kind != PickingKind::PickVertex && hasShapes) {
                shapePicker = vtkSmartPointer<CadShapePicker>::New();
                shapePicker->SetRenderer(renderer);
                if (interactor) interactor->SetPicker(shapePicker);
                const int wanted = Kind(kind).selectionMode;
                for (auto& object : objects) {
                    if (!object->cadShape) continue;
                    shapePicker->RemoveSelectionModes(object->cadShape);
                    // A part that is hidden or has no actor stops here with its modes removed.
                    // This loop gives it none back, so showing the part later takes another change
                    // of kind before the modes are set.
                    if (!object->actor || !object->actor->GetVisibility()) continue;
                    // Each mode is set explicitly, on or off, so nothing remains from the previous
                    // kind. For faces the wanted mode is 4: modes 1, 2, 5 and 0 are switched off
                    // and 4 is switched on.
                    for (int mode : {1, 2, 4, 5, 0})
                        shapePicker->SetSelectionMode(object->cadShape, static_cast<CadSelectionMode>(mode),
                                                      mode == wanted);
                }
                previousPick.Clear();
                currentPick.Clear();
            } else {
                if (!cellPicker) {
                    cellPicker = vtkSmartPointer<vtkCellPicker>::New();
                    cellPicker->PickClippingPlanesOff();
                }
                if (interactor) interactor->SetPicker(cellPicker);
            }
            break;
        }
        case PickingKind::PickOff:
        case PickingKind::PickWire:
            break;
        case PickingKind::PickPoint:
            activeBalloon = -1;
            if (!pointPicker) {
                pointPicker = vtkSmartPointer<vtkCellPicker>::New();
                pointPicker->PickClippingPlanesOff();
                // The tolerance is a fraction of the window's diagonal: in a window of 1200 by 900
                // pixels the diagonal is 1500, so a click may miss a point by about 7 pixels.
                pointPicker->SetTolerance(0.005);
            }
            if (interactor) interactor->SetPicker(pointPicker);
            break;
    }

    // Set only after the work above, which compares against the old kind to decide what has to be
    // taken down.
    pickingKind = kind;
    if (render) Render();
    if (!quiet) {
        if (kind != PickingKind::PickOff)
            PostLogMessage(wxString::Format(_("%s Picking is On."), Kind(kind).messageName));
        else
            PostLogMessage(_("Picking is off."));
    }
}

// ---- Shape and cell picks ------------------------------------------------------------------------

bool Scene3D::OnShapePicked(bool add, bool all) {
    // The mutex is recursive, so a caller that already holds it on this thread does not deadlock.
    // With add the new piece joins the earlier picks, without it the piece replaces them; all
    // takes every sub-shape of the type, or the whole mesh. True means that the highlight was
    // brought up to date and rendered.
    std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
    // Wire picking has no picker and no highlight of its own.
    if (pickingKind < PickingKind::PickVertex || pickingKind > PickingKind::PickObject ||
        pickingKind == PickingKind::PickWire)
        return false;
    if (!interactor || !renderer || !highlightData) return false;
    const int* position = interactor->GetEventPosition();
    const KindInfo& kind = Kind(pickingKind);

    vtkSmartPointer<vtkPolyData> picked;
    std::string key;
    std::shared_ptr<SceneData> object;
    bool madeAll = false;

    if (pickingKind != PickingKind::PickVertex && hasShapes) {
        if (!shapePicker || !shapePicker->Pick(position[0], position[1], 0.0, renderer)) return false;
        std::vector<int64_t> shapeIds = shapePicker->GetPickedShapesIds();
        if (shapeIds.empty()) return false;
        const int64_t shapeId = shapeIds.front();
        object = FindSceneDataOfShape(shapeId);
        if (!object) return false;
        std::shared_ptr<CadShape> shape = object->cadShape;
        vtkSmartPointer<vtkPolyDataAlgorithm> source = object->shapeSource;
        if (!source) {
            auto own = vtkSmartPointer<CadShapeSource>::New();
            own->SetShape(shape);
            source = own;
        }
        // The extractor below receives plain data through SetInputData, which starts no upstream
        // filter. The source therefore has to run here, once for all the pieces cut from it.
        source->Update();

        auto extract = [&](int64_t subId) {
            vtkNew<CadSubShapeExtractor> extractor;
            extractor->SetInputData(source->GetOutput());
            extractor->SetShape(shape);
            extractor->SetData({subId});
            extractor->Update();
            vtkSmartPointer<vtkPolyData> data = extractor->GetOutput();
            return data;
        };

        if (all) {
            // Every face (edge, shell) of the picked shape. The map and the highlight start empty
            // together, so that a later click on one of them unpicks what is shown.
            highlightData->RemoveAllInputs();
            pickedCells.clear();
            pickedName.clear();
            const TopAbs_ShapeEnum type = pickingKind == PickingKind::PickEdge    ? TopAbs_EDGE
                                          : pickingKind == PickingKind::PickShell ? TopAbs_SHELL
                                                                                  : TopAbs_FACE;
            wxBusyCursor busy;
            for (int64_t subId : shape->GetSubIds(1, type)) {
                vtkSmartPointer<vtkPolyData> data = extract(subId);
                std::string subKey = object->MakePickKey(kind.index, kind.keyName, shapeId, subId);
                // A key that is already in the map adds no second input. A duplicate input would
                // stay visible after its one map entry had been unpicked.
                if (pickedCells.emplace(subKey, data).second) highlightData->AddInputData(data);
            }
            highlightedObject = object;
            // picked stays null on this path, so the toggling further down is skipped. The flag
            // tells that apart from a failed pick, and the highlight is still refreshed.
            madeAll = true;
        } else {
            std::vector<int64_t> subIds = shapePicker->GetPickedSubShapesIds(shapeId);
            // 0 stands for the whole shape, both here and in the key. If the picker returns only
            // sub-shape 1, chosen stays 0.
            int64_t chosen = 0;
            // The whole shape (sub-shape 1) is no sub-shape of its own.
            if (subIds.size() > 1 || (subIds.size() == 1 && subIds[0] != 1)) {
                size_t at = 0;
                // A choice outside the list falls back to the first entry. With the ids 7 and 9
                // under the cursor, a choice of 1 takes 9, while 0 or 2 takes 7.
                if (subShapeChoice > 0 && subShapeChoice < static_cast<int>(subIds.size()))
                    at = subShapeChoice;
                chosen = subIds[at];
                key = object->MakePickKey(kind.index, kind.keyName, shapeId, chosen);
                PostLogMessage(wxString::Format("Picked %s subshape %lld.%lld.", kind.pickName,
                                                static_cast<long long>(shapeId),
                                                static_cast<long long>(chosen)));
                picked = extract(chosen);
            } else {
                key = object->MakePickKey(kind.index, kind.keyName, shapeId, 0);
                PostLogMessage(wxString::Format("Picked %s shape %lld.", kind.pickName,
                                                static_cast<long long>(shapeId)));
                picked = vtkSmartPointer<vtkPolyData>::New();
                // The highlight gets a data object of its own that shares the arrays. It can then
                // be added and removed as an input without touching the source's output.
                picked->ShallowCopy(source->GetOutput());
            }

            if (pickingKind == PickingKind::PickFace) {
                // The last two face picks are kept as a pair. They shift on each click that gets
                // here, even one that unpicks the face below, and currentPick stays cleared when
                // no normal is found.
                previousPick = currentPick;
                currentPick.Clear();
                TopoDS_Shape face = chosen > 0 ? shape->GetSubShape(chosen) : shape->GetShape();
                double normal[3];
                if (!face.IsNull() && face.ShapeType() == TopAbs_FACE &&
                    FaceNormal(TopoDS::Face(face), normal)) {
                    PostLogMessage(wxString::Format(_("Normal=%g %g %g"), normal[0], normal[1], normal[2]));
                    // The bounds are those of the displayed mesh, and the centre is the middle of
                    // that box: x from 2 to 6 gives 4. On a curved face this point need not lie on
                    // the surface.
                    picked->GetBounds(currentPick.bounds);
                    for (int i = 0; i < 3; ++i) {
                        currentPick.centre[i] =
                            (currentPick.bounds[2 * i] + currentPick.bounds[2 * i + 1]) / 2;
                        currentPick.normal[i] = normal[i];
                    }
                    currentPick.object = object;
                    currentPick.shapeId = shapeId;
                    currentPick.subShapeId = chosen > 0 ? chosen : -1;
                    currentPick.valid = true;
                }
            }
        }
    } else {
        if (!cellPicker || !cellPicker->Pick(position[0], position[1], 0.0, renderer)) return false;
        object = FindSceneDataOfActor(cellPicker->GetActor());
        if (!object) return false;
        vtkPointSet* data = ShownData(*object);
        const vtkIdType cell = cellPicker->GetCellId();
        // A negative id means that no cell was hit. The upper bound keeps an id that does not
        // belong to the shown data out of the keys and the extraction filters.
        if (cell < 0 || !data || cell >= data->GetNumberOfCells()) return false;
        if (pickingKind == PickingKind::PickVertex) {
            const vtkIdType point = cellPicker->GetPointId();
            if (point < 0 || point >= data->GetNumberOfPoints()) return false;
            key = object->MakePickKey(kind.index, kind.keyName, cell, point);
            PostLogMessage(wxString::Format("Picked Vertex %lld.%lld.", static_cast<long long>(cell),
                                            static_cast<long long>(point)));
            vtkNew<vtkIdTypeArray> ids;
            ids->InsertNextValue(point);
            vtkNew<vtkSelectionNode> node;
            node->SetFieldType(vtkSelectionNode::POINT);
            // The list holds point indices, and the cells around a point are not asked for, so the
            // result is the single point without its neighbourhood.
            node->SetContentType(vtkSelectionNode::INDICES);
            node->SetSelectionList(ids);
            vtkNew<vtkSelection> selection;
            selection->AddNode(node);
            vtkNew<vtkExtractSelection> extract;
            extract->SetInputData(0, data);
            extract->SetInputData(1, selection);
            picked = AsPolyData(extract);
        } else if (all) {
            key = object->MakePickKey(kind.index, kind.keyName, cell, 0);
            PostLogMessage(wxString::Format("Picked All Cells %lld.", static_cast<long long>(cell)));
            picked = AsPolyData(data);
        } else {
            key = object->MakePickKey(kind.index, "Cell", cell, 0);
            PostLogMessage(wxString::Format("Picked Cell %lld.", static_cast<long long>(cell)));
            vtkNew<vtkExtractCells> extract;
            extract->SetInputData(data);
            // Both ends of the range are included, so this is exactly one cell.
            extract->AddCellRange(cell, cell);
            picked = AsPolyData(extract);
        }
    }

    if (picked) {
        // The toggle comes before add is looked at. With A and B picked, a plain click on A
        // removes A and leaves B, while a plain click on C leaves C alone.
        auto found = pickedCells.find(key);
        if (found != pickedCells.end()) {
            // A second click on a picked item unpicks it.
            highlightData->RemoveInputData(found->second);
            // Erased after RemoveInputData, which needs the stored pointer: the data extracted for
            // this click is a new object that highlightData has never been given.
            pickedCells.erase(found);
            pickedName.clear();
        } else {
            if (!add) {
                pickedCells.clear();
                highlightData->RemoveAllInputs();
                highlightedObject = object;
            } else if (!highlightedObject) {
                // When picks are added, highlightedObject remains the object of the first one,
                // even if later pieces belong to other parts.
                highlightedObject = object;
            }
            pickedCells.emplace(key, picked);
            highlightData->AddInputData(picked);
            pickedName = key;
        }
    } else if (!madeAll) {
        return false;
    }

    // With nothing left, the actor is just hidden, and the append filter is not run without
    // inputs. The connection is made anew at the next pick.
    if (!pickedCells.empty()) {
        highlightData->Update();
        highlightMapper->SetInputConnection(highlightData->GetOutputPort());
        highlightMapper->Update();
        highlightActor->VisibilityOn();
    } else {
        highlightActor->VisibilityOff();
    }
    Render();
    return true;
}

// ---- Point picks ---------------------------------------------------------------------------------

bool Scene3D::OnPointPicked() {
    std::lock_guard<std::recursive_mutex> lock(AppBase::AppLock());
    if (!pointPicker || !interactor || !renderer) return false;
    // The old balloon goes before the new pick is tried, so a click that hits nothing leaves no
    // balloon active.
    if (activeBalloon >= 0 && activeBalloon < static_cast<int>(balloonWidgets.size())) {
        if (balloonRepresentations[activeBalloon]) balloonRepresentations[activeBalloon]->VisibilityOff();
        if (balloonWidgets[activeBalloon]) balloonWidgets[activeBalloon]->Off();
    }
    activeBalloon = -1;
    const int* position = interactor->GetEventPosition();
    if (!pointPicker->Pick(position[0], position[1], 0.0, renderer) || !pointPicker->GetActor()) return false;

    std::shared_ptr<SceneData> object;
    int balloon = 0;
    // The steps of a series share one actor, so the actor hit cannot tell which step it shows;
    // currentIndex does, and balloon 0 serves them all. In other scenes the balloon has the index
    // of the part's actor.
    if (sceneKind == SceneKind::TimeSeries) {
        if (currentIndex >= 0 && currentIndex < static_cast<int>(objects.size()))
            object = objects[currentIndex];
    } else {
        object = FindSceneDataOfActor(pointPicker->GetActor());
        for (size_t i = 0; i < partActors.size(); ++i)
            if (partActors[i].GetPointer() == pointPicker->GetActor()) balloon = static_cast<int>(i);
    }
    if (!object) return false;
    vtkPointSet* data = ShownData(*object);
    const vtkIdType point = pointPicker->GetPointId();
    // Stored before the check, so a pick that fails it still overwrites the last id, possibly with
    // -1. Readers have to test the range.
    lastPickedPointId = point;
    if (point < 0 || !data || point >= data->GetNumberOfPoints()) return false;

    pointPicker->GetPickPosition(pickedPosition);
    if (sceneKind == SceneKind::TimeSeries) {
        // Keeps the five latest points, oldest first: with 1 to 5 stored, picking 6 leaves 2 to 6.
        if (pointHistory.size() >= 5) pointHistory.erase(pointHistory.begin());
        pointHistory.push_back(point);
    }

    // Point ids count from 0 but the title counts from 1, so id 41 appears as number 42. A named
    // part of an assembly shows its name instead.
    wxString title;
    if (sceneKind == SceneKind::Assembly && !object->partName.empty())
        title = wxString::Format(_("%s at (%g, %g, %g)"), object->partName, pickedPosition[0],
                                 pickedPosition[1], pickedPosition[2]);
    else
        title = wxString::Format(_("Point #%s at (%g, %g, %g)"),
                                 wxString::FromUTF8(FormatCount(static_cast<long long>(point) + 1)),
                                 pickedPosition[0], pickedPosition[1], pickedPosition[2]);
    wxString balloonText = title, line = title;
    // Length of the balloon's current line, separators not counted. A title of 40 characters and
    // an item of 25 give 65, which is over 60: a line break follows, the count returns to 0, and
    // the next item starts without a comma.
    size_t running = title.length();

    size_t remaining = object->fieldTable ? object->fieldTable->size() : 0;
    if (object->fieldTable) {
        for (const auto& entry : *object->fieldTable) {
            // Counted down for every entry, including the coordinate fields that are not printed.
            // The closing full stop is therefore added even when the last field has nothing to
            // show.
            const bool last = --remaining == 0;
            FieldInfo* field = entry.second.get();
            wxString item;
            if (field && !(field->isX || field->isY || field->isZ)) {
                // The log text wraps on its own, apart from the balloon: a line over 119
                // characters is posted before the next field. The last field never starts a new
                // line, so it stays with the text before it.
                if (!last && line.length() > 119) {
                    PostLogMessage(line);
                    line.clear();
                }
                vtkSmartPointer<vtkAbstractArray> array;
                try {
                    array = object->GetFilteredArray(field);
                } catch (const std::exception&) {
                    // An object may lack a field of the table (a step read without it): no value.
                    array = nullptr;
                }
                const wxString name = wxString::FromUTF8(field->name);
                if (array && point < array->GetNumberOfTuples()) {
                    if (field->dataTypeCode == 7) {
                        auto* strings = vtkStringArray::SafeDownCast(array);
                        if (strings && !strings->GetValue(point).empty())
                            item = wxString::Format(_("%s=%s"), name,
                                                    wxString::FromUTF8(strings->GetValue(point).c_str()));
                    } else if (auto* numbers = vtkDataArray::SafeDownCast(array)) {
                        // Only the first component is shown, also for a vector field.
                        const double value = numbers->GetComponent(point, 0);
                        // A double holds every 32-bit integer exactly, so the cast back loses
                        // nothing. The general format would print 1234567 as 1.23457e+06.
                        if (numbers->GetDataType() == VTK_INT)
                            item = wxString::Format(_("%s=%ld"), name, static_cast<long>(value));
                        else if (numbers->GetDataType() == VTK_UNSIGNED_INT)
                            item = wxString::Format(_("%s=%u"), name, static_cast<unsigned>(value));
                        else
                            item = wxString::Format(_("%s=%g"), name, value);
                    }
                }
                // A missing array, a point beyond its end or an empty string leaves the item
                // empty, and the field is left out of both texts.
                if (!item.empty()) {
                    if (running > 0) balloonText += ", ";
                    balloonText += item;
                    running += item.length();
                    if (!last && running > 60) {
                        balloonText += "\n";
                        running = 0;
                    }
                    line += line.empty() ? wxString("   ") : wxString(", ");
                    line += item;
                }
            }
            if (last) {
                balloonText += ".";
                line += ".";
            }
        }
    }
    if (!line.empty()) PostLogMessage(line);

    if (balloon < static_cast<int>(balloonWidgets.size()) && balloonWidgets[balloon] &&
        balloon < static_cast<int>(balloonRepresentations.size()) && balloonRepresentations[balloon]) {
        vtkBalloonRepresentation* representation = balloonRepresentations[balloon];
        vtkProp* prop = balloon < static_cast<int>(partActors.size()) ? partActors[balloon].GetPointer()
                                                                      : pointPicker->GetActor();
        // Held in a variable because c_str() is used twice below and must stay valid for both
        // calls.
        const std::string text = balloonText.utf8_string();
        balloonWidgets[balloon]->UpdateBalloonString(prop, text.c_str());
        balloonWidgets[balloon]->On();
        representation->SetBalloonText(text.c_str());
        double at[2] = {static_cast<double>(position[0]), static_cast<double>(position[1])};
        // The widget would normally wait for the mouse to hover over the prop. Placing the balloon
        // at the click and making it visible directly shows it at once.
        representation->StartWidgetInteraction(at);
        representation->VisibilityOn();
        // Recorded only when a balloon is really shown; the next pick or change of kind uses it to
        // hide that balloon.
        activeBalloon = balloon;
    }
    return true;
}

// ---- Queries -------------------------------------------------------------------------------------

std::shared_ptr<SceneData> Scene3D::FindSceneDataOfActor(vtkProp* prop) const {
    if (!prop) return nullptr;
    // The steps of a series share one actor: what it shows is the current step.
    if (sceneKind == SceneKind::TimeSeries && currentObject && currentObject->actor.GetPointer() == prop)
        return currentObject;
    // Reached in a series too, when the current step does not show this prop. If several objects
    // share the actor, the first one wins.
    for (const auto& object : objects)
        if (object->actor.GetPointer() == prop) return object;
    return nullptr;
}

// Compares with the ids that the shape picker reports. Null means that no object owns the shape,
// which OnShapePicked treats as a failed pick.
std::shared_ptr<SceneData> Scene3D::FindSceneDataOfShape(int64_t shapeId) const {
    for (const auto& object : objects)
        if (object->cadShape && object->cadShape->GetId() == shapeId) return object;
    return nullptr;
}

// What counts as active depends on the scene: the current step of a series, the selected part of
// an assembly, the first object of an image stack. A chart page has none, and null is also the
// answer for an assembly with no valid selection, so callers must check.
std::shared_ptr<SceneData> Scene3D::GetActiveSceneData() const {
    if (objects.empty()) return nullptr;
    switch (sceneKind) {
        case SceneKind::TimeSeries:
            return currentObject;
        case SceneKind::Assembly:
            if (selectedPart >= 0 && selectedPart < static_cast<int>(objects.size()))
                return objects[selectedPart];
            return nullptr;
        case SceneKind::ImageStack:
            return objects.front();
        case SceneKind::ChartPage:
            break;
    }
    return nullptr;
}

// Gives the indices in ascending order, whatever the order of selection, and replaces what the
// vector held.
void Scene3D::GetSelectedIndices(std::vector<int>& indices) const {
    indices.clear();
    for (int i = 0; i < static_cast<int>(objects.size()); ++i)
        if (objects[i]->isSelected) indices.push_back(i);
}

// Not const, because selectIfSingle may select the lone object as a side effect. The highest
// selectionOrder comes first: parts 0, 2 and 5 with the orders 3, 1 and 2 give 0, 5, 2.
void Scene3D::GetSelectedIndicesInSelectionOrder(std::vector<int>& indices, bool selectIfSingle) {
    indices.clear();
    if (selectIfSingle && objects.size() == 1) {
        if (!objects[0]->isSelected) {
            // The only object: index 0 whatever selectedPart says.
            SetPartSelected(0, 1, true);
        }
        indices.push_back(0);
        return;
    }
    // The map sorts by selectionOrder and is read backwards below. It relies on each selected part
    // having a different order, since emplace keeps only the first part for a given key.
    std::map<int, int> byOrder;
    for (int i = 0; i < static_cast<int>(objects.size()); ++i)
        if (objects[i]->isSelected) byOrder.emplace(objects[i]->selectionOrder, i);
    for (auto it = byOrder.rbegin(); it != byOrder.rend(); ++it) indices.push_back(it->second);
}

// First means the highest selectionOrder, not the lowest index. It passes false so that asking
// does not select a lone object, and returns -1 when nothing is selected.
int Scene3D::GetFirstSelectedIndex() {
    std::vector<int> indices;
    GetSelectedIndicesInSelectionOrder(indices, false);
    return indices.empty() ? -1 : indices.front();
}
