#pragma once

#include <vtkSmartPointer.h>

class vtkImageData;
class vtkRenderWindow;
class wxImage;
class wxString;
class wxWindow;

// What a page's render window shows, as an RGB image of the window's pixel size (rows bottom-up, as
// VTK keeps them). The window is rendered once more from its back buffer with the page's GL context
// current. Null when the window cannot show pixels yet (a page window never shown on screen).
vtkSmartPointer<vtkImageData> CaptureViewImage(vtkRenderWindow* window);

// What the window's back buffer holds once the window-to-image filter has rendered it again, as the
// filter's own RGB output (no copy), for a window that can show pixels: the caller renders first.
vtkSmartPointer<vtkImageData> ReadViewPixels(vtkRenderWindow* window);

// The captured image as the toolkit's image: top row first. An empty image for null or a zero size.
wxImage ViewImageToWxImage(vtkImageData* image);

// Puts what the render window shows on the system clipboard as one bitmap and flushes the
// clipboard, so that a clipboard manager keeps the copy after the program ends. A window without
// pixels, or a clipboard that cannot be opened, copies nothing and says nothing.
void CopyViewToClipboard(vtkRenderWindow* window);

// Asks where a screenshot goes ("Save Screenshot As", the image types the screenshot writer knows, TIFF
// and all files), starting in the folder with no name. The working folder follows a confirmed choice,
// as after every file dialog of the program that asks where to write. Empty for Cancel.
wxString AskScreenshotPath(wxWindow* parent, const wxString& folder);
