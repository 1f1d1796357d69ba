// Minimal forms of scene operations that the frame calls before their own groups land. Each goes
// when the real one lands.
#include <mutex>

#include <vtkRenderWindowInteractor.h>
#include <wx/intl.h>

#include "base/LogMessages.h"
#include "base/AppBase.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

// stand-in until the part operations land
void Scene3D::JoinFaces(bool) {}

// stand-in until the part operations land
void Scene3D::DeletePart(int, bool) {}
