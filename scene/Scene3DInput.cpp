#include "scene/Scene3D.h"

// Keys and mouse of the 3-D view. The scene's observers are registered from construction on; the key
// sequences, picking clicks and wheel zoom are added here by the view-input work. Until then the
// trackball camera style alone handles the mouse.

void Scene3D::OnChar() {}

void Scene3D::OnMouse(unsigned long) {}
