#pragma once

class SceneData;

// Scales the object by ratio about the origin (0, 0, 0), so that an object away from the origin also
// moves away from it; marks it modified. CAD parts get a new shape id; point sets and meshes keep
// their data set's type.
void ScaleObject(SceneData& object, double ratio);
