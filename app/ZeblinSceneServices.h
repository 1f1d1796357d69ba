#pragma once

#include <memory>
#include <vector>

#include "scene/SceneServices.h"

// The scene's operations of the folders above it, each handed to the member of Scene3D or SceneData
// that its subsystem defines. The application registers them when it is made, before any scene.
class ZeblinSceneServices final : public SceneServices {
  public:
    void CancelFileLoad(Scene3D& scene, int generation) override;
    void Animate(Scene3D& scene, bool start, int rotationMode, double degreesPerFrame,
                 double totalDegrees) override;
    void ClearAnimationFrames(Scene3D& scene, bool removeFolder) override;
    void ShowRecordedFrames(Scene3D& scene, bool show) override;
    void EditPartProperties(Scene3D& scene, bool useSelection) override;
    bool ResetPartProperties(Scene3D& scene) override;

    bool IntersectWithBoundingBox(SceneData& object, const double box[6], bool outside) override;
    bool Subtract(const std::vector<std::shared_ptr<SceneData>>& targets,
                  const std::vector<std::shared_ptr<SceneData>>& cutters,
                  const AlgoPrecision& precision) override;
    bool Intersect(const std::vector<std::shared_ptr<SceneData>>& objects,
                   const AlgoPrecision& precision) override;
    bool Union(const std::vector<std::shared_ptr<SceneData>>& objects,
               const AlgoPrecision& precision) override;
    bool RepairShape(SceneData& object, const AlgoPrecision& precision) override;
    bool SplitFaces(SceneData& object, double maxArea) override;
    bool SplitSurface(SceneData& object, double maxAngle) override;
    bool JoinFaces(bool largerRotation, PickedFace& moving, const PickedFace& target, double gap) override;
};
