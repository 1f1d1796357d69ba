/*
 * Loads an LS-DYNA result database by way of the VTK reader program and makes one scene object for
 * each time step. ReadLsDynaD3plot checks the control words, starts the read and passes each reply
 * to its callback take: the first must hold the database facts, and the later ones each hold the
 * surface of a state. MakeLsDynaState turns such a surface into an object with its table of
 * fields. The callbacks share facts, percent, objects and the failure flags by reference, and
 * after the read these flags and the program's end decide which error is reported. States read
 * before a failure or a cancel stay in objects.
 */
#include "import/LsDynaReader.h"

#include <algorithm>
#include <exception>
#include <memory>
#include <stdexcept>
#include <string>

#include <vtkCellData.h>
#include <vtkFieldData.h>
#include <vtkIntArray.h>
#include <vtkPointData.h>
#include <vtkPolyData.h>
#include <vtkStringArray.h>
#include <wx/filename.h>
#include <wx/intl.h>

#include "base/Helpers.h"
#include "base/LogMessages.h"
#include "import/LsDynaRead.h"
#include "import/ReaderContext.h"
#include "import/ReaderDispatch.h"
#include "import/Readers.h"
#include "import/VtkDataConversion.h"
#include "import/VtkFileChecks.h"
#include "import/VtkOutputChecks.h"
#include "import/VtkProcess.h"
#include "scene/FieldInfo.h"
#include "scene/Profile.h"
#include "scene/Scene3D.h"
#include "scene/SceneData.h"

namespace {

// With a profile the descriptor comes from it; without one a plain descriptor of the same name and
// type is made, so callers need not test for a null profile.
std::unique_ptr<FieldInfo> NewField(const std::shared_ptr<Profile>& profile, const std::string& name,
                                    const char* type) {
    return profile ? profile->CreateFieldInfo(name, type)
                   : std::make_unique<FieldInfo>(name, type, false, "_defaultScalarColors", "Other");
}

// A field of a name the table holds already (case ignored) keeps the descriptor there.
void AddField(SceneData& object, std::unique_ptr<FieldInfo> field) {
    // The name is copied out first, because the next call hands over the descriptor that holds it.
    const std::string name = field->name;
    object.fieldTable->try_emplace(name, std::move(field));
}

}  // namespace

// The order of the AddField calls matters: the first descriptor of a name wins, so X, Y, Z and the
// int "Material" are entered before the cell arrays, and a cell array of such a name does not
// replace them.
std::shared_ptr<SceneData> MakeLsDynaState(Scene3D* scene, vtkPolyData* surface, int dimensionality,
                                           const std::shared_ptr<Profile>& profile) {
    auto object = std::make_shared<SceneData>(scene);
    object->fieldTable = std::make_unique<FieldInfoMap>();
    for (const char* axis : {"X", "Y", "Z"})
        AddField(*object, std::make_unique<FieldInfo>(axis, "float", false, "_defaultScalarColors", "Other"));

    AddField(*object, NewField(profile, "Material", "int"));
    object->SetDataSet(surface);

    // The removals and renames below are made on the caller's surface itself, not on a copy.
    vtkPointData* pointData = surface->GetPointData();
    pointData->RemoveArray("Deflected Coordinates");
    pointData->RemoveArray("Deflection");
    for (const auto& [name, prefix] : {std::pair{"Acceleration", "A"}, std::pair{"Velocity", "V"}}) {
        vtkDataArray* array = pointData->GetArray(name);
        if (!array) continue;
        // Never more components than the array has: the split would read past its tuples.
        const int count = std::min(dimensionality, array->GetNumberOfComponents());
        // A model of dimensionality 2 whose velocities have three components gets min(2, 3) = 2 V
        // fields.
        SceneData::SplitAttributes(object.get(), profile, pointData, name, prefix, count);
    }

    vtkCellData* cellData = surface->GetCellData();
    // The loop goes over names and looks each array up anew, so a name whose array is gone by then
    // is passed over.
    for (const std::string& name : NamedArrays(cellData)) {
        vtkAbstractArray* array = cellData->GetAbstractArray(name.c_str());
        if (!array) continue;
        if (array->GetNumberOfComponents() > 1) {
            SceneData::SplitAttributes(object.get(), profile, cellData, name, name,
                                       array->GetNumberOfComponents());
            continue;
        }
        // An array whose type has no name here stays in the surface but gets no field.
        const char* typeName = GetVtkTypeName(array->GetDataType());
        if (!typeName) continue;
        const std::string fieldName = CapitalizeFirst(name);
        // The array is renamed together with its field, so that both go by the same name:
        // "pressure" becomes "Pressure" in the cell data and in the table.
        array->SetName(fieldName.c_str());
        AddField(*object, NewField(profile, fieldName, typeName));
    }
    object->UpdateBounds();
    return object;
}

namespace {

// What the program's first reply says of the database, checked before it is used.
struct DatabaseFacts {
    vtkIdType states = 0;
    int dimensionality = 0;
    // Index of the step that is cut short, counted from 0, or -1 when there is none.
    vtkIdType cut = -1;
    // Bits of kSphParticlesLeftOut and kIncompleteLastStateLeftOut.
    int notes = 0;
};

// Expects exactly four 64-bit integers of one component, in the order states, dimensionality, cut
// and notes, on a reply without points. A null reply or a missing array gives false, and facts is
// filled only once every number has passed its range check.
bool ReadDatabaseFacts(vtkPolyData* first, DatabaseFacts& facts) {
    vtkFieldData* fields = first ? first->GetFieldData() : nullptr;
    vtkDataArray* values = fields ? fields->GetArray(kLsDynaDatabaseArray) : nullptr;
    // A missing array counts as VTK_VOID, which fails the type test first, so values is not used
    // when it is null.
    const int type = values ? values->GetDataType() : VTK_VOID;
    // VTK_LONG has four bytes on some platforms, hence the size test beside the type test.
    if ((type != VTK_LONG && type != VTK_LONG_LONG && type != VTK_ID_TYPE) ||
        values->GetDataTypeSize() != 8 || values->GetNumberOfComponents() != 1 ||
        values->GetNumberOfTuples() != 4 || first->GetNumberOfPoints() != 0)
        return false;
    // The counts are far below 2^53: a double holds them exactly.
    const double states = values->GetComponent(0, 0), dimensionality = values->GetComponent(1, 0),
                 cut = values->GetComponent(2, 0), notes = values->GetComponent(3, 0);
    // The ranges are tested on the doubles, before the casts below, since casting a value the
    // target type cannot hold is undefined. The two flags joined are the largest value notes may
    // have.
    if (states < 1 || states > 1e15 || dimensionality < 1 || dimensionality > 3 || cut < -1 || cut > 1e15 ||
        notes < 0 || notes > (kSphParticlesLeftOut | kIncompleteLastStateLeftOut))
        return false;
    facts.states = static_cast<vtkIdType>(states);
    facts.dimensionality = static_cast<int>(dimensionality);
    facts.cut = static_cast<vtkIdType>(cut);
    facts.notes = static_cast<int>(notes);
    return true;
}

}  // namespace

// Returns false on any failure, yet objects may then still hold the states read before it. A
// cancel by itself is no failure: the result is true with the states read so far.
bool ReadLsDynaD3plot(ReaderContext& context, const wxString& fileName, const wxString& groupName, bool,
                      SceneDataList& objects) {
    objects.clear();
    ReaderReporter& reporter = context.reporter;
    const bool dialog = !context.inThread;
    const auto stepsText = [](vtkIdType done, vtkIdType total) {
        return wxString::Format(_("Read %s of %s steps."), FormatCount(static_cast<long long>(done)),
                                FormatCount(static_cast<long long>(total)));
    };
    if (dialog)
        reporter.StartProgress(wxString::Format(_("Reading %s"), wxFileName(fileName).GetFullName()),
                               stepsText(0, 0));

    // reason is only the end of the sentence "Loading of ... failed", put together at the bottom;
    // it is used when message is empty.
    wxString reason, message;  // message: a whole text
    bool failed = false;
    try {
        // The program that reads the database starts while its control words are checked.
        PrepareVtkReaderProgram();
        const std::string path = FileSystemPath(fileName);
        LsDynaWordLayout layout;
        std::string refusal;
        // Thrown so that a refusal ends in the same handler as any other failure, before a read is
        // requested.
        if (!CheckLsDynaControlWords(path, layout, refusal)) throw std::runtime_error(refusal);

        // VTK's reader runs in the VTK reader program: what no check foresaw ends only that program.
        VtkReadRequest request;
        request.format = VtkReadFormat::D3plot;
        request.path = path;
        request.firstStateOnly = context.scene && context.scene->sceneKind == SceneKind::Assembly;
        DatabaseFacts facts;
        bool opened = false, badReply = false;
        // Kept outside the callbacks so that the polling one can show the last value again between
        // two states.
        int percent = 0;
        // Takes one reply: the facts, then each state; false ends the read.
        const auto take = [&](VtkReadResult& reply) {
            if (!opened) {
                opened = true;
                // At least one state must follow the facts, so a first reply that claims to be the
                // last one is bad.
                if (!ReadDatabaseFacts(reply.polyData, facts) || !reply.more) {
                    badReply = true;
                    return false;
                }
                if (facts.notes & kSphParticlesLeftOut)
                    PostLogMessage(wxString::Format(_("SPH particles of '%s' left out."), fileName),
                                   "YELLOW");
                if (facts.notes & kIncompleteLastStateLeftOut)
                    PostLogMessage(
                        wxString::Format(_("Incomplete last time step of '%s' left out."), fileName),
                        "YELLOW");
                if (dialog) {
                    reporter.UpdateProgress(0, stepsText(0, facts.states));
                    reporter.Yield();
                }
                return true;
            }
            // The number of objects kept so far is the index of the state now arriving.
            const vtkIdType i = static_cast<vtkIdType>(objects.size());
            vtkPolyData* surface = reply.polyData;
            // The flag for further replies must agree with the announced count: of 3 states, those
            // with index 0 and 1 need more set and index 2 needs it clear.
            if (i >= facts.states || reply.more != (i + 1 < facts.states)) {
                badReply = true;
                return false;
            }
            // What came back is checked as the reader's output was in the program.
            if (std::string checkReason;
                !CheckCellPointIds(surface, checkReason) || !CheckVtkDataObject(surface, checkReason)) {
                reason = wxString::FromUTF8(checkReason);
                failed = true;
                return false;
            }
            vtkFieldData* fields = surface->GetFieldData();
            // The first state alone must bring the table of parts, three ints each (index from 0,
            // material ID, status), with the names in an array of their own. Equal lengths are
            // required because one index p runs through both.
            if (i == 0) {
                auto* parts = vtkIntArray::SafeDownCast(fields->GetAbstractArray(kLsDynaPartsArray));
                auto* names = vtkStringArray::SafeDownCast(fields->GetAbstractArray(kLsDynaPartNamesArray));
                if (!parts || !names || parts->GetNumberOfComponents() != 3 ||
                    parts->GetNumberOfTuples() != names->GetNumberOfValues()) {
                    badReply = true;
                    return false;
                }
                for (vtkIdType p = 0; p < parts->GetNumberOfTuples(); ++p) {
                    reporter.Log(wxString::Format(
                        _("Part #%d '%s' Material ID=%d, status=%d."), parts->GetTypedComponent(p, 0) + 1,
                        wxString::FromUTF8(names->GetValue(p)), parts->GetTypedComponent(p, 1),
                        parts->GetTypedComponent(p, 2)));
                    reporter.Yield();
                }
            }
            // The part tables have served their purpose in the log; they are taken off before the
            // object is made, so that it does not carry them.
            fields->RemoveArray(kLsDynaPartsArray);
            fields->RemoveArray(kLsDynaPartNamesArray);
            std::shared_ptr<SceneData> object =
                MakeLsDynaState(context.scene, surface, facts.dimensionality, context.profile);
            if (object->pointCount == 0) {
                reason = "The database holds no elements that can be shown";
                failed = true;
                return false;
            }
            object->sourceFile = wxFileName(fileName);
            object->groupName = groupName;
            object->isShape = request.firstStateOnly;
            if (i == 0) {
                reporter.Log(wxString::Format(_("Loaded %s points, %s errors detected."),
                                              FormatCount(static_cast<long long>(object->pointCount)),
                                              FormatCount(0)));
                reporter.Yield();
            }
            objects.push_back(object);
            if (dialog) {
                // Percent by whole states, held at 99 until the dialog is closed: the first of 3
                // gives 33, the last min(99, 100) = 99. With at most 1e15 states the product stays
                // within 64 bits.
                percent = static_cast<int>(std::min<vtkIdType>(99, (i + 1) * 100 / facts.states));
                if (!reporter.UpdateProgress(percent, stepsText(i + 1, facts.states))) context.Abort();
            }
            return !context.Aborted();
        };
        // The dialog is asked at least ten times a second while the program reads a state, so that
        // Cancel ends the program at once.
        std::function<bool(double)> progress;
        // Without a dialog the function stays empty. With one, its own argument is ignored: the
        // display repeats the last percent, and the call is there to notice Cancel.
        if (dialog)
            progress = [&](double) {
                if (reporter.UpdateProgress(percent,
                                            stepsText(static_cast<vtkIdType>(objects.size()), facts.states)))
                    return true;
                context.Abort();
                return false;
            };
        // An abort that was set before the read began does not count in the test handed over
        // below; only one that comes during the read does. take looks at the present state after
        // each object.
        const bool abortedBefore = context.Aborted();
        VtkProcessRead read = ReadVtkFormat(
            request, progress, [&] { return abortedBefore || !context.Aborted(); }, take);
        const VtkReadResult& result = read.result;
        // The program's end, or a reply that lied (ended as BadReply), as the reason of the failure.
        const auto programFailed = [&](ReaderProgramEnd end) {
            // The end is overwritten first because the failure text is made from read.
            read.end = end;
            message = wxString::Format(_("Unable to read '%s': %s."), fileName,
                                       wxString::FromUTF8(VtkProcessFailureReason(read)));
            failed = true;
        };
        // A bad reply is tested first: take returned false for it, so the end alone would not tell
        // it from a stop that was asked for.
        if (badReply || read.end == ReaderProgramEnd::BadReply) {
            programFailed(ReaderProgramEnd::BadReply);
        } else if (failed || read.end == ReaderProgramEnd::Stopped) {
            // A state refused here, or Cancel: the states read before it stay.
        } else if (read.end != ReaderProgramEnd::Replied) {
            programFailed(read.end);
        } else if (result.outcome == VtkReadResult::Outcome::Read) {
            // The last reply comes back as the result of the read, so it is taken here. The count
            // is compared afterwards, so that a read of 2 out of 3 announced states does not pass
            // as complete.
            take(read.result);
            if (badReply || static_cast<vtkIdType>(objects.size()) != facts.states)
                programFailed(ReaderProgramEnd::BadReply);
        } else if (result.outcome == VtkReadResult::Outcome::OutOfMemory) {
            message = wxString::Format(_("Not enough memory to read '%s'."), fileName);
            failed = true;
        } else {
            reason = result.outcome == VtkReadResult::Outcome::ErrorCode
                         ? wxString::Format("Read failed with error %d", static_cast<int>(result.errorCode))
                         : wxString::FromUTF8(result.reason);
            failed = true;
        }
        // The whole steps are kept, but the load is reported as failed. The index counts from 0,
        // so a cut of 4 is reported as time step 5.
        if (!failed && facts.cut >= 0 && !context.Aborted()) {
            reason = wxString::Format("Time step %d is cut short", static_cast<int>(facts.cut + 1));
            failed = true;
        }
    } catch (...) {
        message = ReadFailureMessage(fileName);
        failed = true;
    }
    if (failed)
        reporter.Error(message.empty() ? wxString::Format(_("Loading of '%s' failed: %s."), fileName, reason)
                                       : message);
    // Failures of the read are caught above, so control comes here after them too and the dialog
    // is closed.
    if (dialog) reporter.EndProgress();
    return !failed;
}
