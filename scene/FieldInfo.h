#pragma once

#include <map>
#include <memory>
#include <string>

#include <wx/string.h>

// Orders names without regard to ASCII letter case ("x" and "X" are one key). The locale plays no
// part, so a field table orders and matches the same way under every interface language.
struct FieldNameLess {
    bool operator()(const std::string& a, const std::string& b) const;
};

// Compares two names the same way; negative, zero or positive.
int CompareNoCase(const std::string& a, const std::string& b);

// Describes one data field: a point or cell array of a scene object, or a profile's definition of a
// field of that name. Descriptors live in a field table that owns them.
class FieldInfo {
  public:
    FieldInfo() = default;
    // Throws std::runtime_error for a data type name other than byte, double, float, int, long, short,
    // string, uint or ulong (lower case only).
    FieldInfo(const std::string& name, const std::string& dataTypeName, bool isDiscrete,
              const std::string& lookupTableName, const std::string& contentType);
    FieldInfo(const FieldInfo&) = default;
    FieldInfo& operator=(const FieldInfo&) = default;
    virtual ~FieldInfo() = default;

    // The text charts, the scalar-bar title and the settings show: the display name, else the
    // translated field name (UTF-8).
    std::string GetDisplayName() const;

    std::string name;
    int dataTypeCode = 0;  // 1 byte, 2 double, 3 float, 4 int, 5 long, 6 short, 7 string, 8 uint, 9 ulong
    std::string contentDetail;
    std::string contentType;
    std::string dataType;
    std::string description;
    std::string displayName;
    bool isDiscrete = false;
    bool isInteger = false;
    bool isX = false;
    bool isY = false;
    bool isZ = false;
    std::map<double, wxString> valueLabels;
    std::string lookupTableName;
    double scalarBarMax = 0;
    double scalarBarMin = 0;           // both 0: automatic range
    int scalarBarLabelCount = 0;       // 0 or less: the profile's count
    std::string scalarBarLabelFormat;  // printf conversion without "%"; empty: the profile's
    std::string units;
};

// A field table: field name to the descriptor it owns, names compared without regard to ASCII case.
using FieldInfoMap = std::map<std::string, std::unique_ptr<FieldInfo>, FieldNameLess>;

// A table of copies of the table's descriptors (empty entries stay out).
FieldInfoMap CopyFieldInfoMap(const FieldInfoMap& table);

// The field type name for a VTK array data type, or null for types that make no field (bit, string,
// variant, void).
const char* GetVtkTypeName(int vtkDataType);
