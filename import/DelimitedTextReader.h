#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <vector>

#include <vtkSmartPointer.h>
#include <wx/string.h>

#include "import/ReaderContext.h"

class vtkAbstractArray;
class vtkPoints;

// The delimiter of one line: tab, else comma, else semicolon, else space. Text in double quotes at the
// start of a field (as spreadsheets and pandas quote a name or value that holds a delimiter) is not
// looked at.
char DetectDelimiter(const char* line);

// Splits a NUL- or line-feed-terminated line in place into at most fields.size() fields (the caller
// sizes the list; entries are overwritten). Returns the number of fields found. Leading white space
// of a field is skipped, so runs of tabs or spaces count as one delimiter; with comma or semicolon an
// empty field between two delimiters is kept. A field that begins with a double quote ends at its
// closing quote, whatever delimiters stand between, and comes back without its quotes and with each
// doubled quote made one; a quote that is never closed, or text after the closing quote, leaves the
// field as it stands.
int SplitFields(char* line, char delimiter, std::vector<char*>& fields);

// What the delimited-text parser needs of the display profile.
struct DelimitedTextProfile {
    wxString name;              // for the too-many-errors message
    wxString defaultFieldList;  // names of the columns of files without a header, comma separated
    // The profile's type name for a field ("float", "uint", "string", ...); empty when it has none.
    std::function<wxString(const wxString& fieldName)> fieldType;
};

// One column of the result: the coordinates have no array, every other column has one.
struct DelimitedTextColumn {
    wxString name;
    wxString type;             // "byte", "short", "int", "long", "uint", "ulong", "float", "double", "string"
    int coordinate = -1;       // 0, 1, 2 for X, Y, Z; -1 otherwise
    bool generatedId = false;  // the "ID" column the reader adds
    vtkSmartPointer<vtkAbstractArray> array;
};

struct DelimitedTextResult {
    std::vector<DelimitedTextColumn> columns;
    vtkSmartPointer<vtkPoints> points;
    int64_t pointCount = 0;
    int64_t errorLines = 0;
};

// Reads the file into columns and points, keeping every rule of the format: header detection in csv
// mode, the profile's field list otherwise, typed columns, error lines and the 100-error limit, every
// n-th line, generated point ids, a byte order mark and CRLF line ends. Beyond those, as pandas and
// spreadsheets write files: an empty cell of a real column is NaN (a missing value, no error); a
// number column whose first data rows hold text is left out, with a YELLOW log line; a header field
// without a name is named "Column<n>" after its place; the header takes the delimiter it shares with
// the first data line; a quoted field may hold line breaks. Reports its own failures through
// context.reporter and returns false; false without a message when the abort flag is set.
bool ParseDelimitedText(ReaderContext& context, const wxString& fileName, bool csvMode,
                        const DelimitedTextProfile& profile, bool generatePointIds, int everyNth,
                        DelimitedTextResult& result);

// The capacity estimate carried from file to file (points), shared by every reader.
std::atomic<int64_t>& DelimitedTextCapacityEstimate();
