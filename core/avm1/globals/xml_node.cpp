// XMLNode: the constructor and the prototype's methods and accessors over
// the node tree. Members called on anything that is not a node give their
// fixed answer and change nothing.
#include <cmath>

#include "core/avm1/global_env.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/globals/xml.hpp"
#include "core/avm1/object_data.hpp"
#include "wstr/ops.hpp"

namespace pennon_core::avm1::globals::xml {

namespace {

using pennon_wstr::WStr;
using pennon_wstr::WString;
namespace xn = pennon_core::avm1::xml_node;

Value xml_node_value(Activation& a, XmlNode n) { return n ? Value::object(xn::script_object(a, n)) : Value::null(); }

Value xml_str(Activation& a, WStr s) { return Value::string(AvmString::make(a.gc(), s)); }

// The node's type byte from a script number.
uint8_t xml_node_type_byte(double n) {
    if (!std::isfinite(n)) return 0;
    double r = std::fmod(std::trunc(n), 256.0);
    if (r < 0) r += 256;
    return static_cast<uint8_t>(r);
}

enum XmlNodeMember : uint16_t {
    kCloneNode,
    kRemoveNode,
    kInsertBefore,
    kAppendChild,
    kHasChildNodes,
    kToString,
    kGetNamespaceForPrefix,
    kGetPrefixForNamespace,
    kAttributes,
    kChildNodes,
    kFirstChild,
    kLastChild,
    kNextSibling,
    kPreviousSibling,
    kParentNode,
    kNodeNameGet,
    kNodeNameSet,
    kNodeType,
    kNodeValueGet,
    kNodeValueSet,
    kPrefix,
    kLocalName,
    kNamespaceUri,
};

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
    if (xn::index_of(node, *child, index)) return Value();
    if (before_node) {
        if (!xn::index_of(node, *before_node, index)) return Value();
    } else {
        index = node->children.size();
    }
    xn::insert_child(a.gc(), node, index, *child);
    PENNON_TRY_VOID(xn::refresh_cached_child_nodes(a, node));
    return Value();
}

Result<Value> xml_node_method(Activation& a, Object this_obj, std::span<const Value> args, uint16_t index) {
    const auto found = xn::of_object(this_obj);
    if (!found) {
        switch (index) {
            case kToString: return Value::string(AvmString::new_ascii_static(a.gc(), ""));
            case kNodeNameGet:
            case kNodeValueGet:
            case kPrefix:
            case kLocalName: return Value::null();
            default: return Value();
        }
    }
    const XmlNode node = *found;
    auto& mc = a.gc();
    switch (index) {
        case kCloneNode: {
            const bool deep = given(args, 0) && args[0].as_bool(a.swf_version());
            return Value::object(xn::script_object(a, xn::duplicate(mc, node, deep)));
        }
        case kRemoveNode: {
            const XmlNode parent = node->parent;
            xn::remove_node(mc, node);
            if (parent) PENNON_TRY_VOID(xn::refresh_cached_child_nodes(a, parent));
            return Value();
        }
        case kInsertBefore: return xml_insert(a, node, args, true);
        case kAppendChild: return xml_insert(a, node, args, false);
        case kHasChildNodes: return Value::boolean(!node->children.empty());
        case kToString: {
            WString out;
            if (auto doc = xn::document_of(this_obj)) out = PENNON_TRY(document_to_string(a, *doc));
            else PENNON_TRY_VOID(xn::write_node_to_string(a, node, out));
            return Value::string(AvmString::make(mc, std::move(out)));
        }
        case kGetNamespaceForPrefix: {
            if (args.empty()) return Value();
            const AvmString prefix = PENNON_TRY(args[0].coerce_to_string(a));
            if (auto v = xn::lookup_namespace_uri(node, prefix.as_wstr())) return *v;
            return Value::null();
        }
        case kGetPrefixForNamespace: {
            if (args.empty()) return Value();
            const AvmString uri = PENNON_TRY(args[0].coerce_to_string(a));
            const auto found_prefix = PENNON_TRY(xn::lookup_prefix(a, node, uri.as_wstr()));
            return found_prefix ? Value::string(*found_prefix) : Value::null();
        }
        case kAttributes: return Value::object(node->attributes);
        case kChildNodes: {
            if (!node->cached_child_nodes) {
                node.write(mc).cached_child_nodes = make_array(a, {});
                PENNON_TRY_VOID(xn::refresh_cached_child_nodes(a, node));
            }
            return Value::object(node->cached_child_nodes);
        }
        case kFirstChild: return xml_node_value(a, node->children.empty() ? XmlNode() : node->children.front());
        case kLastChild: return xml_node_value(a, node->children.empty() ? XmlNode() : node->children.back());
        case kNextSibling: return xml_node_value(a, node->next);
        case kPreviousSibling: return xml_node_value(a, node->prev);
        case kParentNode: return xml_node_value(a, node->parent);
        case kNodeNameGet:
            if (node->kind == kXmlElement && node->value) return Value::string(node->value);
            return Value::null();
        case kNodeValueGet:
            if (node->kind == kXmlElement || !node->value) return Value::null();
            return Value::string(node->value);
        case kNodeNameSet:
        case kNodeValueSet: {
            if (!given(args, 0)) return Value();
            const AvmString s = PENNON_TRY(args[0].coerce_to_string(a));
            node.write(mc).value = s;
            return Value();
        }
        case kNodeType: return Value::number(node->kind);
        case kPrefix: {
            if (auto p = xn::prefix(node)) return xml_str(a, *p);
            return Value::null();
        }
        case kLocalName: {
            if (auto p = xn::local_name(node)) return xml_str(a, *p);
            return Value::null();
        }
        case kNamespaceUri: {
            const auto p = xn::prefix(node);
            if (node->kind != kXmlElement) return Value::null();
            if (auto v = xn::lookup_namespace_uri(node, p ? *p : WStr::from_latin1(""))) return *v;
            return Value::string(AvmString::new_ascii_static(mc, ""));
        }
        default: return Value();
    }
}

}  // namespace

Result<Value> node_constructor(Activation& a, Object this_obj, std::span<const Value> args) {
    uint8_t type = kXmlText;
    AvmString value = AvmString::new_ascii_static(a.gc(), "");
    if (args.size() >= 2) {
        type = xml_node_type_byte(PENNON_TRY(args[0].coerce_to_f64(a)));
        value = PENNON_TRY(args[1].coerce_to_string(a));
    }
    const XmlNode node = xml_node::make(a.gc(), type, value);
    if (this_obj.set_native(a.gc(), NativeObject::with_handle(NativeObject::Kind::XmlNode, node.erase())))
        node.write(a.gc()).script_object = this_obj;
    return Value::object(this_obj);
}

void fill_xml_node(const ClassTables& t) {
    auto& mc = t.mc;
    const Value fn_proto = Value::object(t.function_proto);
    auto name = [&](const char* n) { return AvmString::new_ascii_static(mc, n); };
    auto table = [&](uint16_t i) {
        return FunctionObject::build(mc, FunctionData::of_table(xml_node_method, i), fn_proto, std::nullopt);
    };
    const Object proto = t.proto("XMLNode");
    const std::pair<const char*, uint16_t> methods[] = {{"cloneNode", kCloneNode},
                                                        {"removeNode", kRemoveNode},
                                                        {"insertBefore", kInsertBefore},
                                                        {"appendChild", kAppendChild},
                                                        {"hasChildNodes", kHasChildNodes},
                                                        {"toString", kToString},
                                                        {"getNamespaceForPrefix", kGetNamespaceForPrefix},
                                                        {"getPrefixForNamespace", kGetPrefixForNamespace}};
    for (const auto& [n, i] : methods) proto.define_value(mc, name(n), Value::object(table(i)), 0);
    const std::pair<const char*, uint16_t> getters[] = {
        {"attributes", kAttributes}, {"childNodes", kChildNodes},    {"firstChild", kFirstChild},
        {"lastChild", kLastChild},   {"nextSibling", kNextSibling},  {"previousSibling", kPreviousSibling},
        {"parentNode", kParentNode}, {"nodeType", kNodeType},        {"prefix", kPrefix},
        {"localName", kLocalName},   {"namespaceURI", kNamespaceUri}};
    for (const auto& [n, i] : getters) proto.add_property(mc, name(n), table(i), std::nullopt, 0);
    proto.add_property(mc, name("nodeName"), table(kNodeNameGet), table(kNodeNameSet), 0);
    proto.add_property(mc, name("nodeValue"), table(kNodeValueGet), table(kNodeValueSet), 0);
}

}  // namespace pennon_core::avm1::globals::xml
