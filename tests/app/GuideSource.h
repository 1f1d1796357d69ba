#pragma once

// The groff sources of the guides in docs/, read as the tests hold them against the program.

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <wx/menu.h>

#include "support/TestDataDir.h"

namespace zeblin::test {

// A file of the source tree: the data folder of these tests is tests/app/data (which need not exist).
inline std::string SourceFile(const std::string& relative) {
    const std::filesystem::path top =
        std::filesystem::path(TestDataDir()).parent_path().parent_path().parent_path();
    return (top / relative).string();
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A document of docs/ with the files its ".so" lines include put in their place, as groff reads it
// (make-docs.sh searches docs/ for them).
inline std::string ReadDocument(const std::string& name) {
    std::istringstream lines(ReadText(SourceFile("docs/" + name)));
    std::string document;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(".so ", 0) == 0)
            document += ReadDocument(line.substr(4));
        else
            document += line + "\n";
    }
    return document;
}

// The quoted arguments of every row of one macro (".K", ".A", ".DLG").
inline std::vector<std::vector<std::string>> Rows(const std::string& document, const std::string& macro) {
    std::vector<std::vector<std::string>> rows;
    std::istringstream lines(document);
    const std::regex quoted("\"([^\"]*)\"");
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(macro + " ", 0) != 0) continue;
        std::vector<std::string> args;
        for (auto it = std::sregex_iterator(line.begin(), line.end(), quoted); it != std::sregex_iterator();
             ++it)
            args.push_back((*it)[1]);
        rows.push_back(args);
    }
    return rows;
}

// A menu label as the documents write it: without mnemonics, accelerator and trailing "...".
inline std::string PlainLabel(const wxString& label) {
    std::string text = wxMenuItem::GetLabelText(label.BeforeFirst('\t')).utf8_string();
    if (text.size() > 3 && text.compare(text.size() - 3, 3, "...") == 0) text.resize(text.size() - 3);
    return text;
}

// The accelerator of a menu item as the menu shows it: its own, or the one the toolkit gives a stock
// item that has none (GTK binds Ctrl+Q to the stock item Quit, which File > Exit is); empty for none.
inline std::string ItemAccelerator(const wxMenuItem* item) {
    const wxString label = item->GetItemLabel();
    if (label.Find('\t') != wxNOT_FOUND) return label.AfterFirst('\t').utf8_string();
    return item->GetId() == wxID_EXIT ? "Ctrl+Q" : std::string();
}

// Every item of the menu and its submenus as "Menu > Item" (or "Menu > Sub > Item"; a submenu is an
// item too), with its accelerator (empty for none).
inline void CollectMenuItems(wxMenu* menu, const std::string& path,
                             std::vector<std::pair<std::string, std::string>>& out) {
    for (wxMenuItem* item : menu->GetMenuItems()) {
        if (item->IsSeparator()) continue;
        const std::string itemPath = path + " > " + PlainLabel(item->GetItemLabel());
        if (wxMenu* sub = item->GetSubMenu()) {
            out.emplace_back(itemPath, std::string());
            CollectMenuItems(sub, itemPath, out);
        } else {
            out.emplace_back(itemPath, ItemAccelerator(item));
        }
    }
}

inline std::vector<std::pair<std::string, std::string>> MenuBarItems(wxMenuBar* bar) {
    std::vector<std::pair<std::string, std::string>> items;
    for (size_t i = 0; i < bar->GetMenuCount(); ++i)
        CollectMenuItems(bar->GetMenu(i), PlainLabel(bar->GetMenuLabel(i)), items);
    return items;
}

}  // namespace zeblin::test
