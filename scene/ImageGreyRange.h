#pragma once

#include <memory>
#include <vector>

#include <vtkSmartPointer.h>

class SceneData;
class vtkImageData;
class vtkImageViewer2;

// The grey range an image-stack page shows its images with: the window and level of its viewer.
struct GreyRange {
    double window = 255, level = 127.5;
};

// 8-bit pictures (grey or colour) show their samples as they are, 0 black to 255 white. Wider and
// floating-point samples (16-bit TIFF and PNG files, 12-bit DICOM, CT values), and the 8-bit grey
// samples of a DICOM file (a segmentation's mask of 0 and 1, an 8-bit scan) are shown from the
// lowest to the highest value of the colour components of every image of the page with the same
// sample type as shown: a window of 0..255 would show 12-bit data almost white, and one range for the
// page keeps the slices of a series alike. The samples themselves are left as they are.
GreyRange ImageGreyRange(vtkImageData* shown, const std::vector<std::shared_ptr<SceneData>>& page);

// Gives the viewer the grey range of the image it shows among the images of the page.
void ApplyImageGreyRange(vtkImageViewer2* viewer, const std::vector<std::shared_ptr<SceneData>>& page);

// What the viewer is given to show a colour image whose samples are wider than 8 bits: the viewer's
// window and level would map the first sample alone to grey. An 8-bit copy of the colours (and of the
// alpha), as the 8-bit version of the picture holds them: unsigned 16-bit samples divided by 257,
// other types over the page's grey range. Null for every other image, which is shown as it is. The
// object keeps its own samples.
vtkSmartPointer<vtkImageData> EightBitColours(vtkImageData* image,
                                              const std::vector<std::shared_ptr<SceneData>>& page);

// Shows image (an object's own) in the viewer, as an image-stack page does when it selects it.
void ShowImageInViewer(vtkImageViewer2* viewer, vtkImageData* image,
                       const std::vector<std::shared_ptr<SceneData>>& page);
