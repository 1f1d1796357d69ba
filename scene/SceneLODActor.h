#pragma once

#include <vtkLODActor.h>
#include <vtkOpenGLPolyDataMapper.h>

// The lower-detail mappers of a scene actor. They take the main mapper's settings as VTK's own do,
// but without the shader-code accessors of the mapper that VTK 9 deprecated (custom shader code lives
// in the actor's shader property now): VTK's copy calls them on every copy and logs six warnings each
// time.
class SceneLODMapper : public vtkOpenGLPolyDataMapper {
  public:
    static SceneLODMapper* New();
    vtkTypeMacro(SceneLODMapper, vtkOpenGLPolyDataMapper);

    void ShallowCopy(vtkAbstractMapper* mapper) override;

  protected:
    SceneLODMapper() = default;
    ~SceneLODMapper() override = default;

  private:
    SceneLODMapper(const SceneLODMapper&) = delete;
    void operator=(const SceneLODMapper&) = delete;
};

// The level-of-detail actor of the scenes' parts: the same levels as VTK's (a random subset of the
// points while the view moves, then the outline), shown through SceneLODMapper. A level-of-detail actor
// copies its mapper into its levels whenever the mapper changes, which is at every colouring.
class SceneLODActor : public vtkLODActor {
  public:
    static SceneLODActor* New();
    vtkTypeMacro(SceneLODActor, vtkLODActor);

  protected:
    SceneLODActor() = default;
    ~SceneLODActor() override = default;
    void CreateOwnLODs() override;

  private:
    SceneLODActor(const SceneLODActor&) = delete;
    void operator=(const SceneLODActor&) = delete;
};
