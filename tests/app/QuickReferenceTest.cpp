// The Quick Reference and the user guide's appendix list the keys of the 3-D view and the menu
// accelerators as rows the test can read (docs/Keys.ms, which both include); these tests hold each
// document and the program to each other, both ways.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <wx/menu.h>

#include "FrameTestSupport.h"
#include "GuideSource.h"
#include "scene/ViewKeys.h"

using namespace zeblin::test;

namespace {

std::vector<std::string> Split(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (size_t at; (at = text.find(separator, start)) != std::string::npos; start = at + separator.size())
        parts.push_back(text.substr(start, at - start));
    parts.push_back(text.substr(start));
    return parts;
}

char KeyCode(const std::string& name) {
    static const std::map<std::string, char> named = {
        {"Escape", ViewKeys::Escape}, {"Enter", ViewKeys::Enter}, {"Delete", ViewKeys::Delete}};
    if (auto it = named.find(name); it != named.end()) return it->second;
    EXPECT_EQ(name.size(), 1u) << "unknown key name '" << name << "'";
    return name.empty() ? 0 : name[0];
}

// The states a key is looked at in: page kind and what runs.
struct Context {
    const char* kindName;
    int kind;
    const char* stateName;
    int interaction;
    int picking;
};

const std::vector<Context>& Contexts() {
    static const std::vector<Context> contexts = [] {
        const std::pair<const char*, int> kinds[] = {{"series", 0}, {"assembly", 1}, {"images", 3}};
        struct State {
            const char* name;
            int interaction, picking;
        };
        const State states[] = {{"idle", 0, 0},
                                {"animating", 1, 0},
                                {"cutting", 2, 0},
                                {"measuring", 4, 0},
                                {"face-picking", 0, 4}};
        std::vector<Context> all;
        for (const auto& [kindName, kind] : kinds)
            for (const State& s : states) all.push_back({kindName, kind, s.name, s.interaction, s.picking});
        return all;
    }();
    return contexts;
}

// What the view does with a sequence of one or two keys in a context.
ViewKeyAction Interpret(const Context& c, const std::string& keys) {
    ViewKeyState state;
    state.sceneKind = static_cast<SceneKind>(c.kind);
    state.interactionState = static_cast<InteractionState>(c.interaction);
    state.pickingKind = static_cast<PickingKind>(c.picking);
    state.partCount = 3;
    ViewKeyCommand command;
    for (size_t i = 0; i < keys.size(); ++i) {
        command = InterpretViewKey(state, keys[i]);
        // A first key that starts no sequence here makes no sequence with the next.
        if (i + 1 < keys.size() && command.pendingKey == 0) return ViewKeyAction::None;
        state.pendingKey = command.pendingKey;
    }
    return command.pendingKey != 0 ? ViewKeyAction::None : command.action;
}

// A documented row: the key sequences (as key codes) and the contexts named.
struct KeyRow {
    std::vector<std::string> sequences;
    std::set<std::string> where;
    std::string text;
};

bool Covers(const KeyRow& row, const Context& c) {
    if (!row.where.count(c.kindName)) return false;
    // Picking on changes nothing for the keys of an idle view, so "idle" holds then too.
    const std::string state = c.stateName;
    return row.where.count(state) || (state == "face-picking" && row.where.count("idle"));
}

std::vector<KeyRow> KeyRows(const std::string& document) {
    std::vector<KeyRow> rows;
    for (const auto& args : Rows(document, ".K")) {
        EXPECT_EQ(args.size(), 3u) << "a .K row needs keys, where and what";
        if (args.size() != 3) continue;
        KeyRow row;
        for (const std::string& sequence : Split(args[0], ", ")) {
            std::string codes;
            for (const std::string& key : Split(sequence, " ")) codes += KeyCode(key);
            row.sequences.push_back(codes);
        }
        for (const std::string& word : Split(args[1], " ")) row.where.insert(word);
        row.text = args[2];
        rows.push_back(row);
    }
    return rows;
}

std::string Shown(const std::string& keys) {
    std::string shown;
    for (char key : keys) {
        if (!shown.empty()) shown += " ";
        shown += key == ViewKeys::Escape   ? "Escape"
                 : key == ViewKeys::Enter  ? "Enter"
                 : key == ViewKeys::Delete ? "Delete"
                                           : std::string(1, key);
    }
    return shown;
}

}  // namespace

// The documents that list every key of the view and every accelerator.
const char* const kKeyDocuments[] = {"QuickReference.ms", "UserGuide.ms"};

TEST(QuickReferenceTest, KeyTableMatchesTheKeysOfTheView) {
    for (const char* name : kKeyDocuments) {
        SCOPED_TRACE(name);
        const std::string document = ReadDocument(name);
        ASSERT_FALSE(document.empty());
        const std::vector<KeyRow> rows = KeyRows(document);
        ASSERT_GT(rows.size(), 10u);

        // Every documented key does something wherever the document says it does.
        for (const KeyRow& row : rows) {
            for (const Context& c : Contexts()) {
                if (!Covers(row, c)) continue;
                for (const std::string& keys : row.sequences)
                    EXPECT_TRUE(Interpret(c, keys) != ViewKeyAction::None)
                        << "'" << Shown(keys) << "' (" << row.text << ") does nothing on " << c.kindName
                        << " pages while " << c.stateName;
            }
        }

        // Every key and two-key sequence the view acts on is documented for that page and state.
        std::vector<std::string> candidates;
        for (int key = 1; key < 128; ++key) candidates.push_back(std::string(1, char(key)));
        for (char first : std::string("cepsv"))
            for (int key = 1; key < 128; ++key) candidates.push_back(std::string{first, char(key)});
        for (const Context& c : Contexts())
            for (const std::string& keys : candidates) {
                if (Interpret(c, keys) == ViewKeyAction::None) continue;
                bool documented = false;
                for (const KeyRow& row : rows)
                    if (Covers(row, c))
                        for (const std::string& listed : row.sequences) documented |= listed == keys;
                EXPECT_TRUE(documented) << "'" << Shown(keys) << "' acts on " << c.kindName << " pages while "
                                        << c.stateName << " but the document does not list it there";
            }
    }
}

TEST(QuickReferenceTest, AcceleratorTableMatchesTheMenuBars) {
    ZEBLIN_REQUIRE_DISPLAY();
    auto fixture = std::make_unique<AppSettingsFixture>();
    ZeblinFrame* frame = MakeFrame();
    std::set<std::string> actual;
    for (wxMenuBar* bar : {frame->sceneMenuBar, frame->assemblyMenuBar, frame->textMenuBar}) {
        ASSERT_TRUE(bar);
        for (const auto& [path, accelerator] : MenuBarItems(bar))
            if (!accelerator.empty()) actual.insert(accelerator + " = " + path);
    }
    frame->Close(true);
    RunPending();

    for (const char* name : kKeyDocuments) {
        SCOPED_TRACE(name);
        std::set<std::string> listed;
        for (const auto& args : Rows(ReadDocument(name), ".A")) {
            ASSERT_EQ(args.size(), 2u);
            listed.insert(args[0] + " = " + args[1]);
        }
        for (const std::string& a : actual) EXPECT_TRUE(listed.count(a)) << "not in the document: " << a;
        for (const std::string& l : listed) EXPECT_TRUE(actual.count(l)) << "no such menu accelerator: " << l;
    }
}

TEST(QuickReferenceTest, TheProgramFolderHoldsTheHelpDocuments) {
    // Help opens these from the folder beside the program, where the build copies them.
    for (const char* relative :
         {"Docs/en/Zeblin_User_Guide.pdf", "Docs/en/Zeblin_Quick_Reference.pdf", "Docs/ReleaseNotes.pdf"}) {
        const std::string bytes = ReadText(ProgramDir() + "/" + relative);
        EXPECT_EQ(bytes.substr(0, 5), "%PDF-") << relative;
        EXPECT_NE(bytes.find("%%EOF"), std::string::npos) << relative << " is cut short";
    }
}
