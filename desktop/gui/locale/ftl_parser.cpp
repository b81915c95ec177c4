/*
 * Turns FTL source into messages in two layers. The source is cut into numbered lines, and a line
 * reader walks them to find ids, attributes and continuation lines. Each pattern is then dedented,
 * joined into one string and given to a character reader, which splits it into text and
 * placeables. The first error ends the whole parse and is handed up with its line number. Lines
 * are views into the source, while the resulting messages own their strings.
 */
#include "desktop/gui/locale/ftl_parser.hpp"
#include "wstr/utf8_encode.hpp"

#include <algorithm>
#include <cstdint>

#include "base/try.hpp"

namespace pennon_gui::locale {
namespace {

bool ftl_id_start(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool ftl_id_char(char c) { return ftl_id_start(c) || (c >= '0' && c <= '9') || c == '-' || c == '_'; }

// Only spaces count as indent. A line that starts with a tab is therefore neither blank nor a
// continuation, and the message reader refuses it.
std::size_t ftl_indent_of(std::string_view line) {
    std::size_t n = 0;
    while (n < line.size() && line[n] == ' ') ++n;
    return n;
}
bool ftl_blank_line(std::string_view line) { return ftl_indent_of(line) == line.size(); }

struct FtlLine {
    std::string_view text;  // without its line end
    std::size_t number;
};

// The views point into the source, which must outlive them. Both "\n" and "\r\n" end a line.
std::vector<FtlLine> ftl_split_lines(std::string_view source) {
    std::vector<FtlLine> lines;
    std::size_t start = 0, number = 1;
    while (start <= source.size()) {
        std::size_t end = source.find('\n', start);
        bool last = end == std::string_view::npos;
        if (last) end = source.size();
        std::string_view line = source.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A final line end does not open another line: for "a\n" the second round has start ==
        // size == 2 and adds nothing. An empty source still gives one blank line, which the reader
        // skips.
        if (!(last && line.empty() && start == source.size() && start != 0)) lines.push_back({line, number});
        if (last) break;
        start = end + 1;
        ++number;
    }
    return lines;
}

// Parses the placeables of a pattern's text, already joined and dedented.
class FtlPatternReader {
public:
    FtlPatternReader(std::string_view text, std::size_t first_line) : s_(text), first_line_(first_line) {}

    std::expected<FtlPattern, FtlError> read() {
        FtlPattern pattern;
        std::string run;
        while (pos_ < s_.size()) {
            char c = s_[pos_];
            // A bare closing brace is never text; a pattern that needs one has to write it as a
            // string literal, {"}"}.
            if (c == '}') return fail("Unbalanced closing brace");
            if (c != '{') {
                run += c;
                ++pos_;
                continue;
            }
            if (!run.empty()) pattern.elements.emplace_back(std::move(run));
            // A moved-from string has an unspecified value, so it must be cleared before the next
            // run is collected in it.
            run.clear();
            ++pos_;
            auto placeable = PENNON_TRY(read_placeable());
            pattern.elements.emplace_back(std::move(placeable));
        }
        if (!run.empty()) pattern.elements.emplace_back(std::move(run));
        return pattern;
    }

private:
    std::unexpected<FtlError> fail(std::string reason) const {
        auto newlines =
            std::count(s_.begin(), s_.begin() + static_cast<std::ptrdiff_t>(std::min(pos_, s_.size())), '\n');
        return std::unexpected(FtlError{first_line_ + static_cast<std::size_t>(newlines), std::move(reason)});
    }
    void skip_blank() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\n')) ++pos_;
    }

    // Called with the position just past the opening brace, and leaves it just past the closing
    // one. Blanks inside may include newlines, so a placeable can span several lines.
    std::expected<FtlPlaceable, FtlError> read_placeable() {
        skip_blank();
        if (pos_ >= s_.size()) return fail("Unterminated placeable");
        FtlPlaceable result;
        char c = s_[pos_];
        if (c == '$') {
            ++pos_;
            if (pos_ >= s_.size() || !ftl_id_start(s_[pos_])) return fail("Expected a variable name after '$'");
            std::size_t start = pos_;
            while (pos_ < s_.size() && ftl_id_char(s_[pos_])) ++pos_;
            result = FtlVariable{std::string(s_.substr(start, pos_ - start))};
        } else if (c == '"') {
            ++pos_;
            auto literal = PENNON_TRY(read_string_literal());
            result = FtlStringLiteral{std::move(literal)};
        } else if (c == '-' && pos_ + 1 < s_.size() && ftl_id_start(s_[pos_ + 1])) {
            return fail("Terms are not supported");
        } else if (c == '-' || (c >= '0' && c <= '9')) {
            return fail("Number literals are not supported");
        } else if (ftl_id_start(c)) {
            return fail("Message references and functions are not supported");
        } else if (c == '{') {
            return fail("Nested placeables are not supported");
        } else {
            return fail("Expected a variable or a string literal in the placeable");
        }
        skip_blank();
        // Tested before the closing brace so that {$n -> ...} is reported as a selector and not as
        // a missing brace. At the end of the text substr gives an empty view, since the position
        // never exceeds the size.
        if (s_.substr(pos_, 2) == "->") return fail("Selectors are not supported");
        if (pos_ >= s_.size() || s_[pos_] != '}') return fail("Expected '}' to close the placeable");
        ++pos_;
        return result;
    }

    // Starts just past the opening quote and consumes the closing one. Braces in the literal are
    // plain characters here, and a newline ends it as an error.
    std::expected<std::string, FtlError> read_string_literal() {
        std::string out;
        while (true) {
            if (pos_ >= s_.size() || s_[pos_] == '\n') return fail("Unterminated string literal");
            char c = s_[pos_++];
            if (c == '"') return out;
            if (c != '\\') {
                out += c;
                continue;
            }
            if (pos_ >= s_.size()) return fail("Unterminated string literal");
            char e = s_[pos_++];
            if (e == '\\' || e == '"') {
                out += e;
                continue;
            }
            std::size_t digits = e == 'u' ? 4 : e == 'U' ? 6 : 0;
            if (digits == 0) return fail("Unknown escape sequence in a string literal");
            // Checked before the loop, which reads all the digits without a bounds test of its
            // own.
            if (pos_ + digits > s_.size()) return fail("Incomplete Unicode escape sequence");
            std::uint32_t cp = 0;
            for (std::size_t i = 0; i < digits; ++i) {
                char h = s_[pos_ + i];
                int v = (h >= '0' && h <= '9')   ? h - '0'
                        : (h >= 'a' && h <= 'f') ? h - 'a' + 10
                        : (h >= 'A' && h <= 'F') ? h - 'A' + 10
                                                 : -1;
                if (v < 0) return fail("Invalid Unicode escape sequence");
                cp = cp * 16 + static_cast<std::uint32_t>(v);
            }
            pos_ += digits;
            // Surrogates and values above 0x10FFFF are not Unicode scalar values and have no valid
            // UTF-8 form, so the replacement character U+FFFD stands in and the parse goes on.
            if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = 0xFFFD;
            pennon_wstr::push_utf8_char(out, cp);
        }
    }

    std::string_view s_;
    std::size_t first_line_;
    std::size_t pos_ = 0;
};

// Reads the lines of one message: its id line, continuation lines and attributes.
class FtlMessageReader {
public:
    explicit FtlMessageReader(const std::vector<FtlLine>& lines) : lines_(lines) {}

    std::expected<FtlResource, FtlError> read() {
        FtlResource resource;
        while (at_ < lines_.size()) {
            const FtlLine& line = lines_[at_];
            std::string_view t = line.text;
            // This test comes first because the ones below read t[0], which an empty line does not
            // have.
            if (ftl_blank_line(t)) {
                ++at_;
                continue;
            }
            if (t[0] == '#') {
                std::size_t hashes = 0;
                while (hashes < t.size() && t[hashes] == '#') ++hashes;
                // One to three marks make a comment, either alone on the line or followed by a
                // space. "#text" and "####" are both errors.
                if (hashes > 3 || (hashes < t.size() && t[hashes] != ' '))
                    return std::unexpected(FtlError{line.number, "A comment mark must be followed by a space"});
                ++at_;
                continue;
            }
            if (t[0] == '-') return std::unexpected(FtlError{line.number, "Terms are not supported"});
            if (!ftl_id_start(t[0]))
                return std::unexpected(FtlError{line.number, "Expected a message, a comment or a blank line"});
            auto message = PENNON_TRY(read_message());
            resource.messages.push_back(std::move(message));
        }
        return resource;
    }

private:
    // Expects the current line to start with an id letter, as the caller has checked. On success
    // the position is on the first line that does not belong to the message.
    std::expected<FtlMessage, FtlError> read_message() {
        const FtlLine& line = lines_[at_];
        FtlMessage message;
        std::size_t i = 0;
        std::string_view t = line.text;
        while (i < t.size() && ftl_id_char(t[i])) ++i;
        message.id = std::string(t.substr(0, i));
        auto rest = PENNON_TRY(after_equals(t.substr(i), line.number, "message id"));
        // The id line must be passed before the pattern is read, because read_pattern looks for
        // continuation lines from the current position.
        ++at_;
        auto value = PENNON_TRY(read_pattern(rest, line.number));
        message.value = std::move(value);
        // The blank test guards the indexing after it: in a line of spaces only, the indent equals
        // the size and there is no character to look at.
        while (at_ < lines_.size() && !ftl_blank_line(lines_[at_].text) && lines_[at_].text[0] == ' ' &&
               lines_[at_].text[ftl_indent_of(lines_[at_].text)] == '.') {
            auto attribute = PENNON_TRY(read_attribute());
            message.attributes.push_back(std::move(attribute));
        }
        // A message may lack a value if it has attributes. Looking up its plain id then fails in
        // the bundle, while "id.attr" works.
        if (!message.value && message.attributes.empty())
            return std::unexpected(FtlError{line.number, "Expected a value or attributes for the message"});
        return message;
    }

    std::expected<FtlAttribute, FtlError> read_attribute() {
        const FtlLine& line = lines_[at_];
        // The extra 1 steps over the dot, which the loop in read_message has already seen.
        std::string_view t = line.text.substr(ftl_indent_of(line.text) + 1);
        if (t.empty() || !ftl_id_start(t[0]))
            return std::unexpected(FtlError{line.number, "Expected an attribute name"});
        std::size_t i = 0;
        while (i < t.size() && ftl_id_char(t[i])) ++i;
        FtlAttribute attribute{std::string(t.substr(0, i)), {}};
        auto rest = PENNON_TRY(after_equals(t.substr(i), line.number, "attribute name"));
        ++at_;
        auto value = PENNON_TRY(read_pattern(rest, line.number));
        if (!value) return std::unexpected(FtlError{line.number, "Expected a value for the attribute"});
        attribute.value = std::move(*value);
        return attribute;
    }

    // Drops the blanks on both sides of the sign, so "  =  Open" gives "Open". An empty result is
    // no error here: it tells read_pattern that the value, if there is one, starts on a later
    // line.
    static std::expected<std::string_view, FtlError> after_equals(std::string_view t, std::size_t number,
                                                                  const char* what) {
        std::size_t i = ftl_indent_of(t);
        if (i >= t.size() || t[i] != '=')
            return std::unexpected(FtlError{number, std::string("Expected '=' after the ") + what});
        t.remove_prefix(i + 1);
        t.remove_prefix(ftl_indent_of(t));
        return t;
    }

    // The inline part and the continuation lines that follow, dedented and
    // joined; blank lines stay when a continuation line follows them.
    std::expected<std::optional<FtlPattern>, FtlError> read_pattern(std::string_view inline_text,
                                                                    std::size_t inline_line) {
        std::vector<std::size_t> block;  // line indices; blank lines too
        // Scanning runs ahead over blank lines, while end stays just after the last line accepted
        // into the block.
        std::size_t end = at_;
        std::size_t scan = at_;
        while (scan < lines_.size()) {
            std::string_view t = lines_[scan].text;
            if (ftl_blank_line(t)) {
                ++scan;
                continue;
            }
            if (t[0] != ' ') break;
            char first = t[ftl_indent_of(t)];
            if (first == '.') break;
            // A value line cannot start with a bare bracket or asterisk, since those mark selector
            // variants; a literal such as {"["} can begin it instead.
            if (first == '[' || first == '*')
                return std::unexpected(FtlError{lines_[scan].number, "Selectors are not supported"});
            for (std::size_t k = end; k <= scan; ++k) block.push_back(k);
            end = ++scan;
        }
        // Blank lines after the last continuation line are left unread for the caller.
        at_ = end;
        // Blank lines between the id and a value that starts on the next line.
        std::size_t first = 0;
        if (inline_text.empty())
            while (first < block.size() && ftl_blank_line(lines_[block[first]].text)) ++first;
        // No value at all: read_message accepts this if attributes follow, read_attribute refuses
        // it.
        if (inline_text.empty() && first == block.size()) return std::optional<FtlPattern>{};
        // The smallest indent of the non-blank lines is cut from each of them. Indents of 4 and 6
        // give 4, and the second line keeps two spaces. The inline part is left out, having lost
        // its leading blanks already.
        std::size_t common = std::string_view::npos;
        for (std::size_t k = first; k < block.size(); ++k) {
            std::string_view t = lines_[block[k]].text;
            if (!ftl_blank_line(t)) common = std::min(common, ftl_indent_of(t));
        }
        std::string joined(inline_text);
        std::size_t first_line = inline_text.empty() ? lines_[block[first]].number : inline_line;
        bool started = !inline_text.empty();
        for (std::size_t k = first; k < block.size(); ++k) {
            std::string_view t = lines_[block[k]].text;
            if (started) joined += '\n';
            started = true;
            // A blank line adds only its newline. It may be shorter than the common indent, and
            // substr would then throw.
            if (!ftl_blank_line(t)) joined.append(t.substr(common));
        }
        auto pattern = PENNON_TRY(FtlPatternReader(joined, first_line).read());
        if (!pattern.elements.empty()) {
            // Only a trailing text run is trimmed, so spaces written as a literal, {" "}, survive.
            // Dropping a run that becomes empty leaves "{$x}  " as a single element, which the
            // bundle formats without isolating marks.
            if (auto* last = std::get_if<std::string>(&pattern.elements.back())) {
                while (!last->empty() && (last->back() == ' ' || last->back() == '\n')) last->pop_back();
                if (last->empty()) pattern.elements.pop_back();
            }
        }
        return std::optional<FtlPattern>(std::move(pattern));
    }

    // Held by reference, so the lines must outlive the reader, as the local in parse_ftl does.
    const std::vector<FtlLine>& lines_;
    std::size_t at_ = 0;
};

}  // namespace

std::expected<FtlResource, FtlError> parse_ftl(std::string_view source) {
    auto lines = ftl_split_lines(source);
    return FtlMessageReader(lines).read();
}

}  // namespace pennon_gui::locale
