/*
 * Forwards every call to the Scene3D or SceneData member of the same name, with the arguments in
 * the same order and the result handed back unchanged. The class has no fields, so nothing carries
 * over from one call to the next. No lock is taken and no exception caught here, so both stay with
 * the caller and the member called.
 */
#include "app/ZeblinSceneServices.h"

#include "scene/Scene3D.h"
#include "scene/SceneData.h"

void ZeblinSceneServices::CancelFileLoad(Scene3D& scene, int generation) {
    scene.CancelFileLoad(generation);
}

// rotationMode is an index into AnimationModes, so 1 is "X-axis Rotation". Nothing is returned: a
// start can leave the scene not playing, so ZeblinFrame::OnPlayAnimation reads interactionState
// afterwards. It stops with false and zeros.
void ZeblinSceneServices::Animate(Scene3D& scene, bool start, int rotationMode, double degreesPerFrame,
                                  double totalDegrees) {
    scene.Animate(start, rotationMode, degreesPerFrame, totalDegrees);
}

void ZeblinSceneServices::ClearAnimationFrames(Scene3D& scene, bool removeFolder) {
    scene.ClearAnimationFrames(removeFolder);
}

void ZeblinSceneServices::ShowRecordedFrames(Scene3D& scene, bool show) {
    scene.ShowRecordedFrames(show);
}

void ZeblinSceneServices::EditPartProperties(Scene3D& scene, bool useSelection) {
    scene.EditPartProperties(useSelection);
}

bool ZeblinSceneServices::ResetPartProperties(Scene3D& scene) {
    return scene.ResetPartProperties();
}

// The 6 in the parameter is not enforced, since an array parameter is a pointer; the caller must
// supply six doubles.
bool ZeblinSceneServices::IntersectWithBoundingBox(SceneData& object, const double box[6], bool outside) {
    return object.IntersectWithBoundingBox(box, outside);
}

// The lists are const but the objects they point to are not, so the operation can change them in
// place.
bool ZeblinSceneServices::Subtract(const std::vector<std::shared_ptr<SceneData>>& targets,
                                   const std::vector<std::shared_ptr<SceneData>>& cutters,
                                   const AlgoPrecision& precision) {
    return SceneData::Subtract(targets, cutters, precision);
}

bool ZeblinSceneServices::Intersect(const std::vector<std::shared_ptr<SceneData>>& objects,
                                    const AlgoPrecision& precision) {
    return SceneData::Intersect(objects, precision);
}

bool ZeblinSceneServices::Union(const std::vector<std::shared_ptr<SceneData>>& objects,
                                const AlgoPrecision& precision) {
    return SceneData::Union(objects, precision);
}

bool ZeblinSceneServices::RepairShape(SceneData& object, const AlgoPrecision& precision) {
    return object.RepairShape(precision);
}

bool ZeblinSceneServices::SplitFaces(SceneData& object, double maxArea) {
    return object.SplitFaces(maxArea);
}

bool ZeblinSceneServices::SplitSurface(SceneData& object, double maxAngle) {
    return object.SplitSurface(maxAngle);
}

// Only moving is open to change through its reference; target is const.
bool ZeblinSceneServices::JoinFaces(bool largerRotation, PickedFace& moving, const PickedFace& target,
                                    double gap) {
    return SceneData::JoinFaces(largerRotation, moving, target, gap);
}
