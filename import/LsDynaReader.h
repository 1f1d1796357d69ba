#pragma once

#include <memory>

class Profile;
class Scene3D;
class SceneData;
class vtkPolyData;

// LS-DYNA result databases are read by VTK's reader in the VTK reader program (import/LsDynaRead.h),
// which hands back the surface of every state; ReadLsDynaD3plot (import/Readers.h) turns each into one
// object.

// Makes the object of one state from its surface (MakeLsDynaSurface): the point arrays "Deflected
// Coordinates" and "Deflection" go, "Acceleration" and "Velocity" are split into A and V fields of the
// model's dimensionality (at most their own components), and the numeric cell arrays, "Material"
// among them, become fields (split when they have several components). Bounds and point count are
// set.
std::shared_ptr<SceneData> MakeLsDynaState(Scene3D* scene, vtkPolyData* surface, int dimensionality,
                                           const std::shared_ptr<Profile>& profile);
