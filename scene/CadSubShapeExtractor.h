#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include <vtkPolyDataAlgorithm.h>

class CadShape;

// The cells of given sub-shapes, out of a CadShapeSource output, as poly data of their own (only the
// points they use), for highlighting a picked face, edge or vertex.
//
// A face, edge or vertex id selects the cells of that id. With the shape set, the id of a larger
// sub-shape (wire, shell, solid, compound, the whole shape) selects the faces and edges inside it.
class CadSubShapeExtractor : public vtkPolyDataAlgorithm {
  public:
    static CadSubShapeExtractor* New();
    vtkTypeMacro(CadSubShapeExtractor, vtkPolyDataAlgorithm);

    void SetData(const std::vector<int64_t>& subShapeIds);
    const std::vector<int64_t>& GetData() const { return ids_; }
    void SetShape(const std::shared_ptr<CadShape>& shape);

  protected:
    CadSubShapeExtractor() = default;
    ~CadSubShapeExtractor() override = default;
    int RequestData(vtkInformation*, vtkInformationVector**, vtkInformationVector*) override;

  private:
    CadSubShapeExtractor(const CadSubShapeExtractor&) = delete;
    void operator=(const CadSubShapeExtractor&) = delete;

    std::vector<int64_t> ids_;
    std::shared_ptr<CadShape> shape_;
};
