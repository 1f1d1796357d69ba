#include "base/ProfileRules.h"

#include <cstdio>
#include <cstring>

#include <re2/re2.h>
#include <wx/intl.h>

#include "base/LogMessages.h"

ProfileRuleMap ReadProfileRules(const std::string& path) {
    ProfileRuleMap rules;
    FILE* file = std::fopen(path.c_str(), "r");
    if (!file) return rules;
    // A fixed buffer: a longer line arrives in pieces, and each piece is a line of its own.
    char buffer[1024];
    while (std::fgets(buffer, sizeof buffer, file)) {
        const char* separators = " \t\r\n";
        char* rest = nullptr;
        char* first = strtok_r(buffer, separators, &rest);
        if (!first || first[0] == '#') continue;
        char* second = strtok_r(nullptr, separators, &rest);
        if (!second) continue;
        rules[first] = second;
    }
    std::fclose(file);
    return rules;
}

namespace {

bool IsAscii(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0x80) return false;
    return true;
}

// Rule texts are bytes in the system's code page; shown as UTF-8 when they are, else byte for byte.
wxString Shown(const std::string& text) {
    wxString shown = wxString::FromUTF8(text);
    return shown.empty() && !text.empty() ? wxString::From8BitData(text.data(), text.size()) : shown;
}

}  // namespace

CompiledProfileRules CompileProfileRules(const ProfileRuleMap& rules) {
    CompiledProfileRules compiled;
    for (const auto& [expression, profile] : rules) {
        RE2::Options options;
        options.set_log_errors(false);
        options.set_case_sensitive(false);
        // An ASCII expression works byte by byte, so "." and classes also take names that are not
        // UTF-8; one with other characters is read as UTF-8, which folds their case too.
        if (IsAscii(expression)) options.set_encoding(RE2::Options::EncodingLatin1);
        auto pattern = std::make_shared<const RE2>(expression, options);
        if (!pattern->ok()) {
            PostLogMessage(wxString::Format(_("Profile rule '%s' is skipped: %s."), Shown(expression),
                                            Shown(pattern->error())),
                           "YELLOW");
            continue;
        }
        compiled.push_back({expression, std::move(pattern), profile});
    }
    return compiled;
}

std::string MatchProfileRule(const CompiledProfileRules& rules, const std::string& filePath) {
    std::string::size_type slash = filePath.find_last_of('/');
    std::string name = slash == std::string::npos ? filePath : filePath.substr(slash + 1);
    for (const CompiledProfileRule& rule : rules)
        if (RE2::FullMatch(name, *rule.pattern)) return rule.profile;
    return std::string();
}
