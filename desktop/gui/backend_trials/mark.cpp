// Reading and writing marks lines.
#include "desktop/gui/backend_trials/mark.hpp"

#include <fmt/format.h>

#include <charconv>
#include <limits>

namespace pennon_gui {

namespace {

// Unicode white space within ASCII and the common multibyte spaces; marks are
// written with single blanks, so the rest only matters for hand-edited files.
std::size_t mark_space_length(std::string_view s, std::size_t i) {
    const auto c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
    auto starts = [&](std::string_view seq) { return s.substr(i, seq.size()) == seq; };
    if (starts("\xC2\x85") || starts("\xC2\xA0")) return 2;
    for (std::string_view seq :
         {"\xE1\x9A\x80", "\xE2\x80\xA8", "\xE2\x80\xA9", "\xE2\x80\xAF", "\xE2\x81\x9F", "\xE3\x80\x80"})
        if (starts(seq)) return 3;
    // U+2000 to U+200A share these two first bytes and differ only in the third, 0x80 to 0x8A. The
    // size test keeps the read of that third byte inside a text cut short in mid-character.
    if (s.substr(i, 2) == "\xE2\x80" && i + 2 < s.size()) {
        const auto d = static_cast<unsigned char>(s[i + 2]);
        if (d >= 0x80 && d <= 0x8A) return 3;
    }
    return 0;
}

// The fields are views into `line`, so they're good only as long as its text is. `start` is npos
// between fields, so several blanks in a row, or blanks at either end, give no empty field.
std::vector<std::string_view> mark_fields(std::string_view line) {
    std::vector<std::string_view> out;
    std::size_t i = 0, start = std::string_view::npos;
    while (i < line.size()) {
        const std::size_t space = mark_space_length(line, i);
        if (space > 0) {
            if (start != std::string_view::npos) out.push_back(line.substr(start, i - start));
            start = std::string_view::npos;
            i += space;
        } else {
            if (start == std::string_view::npos) start = i;
            ++i;
        }
    }
    if (start != std::string_view::npos) out.push_back(line.substr(start));
    return out;
}

// ASCII digits with an optional leading "+", no "-", no overflow.
template <typename T>
std::optional<T> mark_number(std::string_view field) {
    // std::from_chars takes no leading "+", so one is dropped here: "+7" reads as 7, while "+"
    // alone and "++7" give nothing.
    if (!field.empty() && field.front() == '+') field.remove_prefix(1);
    if (field.empty()) return std::nullopt;
    for (char c : field)
        if (c < '0' || c > '9') return std::nullopt;
    T value{};
    auto [end, ec] = std::from_chars(field.data(), field.data() + field.size(), value);
    // A number too big for the type ends here: 4294967296 is refused as a 32-bit count but read as
    // a 64-bit time.
    if (ec != std::errc() || end != field.data() + field.size()) return std::nullopt;
    return value;
}

}  // namespace

std::uint32_t hold_runs(std::uint32_t times) {
    if (times == 0) return 0;
    // The cap also keeps the shift below the width of the type. 3 times give 1 << 2 = 4 runs, 7
    // times and more give 64.
    if (times >= 7) return 64;
    return 1u << (times - 1);
}

// The bound is included: a mark of 1 time holds at 0 and 1 runs since and lets go at 2.
bool in_force(const Mark& mark) { return mark.runs_since <= hold_runs(mark.times); }

std::optional<Mark> parse_mark_line(std::string_view line, std::uint64_t now) {
    const auto fields = mark_fields(line);
    if (fields.empty()) return std::nullopt;
    Mark mark;
    mark.api = std::string(fields[0]);
    std::optional<std::uint32_t> times;
    std::optional<std::uint64_t> at;
    std::optional<std::uint32_t> runs;
    if (fields.size() >= 4) {
        times = mark_number<std::uint32_t>(fields[1]);
        at = mark_number<std::uint64_t>(fields[2]);
        runs = mark_number<std::uint32_t>(fields[3]);
    }
    // One bad or absent number discards all three, but the API's name still counts: the line
    // becomes a mark of 1 time with 0 runs since, dated now, with no build.
    if (!times || !at || !runs) {
        mark.at = now;
        return mark;
    }
    // A stored 0 is raised to 1, as hold_runs would give a mark of 0 times no hold.
    mark.times = std::max<std::uint32_t>(*times, 1);
    mark.at = *at;
    mark.runs_since = *runs;
    // The last two fields may be absent. An empty build is written as a trailing blank, which
    // reads back as five fields and so as an empty build again.
    mark.drew_since = fields.size() >= 5 && fields[4] == "1";
    if (fields.size() >= 6) mark.build = std::string(fields[5]);
    return mark;
}

std::vector<Mark> parse_marks(std::string_view text, std::uint64_t now) {
    std::vector<Mark> out;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A "\r" at the end of a last line without "\n" stays, but mark_fields then takes it as
        // white space.
        if (!line.empty() && line.back() == '\r' && end != std::string_view::npos) line.remove_suffix(1);
        if (auto mark = parse_mark_line(line, now)) out.push_back(std::move(*mark));
        if (end == std::string_view::npos) break;
        text.remove_prefix(end + 1);
    }
    return out;
}

// Fields are told apart by blanks alone, so an API or build with a blank inside would shift the
// fields after it when read back. The last line gets no "\n".
std::string format_marks(const std::vector<Mark>& marks) {
    std::string out;
    for (std::size_t i = 0; i < marks.size(); ++i) {
        const Mark& m = marks[i];
        if (i > 0) out += '\n';
        out += fmt::format("{} {} {} {} {} {}", m.api, m.times, m.at, m.runs_since, m.drew_since ? "1" : "0", m.build);
    }
    return out;
}

std::string runs_text(std::uint64_t n) { return fmt::format("{} run{}", n, n == 1 ? "" : "s"); }
std::string times_text(std::uint64_t n) { return fmt::format("{} time{}", n, n == 1 ? "" : "s"); }

}  // namespace pennon_gui
