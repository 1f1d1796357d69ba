#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace re2 {
class RE2;
}

// The profile-selection rules: regular expression text to profile name, ordered by expression text.
using ProfileRuleMap = std::map<std::string, std::string>;

// Reads "ProfileMap.dat"-style rules: one rule a line, the expression and the profile name as the
// first two words (blanks, tabs); "#" starts a comment line; lines are read in pieces of at most 1023
// characters. A missing or unreadable file gives no rules.
ProfileRuleMap ReadProfileRules(const std::string& path);

// One rule ready to match: its expression compiled once, for a linear-time engine.
struct CompiledProfileRule {
    std::string expression;
    std::shared_ptr<const re2::RE2> pattern;
    std::string profile;
};
using CompiledProfileRules = std::vector<CompiledProfileRule>;

// Compiles every rule, in expression order. A rule whose expression does not compile (bad syntax,
// a back-reference or look-around, a repeat count past 1000) is left out, with one "YELLOW" line in
// the message log naming it and why.
CompiledProfileRules CompileProfileRules(const ProfileRuleMap& rules);

// The profile named by the first rule, in expression order, whose expression matches the whole file
// name (without folder) case-insensitively; empty when none does. Time is linear in the name.
std::string MatchProfileRule(const CompiledProfileRules& rules, const std::string& filePath);
