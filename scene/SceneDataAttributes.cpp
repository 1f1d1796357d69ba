#include <algorithm>
#include <cctype>

#include <vtkDataArray.h>
#include <vtkDoubleArray.h>
#include <vtkFloatArray.h>
#include <vtkIntArray.h>
#include <vtkFieldData.h>
#include <wx/app.h>
#include <wx/intl.h>
#include <wx/thread.h>

#include "base/LogMessages.h"
#include "platform/LargeArrays.h"
#include "scene/Profile.h"
#include "scene/SceneData.h"

namespace {

template <class T>
void CopyStrided(const T* in, int component, int stride, vtkIdType tuples, double* out) {
    for (vtkIdType i = 0; i < tuples; ++i) out[i] = static_cast<double>(in[i * stride + component]);
}

// Component j of every tuple; a straight loop over the values for the common element types, because
// the generic per-value copy of VTK costs more than the reader on large files.
void CopyComponentToDouble(vtkDataArray* source, int component, int stride, vtkIdType tuples, double* out) {
    if (auto* f = vtkFloatArray::FastDownCast(source))
        return CopyStrided(f->GetPointer(0), component, stride, tuples, out);
    if (auto* d = vtkDoubleArray::FastDownCast(source))
        return CopyStrided(d->GetPointer(0), component, stride, tuples, out);
    if (auto* n = vtkIntArray::FastDownCast(source))
        return CopyStrided(n->GetPointer(0), component, stride, tuples, out);
    for (vtkIdType i = 0; i < tuples; ++i) out[i] = source->GetComponent(i, component);
}

}  // namespace

bool SceneData::SplitAttributes(SceneData* object, const std::shared_ptr<Profile>& profile,
                                vtkFieldData* attributes, const std::string& arrayName,
                                const std::string& prefix, int componentCount) {
    if (componentCount <= 1) return true;
    vtkDataArray* source =
        attributes ? vtkDataArray::SafeDownCast(attributes->GetAbstractArray(arrayName.c_str())) : nullptr;
    if (!source) return false;
    // Keeps the source alive while arrays are added and until it is removed by name.
    vtkSmartPointer<vtkDataArray> keep = source;

    static const char* const suffixes[] = {"X", "Y", "Z", "XY", "YZ", "XZ"};
    const int sourceComponents = std::max(1, source->GetNumberOfComponents());
    const vtkIdType tuples = source->GetNumberOfValues() / sourceComponents;
    const int count = std::min({componentCount, 6, sourceComponents});
    for (int j = 0; j < count; ++j) {
        if (!CreateArrayFromArray(source)) {
            PostLogMessage(
                wxString::Format(_("In SceneData::SplitAttributes: Unhandled data type %d for array '%s'."),
                                 source->GetDataType(), wxString::FromUTF8(arrayName)));
            if (wxTheApp && wxThread::IsMain()) wxYieldIfNeeded();
        }
        std::string name = prefix + suffixes[j];
        name[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[0])));

        if (object && profile) {
            if (!object->fieldTable) object->fieldTable = std::make_unique<FieldInfoMap>();
            FieldInfo* field = profile->CreateFieldInfo(name, "float");
            if (!object->fieldTable->emplace(name, field).second) delete field;
        }
        vtkNew<vtkDoubleArray> component;
        component->SetName(name.c_str());
        component->SetNumberOfComponents(1);
        if (!platform::SetLargeTupleCount(component, tuples)) return false;
        CopyComponentToDouble(source, j, sourceComponents, tuples, component->GetPointer(0));
        attributes->AddArray(component);
    }
    attributes->RemoveArray(arrayName.c_str());
    return true;
}
