/*
 * Cuts log text into records. Each line is tried against three stamp shapes; a match starts a new
 * record, and a line without a stamp joins the record before it, so multi-line messages stay
 * together. The shapes yield views into the caller's text, which entries turns into owned strings,
 * telling game output from engine output by the avm_trace and avm_warning marks.
 */
#include "base/text.hpp"
#include "desktop/reports/chars.hpp"
#include "desktop/reports/diag.hpp"

#include <fmt/format.h>

namespace pennon_reports::diag {

namespace {

constexpr std::size_t ENTRY_CHARS = 8000;

bool digit_at(std::string_view s, std::size_t i) { return s[i] >= '0' && s[i] <= '9'; }
bool continuation_byte(std::string_view s, std::size_t i) {
    return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
}

struct Stamped {
    std::string_view time, level, message, target;
};

// Takes "target: " off a message whose target holds no space.
void take_target(Stamped& st) {
    // In "net: slow" the target is "net" and the message "slow". In "could not open: x" the part
    // before the colon holds spaces, so the message stays whole.
    std::size_t colon = st.message.find(": ");
    if (colon == std::string_view::npos) return;
    std::string_view target = st.message.substr(0, colon);
    if (target.find(' ') != std::string_view::npos) return;
    st.target = target;
    st.message = st.message.substr(colon + 2);
}

std::string_view clock_of(std::string_view line) {
    // Byte 19 follows the clock. If it continues a UTF-8 character, cutting there would split that
    // character, so the time stays empty. Callers have checked that the line has at least 21
    // bytes.
    if (continuation_byte(line, 19)) return {};
    return line.substr(11, 8);
}

std::optional<Stamped> shape_calendar_t(std::string_view line) {
    if (line.size() < 21) return std::nullopt;
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12})
        if (!digit_at(line, i)) return std::nullopt;
    if (line[4] != '-' || line[7] != '-' || line[10] != 'T' || line[13] != ':') return std::nullopt;
    Stamped st;
    st.time = clock_of(line);
    // For a line with "T10:20:30Z  WARN net: slow" the level is WARN, the target "net" and the
    // message "slow"; padding before level and message is skipped. A lone word after the stamp
    // becomes the level, with an empty message.
    std::size_t sp = line.find(' ');
    std::string_view rest =
        sp == std::string_view::npos ? std::string_view{} : pennon::trim_white_space_start(line.substr(sp + 1));
    std::size_t sp2 = rest.find(' ');
    if (sp2 == std::string_view::npos) {
        st.level = rest;
    } else {
        st.level = rest.substr(0, sp2);
        st.message = pennon::trim_white_space_start(rest.substr(sp2 + 1));
    }
    take_target(st);
    return st;
}

std::optional<Stamped> shape_uptime(std::string_view line) {
    // "+12.5 WARN net: slow" gives the time "+12.5" and the level WARN. The plus stays on, and
    // seconds_of knows an uptime by it.
    if (line.size() < 9 || line[0] != '+' || !digit_at(line, 1)) return std::nullopt;
    std::size_t sp = line.find(' ');
    if (sp == std::string_view::npos) return std::nullopt;
    for (std::size_t i = 1; i < sp; ++i)
        if (!digit_at(line, i) && line[i] != '.') return std::nullopt;
    std::string_view after = line.substr(sp + 1);
    std::size_t sp2 = after.find(' ');
    if (sp2 == std::string_view::npos) return std::nullopt;
    for (char c : after.substr(0, sp2))
        if (c < 'A' || c > 'Z') return std::nullopt;
    Stamped st;
    st.time = line.substr(0, sp);
    st.level = after.substr(0, sp2);
    st.message = after.substr(sp2 + 1);
    take_target(st);
    return st;
}

std::optional<Stamped> shape_calendar_space(std::string_view line) {
    if (line.size() < 21) return std::nullopt;
    for (std::size_t i : {0, 1, 2, 3, 11, 12})
        if (!digit_at(line, i)) return std::nullopt;
    if (line[4] != '-' || line[7] != '-' || line[10] != ' ' || line[13] != ':') return std::nullopt;
    Stamped st;
    st.time = clock_of(line);
    std::string_view rest = continuation_byte(line, 19) ? std::string_view{} : line.substr(19);
    while (rest.starts_with('Z')) rest.remove_prefix(1);
    rest = pennon::trim_white_space_start(rest);
    // No target is taken off in this shape, which is why entries also tests the message itself for
    // the avm prefixes.
    st.message = rest;
    if (rest.starts_with('[')) {
        std::size_t close = rest.find("] ", 1);
        if (close != std::string_view::npos) {
            bool digits = true;
            for (char c : rest.substr(1, close - 1)) digits = digits && c >= '0' && c <= '9';
            // "[12] hi" becomes "hi"; a bracket holding anything but digits stays in the message.
            if (digits) st.message = rest.substr(close + 2);
        }
    }
    // No level is read in this shape; INFO fills the place that message_of skips.
    st.level = "INFO";
    return st;
}

std::optional<Stamped> stamped(std::string_view line) {
    if (auto a = shape_calendar_t(line)) return a;
    if (auto b = shape_uptime(line)) return b;
    return shape_calendar_space(line);
}

}  // namespace

std::vector<Entry> entries(std::string_view text, bool skip_first) {
    std::vector<Entry> out;
    std::size_t at = 0;
    bool first = true;
    while (at < text.size()) {
        std::size_t nl = text.find('\n', at);
        std::size_t end = nl == std::string_view::npos ? text.size() : nl;
        std::string_view line = text.substr(at, end - at);
        if (nl != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
        at = nl == std::string_view::npos ? text.size() : nl + 1;
        if (first && skip_first) {
            first = false;
            continue;
        }
        first = false;
        auto st = stamped(line);
        if (!st) {
            if (!out.empty()) {
                // A full record swallows further lines without growing. One long line can still
                // overshoot, which the loop at the end cuts.
                if (out.back().text.size() <= ENTRY_CHARS - 1) {
                    out.back().text += '\n';
                    out.back().text += line;
                }
            } else {
                // Unstamped text before the first stamp, such as the rest of a cut record after
                // skip_first, gets a placeholder stamp so that the form of time, level and message
                // holds.
                out.push_back({fmt::format("--:--:-- INFO {}", chars::first(line, ENTRY_CHARS)), true});
            }
            continue;
        }
        if (st->target == "avm_trace" || st->target == "avm_warning") {
            out.push_back({std::string(chars::first(st->message, ENTRY_CHARS)), false});
        } else if (st->message.starts_with("avm_trace: ")) {
            out.push_back({std::string(chars::first(st->message.substr(11), ENTRY_CHARS)), false});
        } else if (st->message.starts_with("avm_warning: ")) {
            out.push_back({std::string(chars::first(st->message.substr(13), ENTRY_CHARS)), false});
        } else {
            out.push_back({fmt::format("{} {} {}", st->time, st->level, st->message), true});
        }
    }
    for (Entry& e : out)
        if (e.text.size() > ENTRY_CHARS) e.text = std::string(chars::first(e.text, ENTRY_CHARS));
    return out;
}

}  // namespace pennon_reports::diag
