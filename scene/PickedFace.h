#pragma once

#include <cstdint>
#include <memory>

class SceneData;

// What a scene keeps of a picked CAD face: the join-faces and hollow-solid commands work on the two
// latest face picks.
struct PickedFace {
    double bounds[6] = {0, 0, 0, 0, 0, 0};  // of the face's triangulated display data
    double centre[3] = {0, 0, 0};           // centre of those bounds
    double normal[3] = {0, 0, 0};           // unit normal of the face's surface, outward for the face
    std::shared_ptr<SceneData> object;      // the part that owns the face
    int64_t shapeId = 0;
    int64_t subShapeId = -1;  // -1: the whole shape was taken
    bool valid = false;

    // Back to "no face".
    void Clear() {
        valid = false;
        object.reset();
    }
};
