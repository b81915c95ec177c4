// XMLNode: the constructor and the prototype's methods and accessors over
// the node tree. Members called on anything that is not a node give their
// fixed answer and change nothing.
#include <cmath>

#include "core/avm1/global_env.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/xml.hpp"
#include "core/avm1/object_data.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1::globals::xml {

namespace {

using pennon_wstr::WStr;
using pennon_wstr::WString;
namespace xn = pennon_core::avm1::xml_node;

// Gives scripts their view of single tree nodes. on_node finds the node behind the object and runs
// the native on it, or gives the member's fixed answer. Natives that change a child list first
// change the tree and then refresh the parent's cached childNodes array, which scripts may be
// holding. Nodes go back to scripts as their script objects, with null for a missing neighbour.
// The constructor links both ways: the object holds the node and the node holds the object.
Value xml_node_value(Activation& a, XmlNode n) { return n ? Value::object(xn::script_object(a, n)) : Value::null(); }

Value xml_str(Activation& a, WStr s) { return Value::string(AvmString::make(a.gc(), s)); }

// The node's type byte from a script number.
uint8_t xml_node_type_byte(double n) {
    // NaN and the infinities give 0. Other numbers lose their fraction and wrap at 256: 2.9 gives
    // 2 and 257 gives 1.
    if (!std::isfinite(n)) return 0;
    double r = std::fmod(std::trunc(n), 256.0);
    // fmod keeps the sign of its input, so -1 is still -1 here and becomes 255. Casting a negative
    // double to an unsigned byte would be undefined.
    if (r < 0) r += 256;
    return static_cast<uint8_t>(r);
}

// Shared by insertBefore and appendChild. The checks come before the first change, so a bad
// argument returns undefined and leaves the tree as it was.
Result<Value> xml_insert(Activation& a, XmlNode node, std::span<const Value> args, bool before) {
    const Value c = arg(args, 0);
    if (!c.is_object()) return Value();
    const auto child = xn::of_object(c.get_object());
    if (!child) return Value();
    std::optional<XmlNode> before_node;
    if (before) {
        const Value b = arg(args, 1);
        if (!b.is_object()) return Value();
        before_node = xn::of_object(b.get_object());
        if (!before_node) return Value();
    }
    size_t index = 0;
    // A node that is already a child here is refused, so appendChild cannot move an existing child
    // to the end. The index written by this call is not used; both branches below set it again.
    if (xn::index_of(node, *child, index)) return Value();
    if (before_node) {
        // The reference must be a direct child of this node. Its position is where the new child
        // goes: with children x, y, inserting c before y uses index 1 and gives x, c, y.
        if (!xn::index_of(node, *before_node, index)) return Value();
    } else {
        // One past the last child, which makes the insertion an append.
        index = node->children.size();
    }
    xn::insert_child(a.gc(), node, index, *child);
    PENNON_TRY_VOID(xn::refresh_cached_child_nodes(a, node));
    return Value();
}

// What a member gives on an object that is no node.
enum class Otherwise : uint8_t { Undefined, Null, EmptyString };

using NodeNative = Result<Value> (*)(Activation&, Object, XmlNode, std::span<const Value>);

// F receives a node that was found, so the natives need no check of their own. A member whose
// fixed answer is not undefined names it in the table through O.
template <NodeNative F, Otherwise O = Otherwise::Undefined>
Result<Value> on_node(Activation& a, Object this_obj, std::span<const Value> args) {
    const auto found = xn::of_object(this_obj);
    if (found) return F(a, this_obj, *found, args);
    switch (O) {
        case Otherwise::Undefined: return Value();
        case Otherwise::Null: return Value::null();
        case Otherwise::EmptyString: return Value::string(AvmString::new_ascii_static(a.gc(), ""));
    }
    return Value();
}

Result<Value> xml_clone_node(Activation& a, Object, XmlNode node, std::span<const Value> args) {
    // Without an argument the copy is shallow. The truth of the argument depends on the movie's
    // SWF version.
    const bool deep = given(args, 0) && args[0].as_bool(a.swf_version());
    return Value::object(xn::script_object(a, xn::duplicate(a.gc(), node, deep)));
}

Result<Value> xml_remove_node(Activation& a, Object, XmlNode node, std::span<const Value>) {
    // Read before the removal, which unlinks the node from its parent; afterwards there would be
    // no way to tell whose childNodes array to refresh.
    const XmlNode parent = node->parent;
    xn::remove_node(a.gc(), node);
    if (parent) PENNON_TRY_VOID(xn::refresh_cached_child_nodes(a, parent));
    return Value();
}

template <bool Before>
Result<Value> xml_insert_child(Activation& a, Object, XmlNode node, std::span<const Value> args) {
    return xml_insert(a, node, args, Before);
}

Result<Value> xml_has_child_nodes(Activation&, Object, XmlNode node, std::span<const Value>) {
    return Value::boolean(!node->children.empty());
}

Result<Value> xml_to_string(Activation& a, Object this_obj, XmlNode node, std::span<const Value>) {
    WString out;
    // An XML object prints its declarations and then its tree; any other node prints just its own
    // subtree.
    if (auto doc = xn::document_of(this_obj)) out = PENNON_TRY(document_to_string(a, *doc));
    else PENNON_TRY_VOID(xn::write_node_to_string(a, node, out));
    return Value::string(AvmString::make(a.gc(), std::move(out)));
}

Result<Value> xml_namespace_for_prefix(Activation& a, Object, XmlNode node, std::span<const Value> args) {
    if (args.empty()) return Value();
    const AvmString prefix = PENNON_TRY(args[0].coerce_to_string(a));
    // An unknown prefix gives null, while a call without an argument gives undefined.
    if (auto v = xn::lookup_namespace_uri(a.gc(), node, prefix.as_wstr())) return *v;
    return Value::null();
}

Result<Value> xml_prefix_for_namespace(Activation& a, Object, XmlNode node, std::span<const Value> args) {
    if (args.empty()) return Value();
    const AvmString uri = PENNON_TRY(args[0].coerce_to_string(a));
    // Unlike the lookup by prefix, this one can fail with an error, which is passed on to the
    // caller.
    const auto found_prefix = PENNON_TRY(xn::lookup_prefix(a, node, uri.as_wstr()));
    return found_prefix ? Value::string(*found_prefix) : Value::null();
}

Result<Value> xml_attributes(Activation&, Object, XmlNode node, std::span<const Value>) {
    // Hands out the node's own attributes object, so what a script sets on it changes the node.
    return Value::object(node->attributes);
}

Result<Value> xml_child_nodes(Activation& a, Object, XmlNode node, std::span<const Value>) {
    if (!node->cached_child_nodes) {
        // The array is made on the first read and stored before the refresh, which fills the
        // stored one. Later reads return the same array, so a script can keep it and see changes
        // to the tree.
        node.write(a.gc()).cached_child_nodes = make_array(a, {});
        PENNON_TRY_VOID(xn::refresh_cached_child_nodes(a, node));
    }
    return Value::object(node->cached_child_nodes);
}

// A neighbour of the node: its script object, or null.
template <XmlNode (*Pick)(XmlNode)>
Result<Value> xml_neighbour(Activation& a, Object, XmlNode node, std::span<const Value>) {
    return xml_node_value(a, Pick(node));
}

// The empty test is needed because front() on an empty list is undefined; the empty handle becomes
// null in xml_node_value.
XmlNode first_child(XmlNode n) { return n->children.empty() ? XmlNode() : n->children.front(); }
XmlNode last_child(XmlNode n) { return n->children.empty() ? XmlNode() : n->children.back(); }
XmlNode next_sibling(XmlNode n) { return n->next; }
XmlNode previous_sibling(XmlNode n) { return n->prev; }
XmlNode parent_node(XmlNode n) { return n->parent; }

Result<Value> xml_get_node_name(Activation&, Object, XmlNode node, std::span<const Value>) {
    // Gives null for other kinds, and also for an element without a stored name, such as a
    // document's root.
    if (node->kind == kXmlElement && node->value) return Value::string(node->value);
    return Value::null();
}

Result<Value> xml_get_node_value(Activation&, Object, XmlNode node, std::span<const Value>) {
    // The counterpart of nodeName: the same stored text is shown for kinds other than element, so
    // at most one of the two is non-null.
    if (node->kind == kXmlElement || !node->value) return Value::null();
    return Value::string(node->value);
}

// nodeName and nodeValue share the one stored text.
Result<Value> xml_set_value(Activation& a, Object, XmlNode node, std::span<const Value> args) {
    if (!given(args, 0)) return Value();
    const AvmString s = PENNON_TRY(args[0].coerce_to_string(a));
    // The kind is not checked, so setting nodeValue on an element changes its name.
    node.write(a.gc()).value = s;
    return Value();
}

Result<Value> xml_node_type(Activation&, Object, XmlNode node, std::span<const Value>) {
    // The byte as the constructor stored it: a node made with type 257 reads back as 1.
    return Value::number(node->kind);
}

Result<Value> xml_prefix(Activation& a, Object, XmlNode node, std::span<const Value>) {
    if (auto p = xn::prefix(node)) return xml_str(a, *p);
    return Value::null();
}

Result<Value> xml_local_name(Activation& a, Object, XmlNode node, std::span<const Value>) {
    if (auto p = xn::local_name(node)) return xml_str(a, *p);
    return Value::null();
}

Result<Value> xml_namespace_uri(Activation& a, Object, XmlNode node, std::span<const Value>) {
    const auto p = xn::prefix(node);
    // Other kinds have no namespace and give null. An element whose lookup finds nothing gets a
    // string below, where getNamespaceForPrefix gives null.
    if (node->kind != kXmlElement) return Value::null();
    if (auto v = xn::lookup_namespace_uri(a.gc(), node, p ? *p : WStr::from_latin1(""))) return *v;
    return Value::string(AvmString::new_ascii_static(a.gc(), ""));
}

// nodeName and nodeValue share one setter but have separate getters, which split by the node's
// kind. The other accessors have no setter.
constexpr Member kMembers[] = {
    method("cloneNode", on_node<xml_clone_node>, 0),
    method("removeNode", on_node<xml_remove_node>, 0),
    method("insertBefore", on_node<xml_insert_child<true>>, 0),
    method("appendChild", on_node<xml_insert_child<false>>, 0),
    method("hasChildNodes", on_node<xml_has_child_nodes>, 0),
    method("toString", on_node<xml_to_string, Otherwise::EmptyString>, 0),
    method("getNamespaceForPrefix", on_node<xml_namespace_for_prefix>, 0),
    method("getPrefixForNamespace", on_node<xml_prefix_for_namespace>, 0),
    getter("attributes", on_node<xml_attributes>, 0),
    getter("childNodes", on_node<xml_child_nodes>, 0),
    getter("firstChild", on_node<xml_neighbour<first_child>>, 0),
    getter("lastChild", on_node<xml_neighbour<last_child>>, 0),
    getter("nextSibling", on_node<xml_neighbour<next_sibling>>, 0),
    getter("previousSibling", on_node<xml_neighbour<previous_sibling>>, 0),
    getter("parentNode", on_node<xml_neighbour<parent_node>>, 0),
    getter("nodeType", on_node<xml_node_type>, 0),
    getter("prefix", on_node<xml_prefix, Otherwise::Null>, 0),
    getter("localName", on_node<xml_local_name, Otherwise::Null>, 0),
    getter("namespaceURI", on_node<xml_namespace_uri>, 0),
    getter("nodeName", on_node<xml_get_node_name, Otherwise::Null>, 0),
    setter("nodeName", on_node<xml_set_value>),
    getter("nodeValue", on_node<xml_get_node_value, Otherwise::Null>, 0),
    setter("nodeValue", on_node<xml_set_value>),
};

}  // namespace

Result<Value> node_constructor(Activation& a, Object this_obj, std::span<const Value> args) {
    uint8_t type = kXmlText;
    AvmString value = AvmString::new_ascii_static(a.gc(), "");
    // With fewer than two arguments the defaults stand and a single argument is ignored, so new
    // XMLNode(1) makes a text node.
    if (args.size() >= 2) {
        // The type is converted before the value because either conversion can run script code,
        // and an error in the first stops the second.
        type = xml_node_type_byte(PENNON_TRY(args[0].coerce_to_f64(a)));
        value = PENNON_TRY(args[1].coerce_to_string(a));
    }
    const XmlNode node = xml_node::make(a.gc(), type, value);
    // The link back is set only when the object took the handle, so a node does not point to an
    // object that does not hold it.
    if (this_obj.set_native(a.gc(), NativeObject::with_handle(NativeObject::Kind::XmlNode, node.erase())))
        node.write(a.gc()).script_object = this_obj;
    return Value::object(this_obj);
}

// XMLNode called without new runs the same native and attaches a fresh node to its this object.
constexpr ClassBinding node_binding{
    .name = "XMLNode", .call = node_constructor, .construct = node_constructor, .prototype = kMembers};

}  // namespace pennon_core::avm1::globals::xml
