#pragma once

// The box of one accepted volume cut, kept on the scene's second undo list so that undoing the cut
// can drop it again.
class EditActionCutParams {
  public:
    EditActionCutParams() = default;
    EditActionCutParams(const double bounds[6], bool outside) : keepOutside(outside) {
        for (int i = 0; i < 6; ++i) box[i] = bounds[i];
    }
    EditActionCutParams(const EditActionCutParams&) = default;
    EditActionCutParams& operator=(const EditActionCutParams&) = default;
    virtual ~EditActionCutParams() = default;

    double box[6] = {0, 0, 0, 0, 0, 0};  // x min, x max, y min, y max, z min, z max
    bool keepOutside = false;
};
