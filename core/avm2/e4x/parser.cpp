/*
 * Turns XML text into a list of top-level nodes in one forward pass, without a separate token
 * stage. parse() first replaces unpaired surrogates, then the Parser walks the text with a single
 * position: text runs collect in `pending_` and are flushed before the next piece of markup is
 * read. Open elements sit on `stack_`, and the namespace prefixes they declare sit on `bindings_`,
 * which is cut back when an element closes. The first Failure ends the parse and no partial tree
 * is returned. A Parser is good for one run, since run() moves its result out.
 */
#include "core/avm2/e4x/parser.hpp"

#include <algorithm>

namespace pennon_core::avm2::e4x {

namespace {

const Text kXmlUri = u"http://www.w3.org/XML/1998/namespace";

bool is_space(char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; }

Failure fail(int code, std::vector<Text> args = {}) { return Failure{code, std::move(args)}; }

// Unpaired surrogates cannot pass through the reader's UTF-8.
Text clean_surrogates(const Text& in) {
    // A valid pair is copied whole, the inner `++i` stepping over its low half so that the next
    // turn does not take it for an unpaired one. One unit replaces one unit, so the length stays
    // the same.
    Text out;
    out.reserve(in.size());
    for (std::size_t i = 0; i < in.size(); ++i) {
        const char16_t c = in[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < in.size() && in[i + 1] >= 0xDC00 && in[i + 1] <= 0xDFFF) {
            out += c;
            out += in[++i];
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            out += u'\uFFFD';
        } else {
            out += c;
        }
    }
    return out;
}

// Splits code points above the basic plane into a surrogate pair: 0x1F600 less 0x10000 is 0xF600,
// whose top bits give 0xD83D and whose low ten bits give 0xDE00. The caller has already refused
// surrogates and values above 0x10FFFF.
void append_code_point(Text& out, std::uint32_t cp) {
    if (cp < 0x10000) {
        out += static_cast<char16_t>(cp);
    } else {
        cp -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (cp >> 10));
        out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    }
}

// Replaces every "&...;" reference; anything else after an ampersand fails.
std::optional<Text> unescape(const Text& s) {
    Text out;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] != u'&') {
            out += s[i];
            continue;
        }
        const std::size_t end = s.find(u';', i + 1);
        if (end == Text::npos) return std::nullopt;
        const Text name = s.substr(i + 1, end - i - 1);
        if (name == u"amp") out += u'&';
        else if (name == u"lt") out += u'<';
        else if (name == u"gt") out += u'>';
        else if (name == u"quot") out += u'"';
        else if (name == u"apos") out += u'\'';
        else if (name.size() > 1 && name[0] == u'#') {
            // Lower-case `x` alone marks hexadecimal, so `&#x41;` and `&#65;` both give `A`, while
            // `&#X41;` fails at the digit test. `&#x;` has no digits and is refused by the length
            // test below.
            const bool hex = name[1] == u'x';
            const std::size_t start = hex ? 2 : 1;
            if (start >= name.size()) return std::nullopt;
            std::uint32_t cp = 0;
            for (std::size_t k = start; k < name.size(); ++k) {
                const char16_t c = name[k];
                std::uint32_t d;
                if (c >= u'0' && c <= u'9') d = c - u'0';
                else if (hex && c >= u'a' && c <= u'f') d = c - u'a' + 10;
                else if (hex && c >= u'A' && c <= u'F') d = c - u'A' + 10;
                else return std::nullopt;
                cp = cp * (hex ? 16 : 10) + d;
                // Tested after each digit, which also keeps `cp` from overflowing: the largest
                // value that goes on is 0x10FFFF, and 16 times that plus 15 still fits 32 bits.
                if (cp > 0x10FFFF) return std::nullopt;
            }
            if (cp == 0 || (cp >= 0xD800 && cp <= 0xDFFF)) return std::nullopt;
            append_code_point(out, cp);
        } else {
            return std::nullopt;
        }
        // Goes on after the semicolon without rescanning what was written, so `&amp;lt;` becomes
        // the text `&lt;` and not `<`.
        i = end;
    }
    return out;
}

// An element whose end tag has not been read yet. `written_name` keeps the prefix for comparison
// with the end tag, and `bindings_mark` is the size `bindings_` had before this element's own
// declarations.
struct Open {
    Node* node;
    Text written_name;
    std::size_t bindings_mark;
};

struct Binding {
    Text prefix;  // "" for the default namespace
    Text uri;
};

class Parser {
public:
    Parser(NodePool& pool, const Text& text, const ParseOptions& options) : pool_(pool), s_(text), opt_(options) {}

    std::expected<std::vector<Node*>, Failure> run() {
        // The text branch and markup() both either move `pos_` forward or fail, so the loop ends.
        while (pos_ < s_.size()) {
            if (s_[pos_] != u'<') {
                const std::size_t next = std::min(s_.find(u'<', pos_), s_.size());
                pending_ += s_.substr(pos_, next - pos_);
                pos_ = next;
                continue;
            }
            // Flushed before the markup is even looked at, so non-blank text on both sides of a
            // comment makes two text nodes even when the comment itself is ignored.
            if (auto f = flush_text()) return std::unexpected(*f);
            if (auto f = markup()) return std::unexpected(*f);
        }
        if (auto f = flush_text()) return std::unexpected(*f);
        if (!stack_.empty()) {
            const Text& name = *stack_.back().node->local_name;
            return std::unexpected(fail(1085, {name, name}));
        }
        return std::move(top_);
    }

private:
    bool starts(std::u16string_view p) const { return std::u16string_view(s_).substr(pos_).starts_with(p); }

    void attach(Node* node) {
        if (stack_.empty()) {
            top_.push_back(node);
        } else {
            Node* parent = stack_.back().node;
            node->parent = parent;
            parent->children.push_back(node);
        }
    }

    std::optional<Failure> flush_text() {
        if (pending_.empty()) return std::nullopt;
        // References are resolved before the white space tests, so `&#32;` counts as white space
        // and is dropped or trimmed like a typed space.
        auto text = unescape(pending_);
        pending_.clear();
        if (!text) return fail(1090);
        if (opt_.ignore_white) {
            if (std::ranges::all_of(*text, is_space)) return std::nullopt;
            auto trim = [](char16_t c) { return is_space(c) || c == u'\f'; };
            std::size_t b = 0, e = text->size();
            while (b < e && trim((*text)[b])) ++b;
            while (e > b && trim((*text)[e - 1])) --e;
            *text = text->substr(b, e - b);
        }
        attach(pool_.text(std::move(*text)));
        return std::nullopt;
    }

    std::optional<Failure> markup() {
        if (starts(u"<!--")) {
            const std::size_t end = s_.find(u"-->", pos_ + 4);
            if (end == Text::npos) return fail(1094);
            if (!opt_.ignore_comments) {
                Node* n = pool_.make(Kind::Comment);
                n->value = s_.substr(pos_ + 4, end - pos_ - 4);
                attach(n);
            }
            pos_ = end + 3;
            return std::nullopt;
        }
        if (starts(u"<![CDATA[")) {
            const std::size_t end = s_.find(u"]]>", pos_ + 9);
            if (end == Text::npos) return fail(1091);
            // CDATA is kept whatever the options say, and its content is taken as written: no
            // references are resolved and no white space is trimmed.
            Node* n = pool_.make(Kind::CData);
            n->value = s_.substr(pos_ + 9, end - pos_ - 9);
            attach(n);
            pos_ = end + 3;
            return std::nullopt;
        }
        if (starts(u"<!DOCTYPE")) return doctype();
        if (starts(u"<!")) return fail(1090);
        if (starts(u"<?")) return instruction();
        if (starts(u"</")) return end_tag();
        return start_tag();
    }

    std::optional<Failure> doctype() {
        int brackets = 0;
        // A `>` inside the square brackets does not end the declaration: in `<!DOCTYPE a
        // [<!ELEMENT a ANY>]>` the first one is met at depth 1 and passed over, the last at depth
        // 0. No node is made.
        for (std::size_t i = pos_ + 9; i < s_.size(); ++i) {
            if (s_[i] == u'[') ++brackets;
            else if (s_[i] == u']') --brackets;
            else if (s_[i] == u'>' && brackets <= 0) {
                pos_ = i + 1;
                return std::nullopt;
            }
        }
        return fail(1093);
    }

    std::optional<Failure> instruction() {
        const std::size_t end = s_.find(u"?>", pos_ + 2);
        // The content is cut even when `?>` is missing, because the target decides which error is
        // reported: 1092 for `xml`, 1097 for others.
        const Text content = s_.substr(pos_ + 2, end == Text::npos ? Text::npos : end - pos_ - 2);
        std::size_t cut = 0;
        while (cut < content.size() && !is_space(content[cut])) ++cut;
        const Text target = content.substr(0, cut);
        if (target == u"xml") {
            if (end == Text::npos) return fail(1092);
            pos_ = end + 2;
            return std::nullopt;
        }
        if (end == Text::npos) return fail(1097);
        if (target.empty()) return fail(1090);
        if (!opt_.ignore_processing_instructions) {
            Node* n = pool_.make(Kind::ProcessingInstruction);
            n->local_name = target;
            std::size_t v = cut;
            while (v < content.size() && is_space(content[v])) ++v;
            n->value = content.substr(v);
            attach(n);
        }
        pos_ = end + 2;
        return std::nullopt;
    }

    std::optional<Failure> end_tag() {
        const std::size_t close = s_.find(u'>', pos_ + 2);
        if (close == Text::npos) return fail(1090);
        Text name = s_.substr(pos_ + 2, close - pos_ - 2);
        while (!name.empty() && is_space(name.back())) name.pop_back();
        if (stack_.empty()) return fail(1088);
        const Open& open = stack_.back();
        if (name != open.written_name) {
            // Also accepts trailing matter after the right name when a tab, a space or a slash
            // sets it off: `</a b>` closes `<a>`, but `</ab>` does not.
            const bool closes = name.size() > open.written_name.size() && name.starts_with(open.written_name) &&
                                (name[open.written_name.size()] == u'\t' || name[open.written_name.size()] == u' ' ||
                                 name[open.written_name.size()] == u'/');
            if (!closes) return fail(1085, {open.written_name, open.written_name});
        }
        Node* node = open.node;
        bindings_.resize(open.bindings_mark);
        stack_.pop_back();
        // A nested element was linked to its parent by start_tag(); one at top level joins the
        // result here, once it is complete.
        if (stack_.empty()) top_.push_back(node);
        pos_ = close + 1;
        return std::nullopt;
    }

    // Searches from the newest binding back, so an inner declaration hides an outer one of the
    // same prefix; `xml` needs no declaration. The pointer can refer into `bindings_` and then
    // holds until that vector changes, so callers copy the URI at once.
    std::optional<const Text*> lookup(const Text& prefix) const {
        for (auto it = bindings_.rbegin(); it != bindings_.rend(); ++it)
            if (it->prefix == prefix) return &it->uri;
        if (prefix == u"xml") return &kXmlUri;
        return std::nullopt;
    }

    static bool name_char(char16_t c) {
        return !is_space(c) && c != u'/' && c != u'>' && c != u'=' && c != u'<' && c != u'"' && c != u'\'' &&
               c != u'\f';
    }

    std::optional<Failure> start_tag() {
        ++pos_;
        const std::size_t name_start = pos_;
        while (pos_ < s_.size() && name_char(s_[pos_])) ++pos_;
        const Text written = s_.substr(name_start, pos_ - name_start);
        if (written.empty()) return fail(1090);

        struct RawAttr {
            Text name;
            Text value;
        };
        std::vector<RawAttr> raw;
        bool empty = false;
        for (;;) {
            const std::size_t before = pos_;
            while (pos_ < s_.size() && is_space(s_[pos_])) ++pos_;
            if (pos_ >= s_.size()) return fail(1090);
            if (s_[pos_] == u'>') {
                ++pos_;
                break;
            }
            if (starts(u"/>")) {
                pos_ += 2;
                empty = true;
                break;
            }
            if (before == pos_) return fail(1090);  // attributes are separated by space
            const std::size_t attr_start = pos_;
            while (pos_ < s_.size() && name_char(s_[pos_])) ++pos_;
            Text aname = s_.substr(attr_start, pos_ - attr_start);
            if (aname.empty()) return fail(1090);
            while (pos_ < s_.size() && is_space(s_[pos_])) ++pos_;
            if (pos_ >= s_.size() || s_[pos_] != u'=') return fail(1090);
            ++pos_;
            while (pos_ < s_.size() && is_space(s_[pos_])) ++pos_;
            if (pos_ >= s_.size() || (s_[pos_] != u'"' && s_[pos_] != u'\'')) return fail(1090);
            const char16_t quote = s_[pos_++];
            const std::size_t vend = s_.find(quote, pos_);
            if (vend == Text::npos) return fail(1090);
            Text value = s_.substr(pos_, vend - pos_);
            pos_ = vend + 1;
            // Looked for in the raw value, before unescaping, so `&lt;` stays allowed.
            if (value.find(u'<') != Text::npos) return fail(1090);
            // Duplicates are told by the name as written, prefix included; `a:x` and `b:x` pass
            // even when both prefixes have the same URI.
            if (std::ranges::any_of(raw, [&](const RawAttr& r) { return r.name == aname; }))
                return fail(1104, {aname, written});
            auto unescaped = unescape(value);
            if (!unescaped) return fail(1090);
            raw.push_back({std::move(aname), std::move(*unescaped)});
        }
        // The stack holds the ancestors of this element. With 4095 of them it is accepted as the
        // 4096th level; with 4096 it is refused, even if it is an empty element.
        if (stack_.size() >= kMaxTreeHeight) return fail(1023);

        const std::size_t mark = bindings_.size();
        Node* element = pool_.make(Kind::Element);
        // Cuts at the first colon: `a:b:c` gives `a` and `b:c`. A missing colon gives no prefix,
        // which differs from the empty prefix of `:x`, refused below with 1084.
        auto split = [](const Text& n) -> std::pair<std::optional<Text>, Text> {
            const std::size_t colon = n.find(u':');
            if (colon == Text::npos) return {std::nullopt, n};
            return {n.substr(0, colon), n.substr(colon + 1)};
        };
        // Declarations first: they bind the prefixes of this very tag.
        for (const RawAttr& a : raw) {
            auto [prefix, local] = split(a.name);
            if (!prefix && local == u"xmlns") {
                element->namespaces.push_back({a.value, Text{}});
                bindings_.push_back({Text{}, a.value});
            } else if (prefix == u"xmlns") {
                if (local.empty()) return fail(1090);
                element->namespaces.push_back({a.value, local});
                bindings_.push_back({local, a.value});
            }
        }
        for (const RawAttr& a : raw) {
            auto [prefix, local] = split(a.name);
            if ((!prefix && local == u"xmlns") || prefix == u"xmlns") continue;
            Node* attr = pool_.make(Kind::Attribute);
            attr->local_name = local;
            attr->value = a.value;
            attr->parent = element;
            // An unprefixed attribute stays without a namespace; the default namespace applies to
            // elements alone.
            if (prefix) {
                if (prefix->empty()) return fail(1084, {local});
                const auto uri = lookup(*prefix);
                if (!uri) return fail(1083, {*prefix, local});
                attr->ns = Namespace{**uri, *prefix};
            }
            element->attributes.push_back(attr);
        }
        auto [prefix, local] = split(written);
        if (local.empty()) return fail(1090);
        element->local_name = local;
        if (prefix) {
            if (prefix->empty()) return fail(1084, {local});
            const auto uri = lookup(*prefix);
            if (!uri) return fail(1083, {*prefix, local});
            element->ns = Namespace{**uri, *prefix};
        } else if (const auto uri = lookup(Text{})) {
            // A declared `xmlns=""` also lands here, with an empty URI, and so shuts out the
            // script's default namespace for this element and for those inside it that declare no
            // other.
            element->ns = Namespace{**uri, std::nullopt};
        } else if (opt_.default_namespace) {
            element->ns = Namespace{*opt_.default_namespace, std::nullopt};
        }
        if (empty) {
            // An empty element has no end tag to undo its declarations, so its bindings are
            // dropped here.
            bindings_.resize(mark);
            attach(element);
        } else {
            if (!stack_.empty()) {
                element->parent = stack_.back().node;
                stack_.back().node->children.push_back(element);
            }
            stack_.push_back({element, written, mark});
        }
        return std::nullopt;
    }

    NodePool& pool_;
    const Text& s_;
    const ParseOptions& opt_;
    std::size_t pos_ = 0;
    Text pending_;
    std::vector<Open> stack_;
    std::vector<Binding> bindings_;
    std::vector<Node*> top_;
};

}  // namespace

std::expected<std::vector<Node*>, Failure> parse(NodePool& pool, const Text& input, const ParseOptions& options) {
    const Text text = clean_surrogates(input);
    return Parser(pool, text, options).run();
}

}  // namespace pennon_core::avm2::e4x
