/*
 * Builds the built-in profile and serves its two maps, colour tables and field definitions. The
 * constructor stores the default tables under names beginning with "_", then adds the fields,
 * which refer to a table by name only, so a table can be replaced without touching the fields that
 * use it. Snapshot takes the edit lock and copies settings, fields and tables into a separate
 * object. The adding and finding methods take no lock, so a caller that changes a shared profile
 * holds LockForEdit meanwhile.
 */
#include "scene/Profile.h"

#include <vtkColorSeries.h>
#include <vtkNamedColors.h>
#include <vtkNew.h>

namespace {

// The above-range and below-range colours show only in a table that also switches them on, as
// MakeDefaultScalarTable does. One buffer serves all three, since each setter copies the four
// values.
void SetSpecialColors(vtkLookupTable* table) {
    vtkNew<vtkNamedColors> named;
    double rgba[4];
    named->GetColor("DeepPink", rgba);
    table->SetAboveRangeColor(rgba);
    named->GetColor("Pink", rgba);
    table->SetBelowRangeColor(rgba);
    named->GetColor("LightPink", rgba);
    table->SetNanColor(rgba);
}

vtkSmartPointer<vtkLookupTable> MakeSet1Table() {
    vtkNew<vtkColorSeries> series;
    series->SetColorScheme(vtkColorSeries::BREWER_QUALITATIVE_SET1);
    vtkSmartPointer<vtkLookupTable> table;
    // CreateLookupTable hands over a table whose reference belongs to the caller. TakeReference
    // adopts that reference; a plain assignment would add a second one and the table would never
    // be freed.
    table.TakeReference(series->CreateLookupTable(vtkColorSeries::CATEGORICAL));
    return table;
}

vtkSmartPointer<vtkLookupTable> MakeDefaultScalarTable() {
    auto table = vtkSmartPointer<vtkLookupTable>::New();
    table->IndexedLookupOff();
    table->SetNumberOfTableValues(64);
    // The hue runs from blue (0.6667, or 240 degrees) for the lowest value down to red (0) for the
    // highest.
    table->SetHueRange(0.6667, 0.0);
    SetSpecialColors(table);
    // Without these two switches, values outside the range would take the first or last of the 64
    // colours.
    table->UseAboveRangeColorOn();
    table->UseBelowRangeColorOn();
    // Computes the 64 entries from the hue range, so it comes after the count and the range are
    // set.
    table->Build();
    return table;
}

vtkSmartPointer<vtkLookupTable> MakeDefaultIndexedTable() {
    auto table = MakeSet1Table();
    table->IndexedLookupOn();
    SetSpecialColors(table);
    return table;
}

vtkSmartPointer<vtkLookupTable> MakeDefaultAssemblyTable() {
    static const double kColors[12][3] = {{0, 0.501961, 1},
                                          {0, 0.501961, 0},
                                          {1, 1, 0.2},
                                          {0, 1, 0.25098},
                                          {0.984314, 0.015686, 0.352941},
                                          {0.501961, 0.25098, 0},
                                          {0.501961, 0.501961, 0.501961},
                                          {0.988235, 0.803922, 0.898039},
                                          {0.85098, 0.85098, 0.85098},
                                          {0.737255, 0.501961, 0.741176},
                                          {0.8, 0.921569, 0.772549},
                                          {1, 0.929412, 0.435294}};
    auto table = vtkSmartPointer<vtkLookupTable>::New();
    table->IndexedLookupOn();
    // The count comes before the values because SetTableValue accepts only indices below it.
    table->SetNumberOfTableValues(12);
    for (int i = 0; i < 12; ++i) table->SetTableValue(i, kColors[i][0], kColors[i][1], kColors[i][2], 1.0);
    return table;
}

}  // namespace

Profile::Profile() {
    colorTables["_defaultScalarColors"] = MakeDefaultScalarTable();
    colorTables["_defaultIndexedColors"] = MakeDefaultIndexedTable();
    colorTables["_defaultAssemblyColors"] = MakeDefaultAssemblyTable();
    ResetChartColors(chartColors);

    struct Builtin {
        const char* name;
        const char* type;
        bool discrete;
        const char* table;
        const char* content;
    };
    // An empty table name lets AddField choose by the discrete flag: "Material" gets the indexed
    // default, "Pressure" the scalar one. "_none_" is not empty, so it is stored as it stands.
    static const Builtin kFields[] = {
        {"X", "float", false, "_none_", "Geometry"}, {"Y", "float", false, "_none_", "Geometry"},
        {"Z", "float", false, "_none_", "Geometry"}, {"Elevation", "float", false, "", "Geometry"},
        {"Radius", "float", false, "", "Geometry"},  {"Diameter", "float", false, "", "Geometry"},
        {"AX", "float", false, "", "Acceleration"},  {"AY", "float", false, "", "Acceleration"},
        {"AZ", "float", false, "", "Acceleration"},  {"DX", "float", false, "", "Displacement"},
        {"DY", "float", false, "", "Displacement"},  {"DZ", "float", false, "", "Displacement"},
        {"FX", "float", false, "", "Force"},         {"FY", "float", false, "", "Force"},
        {"FZ", "float", false, "", "Force"},         {"StrainX", "float", false, "", "Strain"},
        {"StrainY", "float", false, "", "Strain"},   {"StrainZ", "float", false, "", "Strain"},
        {"EPEqv", "float", false, "", "Stress"},     {"STEqv", "float", false, "", "Stress"},
        {"StressX", "float", false, "", "Stress"},   {"StressY", "float", false, "", "Stress"},
        {"StressZ", "float", false, "", "Stress"},   {"VEnergy", "float", false, "", "Velocity"},
        {"VX", "float", false, "", "Velocity"},      {"VY", "float", false, "", "Velocity"},
        {"VZ", "float", false, "", "Velocity"},      {"Bounds", "int", true, "", "Bounds"},
        {"Density", "float", false, "", "Density"},  {"ID", "uint", false, "int", "Other"},
        {"Neighbors", "int", false, "", "Other"},    {"Material", "int", true, "", "Material"},
        {"Phase", "int", true, "", "Phase"},         {"Pressure", "float", false, "", "Pressure"},
        {"Rho", "float", false, "", "Density"},      {"Temperature", "float", false, "", "Temperature"},
    };
    for (const auto& f : kFields) {
        // The returned pointer still belongs to the map, so the few fields that need more than the
        // table's five columns are completed in place.
        FieldInfo* info = AddField(f.name, f.type, f.discrete, f.table, f.content);
        if (info->name == "Elevation") info->scalarBarLabelFormat = "-7.1f";
        if (info->name == "Radius" || info->name == "Diameter") info->contentDetail = info->name;
    }
}

std::shared_ptr<Profile> Profile::Snapshot() const {
    // The Empty constructor is private, which make_shared cannot reach, hence the plain new.
    std::shared_ptr<Profile> copy(new Profile(Empty{}));
    std::lock_guard<std::mutex> lock(editMutex_);
    // Assigns only the ProfileSettings part. Members declared in Profile itself have to be copied
    // one by one below, and a new one needs its own line here.
    static_cast<ProfileSettings&>(*copy) = *this;
    copy->fields = CopyFieldInfoMap(fields);
    for (const auto& [tableName, table] : colorTables) {
        // A null table stays a null entry under its name. Any other is deep-copied, since copying
        // the smart pointer would leave both profiles sharing one table.
        vtkSmartPointer<vtkLookupTable> same;
        if (table) {
            same = vtkSmartPointer<vtkLookupTable>::New();
            same->DeepCopy(table);
        }
        copy->colorTables.emplace(tableName, same);
    }
    copy->changed = changed;
    return copy;
}

Profile::~Profile() = default;

FieldInfo* Profile::AddField(const std::string& fieldName, const std::string& dataTypeName, bool isDiscrete,
                             const std::string& lookupTableName, const std::string& contentType) {
    // emplace does not overwrite an existing key, so the old definition has to go first. This
    // destroys its FieldInfo: pointers to it from earlier AddField or FindField calls become
    // invalid, and fieldName must not refer to a string inside it.
    fields.erase(fieldName);
    std::string table = lookupTableName;
    if (table.empty()) table = isDiscrete ? "_defaultIndexedColors" : "_defaultScalarColors";
    auto info = std::make_unique<FieldInfo>(fieldName, dataTypeName, isDiscrete, table, contentType);
    FieldInfo* result = info.get();
    fields.emplace(fieldName, std::move(info));
    return result;
}

void Profile::AddColorTable(std::string tableName, vtkSmartPointer<vtkLookupTable> table) {
    // Erasing first also renews the spelling of the key: adding "rainbow" over "Rainbow" leaves
    // the entry as "rainbow". The profile shares the given table with the caller instead of
    // copying it.
    colorTables.erase(tableName);
    colorTables.emplace(std::move(tableName), std::move(table));
}

vtkSmartPointer<vtkLookupTable> Profile::GetColorTable(const std::string& tableName) const {
    const auto it = colorTables.find(tableName);
    // Null means either no such name or an entry without a table.
    return it == colorTables.end() ? nullptr : it->second;
}

vtkSmartPointer<vtkLookupTable> Profile::GetDefaultIndexedColorTable() const {
    return GetColorTable("_defaultIndexedColors");
}

vtkSmartPointer<vtkLookupTable> Profile::GetDefaultScalarColorTable() const {
    return GetColorTable("_defaultScalarColors");
}

FieldInfo* Profile::FindField(const std::string& fieldName) const {
    const auto it = fields.find(fieldName);
    return it == fields.end() ? nullptr : it->second.get();
}

std::unique_ptr<FieldInfo> Profile::CreateFieldInfo(const std::string& fieldName,
                                                    const std::string& dataTypeName) const {
    // The requested type is ignored for a known field: asking for "Material" as "float" still
    // gives the discrete "int" definition. An unknown field is not added to the profile.
    if (const FieldInfo* known = FindField(fieldName)) return std::make_unique<FieldInfo>(*known);
    return std::make_unique<FieldInfo>(fieldName, dataTypeName, false, "_defaultScalarColors", "Other");
}

void Profile::ResetChartColors(std::vector<ProfileColor>& colors) {
    colors.clear();
    auto table = MakeSet1Table();
    // Stops at nine colours, or sooner if the series has fewer.
    for (vtkIdType i = 0; i < table->GetNumberOfTableValues() && i < 9; ++i) {
        double rgba[4];
        table->GetTableValue(i, rgba);
        colors.push_back({rgba[0], rgba[1], rgba[2], 1.0});
    }
}
