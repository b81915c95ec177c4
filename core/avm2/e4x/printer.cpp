/*
 * Writes a node tree as XML text into a caller's buffer, walking it depth first. Growth of the
 * text goes through Out::room(), which enforces the length limit and asks the checker; when it
 * refuses, `stop` records why and `false` runs back up through the callers to write_xml_string().
 * Prefixes are looked up by URI in the declarations in scope, so write() settles an element's
 * declarations before it writes the name, then passes them down to the children.
 */
#include "core/avm2/e4x/printer.hpp"

#include <algorithm>
#include <string_view>

namespace pennon_core::avm2::e4x {

namespace {

// Indentation counts in 64 bits: the step is the script's prettyIndent,
// stored unclamped.
struct Indent {
    std::uint64_t current;
    std::uint64_t step;
};

// The longest text a script string can hold.
constexpr std::uint64_t kMaxText = 0x7FFF'FFFF;
// Elements written between two calls of the checker's time question.
constexpr std::uint32_t kElementsPerTick = 4096;

// The text being written and the checker asked before it grows.
struct Out {
    Text& text;
    const Growth& growth;
    // Pretty printing writes text without its leading and trailing white
    // space, as E4X's ToXMLString does.
    bool trim = false;
    Written stop = Written::Ok;
    std::uint32_t elements = 0;

    // Room for `more` units: past the longest text it stops the write; a
    // buffer that must grow asks the checker first, for twice the size at
    // least, so that one question covers many appends.
    bool room(std::uint64_t more) {
        const std::uint64_t needed = text.size() + more;
        if (needed > kMaxText) {
            stop = Written::TooLong;
            return false;
        }
        if (needed <= text.capacity()) return true;
        // With 100 units full and one more needed, this asks for 200. The checker gets the new
        // total capacity, which is at least 1 here, so it cannot be confused with the 0 that
        // tick() passes.
        const std::uint64_t cap = std::min(kMaxText, std::max<std::uint64_t>(needed, 2 * text.capacity()));
        if (growth.check && !growth.check(growth.state, cap)) {
            stop = Written::Refused;
            return false;
        }
        text.reserve(static_cast<size_t>(cap));
        return true;
    }
    bool add(std::u16string_view s) {
        if (!room(s.size())) return false;
        text.append(s);
        return true;
    }
    bool add(char16_t c) {
        if (!room(1)) return false;
        text.push_back(c);
        return true;
    }
    bool spaces(std::uint64_t n) {
        if (!room(n)) return false;
        text.append(static_cast<size_t>(n), u' ');
        return true;
    }
    // Called once an element: every few thousand, the checker's time question.
    bool tick() {
        if (++elements % kElementsPerTick != 0 || !growth.check) return true;
        if (growth.check(growth.state, 0)) return true;
        stop = Written::Refused;
        return false;
    }
};

std::u16string_view element_escape(char16_t c) {
    switch (c) {
        case u'&': return u"&amp;";
        case u'<': return u"&lt;";
        case u'>': return u"&gt;";
        default: return {};
    }
}

// Line breaks and tabs become references because an XML reader turns raw ones in an attribute
// value into spaces. `>` is left as it is.
std::u16string_view attribute_escape(char16_t c) {
    switch (c) {
        case u'&': return u"&amp;";
        case u'<': return u"&lt;";
        case u'"': return u"&quot;";
        case u'\n': return u"&#xA;";
        case u'\r': return u"&#xD;";
        case u'\t': return u"&#x9;";
        default: return {};
    }
}

// The value escaped, its room asked once for its whole escaped length.
template <std::u16string_view (*Escape)(char16_t)>
bool add_escaped(Out& out, std::u16string_view s) {
    // For `a<b` the count is 1 + 4 + 1 = 6. Counting first means a refusal leaves none of this
    // value in the text, and the second loop does not have to reallocate.
    std::uint64_t n = 0;
    for (char16_t c : s) {
        const std::u16string_view e = Escape(c);
        n += e.empty() ? 1 : e.size();
    }
    if (!out.room(n)) return false;
    for (char16_t c : s) {
        const std::u16string_view e = Escape(c);
        if (e.empty()) out.text.push_back(c);
        else out.text.append(e);
    }
    return true;
}

const Namespace* find_uri(const std::vector<Namespace>& list, const Text& uri) {
    const auto it = std::ranges::find_if(list, [&](const Namespace& n) { return n.uri == uri; });
    return it == list.end() ? nullptr : &*it;
}

bool write_prefix(Out& out, const Node& node, const std::vector<Namespace>& ancestors,
                  const std::vector<Namespace>& decls) {
    if (!node.ns) return true;
    // The outer declarations win over the element's own, and the prefix written is the one
    // declared there, not `node.ns->prefix`. A declaration with an absent or empty prefix leaves
    // the name bare.
    const Namespace* ns = find_uri(ancestors, node.ns->uri);
    if (!ns) ns = find_uri(decls, node.ns->uri);
    if (ns && ns->prefix && !ns->prefix->empty()) return out.add(*ns->prefix) && out.add(u':');
    return true;
}

bool write_name(Out& out, const Node& node, const std::vector<Namespace>& ancestors,
                const std::vector<Namespace>& decls) {
    return write_prefix(out, node, ancestors, decls) && (!node.local_name || out.add(*node.local_name));
}

bool is_xml_space(char16_t c) { return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n'; }

std::u16string_view trimmed(std::u16string_view s) {
    size_t a = 0, b = s.size();
    while (a < b && is_xml_space(s[a])) ++a;
    while (b > a && is_xml_space(s[b - 1])) --b;
    return s.substr(a, b - a);
}

bool write_leaf(Out& out, const Node& node) {
    switch (node.kind) {
        case Kind::Text:
            return add_escaped<&element_escape>(out, out.trim ? trimmed(node.value) : std::u16string_view(node.value));
        case Kind::CData: return out.add(u"<![CDATA[") && out.add(node.value) && out.add(u"]]>");
        case Kind::Comment: return out.add(u"<!--") && out.add(node.value) && out.add(u"-->");
        case Kind::ProcessingInstruction:
            return out.add(u"<?") && (!node.local_name || out.add(*node.local_name)) && out.add(u' ') &&
                   out.add(node.value) && out.add(u"?>");
        case Kind::Attribute: return add_escaped<&attribute_escape>(out, node.value);
        case Kind::Element: break;
    }
    return true;
}

bool write(const Node& node, Out& out, const std::vector<Namespace>& ancestors, std::optional<Indent> pretty,
           std::uint32_t depth) {
    // The root is at depth 0, so depth 4096 is still written. That leaves room for the text inside
    // an element at the parser's deepest level, which is depth 4095.
    if (depth > kMaxTreeHeight) {
        out.stop = Written::TooDeep;
        return false;
    }
    if (pretty && !out.spaces(pretty->current)) return false;
    if (node.kind != Kind::Element) return write_leaf(out, node);
    if (!out.tick()) return false;
    // First come the in-scope namespaces that no ancestor has written, compared by both URI and
    // prefix; then declare() adds those the element and its attributes use, compared by URI alone
    // so that an existing declaration is reused. This must be finished before the first
    // write_name(), which looks its prefix up here.
    std::vector<Namespace> decls;
    for (const Namespace& n : in_scope_namespaces(node))
        if (std::ranges::find(ancestors, n) == ancestors.end()) decls.push_back(n);
    auto declare = [&](const Node& named) {
        if (named.ns && !find_uri(ancestors, named.ns->uri) && !find_uri(decls, named.ns->uri))
            decls.push_back(*named.ns);
    };
    declare(node);
    for (const Node* a : node.attributes) declare(*a);

    if (!out.add(u'<') || !write_name(out, node, ancestors, decls)) return false;
    for (const Node* a : node.attributes)
        if (!out.add(u' ') || !write_name(out, *a, ancestors, decls) || !out.add(u"=\"") ||
            !add_escaped<&attribute_escape>(out, a->value) || !out.add(u'"'))
            return false;
    for (const Namespace& d : decls) {
        if (!out.add(u" xmlns")) return false;
        if (d.prefix && !d.prefix->empty() && !(out.add(u':') && out.add(*d.prefix))) return false;
        if (!out.add(u"=\"") || !add_escaped<&attribute_escape>(out, d.uri) || !out.add(u'"')) return false;
    }
    if (node.children.empty()) return out.add(u"/>");
    if (!out.add(u'>')) return false;
    // A single text or CDATA child stays on the line of its tags, as in `<a>x</a>`; its
    // `child_pretty` stays absent, so no spaces are put before it. Otherwise, when pretty
    // printing, each child gets a line of its own, one step further in.
    const bool indented =
        node.children.size() > 1 || (node.children[0]->kind != Kind::Text && node.children[0]->kind != Kind::CData);
    std::vector<Namespace> inner = ancestors;
    inner.insert(inner.end(), decls.begin(), decls.end());
    for (const Node* c : node.children) {
        std::optional<Indent> child_pretty;
        if (pretty && indented) {
            if (!out.add(u'\n')) return false;
            child_pretty = Indent{pretty->current + pretty->step, pretty->step};
        }
        if (!write(*c, out, inner, child_pretty, depth + 1)) return false;
    }
    if (pretty && indented && !(out.add(u'\n') && out.spaces(pretty->current))) return false;
    return out.add(u"</") && write_name(out, node, ancestors, decls) && out.add(u'>');
}

}  // namespace

// A value whose escaped form passes the longest text gives an empty result, since add_escaped()
// writes nothing then.
Text escape_element_value(const Text& s) {
    Text out;
    const Growth none;
    Out o{out, none};
    (void)add_escaped<&element_escape>(o, s);
    return out;
}

Text escape_attribute_value(const Text& s) {
    Text out;
    const Growth none;
    Out o{out, none};
    (void)add_escaped<&attribute_escape>(o, s);
    return out;
}

Written write_xml_string(const Node& node, PrettyPrint settings, Text& out, const Growth& growth) {
    std::optional<Indent> pretty;
    // A negative indent turns pretty printing off, trimming included. An indent of 0 keeps the
    // line breaks and the trimming but adds no spaces.
    if (settings.on && settings.indent >= 0) pretty = Indent{0, static_cast<std::uint64_t>(settings.indent)};
    // Text is appended to what `out` already holds, and a stopped write leaves its partial text
    // there.
    Out o{out, growth};
    o.trim = pretty.has_value();
    return write(node, o, {}, pretty, 0) ? Written::Ok : o.stop;
}

std::optional<Text> try_to_xml_string(const Node& node, PrettyPrint settings, bool* too_long) {
    Text out;
    const Growth none;
    const Written w = write_xml_string(node, settings, out, none);
    // False together with an absent result means the tree was too deep or the checker refused.
    if (too_long) *too_long = w == Written::TooLong;
    if (w != Written::Ok) return std::nullopt;
    return out;
}

// A failed write gives the empty text, just as an empty text node does; callers that must tell the
// two apart use try_to_xml_string().
Text to_xml_string(const Node& node, PrettyPrint settings) {
    return try_to_xml_string(node, settings).value_or(Text{});
}

}  // namespace pennon_core::avm2::e4x
