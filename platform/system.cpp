/*
 * Finds out which machine this is and which system it runs, by reading small text files and
 * turning their text into values. The parsers take text and open nothing, so they work on literals
 * too; machine_id and os_info do the reading and pass on what they got. A file that can't be read,
 * or text that doesn't parse, ends in an empty result or a fallback. os_info keeps its first
 * answer for the life of the process, while machine_id reads again on each call.
 */
#include "platform/system.hpp"

#include "platform/proc_field.hpp"
#include "platform/read_file.hpp"

#include <sys/utsname.h>

namespace pennon_platform {

std::optional<std::string> parse_machine_id(std::string_view text) {
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.remove_suffix(1);
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    if (text.size() != 32) return std::nullopt;
    std::string id;
    bool all_zero = true;
    for (char c : text) {
        // Folded before the digit test, so both spellings of an id give the same string.
        if (c >= 'A' && c <= 'F') c = static_cast<char>(c - 'A' + 'a');
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
        if (c != '0') all_zero = false;
        id.push_back(c);
    }
    // "uninitialized" images and all-zero ids identify nothing.
    if (all_zero) return std::nullopt;
    return id;
}

std::optional<std::string> machine_id() {
    // A first file that is there but holds no valid id leads on to the second, just as a missing
    // one does.
    for (const char* path : {"/etc/machine-id", "/var/lib/dbus/machine-id"}) {
        if (auto text = read_small_file(path, 4096))
            if (auto id = parse_machine_id(*text)) return id;
    }
    return std::nullopt;
}

namespace {

// A shell-style value: unquoted, "double quoted" (with \ escapes of $ " \ `) or
// 'single quoted'.
std::string unquote(std::string_view v) {
    std::string out;
    if (v.size() >= 2 && v.front() == '\'' && v.back() == '\'') return std::string(v.substr(1, v.size() - 2));
    if (v.size() >= 2 && v.front() == '"' && v.back() == '"') {
        v = v.substr(1, v.size() - 2);
        for (std::size_t i = 0; i < v.size(); ++i) {
            char c = v[i];
            // A backslash before any other character stays in the value, and so does one at the
            // very end.
            if (c == '\\' && i + 1 < v.size()) {
                char n = v[i + 1];
                if (n == '$' || n == '"' || n == '\\' || n == '`') {
                    out.push_back(n);
                    ++i;
                    continue;
                }
            }
            out.push_back(c);
        }
        return out;
    }
    return std::string(v);
}

}  // namespace

OsRelease parse_os_release(std::string_view text) {
    OsRelease out;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find('\n', pos);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = trim_field(text.substr(pos, end - pos));
        // Past the newline; after a last line without one this is size + 1, which ends the loop.
        pos = end + 1;
        if (line.empty() || line.front() == '#') continue;
        std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        std::string_view key = trim_field(line.substr(0, eq));
        // Only the first = splits the line, so a value may hold more of them. When a key comes
        // twice, the later line wins.
        std::string value = unquote(trim_field(line.substr(eq + 1)));
        if (key == "NAME") out.name = std::move(value);
        else if (key == "VERSION_ID") out.version_id = std::move(value);
        else if (key == "PRETTY_NAME") out.pretty_name = std::move(value);
    }
    return out;
}

std::string OsInfo::display() const {
    std::string out = name;
    if (!version.empty()) {
        out += ' ';
        out += version;
    }
    if (!kernel.empty()) {
        out += " (kernel ";
        out += kernel;
        out += ')';
    }
    return out;
}

const OsInfo& os_info() {
    static const OsInfo info = [] {
        OsInfo i;
        // Its fields stay empty when neither file can be read. A first file that is read but lacks
        // a name doesn't lead on to the second; the name then comes from uname.
        OsRelease rel;
        // The standard location first, then the one older systems use.
        if (auto text = read_small_file("/etc/os-release", 64 * 1024)) rel = parse_os_release(*text);
        else if (auto t2 = read_small_file("/usr/lib/os-release", 64 * 1024)) rel = parse_os_release(*t2);
        utsname u{};
        bool have_uname = ::uname(&u) == 0;
        i.name = !rel.name.empty() ? rel.name : (have_uname ? std::string(u.sysname) : std::string("Linux"));
        i.version = rel.version_id;
        if (have_uname) i.kernel = u.release;
        return i;
    }();
    return info;
}

}  // namespace pennon_platform
