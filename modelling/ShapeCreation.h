#pragma once

#include <functional>
#include <string>

#include <TopoDS_Shape.hxx>

class SceneData;

// What a primitive's creator hands the common creation frame.
struct ShapeRecipe {
    // Untranslated name of the shape in the failure message ("Box", "Cylinder").
    const char* messageName;
    // The object's kind text on success ("Box", "Plate").
    const char* kind;
    // Builds the shape. A null shape fails with the reason it leaves (empty unless it sets one).
    std::function<TopoDS_Shape(std::string& reason)> build;
    // A flat result keeps the place it was built in and takes no shape id (the scene gives one when
    // it adds the object).
    bool flatKeepsPlace = false;
    // Off: the kernel's console output is neither captured nor logged (the profile solids).
    bool captureKernelOutput = true;
};

// Thrown by a recipe's build for arguments it refuses: the frame shows this message (already
// translated; caption "Error") as it stands, in place of its own.
struct ShapeArgumentError {
    std::string message;  // UTF-8
};

// The frame around every primitive: builds the shape while the calling thread's kernel output is
// captured, makes object a CAD part of it (MakeCadObject), centres it and gives it its id
// (SceneData::FinishNewShape), sets the kind text. A shape without a single face fails with
// "Operation failed". On failure each captured line (blank ones too) goes to the message log, then
// the error box "Create Shape '%s' failed: %s." (caption "Error") names the shape and the reason (the
// kernel's message, a standard exception's text, or "Exception"); the result is false. A success
// logs nothing.
bool CreateShape(SceneData& object, const ShapeRecipe& recipe);

// Shows a repaired or divided shape on the CAD object with a display of its own in the owner scene's
// mode (ReplaceCadShape after dropping the object's display-mode filter): new data set, bounds and
// the owner's next shape id.
void ShowRebuiltShape(SceneData& object, const TopoDS_Shape& shape);

// Inside a catch block: the text of the exception being handled, for a failure message: a kernel
// failure's message (which may be empty), a standard exception's text, or "Exception".
std::string CurrentFailureText();
