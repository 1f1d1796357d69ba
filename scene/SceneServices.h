#pragma once

#include <memory>
#include <vector>

class Scene3D;
class SceneData;
struct AlgoPrecision;
struct PickedFace;

// The operations of a scene and of its objects that the folders above this one define: loading in
// import/, playing and recording in views/, part properties in export/, modelling in modelling/. The
// scene reaches them only through the services registered at start, so this folder links without
// those above it. Where none are registered (the scene on its own), each does nothing and reports
// failure: what they would act on (a load, an animation, a part dialog) cannot exist there.
// Each forwards to the member of the same name of Scene3D or SceneData, declared in their headers.
class SceneServices {
  public:
    virtual ~SceneServices() = default;

    // ---- Scene3D (import/, views/, export/)
    virtual void CancelFileLoad(Scene3D& /*scene*/, int /*generation*/) {}
    virtual void Animate(Scene3D& /*scene*/, bool /*start*/, int /*rotationMode*/, double /*degreesPerFrame*/,
                         double /*totalDegrees*/) {}
    virtual void ClearAnimationFrames(Scene3D& /*scene*/, bool /*removeFolder*/) {}
    virtual void ShowRecordedFrames(Scene3D& /*scene*/, bool /*show*/) {}
    virtual void EditPartProperties(Scene3D& /*scene*/, bool /*useSelection*/) {}
    virtual bool ResetPartProperties(Scene3D& /*scene*/) { return false; }

    // ---- SceneData (modelling/)
    virtual bool IntersectWithBoundingBox(SceneData& /*object*/, const double /*box*/[6], bool /*outside*/) {
        return false;
    }
    virtual bool Subtract(const std::vector<std::shared_ptr<SceneData>>& /*targets*/,
                          const std::vector<std::shared_ptr<SceneData>>& /*cutters*/,
                          const AlgoPrecision& /*precision*/) {
        return false;
    }
    virtual bool Intersect(const std::vector<std::shared_ptr<SceneData>>& /*objects*/,
                           const AlgoPrecision& /*precision*/) {
        return false;
    }
    virtual bool Union(const std::vector<std::shared_ptr<SceneData>>& /*objects*/,
                       const AlgoPrecision& /*precision*/) {
        return false;
    }
    virtual bool RepairShape(SceneData& /*object*/, const AlgoPrecision& /*precision*/) { return false; }
    virtual bool SplitFaces(SceneData& /*object*/, double /*maxArea*/) { return false; }
    virtual bool SplitSurface(SceneData& /*object*/, double /*maxAngle*/) { return false; }
    virtual bool JoinFaces(bool /*largerRotation*/, PickedFace& /*moving*/, const PickedFace& /*target*/,
                           double /*gap*/) {
        return false;
    }

    // The services registered last, else the defaults above. Any thread.
    static SceneServices& Current();
    // Makes services current and returns those it replaces (null for the defaults). Once at start, on
    // the GUI thread, before any scene exists: scenes and their loader threads read them unlocked.
    static std::unique_ptr<SceneServices> Register(std::unique_ptr<SceneServices> services);
};
