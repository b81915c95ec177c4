/*
 * Keeps the links of the XML node tree consistent on both ends, copies trees and turns them into
 * text. insert_child and remove_node change parent, sibling and child links together, and
 * duplicate builds its copies through make and insert_child. script_object ties a node to its
 * object by a native handle, which of_object follows back. Structural changes don't touch the
 * cached child array, which shows them only once refresh_cached_child_nodes has run.
 */
#include "core/avm1/xml_node.hpp"

#include "base/log.hpp"
#include "core/avm1/activation.hpp"
#include "core/avm1/context.hpp"
#include "core/avm1/object_data.hpp"
#include "core/common/avm_string.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1::xml_node {

using pennon_wstr::WStr;
using pennon_wstr::WString;

namespace {

bool xml_node_starts_with(WStr s, std::string_view prefix) {
    if (s.len() < prefix.size()) return false;
    for (uint32_t i = 0; i < prefix.size(); ++i)
        if (s.at(i) != static_cast<uint8_t>(prefix[i])) return false;
    return true;
}

// Where an element's name splits: the first colon when a character follows it.
std::optional<uint32_t> xml_name_colon(WStr name) {
    // Only the first colon counts: "a:b:c" splits at 1 and ":b" at 0, while "a:" does not split
    // although it holds a colon.
    for (uint32_t i = 0; i < name.len(); ++i)
        if (name.at(i) == u':') return i + 1 < name.len() ? std::optional<uint32_t>(i) : std::nullopt;
    return std::nullopt;
}

}  // namespace

// The node starts unlinked. Every kind gets an attribute object here, so lookups and copies read
// it without a null test.
XmlNode make(pennon_gc::Mutation& mc, uint8_t kind, AvmString value) {
    XmlNodeData d;
    d.attributes = Object::new_without_proto(mc);
    d.value = value;
    d.kind = kind;
    return mc.alloc<XmlNodeData>(std::move(d));
}

// The object is stored in the node, so later calls return the same one and scripts can compare
// nodes by identity. When the XMLNode constructor or its prototype can't be found, the object is
// made without a prototype and kept that way.
Object script_object(Activation& activation, XmlNode node) {
    if (node->script_object) return node->script_object;
    std::optional<Value> proto;
    const uint8_t v = activation.swf_version();
    if (auto global = activation.host().global_object(v)) {
        if (auto ctor = global->get_data(WStr::from_latin1("XMLNode"), v); ctor && ctor->is_object()) {
            if (auto p = ctor->get_object().get_data(WStr::from_latin1("prototype"), v); p && p->is_object())
                proto = *p;
        }
    }
    const Object o =
        Object::new_impl(activation.gc(), proto, NativeObject::with_handle(NativeObject::Kind::XmlNode, node.erase()));
    node.write(activation.gc()).script_object = o;
    return o;
}

std::optional<XmlNode> of_object(Object object) {
    if (!object) return std::nullopt;
    const NativeObject& n = object.native();
    // The downcasts are unchecked, so the kind has to be tested first. An Xml payload is a
    // document record, whose node is one step further, in root.
    if (n.kind == NativeObject::Kind::XmlNode && n.handle) return n.handle.downcast_unchecked<XmlNodeData>();
    if (n.kind == NativeObject::Kind::Xml && n.handle) return n.handle.downcast_unchecked<XmlDocumentData>()->root;
    return std::nullopt;
}

std::optional<XmlDocument> document_of(Object object) {
    if (!object) return std::nullopt;
    const NativeObject& n = object.native();
    if (n.kind == NativeObject::Kind::Xml && n.handle) return n.handle.downcast_unchecked<XmlDocumentData>();
    return std::nullopt;
}

bool is_ancestor_or_self(XmlNode node, XmlNode candidate) {
    for (XmlNode n = node; n; n = n->parent)
        if (n == candidate) return true;
    return false;
}

bool index_of(XmlNode node, XmlNode child, size_t& index) {
    const auto& c = node->children;
    for (size_t i = 0; i < c.size(); ++i) {
        if (c[i] == child) {
            index = i;
            return true;
        }
    }
    return false;
}

// A node without a parent is left as it is. Otherwise its neighbours are joined to each other and
// its own links cleared, while its children stay attached, so the whole subtree comes away.
void remove_node(pennon_gc::Mutation& mc, XmlNode node) {
    const XmlNode parent = node->parent;
    if (!parent) return;
    size_t i = 0;
    if (index_of(parent, node, i)) {
        auto& kids = parent.write(mc).children;
        kids.erase(kids.begin() + static_cast<std::ptrdiff_t>(i));
    }
    const XmlNode prev = node->prev, next = node->next;
    if (prev) prev.write(mc).next = next;
    if (next) next.write(mc).prev = prev;
    auto& d = node.write(mc);
    d.parent = XmlNode();
    d.prev = XmlNode();
    d.next = XmlNode();
}

void insert_child(pennon_gc::Mutation& mc, XmlNode node, size_t index, XmlNode child) {
    // Every ancestor of the node has children: a childless child can only be
    // the node itself, which keeps parsing a deep document linear.
    if (child == node || (!child->children.empty() && is_ancestor_or_self(node, child))) return;
    // The child leaves its old parent before the insertion, so index counts positions without it:
    // moving a to index 2 within a, b, c first leaves b, c and then gives b, c, a.
    if (child->parent) remove_node(mc, child);
    auto& kids = node.write(mc).children;
    if (index > kids.size()) index = kids.size();
    kids.insert(kids.begin() + static_cast<std::ptrdiff_t>(index), child);
    const XmlNode before = index > 0 ? kids[index - 1] : XmlNode();
    const XmlNode after = index + 1 < kids.size() ? kids[index + 1] : XmlNode();
    auto& c = child.write(mc);
    c.parent = node;
    c.prev = before;
    c.next = after;
    if (before) before.write(mc).next = child;
    if (after) after.write(mc).prev = child;
}

namespace {

// The attributes go into the copy's own object, so adding one to either node doesn't show in the
// other. Links, script object and cached array are not carried over.
XmlNode duplicate_one(pennon_gc::Mutation& mc, XmlNode node) {
    const XmlNode copy = make(mc, node->kind, node->value);
    const Object attrs = copy->attributes;
    for (const auto& [name, value] : node->attributes.own_properties(mc)) attrs.define_value(mc, name, value, 0);
    return copy;
}

}  // namespace

XmlNode duplicate(pennon_gc::Mutation& mc, XmlNode node, bool deep) {
    const XmlNode top = duplicate_one(mc, node);
    if (!deep) return top;
    // (source, copy) pairs whose children are still to be copied.
    std::vector<std::pair<XmlNode, XmlNode>> pending{{node, top}};
    while (!pending.empty()) {
        const auto [source, copy] = pending.back();
        pending.pop_back();
        const std::vector<XmlNode> kids = source->children;
        for (size_t i = 0; i < kids.size(); ++i) {
            const XmlNode c = duplicate_one(mc, kids[i]);
            // Pending pairs are taken last first, but each copy goes under its own parent at its
            // source's index, so sibling order holds. The new copy has no parent and no children,
            // so insert_child neither unlinks it nor walks to the root.
            insert_child(mc, copy, i, c);
            if (!kids[i]->children.empty()) pending.emplace_back(kids[i], c);
        }
    }
    return top;
}

std::optional<WStr> prefix(XmlNode node) {
    if (node->kind != kXmlElement || !node->value) return std::nullopt;
    const WStr name = node->value.as_wstr();
    if (auto colon = xml_name_colon(name)) return name.slice_to(*colon);
    return WStr::from_latin1("");
}

std::optional<WStr> local_name(XmlNode node) {
    if (node->kind != kXmlElement || !node->value) return std::nullopt;
    const WStr name = node->value.as_wstr();
    if (auto colon = xml_name_colon(name)) return name.slice_from(*colon + 1);
    return name;
}

std::optional<Value> lookup_namespace_uri(pennon_gc::Mutation& mc, XmlNode node, WStr want) {
    for (XmlNode n = node; n; n = n->parent) {
        for (const auto& [name, value] : n->attributes.own_properties(mc)) {
            const WStr k = name.as_wstr();
            // For a named prefix the length is compared too: "ns" has 2 units, so only an 8-unit
            // name can match, and cutting the 6 units of "xmlns:" leaves "ns".
            if (want.len() == 0) {
                if (xml_node_starts_with(k, "xmlns")) return value;
            } else if (k.len() == want.len() + 6 && xml_node_starts_with(k, "xmlns:") && k.slice_from(6) == want) {
                return value;
            }
        }
    }
    return std::nullopt;
}

Result<std::optional<AvmString>> lookup_prefix(Activation& activation, XmlNode node, WStr uri) {
    for (XmlNode n = node; n; n = n->parent) {
        for (const auto& [name, value] : n->attributes.own_properties(activation.gc())) {
            // The value is converted before the attribute's name is checked, so a failing
            // conversion of an ordinary attribute also ends the lookup with its error.
            auto text = PENNON_TRY(value.coerce_to_string(activation));
            if (!(text.as_wstr() == uri)) continue;
            const WStr k = name.as_wstr();
            if (!xml_node_starts_with(k, "xmlns")) continue;
            if (k.len() > 5 && k.at(5) == u':') return std::optional(AvmString::make(activation.gc(), k.slice_from(6)));
            return std::optional(AvmString::new_ascii_static(activation.gc(), ""));
        }
    }
    return std::optional<AvmString>();
}

// Does nothing until the node has a cached array. The same array object is refilled, so a script
// holding it sees the new children.
Result<void> refresh_cached_child_nodes(Activation& activation, XmlNode node) {
    const Object array = node->cached_child_nodes;
    if (!array) return {};
    // Without this reset, going from five children to three would leave the old entries 3 and 4
    // behind.
    array.set_length(activation.gc(), activation.swf_version(), 0);
    const std::vector<XmlNode> kids = node->children;
    for (size_t i = 0; i < kids.size(); ++i) {
        auto r =
            array.set_element(activation, static_cast<int32_t>(i), Value::object(script_object(activation, kids[i])));
        if (!r) return r;
    }
    return {};
}

namespace {

// Whether n more units keep the text within the longest string.
bool fits(const WString& out, uint64_t n) { return uint64_t{out.len()} + n <= WStr::MAX_LEN; }

}  // namespace

void escape_xml_value(WStr text, WString& out) {
    for (uint32_t i = 0; i < text.len(); ++i) {
        // Room for six units is required before any character, so an escape is never cut in half;
        // the text ends early instead.
        if (!fits(out, 6)) return;  // the longest escape
        const uint16_t c = text.at(i);
        switch (c) {
            case u'"': out.push_utf8("&quot;"); break;
            case u'&': out.push_utf8("&amp;"); break;
            case u'\'': out.push_utf8("&apos;"); break;
            case u'<': out.push_utf8("&lt;"); break;
            case u'>': out.push_utf8("&gt;"); break;
            default: out.push(c);
        }
    }
}

// Walks depth first. For an element a with children b and c, the stack receives the closing step
// of a, then c, then b, so b is written first and the end tag of a last. Running out of room
// counts as success and leaves the text written so far; only a failed conversion returns an error.
Result<void> write_node_to_string(Activation& activation, XmlNode node, WString& out) {
    // A step either opens a node or closes an element opened before.
    struct Step {
        XmlNode node;
        bool close;
    };
    // Text that would pass the longest string ends where it would pass it.
    const auto name_fits = [&](WStr name) { return fits(out, uint64_t{name.len()} + 4); };
    std::vector<Step> steps{{node, false}};
    while (!steps.empty()) {
        const Step step = steps.back();
        steps.pop_back();
        const XmlNode n = step.node;
        if (step.close) {
            // The four units name_fits adds cover each use of a name: an end tag needs 3 besides
            // the name, an attribute 3, an opening 1.
            if (!name_fits(n->value.as_wstr())) return {};
            out.push_utf8("</");
            out.push_str(n->value.as_wstr());
            out.push(u'>');
            continue;
        }
        if (n->kind != kXmlElement) {
            if (n->value) escape_xml_value(n->value.as_wstr(), out);
            continue;
        }
        // A snapshot: conversions run scripts that may change the tree.
        const std::vector<XmlNode> kids = n->children;
        // An element without a name, such as a document root, writes no tags of its own, only its
        // children.
        if (n->value) {
            if (!name_fits(n->value.as_wstr())) return {};
            out.push(u'<');
            out.push_str(n->value.as_wstr());
            for (const auto& [name, value] : n->attributes.own_properties(activation.gc())) {
                auto text = PENNON_TRY(value.coerce_to_string(activation));
                if (!name_fits(name.as_wstr())) return {};
                out.push(u' ');
                out.push_str(name.as_wstr());
                out.push_utf8("=\"");
                escape_xml_value(text.as_wstr(), out);
                if (!fits(out, 1)) return {};
                out.push(u'"');
            }
            if (!fits(out, 3)) return {};
            if (kids.empty()) {
                out.push_utf8(" />");
                continue;
            }
            out.push(u'>');
            steps.push_back({n, true});
        }
        for (size_t i = kids.size(); i-- > 0;) steps.push_back({kids[i], false});
    }
    return {};
}

}  // namespace pennon_core::avm1::xml_node
