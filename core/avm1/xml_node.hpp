#pragma once
// The node tree behind the XML and XMLNode classes: one arena record per
// node, its script object made on first request, the structural operations,
// namespace lookup and serialisation. Walks over the tree (serialising,
// deep copies) keep their own stack, so nesting depth costs heap, not native
// stack.
#include <cstdint>
#include <optional>
#include <vector>

#include "core/avm1/object.hpp"
#include "core/avm1/result.hpp"
#include "core/avm1/value.hpp"
#include "gc/gc.hpp"
#include "wstr/common.hpp"

namespace pennon_core::avm1 {

class Activation;
struct XmlNodeData;
using XmlNode = pennon_gc::Gc<XmlNodeData>;

inline constexpr uint8_t kXmlElement = 1;
inline constexpr uint8_t kXmlText = 3;

struct XmlNodeData {
    // A plain object without __proto__: one property per attribute.
    Object attributes;
    Object script_object;
    XmlNode parent, prev, next;
    // An element's name (none for a document root), the text of any other node.
    AvmString value;
    Object cached_child_nodes;
    std::vector<XmlNode> children;
    uint8_t kind = kXmlElement;

    void trace(pennon_gc::Tracer& t) const {
        attributes.trace(t);
        script_object.trace(t);
        t.visit(parent);
        t.visit(prev);
        t.visit(next);
        value.trace(t);
        cached_child_nodes.trace(t);
        t.visit(children);
    }
};

// The record of an XML document object.
struct XmlDocumentData {
    XmlNode root;
    Object id_map;
    AvmString xml_decl;
    AvmString doctype;
    int8_t status = 0;

    void trace(pennon_gc::Tracer& t) const {
        t.visit(root);
        id_map.trace(t);
        xml_decl.trace(t);
        doctype.trace(t);
    }
};
using XmlDocument = pennon_gc::Gc<XmlDocumentData>;

namespace xml_node {

XmlNode make(pennon_gc::Mutation& mc, uint8_t kind, AvmString value);
// The node's script object, made with the XMLNode prototype of the
// version's environment on first request.
Object script_object(Activation& activation, XmlNode node);
// The node an object stands for: its XMLNode payload, or a document's root.
std::optional<XmlNode> of_object(Object object);
std::optional<XmlDocument> document_of(Object object);

// Does nothing when the child is the node or one of its ancestors.
void insert_child(pennon_gc::Mutation& mc, XmlNode node, size_t index, XmlNode child);
void remove_node(pennon_gc::Mutation& mc, XmlNode node);
XmlNode duplicate(pennon_gc::Mutation& mc, XmlNode node, bool deep);
// The part of an element's name before its first colon ("" when none or
// when the colon ends the name); none for other nodes.
std::optional<pennon_wstr::WStr> prefix(XmlNode node);
std::optional<pennon_wstr::WStr> local_name(XmlNode node);
std::optional<Value> lookup_namespace_uri(pennon_gc::Mutation& mc, XmlNode node, pennon_wstr::WStr prefix);
// The prefix bound to a URI ("" for a default binding), none when unbound.
Result<std::optional<AvmString>> lookup_prefix(Activation& activation, XmlNode node, pennon_wstr::WStr uri);
bool index_of(XmlNode node, XmlNode child, size_t& index);
bool is_ancestor_or_self(XmlNode node, XmlNode candidate);
Result<void> refresh_cached_child_nodes(Activation& activation, XmlNode node);
Result<void> write_node_to_string(Activation& activation, XmlNode node, pennon_wstr::WString& out);
void escape_xml_value(pennon_wstr::WStr text, pennon_wstr::WString& out);

}  // namespace xml_node

}  // namespace pennon_core::avm1
