// The grey range of an image-stack page: 8-bit samples as they are, wider ones over the page's values.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include <vtkDataArray.h>
#include <vtkImageData.h>
#include <vtkPointData.h>
#include <vtkSmartPointer.h>

#include "scene/ImageGreyRange.h"
#include "scene/SceneData.h"

namespace {

// A 2 x 2 image of the given sample type whose components take the given values, pixel by pixel.
vtkSmartPointer<vtkImageData> MakeImage(int type, int components, const std::vector<double>& values) {
    auto image = vtkSmartPointer<vtkImageData>::New();
    image->SetDimensions(2, 2, 1);
    image->AllocateScalars(type, components);
    vtkDataArray* scalars = image->GetPointData()->GetScalars();
    for (vtkIdType i = 0; i < scalars->GetNumberOfValues(); ++i)
        scalars->SetVariantValue(i, values[size_t(i) % values.size()]);
    return image;
}

std::shared_ptr<SceneData> Holding(vtkImageData* image) {
    auto object = std::make_shared<SceneData>(nullptr);
    object->imageData = image;
    return object;
}

}  // namespace

TEST(ImageGreyRange, FollowsTheSamplesOfThePageWiderThanEightBits) {
    struct Case {
        const char* what;
        vtkSmartPointer<vtkImageData> shown;
        std::vector<vtkSmartPointer<vtkImageData>> others;
        double window, level;
    };
    const Case cases[] = {
        {"8-bit grey", MakeImage(VTK_UNSIGNED_CHAR, 1, {10, 20}), {}, 255, 127.5},
        {"12-bit grey", MakeImage(VTK_UNSIGNED_SHORT, 1, {0, 4095}), {}, 4095, 2047.5},
        {"CT values", MakeImage(VTK_FLOAT, 1, {-1024, 3071}), {}, 4095, 1023.5},
        {"one value", MakeImage(VTK_SHORT, 1, {500}), {}, 1, 500},
        // The alpha of 16-bit RGBA is no colour.
        {"16-bit RGBA", MakeImage(VTK_UNSIGNED_SHORT, 4, {1000, 2000, 3000, 65535}), {}, 2000, 2000},
        {"a series",
         MakeImage(VTK_UNSIGNED_SHORT, 1, {100, 200}),
         {MakeImage(VTK_UNSIGNED_SHORT, 1, {50, 150}), MakeImage(VTK_UNSIGNED_SHORT, 1, {180, 900})},
         850,
         475},
        // Images of another sample type are shown in their own range.
        {"a series of mixed types",
         MakeImage(VTK_UNSIGNED_SHORT, 1, {100, 200}),
         {MakeImage(VTK_FLOAT, 1, {-5000, 5000}), MakeImage(VTK_UNSIGNED_CHAR, 1, {0, 255})},
         100,
         150},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<std::shared_ptr<SceneData>> page = {Holding(c.shown)};
        for (const auto& other : c.others) page.push_back(Holding(other));
        const GreyRange grey = ImageGreyRange(c.shown, page);
        EXPECT_DOUBLE_EQ(grey.window, c.window);
        EXPECT_DOUBLE_EQ(grey.level, c.level);
    }
}
