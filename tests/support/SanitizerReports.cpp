/*
 * Turns the text the sanitizers print into reports, each with a headline and stacks of frames, and
 * answers questions about them. ParseSanitizerLog walks the log line by line: ReportStart opens a
 * report, ParseFrame fills its stacks, and the stacks that made the faulty accesses are marked by
 * index. MadeByOurCode judges only those marked stacks, IsRace only the headline, while
 * SuppressionMatches tries the frames of every stack.
 */
#include "support/SanitizerReports.h"

#include <regex>

namespace zeblin::test {

namespace {

// A frame in either format the sanitizers write: ThreadSanitizer's
//   "    #3 g_main_context_dispatch <null> (libglib-2.0.so.0+0x545ee)"
// and AddressSanitizer's and UBSan's
//   "    #1 0x7f5a in vtkDataReader::ReadString(char*) (/lib/x86_64-linux-gnu/libvtkIOLegacy-9.1.so.1+0x5f2)"
//   "    #2 0x7fc6 in __libc_start_call_main ../sysdeps/nptl/libc_start_call_main.h:58"
// A source (file:line:col, or <null>) has no blanks; a function may have many.
bool ParseFrame(const std::string& line, SanitizerFrame& frame) {
    static const std::regex shape(R"(^\s*#\d+ (?:0x[0-9a-f]+(?: in |$))?(.*)$)");
    static const std::regex source(R"(^(<null>|\S*:\d+(:\d+)?)$)");
    std::smatch m;
    if (!std::regex_match(line, m, shape)) return false;
    std::string rest = m[1];
    frame = SanitizerFrame();
    if (!rest.empty() && rest.back() == ')') {
        // The blank before the parenthesis tells a module from a parameter list:
        // "ReadString(char*)" also ends in ')', but stays part of the function.
        const size_t open = rest.rfind('(');
        if (open != std::string::npos && (open == 0 || rest[open - 1] == ' ')) {
            std::string module = rest.substr(open + 1, rest.size() - open - 2);
            const size_t plus = module.rfind("+0x");
            if (plus != std::string::npos) module.erase(plus);
            // Without a '/', rfind gives npos, and npos + 1 wraps to 0, so a bare module name is
            // kept whole.
            frame.module = module == "<unknown module>" ? "" : module.substr(module.rfind('/') + 1);
            // The blank goes too, or the last word taken below would be empty and the source
            // missed.
            rest.erase(open ? open - 1 : 0);
        }
    }
    const size_t blank = rest.rfind(' ');
    const std::string last = blank == std::string::npos ? rest : rest.substr(blank + 1);
    if (std::regex_match(last, source)) {
        frame.source = last;
        rest.erase(blank == std::string::npos ? 0 : blank);
    }
    frame.function = rest;
    return true;
}

// The start of a report, and its headline.
bool ReportStart(const std::string& line, std::string& headline) {
    static const std::regex thread(R"(^WARNING: (ThreadSanitizer: .*?)(?: \(pid=\d+\))?\s*$)");
    static const std::regex error(R"(^==\d+==ERROR: (\w+Sanitizer: .*?)\s*$)");
    static const std::regex undefined(R"(^.*: runtime error: (.*?)\s*$)");
    std::smatch m;
    if (std::regex_match(line, m, thread) || std::regex_match(line, m, error)) {
        headline = m[1];
        return true;
    }
    // This line names no sanitizer, so the headline gets one; the source position before it
    // survives only in the report's text.
    if (std::regex_match(line, m, undefined)) {
        headline = "UndefinedBehaviorSanitizer: runtime error: " + m[1].str();
        return true;
    }
    return false;
}

// The '^' relies on ParseFrame having cut the folder off the module.
bool IsSanitizerRuntime(const SanitizerFrame& frame) {
    static const std::regex runtime(R"(^lib(asan|tsan|ubsan|lsan)\.so)");
    return std::regex_search(frame.module, runtime) || frame.source.find("libsanitizer") != std::string::npos;
}

// A ThreadSanitizer template: '*' for any text, '^' and '$' anchors, otherwise found anywhere.
bool TemplateMatches(const std::string& pattern, const std::string& text) {
    // An empty field matches nothing, so even "*" does not hit a frame for the module it lacks.
    if (pattern.empty() || text.empty()) return false;
    std::string expression;
    size_t from = 0, to = pattern.size();
    const bool start = pattern[0] == '^', end = to > 1 && pattern[to - 1] == '$';
    if (start) ++from;
    if (end) --to;
    for (size_t i = from; i < to; ++i) {
        const char c = pattern[i];
        if (c == '*')
            expression += ".*";
        else if (std::string("\\^$.|?+()[]{}").find(c) != std::string::npos)
            expression += std::string("\\") + c;
        else
            expression += c;
    }
    // For example, "^lib*.so$" becomes "^lib.*\.so$", which takes "libfoo.so" but not
    // "libfoo.so.1".
    return std::regex_search(text, std::regex((start ? "^" : "") + expression + (end ? "$" : "")));
}

}  // namespace

std::vector<SanitizerReport> ParseSanitizerLog(const std::string& log) {
    static const std::regex access(R"(^\s*(Previous )?(atomic )?(write|read) of size)", std::regex::icase);
    static const std::regex global(R"(^\s*Location is global '([^']*)'.* \(([^()+]+)\+0x[0-9a-f]+\)\s*$)");
    std::vector<SanitizerReport> reports;
    // Points into the vector, which may move its elements as it grows, so it is set again after
    // each emplace_back. Null means between reports, where lines are dropped.
    SanitizerReport* report = nullptr;
    bool inStack = false;
    bool accessHeader = false;  // the line before the stack now starting names an access
    size_t at = 0;
    while (at < log.size()) {
        size_t next = log.find('\n', at);
        if (next == std::string::npos) next = log.size();
        const std::string line = log.substr(at, next - at);
        at = next + 1;

        std::string headline;
        if (ReportStart(line, headline)) {
            reports.emplace_back();
            report = &reports.back();
            report->headline = headline;
            inStack = false;
            accessHeader = false;
        }
        if (!report) continue;
        report->text += line + "\n";
        SanitizerFrame frame;
        std::smatch m;
        if (ParseFrame(line, frame)) {
            // The first frame after any other line opens a new stack.
            if (!inStack) {
                report->stacks.emplace_back();
                if (accessHeader) report->accessStacks.push_back(report->stacks.size() - 1);
            }
            report->stacks.back().push_back(frame);
            inStack = true;
            continue;
        }
        inStack = false;
        accessHeader = std::regex_search(line, access);
        // The variable becomes a stack of one frame, so that a suppression can match it by name.
        if (std::regex_match(line, m, global)) report->stacks.push_back({{m[1], "", m[2]}});
        if (line.rfind("SUMMARY: ", 0) == 0 || line.find("==ABORTING") != std::string::npos) report = nullptr;
    }
    // Without an access header the first stack stands in; a report with no stacks keeps none, and
    // MadeByOurCode answers false.
    for (SanitizerReport& r : reports)
        if (r.accessStacks.empty() && !r.stacks.empty()) r.accessStacks.push_back(0);
    return reports;
}

bool MadeByOurCode(const SanitizerReport& report) {
    for (size_t index : report.accessStacks) {
        for (const SanitizerFrame& frame : report.stacks[index]) {
            if (IsSanitizerRuntime(frame)) continue;
            // A program's own frame; a shared library's, or one of code without a module, is not ours.
            if (!frame.module.empty() && frame.module.find(".so") == std::string::npos) return true;
            // Only the topmost frame outside the runtime decides: a library called from the
            // program is not ours, though the program appears further down.
            break;
        }
    }
    return false;
}

// The anchor matters: heap-use-after-free counts when ThreadSanitizer reports it, not when
// AddressSanitizer does.
bool IsRace(const SanitizerReport& report) {
    static const std::regex race(R"(^ThreadSanitizer: (data race|heap-use-after-free|race on))");
    return std::regex_search(report.headline, race);
}

bool SuppressionMatches(const SanitizerReport& report, const std::string& pattern) {
    for (const auto& stack : report.stacks)
        for (const SanitizerFrame& frame : stack)
            if (TemplateMatches(pattern, frame.function) || TemplateMatches(pattern, frame.source) ||
                TemplateMatches(pattern, frame.module))
                return true;
    return false;
}

}  // namespace zeblin::test
