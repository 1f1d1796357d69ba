#include "base/ProfileRules.h"

#include <cstdio>
#include <cstring>
#include <regex>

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

std::string MatchProfileRule(const ProfileRuleMap& rules, const std::string& filePath) {
    std::string::size_type slash = filePath.find_last_of('/');
    std::string name = slash == std::string::npos ? filePath : filePath.substr(slash + 1);
    for (const auto& [expression, profile] : rules) {
        try {
            std::regex re(expression, std::regex::ECMAScript | std::regex::icase);
            if (std::regex_match(name, re)) return profile;
        } catch (const std::exception&) {
            // A bad expression (or one too complex to run) matches nothing; the next rule is tried.
        }
    }
    return std::string();
}
