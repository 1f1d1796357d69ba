#pragma once

#include <array>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <vtkLookupTable.h>
#include <vtkSmartPointer.h>
#include <wx/string.h>

#include "scene/FieldInfo.h"

// Orders colour-table names without regard to ASCII case, so names that differ only in case are one
// key.
struct LookupTableComparator {
    bool operator()(const std::string& a, const std::string& b) const { return CompareNoCase(a, b) < 0; }
};

// The named colour tables of a profile. Names beginning with "_" are built-in and never written to a
// profile file.
class LookupTableMap : public std::map<std::string, vtkSmartPointer<vtkLookupTable>, LookupTableComparator> {
  public:
    virtual ~LookupTableMap() = default;
};

// Red, green, blue and alpha from 0 to 1; RGB settings use the first three.
using ProfileColor = std::array<double, 4>;

// The settings of a profile that copy as plain values: the name, the general and the chart settings.
// `Profile` derives from it, so that a snapshot copies every one of them, those added later too.
struct ProfileSettings {
    // General settings.
    wxString AnimationElapsedTimeFormat = "-11.9f";
    double AnimationElapsedTimeScale = 1.0;
    int AnimationTime = 200;
    wxString AnimationTitle = "Step %S";
    ProfileColor BackgroundColor = {0.9, 0.9, 0.9, 1};
    std::string BackgroundImage;
    std::string DefaultField;
    std::string DefaultFieldList = "X,Y,Z,VX,VY,VZ";
    wxString FontName;
    wxString NameFilter;
    ProfileColor PointColor = {0, 0.501961, 0, 1};
    int PointQuality = 0;
    float PointSize = 5.0f;
    std::string name = "Default";
    int ScalarBarLabelCount = 10;
    std::string ScalarBarLabelFormat = "-6.5g";
    ProfileColor SelectedObjectColor = {1, 0.501961, 0, 1};
    double ShowcaseAngleIncr = 10.0;
    double ShowcaseAngleMax = 360.0;
    std::string ShowcaseMode = "None";
    std::string SizeField;
    ProfileColor TextColor = {0, 0, 0, 1};
    double UnselectedOpacity = 0.2;
    std::string Vectors;
    std::string ViewType = "Spheres";

    // Charts settings.
    ProfileColor ChartBackgroundColor = {0.9, 0.9, 0.9, 1};
    float ChartPenWidth = 2.0f;
    ProfileColor ChartTextColor = {0, 0, 0, 1};
    std::vector<ProfileColor> chartColors;
};

// A named set of display settings: field definitions, colour tables, general and chart settings.
// The default constructor builds the built-in profile "Default". Shared through std::shared_ptr.
//
// The open pages share one live profile, which the settings pages change on the GUI thread while a
// loader thread may be typing new objects. The loader reads only snapshots; a snapshot and every write
// of a settings page hold the profile's edit lock, so a snapshot never sees a write half done.
class Profile : public ProfileSettings {
  public:
    Profile();
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;
    virtual ~Profile();

    // Reads a "*.profile" file over the built-in settings. Null after the failure has been shown.
    static std::shared_ptr<Profile> CreateFromFile(const wxString& path);
    // Writes the profile; false after the failure has been shown, the file as it was before. On success
    // the changed flag is cleared; the name stays: a copy saved under another name renames nothing
    // (File > Save Profile renames the profile, its cache entry and the active name together).
    bool SaveToFile(const wxString& path);

    // Held by every write of a settings page (which sets `changed` too).
    std::unique_lock<std::mutex> LockForEdit() const { return std::unique_lock<std::mutex>(editMutex_); }
    // A deep copy of everything (settings, field definitions, colour tables, the changed flag), made
    // under the edit lock; for readers on other threads. Never null.
    std::shared_ptr<Profile> Snapshot() const;

    // Replaces any definition of that name (case ignored). An empty table name becomes
    // "_defaultIndexedColors" for a discrete field, else "_defaultScalarColors". Throws
    // std::runtime_error for an invalid type name, leaving the profile without that definition.
    FieldInfo* AddField(const std::string& name, const std::string& dataTypeName, bool isDiscrete,
                        const std::string& lookupTableName, const std::string& contentType);
    void AddColorTable(std::string name, vtkSmartPointer<vtkLookupTable> table);
    vtkSmartPointer<vtkLookupTable> GetColorTable(const std::string& name) const;
    vtkSmartPointer<vtkLookupTable> GetDefaultIndexedColorTable() const;
    vtkSmartPointer<vtkLookupTable> GetDefaultScalarColorTable() const;
    // The profile's own descriptor, or null.
    FieldInfo* FindField(const std::string& name) const;
    // A new descriptor for the caller: a copy of the profile's definition (its type wins), else a
    // plain continuous field of the given type.
    std::unique_ptr<FieldInfo> CreateFieldInfo(const std::string& name,
                                               const std::string& dataTypeName) const;
    std::string GetBackgroundImage() const { return BackgroundImage; }
    std::string GetDefaultFieldList() const { return DefaultFieldList; }
    // Empties the vector and fills it with the nine colours of "Brewer Qualitative Set1", alpha 1.
    static void ResetChartColors(std::vector<ProfileColor>& colors);

    FieldInfoMap fields;
    LookupTableMap colorTables;
    // Set by every write of a settings page, cleared when the profile has been saved.
    bool changed = false;

  private:
    struct Empty {};
    // No fields and no tables: the start of a snapshot.
    explicit Profile(Empty) {}
    mutable std::mutex editMutex_;
};

// XML escaping of text and attribute values: " & ' < > become entities, all else is copied.
wxString EscapeXml(const wxString& text);
std::string EscapeXml(const std::string& text);
