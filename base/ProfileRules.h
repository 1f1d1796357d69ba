#pragma once

#include <map>
#include <string>

// The profile-selection rules: regular expression text to profile name, ordered by expression text.
using ProfileRuleMap = std::map<std::string, std::string>;

// Reads "ProfileMap.dat"-style rules: one rule a line, the expression and the profile name as the
// first two words (blanks, tabs); "#" starts a comment line; lines are read in pieces of at most 1023
// characters. A missing or unreadable file gives no rules.
ProfileRuleMap ReadProfileRules(const std::string& path);

// The profile named by the first rule, in expression order, whose expression matches the whole file
// name (without folder) case-insensitively; empty when none does. An expression that does not compile
// matches nothing.
std::string MatchProfileRule(const ProfileRuleMap& rules, const std::string& filePath);
