#pragma once

// What a scene needs of the frame's two cut tool dialogs. The modeless dialogs implement these; the
// scene fills them when a cut starts, keeps them up to date while the widget moves and hides them
// when the cut ends.

#include <memory>

class Scene3D;
class SceneData;

class CutPlaneTool {
  public:
    virtual ~CutPlaneTool() = default;
    // A plane cut of object along axis (0-2) starts, the plane through position on that axis.
    virtual void Setup(Scene3D* scene, const std::shared_ptr<SceneData>& object, int axis,
                       double position) = 0;
    virtual int GetCutAxis() const = 0;
    // Shows where the plane now is on the tool's axis, without raising a change event.
    virtual void ShowCutPosition(double position) = 0;
    virtual void ShowTool(bool show) = 0;
    virtual bool IsToolShown() const = 0;
    // The scene is going: a tool that still holds it (or its object) from the last cut lets go.
    virtual void ReleaseScene(Scene3D* scene) = 0;
};

class CutVolumeTool {
  public:
    virtual ~CutVolumeTool() = default;
    // A volume cut of object starts.
    virtual void Setup(Scene3D* scene, const std::shared_ptr<SceneData>& object) = 0;
    // The box now has these bounds (x min, x max, y min, y max, z min, z max).
    virtual void SetBounds(const double bounds[6]) = 0;
    virtual void ShowTool(bool show) = 0;
    virtual bool IsToolShown() const = 0;
    // The scene is going: a tool that still holds it (or its object) from the last cut lets go.
    virtual void ReleaseScene(Scene3D* scene) = 0;
};
