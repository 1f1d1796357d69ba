// Opt-in check (ctest -L peer): pandas reads the point data text we write with point IDs as one "ID"
// column beside the coordinates and the fields, each column once, for points whose IDs came with their
// file and for points given IDs when the file was opened. Skipped without Debian's python3-pandas.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "export/PointTextWriter.h"
#include "import/Readers.h"
#include "../import/ReaderTestSupport.h"
#include "support/FakeReaderReporter.h"
#include "support/TestSupport.h"

using namespace zeblin::test;

namespace {

bool HavePandas() {
    return std::system("/usr/bin/python3 -c 'import pandas' >/dev/null 2>&1") == 0;
}

// "columns|ids" as pandas reads the file: the column names and the "ID" column's values.
std::string AsPandasReadsIt(const TempDir& dir, const std::string& path) {
    const std::string out = dir.File("pandas.txt");
    const std::string command =
        "/usr/bin/python3 -c \"import sys, pandas; d = pandas.read_csv(sys.argv[1]); "
        "print(','.join(d.columns) + '|' + ','.join(str(v) for v in d['ID']))\" '" +
        path + "' >'" + out + "' 2>&1";
    if (std::system(command.c_str()) != 0) return "failed: " + ReadFileBytes(out);
    std::string text = ReadFileBytes(out);
    while (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

}  // namespace

TEST(PandasPeer, PointDataWithPointIdsHasOneIdColumn) {
    if (!HavePandas()) GTEST_SKIP() << "python3-pandas is not installed";
    TempDir dir;
    struct Case {
        const char* what;
        const char* file;
        bool generateIds;
        const char* read;
    } cases[] = {
        {"IDs made when opened", "X,Y,Z,T\n0,0,0,1.5\n1,2,1,2.5\n2,1,3,3.5\n", true, "ID,X,Y,Z,T|1,2,3"},
        {"IDs of the file", "ID,X,Y,Z,T\n101,0,0,0,1.5\n205,1,2,1,2.5\n307,2,1,3,3.5\n", false,
         "ID,X,Y,Z,T|101,205,307"},
        {"no IDs", "X,Y,Z,T\n0,0,0,1.5\n1,2,1,2.5\n2,1,3,3.5\n", false, "ID,X,Y,Z,T|1,2,3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ReaderHarness h;
        const std::string input = dir.Write("in.csv", c.file);
        ASSERT_TRUE(ReadDelimitedTextFile(h.context, true, wxString::FromUTF8(input), "", c.generateIds, 1,
                                          h.objects));
        ASSERT_EQ(h.objects.size(), 1u);
        const std::string output = dir.File("out.csv");
        FakeReaderReporter reporter;
        ASSERT_TRUE(WritePointTextFile(reporter, h.objects[0].get(), wxString::FromUTF8(output), ',', true,
                                       true, 0, "%g"))
            << (reporter.Errors().empty() ? wxString() : reporter.Errors()[0]);
        EXPECT_EQ(AsPandasReadsIt(dir, output), c.read) << ReadFileBytes(output);
    }
}
