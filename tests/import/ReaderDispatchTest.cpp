#include <gtest/gtest.h>

#include <stdexcept>

#include "import/ReaderDispatch.h"
#include "scene/SceneData.h"
#include "support/FakeReaderReporter.h"
#include "support/TestSupport.h"

using zeblin::test::FakeReaderReporter;
using zeblin::test::TempDir;

TEST(ReaderDispatch, ExtensionNameKindAndOptionsChooseTheReader) {
    struct Case {
        const char* file;
        int sceneKind;
        bool extended;
        bool lithophane;
        const char* reader;  // empty: refused
        const char* kind;
    };
    const Case cases[] = {
        {"/d/POINTS.CSV", 0, false, false, "ReadDelimitedTextFile", "csv"},
        {"/d/points.Csv", 0, false, false, "ReadDelimitedTextFile", "csv"},
        {"/d/scan.txt", 0, false, false, "ReadDelimitedTextFile", "txt"},
        {"/d/scan.DAT", 0, false, false, "ReadDelimitedTextFile", "dat"},
        {"/d/d3plot.csv", 0, false, false, "ReadDelimitedTextFile", "csv"},
        {"/d/d3plot", 0, false, false, "ReadLsDynaD3plot", ""},
        {"/d/D3PLOT01", 0, false, false, "ReadLsDynaD3plot", ""},
        {"/d/d3plot.xyz", 0, false, false, "ReadLsDynaD3plot", "xyz"},
        {"/d/photo.JPG", 3, false, false, "ReadImageAsImageStack", "jpg"},
        {"/d/photo.tiff", 1, false, true, "ReadImageAsLithophane", "tiff"},
        {"/d/model.fe", 1, false, false, "ReadFeFileAsShapes", "fe"},
        {"/d/model.fe", 0, false, false, "ReadFeFileAsMesh", "fe"},
        {"/d/part.IGS", 1, false, false, "ReadIgesFile", "iges"},
        {"/d/part.iges", 1, false, false, "ReadIgesFile", "iges"},
        {"/d/mesh.obj", 0, false, false, "ReadObjFileAsMesh", "obj"},
        {"/d/mesh.obj", 0, true, false, "ReadObjFileAsShape", "obj"},
        {"/d/mesh.ply", 0, true, false, "ReadPlyFile", "ply"},
        {"/d/part.stp", 1, false, false, "ReadStepFileWithNames", "step"},
        {"/d/part.STEP", 1, true, false, "ReadStepFile", "step"},
        {"/d/mesh.stl", 0, false, false, "ReadStlFileAsMesh", "stl"},
        {"/d/mesh.Stl", 0, true, false, "ReadStlFileAsShape", "stl"},
        {"/d/data.vtk", 0, false, false, "ReadVtkFile", "vtk"},
        {"/d/data.vtp", 0, false, false, "ReadVtpFile", "vtp"},
        {"/d/head.dcm", 3, false, false, "ReadDicomFile", "dcm"},
        {"/d/hill.dem", 0, false, false, "ReadDemFile", "dem"},
        {"/d/scene.wrl", 0, false, false, "", "wrl"},
        {"/d/notes.docx", 0, false, false, "", "docx"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " kind " + std::to_string(c.sceneKind));
        FileOptionsData o;
        o.useExtendedReader = c.extended;
        o.createLithophane = c.lithophane;
        ReaderChoice choice = ChooseReader(c.file, c.sceneKind, o);
        EXPECT_STREQ(choice.readerName, c.reader);
        EXPECT_EQ(choice.reader == nullptr, std::string(c.reader).empty());
        EXPECT_EQ(choice.kindText, c.kind);
        EXPECT_EQ(choice.usesRequestProfile, std::string(c.reader) == "ReadDelimitedTextFile");
        EXPECT_EQ(choice.feWithResults, std::string(c.reader) == "ReadFeFileAsMesh");
    }
}

namespace {

struct Outcome {
    bool ok;
    std::vector<wxString> errors;
    SceneDataList objects;
};

Outcome RunWith(ReaderFunction reader, bool abortAfter, const wxString& file = "/d/a.csv") {
    FakeReaderReporter fake;
    std::atomic<bool> abort{false};
    ReaderContext ctx(nullptr, true, abort, nullptr, fake);
    ReaderChoice choice = ChooseReader(file, 0, FileOptionsData());
    if (reader) choice.reader = reader;
    Outcome r;
    r.ok = RunReader(ctx, choice, file, FileOptionsData(), r.objects, nullptr);
    EXPECT_EQ(abort.load(), abortAfter);
    r.errors = fake.Errors();
    return r;
}

bool Succeeds(ReaderContext&, const wxString&, const FileOptionsData&, SceneDataList& objects) {
    objects.push_back(std::make_shared<SceneData>(nullptr));
    return true;
}
bool SucceedsWhileCancelled(ReaderContext& c, const wxString& f, const FileOptionsData& o,
                            SceneDataList& objects) {
    c.Abort();
    return Succeeds(c, f, o, objects);
}
bool ThrowsStd(ReaderContext&, const wxString&, const FileOptionsData&, SceneDataList&) {
    throw std::runtime_error("disk on fire");
}
bool ThrowsOther(ReaderContext&, const wxString&, const FileOptionsData&, SceneDataList&) {
    throw 42;
}

}  // namespace

TEST(ReaderDispatch, RefusalsExceptionsCancelAndKindStamp) {
    Outcome ok = RunWith(Succeeds, false);
    ASSERT_TRUE(ok.ok);
    ASSERT_EQ(ok.objects.size(), 1u);
    EXPECT_EQ(ok.objects[0]->fileType, "csv");

    Outcome cancelled = RunWith(SucceedsWhileCancelled, true);
    EXPECT_FALSE(cancelled.ok);
    ASSERT_EQ(cancelled.objects.size(), 1u);
    EXPECT_TRUE(cancelled.objects[0]->fileType.empty());  // not stamped

    struct Case {
        ReaderFunction reader;
        const char* file;
        const char* message;
    };
    const Case cases[] = {
        {ThrowsStd, "/d/a.csv", "Loading of '/d/a.csv' failed: disk on fire."},
        {ThrowsOther, "/d/a.csv", "Loading of '/d/a.csv' failed: Exception."},
        {nullptr, "/d/scene.VRML", "Sorry, VRML is not implemented at this time."},
        {nullptr, "/d/notes.Docx", "Unsupported file type 'docx'."},
    };
    for (const auto& c : cases) {
        Outcome r = RunWith(c.reader, false, c.file);
        EXPECT_FALSE(r.ok) << c.file;
        ASSERT_EQ(r.errors.size(), 1u) << c.file;
        EXPECT_EQ(r.errors[0], c.message);
    }
}
