/*
 * Edits TOML as text, so that comments, order and spacing outside the changed part stay as
 * written. A call parses the current text with toml++, turns the parser's positions into byte
 * offsets through Offsets, and splices the text there. The text is the one thing kept between
 * calls: a tree and its offsets match it until the first splice, so a method returns right after
 * editing, or calls on into another that parses afresh. The set, remove and append calls do
 * nothing when the text doesn't parse.
 */
#include "frontend-utils/toml_edit.hpp"

#include <fmt/format.h>
#include <toml++/toml.h>

#include <algorithm>
#include <cmath>
#include <optional>

namespace pennon_frontend::toml_edit {

namespace {

// An array of tables written as "[[key]]" sections; an inline array of inline
// tables is a plain value (the two forms can't mix under one key).
bool is_sections(const toml::array* a) {
    // Null gives false, so callers can pass as_array() straight in. Emptiness is tested before
    // front() is touched, and "k = []" counts as a plain value.
    return a && !a->empty() && a->is_array_of_tables() && !a->front().as_table()->is_inline();
}

// Parse errors become nullopt; other exceptions, such as running out of memory, pass through.
std::optional<toml::table> parse_table(std::string_view text) {
    try {
        return toml::parse(text, std::string_view("preferences"));
    } catch (const toml::parse_error&) {
        return std::nullopt;
    }
}

// Byte offsets of the text's lines, for turning the parser's (line, column)
// positions (columns count code points) into offsets.
class Offsets {
public:
    // Keeps a view and not a copy, so it must not outlive or be used after a change to the text.
    // "a = 1\nb = 2\n" gives the starts 0, 6 and 12.
    explicit Offsets(std::string_view text) : text_(text) {
        starts_.push_back(0);
        for (std::size_t i = 0; i < text.size(); ++i)
            if (text[i] == '\n') starts_.push_back(i + 1);
    }
    std::size_t at(const toml::source_position& p) const {
        // Lines count from 1, so 0 is no real position and maps to the end of the text.
        if (p.line == 0) return text_.size();
        std::size_t line = std::min<std::size_t>(p.line - 1, starts_.size() - 1);
        std::size_t i = starts_[line];
        // Each step passes one whole code point, skipping UTF-8 continuation bytes (10xxxxxx). In
        // "\"é\" = 1" the value is at column 7 and byte 7, not byte 6, as é takes two bytes. A
        // column past the line's end stops at its "\n".
        for (std::size_t col = 1; col < p.column && i < text_.size() && text_[i] != '\n'; ++col) {
            ++i;
            while (i < text_.size() && (static_cast<unsigned char>(text_[i]) & 0xC0) == 0x80) ++i;
        }
        return i;
    }
    std::size_t line_start(std::size_t offset) const {
        while (offset > 0 && text_[offset - 1] != '\n') --offset;
        return offset;
    }
    // Just past the line's "\n" (or the end of the text).
    std::size_t next_line(std::size_t offset) const {
        // A value's end may fall on the "\n" itself, which still counts as the same line.
        std::size_t n = text_.find('\n', offset);
        return n == std::string_view::npos ? text_.size() : n + 1;
    }

private:
    std::string_view text_;
    std::vector<std::size_t> starts_;
};

// Where a table's text starts with a header: its own "[name]", or the header of a
// sub-table ("[name.sub]") when the table itself was never written.
bool starts_with_header(std::string_view text, const Offsets& off, const toml::table& t) {
    if (t.is_inline()) return false;
    // An element of an array of tables passes too, as its text starts with "[[". A table made by
    // dotted keys starts at a key and fails.
    std::size_t at = off.at(t.source().begin);
    return at < text.size() && text[at] == '[';
}

// Whether the table has a header "[name]" of its own. Its name is compared as
// written, without blanks and with either quoting.
bool is_section(std::string_view text, const Offsets& off, const toml::table& t, std::string_view name) {
    if (!starts_with_header(text, off, t)) return false;
    std::size_t at = off.at(t.source().begin);
    std::size_t close = text.find(']', at);
    if (close == std::string_view::npos || text.substr(at, 2) == "[[") return false;
    std::string inside;
    // "[ a ]" gives "a" and matches the name a; "[a.b]" gives "a.b" and doesn't, as it is the
    // header of a sub-table.
    for (char c : text.substr(at + 1, close - at - 1))
        if (c != ' ' && c != '\t') inside.push_back(c);
    return inside == name || inside == "\"" + std::string(name) + "\"" || inside == "'" + std::string(name) + "'";
}

// The end of what a table holds on its own lines: its keys (dotted ones too),
// not the sub-tables that have headers of their own. None when it holds nothing.
std::optional<std::size_t> direct_end(std::string_view text, const Offsets& off, const toml::table& t) {
    std::optional<std::size_t> end;
    for (auto&& [k, v] : t) {
        std::optional<std::size_t> e;
        if (auto* sub = v.as_table(); sub && !sub->is_inline()) {
            // Its keys belong to that other header, and a line added after them would land in the
            // wrong table.
            if (starts_with_header(text, off, *sub)) continue;
            // A table made by dotted keys such as "a.b = 1" lies on its parent's lines, so its
            // furthest key counts here.
            e = direct_end(text, off, *sub);
        } else if (auto* a = v.as_array(); is_sections(a)) {
            continue;
        } else {
            e = off.at(v.source().end);
        }
        // toml++ iterates in sorted key order, not document order, so the furthest end has to be
        // found by comparing.
        if (e && (!end || *e > *end)) end = e;
    }
    return end;
}

using Spans = std::vector<std::pair<std::size_t, std::size_t>>;

// The lines that hold a table, headers and sub-tables included.
void spans_of(std::string_view text, const Offsets& off, const toml::table& t, Spans& out) {
    if (t.is_inline()) return;
    bool header = starts_with_header(text, off, t);
    if (header) {
        std::size_t begin = off.line_start(off.at(t.source().begin));
        auto end = direct_end(text, off, t);
        // Ends with the line of the last key, or with the header line when there are no keys.
        // Comments and blank lines after that stay out of the span.
        out.emplace_back(begin, off.next_line(end ? *end : begin));
    }
    // Runs for tables with a header as well, since "[a.b]" may stand far from "[a]". Spans may
    // overlap: for "[t.sub]\nx = 1\n", t gives 0 to 8 and its sub-table 0 to 14.
    for (auto&& [k, v] : t) {
        if (auto* sub = v.as_table(); sub && !sub->is_inline()) {
            spans_of(text, off, *sub, out);
        } else if (auto* a = v.as_array(); is_sections(a)) {
            for (auto& e : *a) spans_of(text, off, *e.as_table(), out);
        } else if (!header) {
            // Dotted keys: each on its own line.
            out.emplace_back(off.line_start(off.at(k.source().begin)), off.next_line(off.at(v.source().end)));
        }
    }
}

// The spans of a node under its key: its lines, wherever they are.
Spans spans_of_entry(std::string_view text, const Offsets& off, const toml::key& k, const toml::node& v) {
    // A plain value takes whole lines, from the start of the key's line to the end of the value's
    // last one, so indentation, a trailing comment and the rest of a multi-line array go with it.
    Spans spans;
    if (auto* t = v.as_table(); t && !t->is_inline()) spans_of(text, off, *t, spans);
    else if (auto* a = v.as_array(); is_sections(a))
        for (auto& e : *a) spans_of(text, off, *e.as_table(), spans);
    else spans.emplace_back(off.line_start(off.at(k.source().begin)), off.next_line(off.at(v.source().end)));
    return spans;
}

// Erases the spans, overlapping ones merged, the last first so offsets hold.
void erase_spans(std::string& text, Spans spans) {
    // Sorted, as merging compares each span with the one before it. Touching spans join too: 0 to
    // 8 and 0 to 14 become 0 to 14, so no byte is erased twice.
    std::sort(spans.begin(), spans.end());
    Spans merged;
    for (auto s : spans) {
        if (!merged.empty() && s.first <= merged.back().second)
            merged.back().second = std::max(merged.back().second, s.second);
        else merged.push_back(s);
    }
    for (auto it = merged.rbegin(); it != merged.rend(); ++it) text.erase(it->first, it->second - it->first);
}

// The source text of a key-value pair's key and value inside a table.
struct Entry {
    // Byte offsets; value_end is just past the value, so value_end - value_begin is its length.
    std::size_t key_begin, value_begin, value_end;
};

std::optional<Entry> find_entry(const Offsets& off, const toml::table& t, std::string_view key) {
    // Iterates because get() returns the node without its key, and the key's position is needed
    // too.
    for (auto&& [k, v] : t)
        if (k.str() == key) return Entry{off.at(k.source().begin), off.at(v.source().begin), off.at(v.source().end)};
    return std::nullopt;
}

// The offset of the document's first table header, at any depth.
void first_header(std::string_view text, const Offsets& off, const toml::table& t, std::optional<std::size_t>& first) {
    for (auto&& [k, v] : t) {
        auto consider = [&](const toml::table& sub) {
            if (starts_with_header(text, off, sub)) {
                std::size_t at = off.line_start(off.at(sub.source().begin));
                // The least offset is carried through the whole recursion; it stays none when the
                // document has no header.
                if (!first || at < *first) first = at;
            }
            // Searched even when sub has no header, as tables below it may have one.
            first_header(text, off, sub, first);
        };
        if (auto* sub = v.as_table(); sub && !sub->is_inline()) consider(*sub);
        if (auto* a = v.as_array(); is_sections(a))
            for (auto& e : *a) consider(*e.as_table());
    }
}

// False at offset 0, where there is no line to end. True for the end of a text such as "limit = 3"
// without a final newline.
bool needs_newline_before(const std::string& text, std::size_t at) { return at > 0 && text[at - 1] != '\n'; }

}  // namespace

std::string format_key(std::string_view key) {
    // An empty key can't be bare and has to be written as "\"\"".
    bool bare = !key.empty();
    for (char c : key)
        bare &= (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '-';
    if (bare) return std::string(key);
    // Quoted keys share the escapes of string values: b c becomes "\"b c\"".
    return format_value(std::string(key));
}

std::string format_value(const Value& value) {
    struct Visitor {
        std::string operator()(bool b) const { return b ? "true" : "false"; }
        std::string operator()(std::int64_t i) const { return fmt::format("{}", i); }
        std::string operator()(double d) const {
            if (std::isnan(d)) return "nan";
            if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
            // fmt gives the shortest digits that parse back to the same double.
            std::string s = fmt::format("{}", d);
            // 20.0 formats as "20", which TOML would read as an integer, so ".0" is added. 1e+20
            // has an exponent and is a float already.
            if (s.find_first_of(".eE") == std::string::npos) s += ".0";
            return s;
        }
        std::string operator()(const std::string& s) const {
            std::string out = "\"";
            // Unsigned, so that UTF-8 bytes from 0x80 up don't turn negative and get taken for
            // control characters; they are copied as they are.
            for (unsigned char c : s) {
                switch (c) {
                    case '"': out += "\\\""; break;
                    case '\\': out += "\\\\"; break;
                    case '\n': out += "\\n"; break;
                    case '\t': out += "\\t"; break;
                    case '\r': out += "\\r"; break;
                    case '\b': out += "\\b"; break;
                    case '\f': out += "\\f"; break;
                    default:
                        if (c < 0x20 || c == 0x7F) out += fmt::format("\\u{:04X}", c);
                        else out.push_back(static_cast<char>(c));
                }
            }
            return out + "\"";
        }
        std::string operator()(const InlineTable& t) const {
            if (t.entries.empty()) return "{}";
            std::string out = "{ ";
            bool first = true;
            // Written in the given order with no check for repeats, so the caller has to pass each
            // key once.
            for (const auto& [k, v] : t.entries) {
                if (!first) out += ", ";
                first = false;
                out += format_key(k) + " = " + format_value(v);
            }
            return out + " }";
        }
    };
    return std::visit(Visitor{}, value);
}

std::expected<Document, ParseError> Document::parse(std::string text) {
    try {
        (void)toml::parse(std::string_view(text), std::string_view("preferences"));
    } catch (const toml::parse_error& e) {
        // The position is the parser's own, with line and column counted from 1.
        return std::unexpected(
            ParseError{std::string(e.description()), e.source().begin.line, e.source().begin.column});
    }
    return Document(std::move(text));
}

void Document::set(std::string_view key, const Value& value) {
    auto root = parse_table(text_);
    if (!root) return;
    Offsets off(text_);
    std::string written = format_value(value);
    if (auto* node = root->get(key)) {
        // A section or dotted keys can't be replaced in place: drop and re-add.
        auto* array = node->as_array();
        if ((node->as_table() && !node->as_table()->is_inline()) || is_sections(array)) {
            // The second call parses again, finds the key gone and takes the insertion path, so
            // this recurses just once.
            remove(key);
            set(key, value);
            return;
        }
        auto e = find_entry(off, *root, key);
        // Everything around the value stays, including a comment after it.
        text_.replace(e->value_begin, e->value_end - e->value_begin, written);
        return;
    }
    // After the last root key, else before the first table, else at the end.
    std::optional<std::size_t> last_root_end;
    std::optional<std::size_t> first_section;
    first_header(text_, off, *root, first_section);
    // A line below a header belongs to that header's table, so a new root key has to go above the
    // first one. With "a = 1\n[t]\nx = 2\n", the last root value ends at 5 and the new line goes
    // in at 6, before "[t]".
    for (auto&& [k, v] : *root) {
        if (auto* t = v.as_table(); t && starts_with_header(text_, off, *t)) continue;
        if (auto* a = v.as_array(); is_sections(a)) continue;
        std::size_t end = off.at(v.source().end);
        if (auto* t = v.as_table(); t && !t->is_inline()) {
            auto inner = direct_end(text_, off, *t);
            // None when the table holds nothing but sub-tables with headers of their own, so it
            // has no root line to follow.
            if (!inner) continue;
            end = *inner;
        }
        if (!last_root_end || end > *last_root_end) last_root_end = end;
    }
    std::string line = format_key(key) + " = " + written + "\n";
    std::size_t at;
    if (last_root_end) at = off.next_line(*last_root_end);
    else if (first_section) at = off.line_start(*first_section);
    else at = text_.size();
    if (needs_newline_before(text_, at)) line.insert(0, "\n");
    text_.insert(at, line);
}

void Document::remove(std::string_view key) {
    auto root = parse_table(text_);
    if (!root) return;
    Offsets off(text_);
    for (auto&& [k, v] : *root)
        if (k.str() == key) {
            // The spans are complete before the text changes, and the return follows at once, as
            // the loop's tree no longer matches it.
            erase_spans(text_, spans_of_entry(text_, off, k, v));
            return;
        }
}

bool Document::is_table(std::string_view key) const {
    auto root = parse_table(text_);
    // True for each form of a table: a section, an inline table or dotted keys.
    return root && root->get(key) && root->get(key)->is_table();
}

std::vector<std::string> Document::keys_of(std::string_view table) const {
    std::vector<std::string> keys;
    auto root = parse_table(text_);
    if (!root) return keys;
    auto* t = root->get(table) ? root->get(table)->as_table() : nullptr;
    if (!t) return keys;
    Offsets off(text_);
    std::vector<std::pair<std::size_t, std::string>> ordered;
    for (auto&& [k, v] : *t) ordered.emplace_back(off.at(k.source().begin), std::string(k.str()));
    // Puts the keys in document order, as toml++ hands them out sorted by name: "[t]\nb = 1\na =
    // 2\n" gives b, a.
    std::sort(ordered.begin(), ordered.end());
    for (auto& [at, k] : ordered) keys.push_back(std::move(k));
    return keys;
}

void Document::set_in(std::string_view table, std::string_view key, const Value& value) {
    auto root = parse_table(text_);
    if (!root) return;
    auto* t = root->get(table) ? root->get(table)->as_table() : nullptr;
    // Also taken when the key holds something other than a table, which the new inline table then
    // replaces.
    if (!t) {
        set(table, InlineTable{{{std::string(key), value}}});
        return;
    }
    Offsets off(text_);
    std::string written = format_value(value);
    if (auto e = find_entry(off, *t, key)) {
        if (auto* sub = t->get(key)->as_table(); sub && !sub->is_inline()) {
            // If the sub-table was all that defined the table, the next call finds no table and
            // creates it inline.
            remove_in(table, key);
            set_in(table, key, value);
            return;
        }
        text_.replace(e->value_begin, e->value_end - e->value_begin, written);
        return;
    }
    if (t->is_inline()) {
        // Before the closing brace, after the last entry.
        std::size_t close = off.at(t->source().end);
        while (close > 0 && text_[close - 1] != '}') --close;
        if (close == 0) return;
        --close;
        // "{ a = 1 }" becomes "{ a = 1, b = 2 }": the piece goes right after the furthest value,
        // so the blank before the brace stays.
        auto last = direct_end(text_, off, *t);
        std::string piece = format_key(key) + " = " + written;
        if (last) text_.insert(*last, ", " + piece);
        else {
            std::size_t open = off.at(t->source().begin);
            // An empty table has no value to follow, so all of it is rewritten, closing brace
            // included: "{}" becomes "{ b = 2 }".
            text_.replace(open, close + 1 - open, "{ " + piece + " }");
        }
        return;
    }
    if (starts_with_header(text_, off, *t) && !is_section(text_, off, *t, table)) {
        // Only "[table.sub]" headers so far: the table's own header goes at the end.
        std::string piece = "[" + format_key(table) + "]\n" + format_key(key) + " = " + written + "\n";
        // Ends an unfinished last line if there is one, then leaves one blank line before the
        // header.
        if (!text_.empty()) piece.insert(0, text_.back() == '\n' ? "\n" : "\n\n");
        text_ += piece;
        return;
    }
    bool section = is_section(text_, off, *t, table);
    auto contents = direct_end(text_, off, *t);
    // After the table's own keys and so ahead of its sub-tables' headers, or right below the
    // header when it has no keys.
    std::size_t at = contents ? off.next_line(*contents) : off.next_line(off.at(t->source().begin));
    // A table made by dotted keys has no header to stand under, so the line repeats its name: next
    // to "t.a = 1" goes "t.b = 2".
    std::string line = (section ? format_key(key) : format_key(table) + "." + format_key(key)) + " = " + written + "\n";
    if (needs_newline_before(text_, at)) line.insert(0, "\n");
    text_.insert(at, line);
}

void Document::remove_in(std::string_view table, std::string_view key) {
    auto root = parse_table(text_);
    if (!root) return;
    auto* t = root->get(table) ? root->get(table)->as_table() : nullptr;
    if (!t || !t->get(key)) return;
    Offsets off(text_);
    // The entries share a line, so erasing lines would take the others too, and the commas have to
    // be set anew.
    if (t->is_inline()) {
        // Rebuilt from the other entries' own texts.
        std::vector<std::pair<std::size_t, std::string>> kept;
        for (auto&& [k, v] : *t) {
            if (k.str() == key) continue;
            std::size_t kb = off.at(k.source().begin);
            std::size_t ve = off.at(v.source().end);
            // Copies the source text and not a reformatted value, so each entry keeps its own
            // notation.
            kept.emplace_back(kb, text_.substr(kb, ve - kb));
        }
        // Back to document order. "{ a = 1, b = 2 }" without a gives "{ b = 2 }", and without its
        // last entry a table becomes "{}".
        std::sort(kept.begin(), kept.end());
        std::string rebuilt = "{";
        for (std::size_t i = 0; i < kept.size(); ++i) rebuilt += (i == 0 ? " " : ", ") + kept[i].second;
        rebuilt += kept.empty() ? "}" : " }";
        std::size_t open = off.at(t->source().begin);
        std::size_t close = off.at(t->source().end);
        text_.replace(open, close - open, rebuilt);
        return;
    }
    for (auto&& [k, v] : *t)
        if (k.str() == key) {
            erase_spans(text_, spans_of_entry(text_, off, k, v));
            return;
        }
}

void Document::make_section(std::string_view key) {
    // TOML refuses a key defined twice, so whatever the key held, in any form, goes first. The new
    // section is empty and last in the text; set_in then adds keys below its header.
    remove(key);
    std::string header = "[" + format_key(key) + "]\n";
    if (!text_.empty()) {
        if (text_.back() != '\n') text_ += "\n";
        text_ += "\n";
    }
    text_ += header;
}

namespace {

const toml::array* array_of_tables(const toml::table& root, std::string_view key) {
    auto* node = root.get(key);
    auto* array = node ? node->as_array() : nullptr;
    // A missing key, another type and an inline array all give null, so callers need one check.
    return is_sections(array) ? array : nullptr;
}

}  // namespace

bool Document::is_array_of_tables(std::string_view key) const {
    auto root = parse_table(text_);
    return root && array_of_tables(*root, key);
}

std::size_t Document::tables_in(std::string_view key) const {
    auto root = parse_table(text_);
    auto* array = root ? array_of_tables(*root, key) : nullptr;
    // Zero for an inline array too, however many tables it lists.
    return array ? array->size() : 0;
}

void Document::remove_table_at(std::string_view key, std::size_t index) {
    auto root = parse_table(text_);
    auto* array = root ? array_of_tables(*root, key) : nullptr;
    // An index past the end changes nothing. After a removal, the later tables move down by one.
    if (!array || index >= array->size()) return;
    Offsets off(text_);
    Spans spans;
    spans_of(text_, off, *(*array)[index].as_table(), spans);
    if (spans.empty()) return;
    // The least start, as spans need not come in text order. It is taken before the erase and
    // still holds after it, since no text ahead of it changes.
    std::size_t at = std::min_element(spans.begin(), spans.end())->first;
    erase_spans(text_, std::move(spans));
    // The blank line that set the table apart goes with it, so that a list
    // edited again and again doesn't gather blank lines.
    bool blank_before = at == 0 || (at >= 2 && text_[at - 1] == '\n' && text_[at - 2] == '\n');
    // Takes one "\n", and just when a blank line or the start of the text is ahead: after "a =
    // 1\n\n" a further "\n" before the next table would make two blank lines.
    if (blank_before && at < text_.size() && text_[at] == '\n') text_.erase(at, 1);
}

// The key has to be absent or already in "[[key]]" form, as a plain value of that name would clash
// with the new header.
void Document::append_table(std::string_view key, const InlineTable& table) {
    auto root = parse_table(text_);
    if (!root) return;
    std::string piece = "[[" + format_key(key) + "]]\n";
    for (const auto& [k, v] : table.entries) piece += format_key(k) + " = " + format_value(v) + "\n";
    if (auto* array = array_of_tables(*root, key)) {
        Offsets off(text_);
        Spans spans;
        spans_of(text_, off, *array->back().as_table(), spans);
        std::size_t at = 0;
        // The last table's sub-tables count as well: a header put in before its "[key.sub]" would
        // hand that sub-table to the new element.
        for (auto& s : spans) at = std::max(at, s.second);
        if (needs_newline_before(text_, at)) piece.insert(0, "\n");
        text_.insert(at, piece);
        return;
    }
    if (!text_.empty()) piece.insert(0, text_.back() == '\n' ? "\n" : "\n\n");
    text_ += piece;
}

void Document::set_in_table_at(std::string_view key, std::size_t index, std::string_view entry, const Value& value) {
    auto root = parse_table(text_);
    auto* array = root ? array_of_tables(*root, key) : nullptr;
    if (!array || index >= array->size()) return;
    const toml::table& t = *(*array)[index].as_table();
    Offsets off(text_);
    std::string written = format_value(value);
    if (auto* node = t.get(entry)) {
        // A sub-table with a header of its own can't be replaced in place.
        if (auto* sub = node->as_table(); sub && !sub->is_inline()) {
            // As in set: drop it, and let the second call add the entry as a plain line.
            remove_in_table_at(key, index, entry);
            set_in_table_at(key, index, entry, value);
            return;
        }
        auto e = find_entry(off, t, entry);
        text_.replace(e->value_begin, e->value_end - e->value_begin, written);
        return;
    }
    auto contents = direct_end(text_, off, t);
    // Below the element's own keys but above its sub-tables' headers, or straight after "[[key]]"
    // when it has no keys.
    std::size_t at = contents ? off.next_line(*contents) : off.next_line(off.at(t.source().begin));
    std::string line = format_key(entry) + " = " + written + "\n";
    if (needs_newline_before(text_, at)) line.insert(0, "\n");
    text_.insert(at, line);
}

void Document::remove_in_table_at(std::string_view key, std::size_t index, std::string_view entry) {
    auto root = parse_table(text_);
    auto* array = root ? array_of_tables(*root, key) : nullptr;
    if (!array || index >= array->size()) return;
    const toml::table& t = *(*array)[index].as_table();
    Offsets off(text_);
    for (auto&& [k, v] : t)
        if (k.str() == entry) {
            // The "[[key]]" line is not part of an entry's spans, so an element that loses its
            // last entry still counts and the other indexes hold.
            erase_spans(text_, spans_of_entry(text_, off, k, v));
            return;
        }
}

}  // namespace pennon_frontend::toml_edit
