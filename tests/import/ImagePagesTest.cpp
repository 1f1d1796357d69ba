// Images of files as their writers made them, on an image page as the user sees them.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>

#include <vtkImageData.h>
#include <vtkImageViewer2.h>
#include <vtkRenderWindow.h>
#include <vtkRenderer.h>
#include "scene/Scene3D.h"
#include "scene/SceneData.h"
#include "support/TestSupport.h"
#include "ReaderTestSupport.h"
#include "ShownPage.h"

using namespace zeblin::test;

// A segmentation's mask, of one bit a pixel (pydicom-seg-1bit.dcm) or of 8-bit samples of 0 and 1
// (pydicom-mask-8bit.dcm), shows its region white on black: its grey window comes from its own range,
// where an 8-bit picture's 0..255 showed both values black.
TEST(ImagePages, ADicomMaskShowsItsRegionWhiteOnBlack) {
    ZEBLIN_REQUIRE_DISPLAY();
    for (const char* file : {"dicom/pydicom-seg-1bit.dcm", "dicom/pydicom-mask-8bit.dcm"}) {
        SCOPED_TRACE(file);
        MessageRecorder boxes;
        ShownPage page;
        ASSERT_TRUE(page.ready);
        ASSERT_TRUE(page.Open(PeerFixture(file), SceneKind::ImageStack));
        Scene3D* scene = page.scene.get();
        ASSERT_EQ(scene->objects.size(), 1u);
        scene->SelectStep(0, false, 0);
        ASSERT_TRUE(scene->imageViewer);
        scene->imageViewer->GetRenderer()->ResetCamera();
        const auto shown = CaptureWindow(page.view->GetRenderWindow());
        // The region (8 columns by 4 rows of the mask) is white on the black of the rest, twice as
        // wide as it is high.
        int white = 0, x0 = INT_MAX, x1 = -1, y0 = INT_MAX, y1 = -1;
        for (int y = 0; y < shown->GetDimensions()[1]; ++y)
            for (int x = 0; x < shown->GetDimensions()[0]; ++x) {
                const Rgb p = PixelAt(shown, x, y);
                if (p.r < 240 || p.g < 240 || p.b < 240) continue;
                ++white;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
        ASSERT_GT(white, 1000) << "the mask shows no region";
        EXPECT_NEAR(double(x1 - x0 + 1) / double(y1 - y0 + 1), 2.0, 0.5);  // its edges blur
        EXPECT_GT(white, (x1 - x0 + 1) * (y1 - y0 + 1) * 9 / 10);
        EXPECT_TRUE(boxes.Messages().empty());
    }
}
