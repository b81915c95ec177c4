// Keeps the top README's list of PENNON_* variables true: every name the
// program's code holds is listed there, and none is read past read_switch.
#include "base/switches.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace pennon::switch_list_test {
namespace {

namespace fs = std::filesystem;

// Files that call getenv with a name held in a variable: each reads only the
// system's variables (HOME, XDG_*, LANG, DISPLAY, ...) or saves and restores
// one around a test.
const std::set<std::string> kVariableNameReaders = {
    "platform/folders.cpp",
    "desktop/preferences.cpp",
    "desktop/display_probe.cpp",
    "frontend-utils/navigator/backend.cpp",
    "desktop/gui/tests/theme/portal_theme_test.cpp",
    "desktop/gui/tests/dialogs/book_dialogs_host_xtest.cpp",
    "desktop/gui/tests/dialogs/preferences_window_xtest.cpp",
    "desktop/gui/tests/dialogs/dialog_host_xtest.cpp",
    "desktop/launcher/tests/scoped_env.hpp",
    "render/software/tests/env_var.hpp",
};

// The switch, when set, overrides the path compiled in, so the test can run against a tree that
// has moved since the build.
fs::path source_root() {
    const char* root = read_switch("PENNON_SOURCE_DIR");
    return root ? fs::path(root) : fs::path(PENNON_SOURCE_ROOT);
}

// A file that can't be opened gives an empty string, not an error. The tests' minimum counts catch
// a wrong root that would otherwise pass with nothing read.
std::string read_file(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

bool is_name_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'; }

// The PENNON_ names at each `from` marker ("\"PENNON_" for literals).
std::vector<std::string> names_after(std::string_view text, std::string_view marker, std::size_t skip) {
    std::vector<std::string> out;
    // With the text "PENNON_FOO" in its quotes, the marker is found at 0, a skip of 1 steps over
    // the quote, and the scan stops at the closing quote at 11, giving the ten characters
    // PENNON_FOO. The next search starts one past this marker, so several names on one line are
    // all found.
    for (std::size_t at = text.find(marker); at != std::string_view::npos; at = text.find(marker, at + 1)) {
        std::size_t end = at + skip;
        while (end < text.size() && is_name_char(text[end])) ++end;
        out.emplace_back(text.substr(at + skip, end - at - skip));
    }
    return out;
}

struct Source {
    std::string path;  // relative to the root, with '/'
    std::string text;
};

// Every C++ file of the tree, outside build trees and hidden folders.
std::vector<Source> sources(const fs::path& root) {
    std::vector<Source> out;
    for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
        const std::string name = it->path().filename().string();
        if (it->is_directory()) {
            // The build prefix counts only directly under the root, while hidden folders and
            // node_modules are left out at any depth. Without this, copies and generated files
            // would be checked as if they were sources.
            if (name.starts_with('.') || name == "node_modules" || (it.depth() == 0 && name.starts_with("build")))
                it.disable_recursion_pending();
            continue;
        }
        const std::string ext = it->path().extension().string();
        if (ext != ".cpp" && ext != ".hpp" && ext != ".h" && ext != ".cc") continue;
        // The generic form uses '/' on every platform, which the path comparisons in the tests
        // rely on.
        out.push_back({fs::relative(it->path(), root).generic_string(), read_file(it->path())});
    }
    return out;
}

bool is_program_code(std::string_view path) {
    if (path.starts_with("testlib/") || path.starts_with("bench/")) return false;
    // Matched anywhere in the path, so tests and fuzz folders nested inside a library are left out
    // too.
    return path.find("tests/") == std::string_view::npos && path.find("fuzz/") == std::string_view::npos;
}

std::set<std::string> readme_list(const fs::path& root) {
    std::set<std::string> out;
    std::istringstream lines(read_file(root / "README.md"));
    // Only lines that open with such a bullet count, but every backquoted name on one is taken: "-
    // `PENNON_A`, `PENNON_B`" lists both.
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("- `PENNON_"))
            for (auto& n : names_after(line, "`PENNON_", 1)) out.insert(n);
    return out;
}

TEST(SwitchList, EveryNameTheProgramHoldsIsInTheReadme) {
    const fs::path root = source_root();
    const auto listed = readme_list(root);
    // Stops here when the README is missing or its list changed form; otherwise every name in the
    // code would be reported as missing.
    ASSERT_GT(listed.size(), 50u) << "no list of switches found in " << (root / "README.md");
    // A set, so a name used several times in one file is reported once.
    std::set<std::string> missing;
    std::size_t seen = 0;
    for (const auto& src : sources(root)) {
        if (!is_program_code(src.path)) continue;
        for (const auto& name : names_after(src.text, "\"PENNON_", 1)) {
            ++seen;
            if (!listed.contains(name)) missing.insert(name + " (" + src.path + ")");
        }
    }
    // Shows that the scan really found literals; an empty walk would leave nothing missing and
    // pass.
    EXPECT_GT(seen, 50u);
    for (const auto& m : missing) ADD_FAILURE() << m << " is not in the README's list of switches";
}

TEST(SwitchList, NoRawGetenvOfAPennonName) {
    const fs::path root = source_root();
    std::size_t calls = 0;
    for (const auto& src : sources(root)) {
        if (src.path == "base/switches.cpp" || src.path == "base/tests/switch_list_test.cpp") continue;
        const std::string_view text = src.text;
        for (std::size_t at = text.find("getenv"); at != std::string_view::npos; at = text.find("getenv", at + 1)) {
            // Steps over the 6 letters of "getenv". A mention that no parenthesis follows, as in
            // prose, is not a call and is skipped.
            std::size_t open = at + 6;
            while (open < text.size() && text[open] == ' ') ++open;
            if (open >= text.size() || text[open] != '(') continue;
            ++calls;
            std::size_t arg = open + 1;
            while (arg < text.size() && text[arg] == ' ') ++arg;
            const std::string_view rest = text.substr(arg);
            if (rest.starts_with('"')) {
                // A literal can be judged on the spot: getenv("HOME") passes, while any name that
                // begins with PENNON_ fails.
                EXPECT_FALSE(rest.starts_with("\"PENNON_"))
                    << src.path << ": reads " << rest.substr(0, rest.find(')')) << " past read_switch";
            } else {
                // A name in a variable can't be checked from the text, so the file itself must be
                // on the list above.
                EXPECT_TRUE(kVariableNameReaders.contains(src.path))
                    << src.path << ": getenv of a name in a variable; use pennon::read_switch for PENNON_ names";
            }
        }
    }
    // Guards against a search that matches nothing and so proves nothing.
    EXPECT_GT(calls, 0u);
}

}  // namespace
}  // namespace pennon::switch_list_test
