/*
 * Splits XML text into events and decodes the references in it. Reader::next returns a text run
 * itself and hands anything starting with "<" to tag, which finds the kind of markup and moves
 * pos_ past it. After a Start or Empty event, attribute_text gives the input for parse_attributes,
 * whose raw values unescape_text can decode. Event text, attribute names and raw values are views
 * into the input, so it has to outlive them.
 */
#include "core/avm1/xml_reader.hpp"
#include "base/text.hpp"

#include <optional>

namespace pennon_core::avm1::xml_reader {

namespace {

bool xml_space(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

int xml_digit(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (!hex) return -1;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The AVM1 rule for "&#...;": 16 bits with wrap-around, an optional minus
// after the prefix. None when the digits don't read.
std::optional<uint16_t> xml_numeric_16(std::string_view body) {
    size_t i = 1;
    const bool hex = i < body.size() && (body[i] == 'x' || body[i] == 'X');
    if (hex) ++i;
    const bool negative = i < body.size() && body[i] == '-';
    if (negative) ++i;
    // A prefix without digits, such as "#x" or "#-", is refused here; otherwise it would read as
    // 0.
    if (i >= body.size()) return std::nullopt;
    uint16_t v = 0;
    for (; i < body.size(); ++i) {
        const int d = xml_digit(body[i], hex);
        if (d < 0) return std::nullopt;
        // The cast keeps the low 16 bits at each step: "#65601" reaches 6560 * 10 + 1 = 65601,
        // which wraps to 65, the letter A.
        v = static_cast<uint16_t>(v * (hex ? 16 : 10) + d);
    }
    if (negative) v = static_cast<uint16_t>(-v);
    return v;
}

// The standard rule for "&#...;": a valid character or none.
std::optional<char32_t> xml_numeric_standard(std::string_view body) {
    size_t i = 1;
    const bool hex = i < body.size() && (body[i] == 'x' || body[i] == 'X');
    if (hex) ++i;
    if (i >= body.size()) return std::nullopt;
    uint32_t v = 0;
    for (; i < body.size(); ++i) {
        const int d = xml_digit(body[i], hex);
        if (d < 0) return std::nullopt;
        v = v * (hex ? 16 : 10) + static_cast<uint32_t>(d);
        // Testing after each digit keeps v within 0x10FFFF before the next multiplication, so a
        // long run of digits can't overflow 32 bits.
        if (v > 0x10FFFF) return std::nullopt;
    }
    // Surrogates, 0xFFFE, 0xFFFF and the control characters below 0x20 other than tab, line feed
    // and carriage return are refused.
    const bool valid = v == 0x9 || v == 0xA || v == 0xD || (v >= 0x20 && v <= 0xD7FF) || (v >= 0xE000 && v <= 0xFFFD) ||
                       (v >= 0x10000 && v <= 0x10FFFF);
    if (!valid) return std::nullopt;
    return static_cast<char32_t>(v);
}

// Appends the decoded reference, or false when neither rule decodes it.
bool xml_decode_reference(std::string_view body, pennon_wstr::WString& out) {
    if (body == "nbsp") {
        out.push(0xA0);
        return true;
    }
    if (!body.empty() && body[0] == '#') {
        // The 16-bit reading wins unless it lands on a surrogate. "#x1F600" wraps to 0xF600 and is
        // written as that unit, while "#x1D800" wraps to 0xD800 and so goes on to the standard
        // rule, which gives the full character 0x1D800.
        if (auto v = xml_numeric_16(body); v && (*v < 0xD800 || *v > 0xDFFF)) {
            // Zero counts as decoded but writes nothing. Values that wrap to it, such as 65536,
            // vanish the same way.
            if (*v != 0) out.push(*v);
            return true;
        }
        if (auto c = xml_numeric_standard(body)) {
            out.push_char(*c);
            return true;
        }
        return false;
    }
    static constexpr std::pair<std::string_view, char> kNamed[] = {
        {"lt", '<'}, {"gt", '>'}, {"amp", '&'}, {"apos", '\''}, {"quot", '"'}};
    for (const auto& [name, c] : kNamed) {
        if (body == name) {
            out.push(static_cast<uint16_t>(c));
            return true;
        }
    }
    return false;
}

}  // namespace

pennon_wstr::WString unescape_text(std::string_view raw) {
    pennon_wstr::WString out;
    size_t i = 0;
    while (i < raw.size()) {
        const size_t amp = raw.find('&', i);
        if (amp == std::string_view::npos) {
            out.push_utf8(raw.substr(i));
            break;
        }
        out.push_utf8(raw.substr(i, amp - i));
        // Another "&" before the ";" makes the first one plain text. In "a&b&lt;c" the search from
        // the first stops at the second, so a bare "&" is written and reading resumes at "b",
        // giving "a&b<c".
        const size_t end = raw.find_first_of(";&", amp + 1);
        if (end == std::string_view::npos || raw[end] == '&') {
            out.push(u'&');
            i = amp + 1;
            continue;
        }
        const std::string_view body = raw.substr(amp + 1, end - amp - 1);
        if (!xml_decode_reference(body, out)) out.push_utf8(raw.substr(amp, end - amp + 1));
        i = end + 1;
    }
    return out;
}

bool is_blank(pennon_wstr::WStr text) {
    for (uint32_t i = 0; i < text.len(); ++i) {
        const uint16_t c = text.at(i);
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n') return false;
    }
    return true;
}

// With done_ set, next gives Eof from then on, so tag can fail without first moving pos_ to a
// usable place.
Event Reader::error(std::string why, bool malformed) {
    done_ = true;
    Event e;
    e.kind = Event::Kind::Error;
    e.error = std::move(why);
    e.malformed = malformed;
    return e;
}

Event Reader::next() {
    if (done_ || pos_ >= in_.size()) {
        done_ = true;
        return {};
    }
    if (in_[pos_] != '<') {
        size_t end = in_.find('<', pos_);
        if (end == std::string_view::npos) end = in_.size();
        Event e;
        e.kind = Event::Kind::Text;
        e.text = in_.substr(pos_, end - pos_);
        pos_ = end;
        return e;
    }
    return tag();
}

Event Reader::tag() {
    Event e;
    // Comments and CDATA sections are tested before the plain "<!" case, which would otherwise
    // reject them as unrecognised markup.
    if (at("<!--")) {
        // The search starts after the four opening characters, so the dashes that open a comment
        // can't also close it.
        const size_t end = in_.find("-->", pos_ + 4);
        if (end == std::string_view::npos) return error("unterminated comment", true);
        pos_ = end + 3;
        e.kind = Event::Kind::Skipped;
        return e;
    }
    if (at("<![CDATA[")) {
        const size_t end = in_.find("]]>", pos_ + 9);
        if (end == std::string_view::npos) return error("unterminated CDATA section", true);
        e.kind = Event::Kind::CData;
        e.text = in_.substr(pos_ + 9, end - pos_ - 9);
        pos_ = end + 3;
        return e;
    }
    if (at("<!")) {
        static constexpr std::string_view kDoctype = "doctype";
        const bool doctype = in_.size() - pos_ >= 2 + kDoctype.size() &&
                             pennon::equals_ignoring_ascii_case(in_.substr(pos_ + 2, kDoctype.size()), kDoctype);
        if (!doctype) return error("unrecognised markup after \"<!\"", true);
        size_t i = pos_ + 2 + kDoctype.size();
        while (i < in_.size() && xml_space(in_[i])) ++i;
        const size_t start = i;
        // Only a ">" outside quotes and brackets ends the DOCTYPE. In "a [<!ELEMENT b ANY>]>" the
        // first ">" is met at depth 1 and passed over, the second at depth 0, so the whole
        // bracketed part stays in the text.
        int depth = 0;
        char quote = 0;
        for (; i < in_.size(); ++i) {
            const char c = in_[i];
            if (quote) {
                if (c == quote) quote = 0;
            } else if (c == '"' || c == '\'') {
                quote = c;
            } else if (c == '[') {
                ++depth;
            } else if (c == ']') {
                if (depth > 0) --depth;
            } else if (c == '>' && depth == 0) {
                break;
            }
        }
        if (i >= in_.size()) return error("unterminated DOCTYPE", true);
        if (i == start) return error("DOCTYPE without a name", false);
        e.kind = Event::Kind::DocType;
        e.text = in_.substr(start, i - start);
        pos_ = i + 1;
        return e;
    }
    if (at("<?")) {
        const size_t end = in_.find("?>", pos_ + 2);
        if (end == std::string_view::npos) return error("unterminated processing instruction", true);
        const std::string_view content = in_.substr(pos_ + 2, end - pos_ - 2);
        pos_ = end + 2;
        // The character after "xml" decides: "xml version" is a declaration, while
        // "xml-stylesheet" is skipped. The size test keeps content[3] in range.
        const bool decl = content.substr(0, 3) == "xml" && (content.size() == 3 || xml_space(content[3]));
        e.kind = decl ? Event::Kind::Declaration : Event::Kind::Skipped;
        e.text = content;
        return e;
    }
    if (at("</")) {
        const size_t end = in_.find('>', pos_ + 2);
        if (end == std::string_view::npos) return error("unterminated end tag", true);
        std::string_view name = in_.substr(pos_ + 2, end - pos_ - 2);
        while (!name.empty() && xml_space(name.back())) name.remove_suffix(1);
        pos_ = end + 1;
        if (name.empty()) return error("end tag without a name", false);
        e.kind = Event::Kind::End;
        e.text = name;
        return e;
    }
    // A start tag: its end is the first ">" outside a quoted value.
    size_t i = pos_ + 1;
    char quote = 0;
    for (; i < in_.size(); ++i) {
        const char c = in_[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '>') {
            break;
        }
    }
    // A quote still set here means the input ran out inside a value, which tells the two messages
    // apart.
    if (i >= in_.size()) return error(quote ? "unterminated attribute value" : "unterminated start tag", true);
    std::string_view body = in_.substr(pos_ + 1, i - pos_ - 1);
    pos_ = i + 1;
    // The slash counts only as the last character before ">". A tag ending in b="x/" has a quote
    // there and stays a Start.
    const bool empty = !body.empty() && body.back() == '/';
    if (empty) body.remove_suffix(1);
    size_t n = 0;
    while (n < body.size() && !xml_space(body[n]) && body[n] != '/') ++n;
    if (n == 0) return error("start tag without a name", false);
    e.kind = empty ? Event::Kind::Empty : Event::Kind::Start;
    e.text = body.substr(0, n);
    // For the body a b="1" the event's text is "a", and the rest, with its leading space, stays in
    // attrs_ until another start tag replaces it.
    attrs_ = body.substr(n);
    return e;
}

// On failure out still holds the attributes read before the bad one, so only the return value
// tells whether the list is complete.
bool parse_attributes(std::string_view text, std::vector<Attribute>& out, std::string& why) {
    out.clear();
    size_t i = 0;
    while (true) {
        while (i < text.size() && xml_space(text[i])) ++i;
        if (i >= text.size()) return true;
        const size_t start = i;
        while (i < text.size() && !xml_space(text[i]) && text[i] != '=') ++i;
        const std::string_view name = text.substr(start, i - start);
        if (name.empty()) {
            why = "attribute without a name";
            return false;
        }
        while (i < text.size() && xml_space(text[i])) ++i;
        if (i >= text.size() || text[i] != '=') {
            why = "attribute \"" + std::string(name) + "\" without a value";
            return false;
        }
        ++i;
        while (i < text.size() && xml_space(text[i])) ++i;
        if (i >= text.size() || (text[i] != '"' && text[i] != '\'')) {
            why = "attribute \"" + std::string(name) + "\" with an unquoted value";
            return false;
        }
        const char quote = text[i++];
        // Only the kind of quote that opened the value closes it, so a single-quoted value may
        // hold double quotes.
        const size_t end = text.find(quote, i);
        if (end == std::string_view::npos) {
            why = "unterminated attribute value";
            return false;
        }
        for (const Attribute& a : out) {
            if (a.name == name) {
                why = "duplicated attribute \"" + std::string(name) + "\"";
                return false;
            }
        }
        out.push_back({name, text.substr(i, end - i)});
        i = end + 1;
    }
}

}  // namespace pennon_core::avm1::xml_reader
