#include "core/avm2/e4x/printer.hpp"

#include <algorithm>

namespace pennon_core::avm2::e4x {

Text escape_element_value(const Text& s) {
    Text out;
    for (char16_t c : s) {
        switch (c) {
            case u'&': out += u"&amp;"; break;
            case u'<': out += u"&lt;"; break;
            case u'>': out += u"&gt;"; break;
            default: out += c;
        }
    }
    return out;
}

Text escape_attribute_value(const Text& s) {
    Text out;
    for (char16_t c : s) {
        switch (c) {
            case u'&': out += u"&amp;"; break;
            case u'<': out += u"&lt;"; break;
            case u'"': out += u"&quot;"; break;
            case u'\n': out += u"&#xA;"; break;
            case u'\r': out += u"&#xD;"; break;
            case u'\t': out += u"&#x9;"; break;
            default: out += c;
        }
    }
    return out;
}

namespace {

// Indentation counts in 64 bits: the step is the script's prettyIndent,
// stored unclamped.
struct Indent {
    std::uint64_t current;
    std::uint64_t step;
};

// The longest text a script string can hold.
constexpr std::uint64_t kMaxText = 0x7FFF'FFFF;

enum class Written { Ok, TooDeep, TooLong };

// Spaces, unless they would pass the longest text.
bool spaces(Text& out, std::uint64_t n) {
    if (out.size() + n > kMaxText) return false;
    out.append(static_cast<size_t>(n), u' ');
    return true;
}

const Namespace* find_uri(const std::vector<Namespace>& list, const Text& uri) {
    const auto it = std::ranges::find_if(list, [&](const Namespace& n) { return n.uri == uri; });
    return it == list.end() ? nullptr : &*it;
}

void write_prefix(Text& out, const Node& node, const std::vector<Namespace>& ancestors,
                  const std::vector<Namespace>& decls) {
    if (!node.ns) return;
    const Namespace* ns = find_uri(ancestors, node.ns->uri);
    if (!ns) ns = find_uri(decls, node.ns->uri);
    if (ns && ns->prefix && !ns->prefix->empty()) {
        out += *ns->prefix;
        out += u':';
    }
}

Written write(const Node& node, Text& out, const std::vector<Namespace>& ancestors, std::optional<Indent> pretty,
              std::uint32_t depth) {
    if (depth > kMaxTreeHeight) return Written::TooDeep;
    if (pretty && !spaces(out, pretty->current)) return Written::TooLong;
    const auto checked = [&] { return out.size() > kMaxText ? Written::TooLong : Written::Ok; };
    switch (node.kind) {
        case Kind::Text: out += escape_element_value(node.value); return checked();
        case Kind::CData: out += u"<![CDATA[" + node.value + u"]]>"; return checked();
        case Kind::Comment: out += u"<!--" + node.value + u"-->"; return checked();
        case Kind::ProcessingInstruction:
            out += u"<?" + node.local_name.value_or(Text{}) + u" " + node.value + u"?>";
            return checked();
        case Kind::Attribute: out += escape_attribute_value(node.value); return checked();
        case Kind::Element: break;
    }
    std::vector<Namespace> decls;
    for (const Namespace& n : in_scope_namespaces(node))
        if (std::ranges::find(ancestors, n) == ancestors.end()) decls.push_back(n);
    auto declare = [&](const Node& named) {
        if (named.ns && !find_uri(ancestors, named.ns->uri) && !find_uri(decls, named.ns->uri))
            decls.push_back(*named.ns);
    };
    declare(node);
    for (const Node* a : node.attributes) declare(*a);

    out += u'<';
    write_prefix(out, node, ancestors, decls);
    out += node.local_name.value_or(Text{});
    for (const Node* a : node.attributes) {
        out += u' ';
        write_prefix(out, *a, ancestors, decls);
        out += a->local_name.value_or(Text{});
        out += u"=\"" + escape_attribute_value(a->value) + u"\"";
    }
    for (const Namespace& d : decls) {
        out += u" xmlns";
        if (d.prefix && !d.prefix->empty()) out += u":" + *d.prefix;
        out += u"=\"" + escape_attribute_value(d.uri) + u"\"";
    }
    if (node.children.empty()) {
        out += u"/>";
        return checked();
    }
    if (checked() != Written::Ok) return Written::TooLong;
    out += u'>';
    const bool indented =
        node.children.size() > 1 || (node.children[0]->kind != Kind::Text && node.children[0]->kind != Kind::CData);
    std::vector<Namespace> inner = ancestors;
    inner.insert(inner.end(), decls.begin(), decls.end());
    for (const Node* c : node.children) {
        std::optional<Indent> child_pretty;
        if (pretty && indented) {
            out += u'\n';
            child_pretty = Indent{pretty->current + pretty->step, pretty->step};
        }
        if (const Written w = write(*c, out, inner, child_pretty, depth + 1); w != Written::Ok) return w;
    }
    if (pretty && indented) {
        out += u'\n';
        if (!spaces(out, pretty->current)) return Written::TooLong;
    }
    out += u"</";
    write_prefix(out, node, ancestors, decls);
    out += node.local_name.value_or(Text{});
    out += u'>';
    return checked();
}

}  // namespace

std::optional<Text> try_to_xml_string(const Node& node, PrettyPrint settings, bool* too_long) {
    std::optional<Indent> pretty;
    if (settings.on && settings.indent >= 0) pretty = Indent{0, static_cast<std::uint64_t>(settings.indent)};
    Text out;
    const Written w = write(node, out, {}, pretty, 0);
    if (too_long) *too_long = w == Written::TooLong;
    if (w != Written::Ok) return std::nullopt;
    return out;
}

Text to_xml_string(const Node& node, PrettyPrint settings) {
    return try_to_xml_string(node, settings).value_or(Text{});
}

}  // namespace pennon_core::avm2::e4x
