#pragma once

#include <wx/object.h>

// The object as a T when it is one (or derives from one), else null. The toolkit's wxDynamicCast
// casts the pointer down before it asks the class, which is undefined for an object of another class;
// this asks the object first.
template <class T>
T* KindOf(wxObject* object) {
    return object && object->IsKindOf(wxCLASSINFO(T)) ? static_cast<T*>(object) : nullptr;
}
