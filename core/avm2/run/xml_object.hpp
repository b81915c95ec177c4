#pragma once
// XML and XMLList objects: script objects around E4X nodes. An XML object
// wraps one node (several objects may wrap the same node); a list holds its
// items as bare nodes until an item is handed out, plus the object and name
// it was searched from, so that assigning through a list that matched
// nothing creates the missing child in the right place.
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "core/avm2/allocators.hpp"
#include "core/avm2/e4x/node.hpp"
#include "core/avm2/run/machine.hpp"
#include "core/avm2/xml_object_data.hpp"

namespace pennon_core::avm2 {

// The machine's XML settings and the pool that makes nodes in the arena.
struct XmlState {
    explicit XmlState(pennon_gc::Mutation& mc) : nodes(mc) {}
    e4x::NodePool nodes;
    bool ignore_comments = true;
    bool ignore_processing_instructions = true;
    bool ignore_whitespace = true;
    bool pretty_printing = true;
    int pretty_indent = 2;
    std::optional<e4x::Text> default_namespace;  // set by `default xml namespace`
    bool set_notification_used = false;          // its stub line is written once
};
XmlState& xml_state(Avm2& m);

struct XmlListItem {
    e4x::Node* node = nullptr;
    std::optional<Object> xml;  // made the first time the item is handed out
    void trace(pennon_gc::Tracer& t) const {
        if (node) t.visit(pennon_gc::Gc<e4x::Node>::from_ptr(node));
        t.visit(xml);
    }
};

struct XmlListObjectData : ScriptObjectData {
    explicit XmlListObjectData(BaseParts b)
        : ScriptObjectData(std::move(b.slots), b.instance_class, b.proto, b.vtable) {}
    std::vector<XmlListItem> items;
    std::optional<Object> target_object;
    std::optional<Multiname> target_property;
    bool retarget_pending = false;
    void trace(pennon_gc::Tracer& t) const {
        ScriptObjectData::trace(t);
        for (const XmlListItem& i : items) i.trace(t);
        t.visit(target_object);
        if (target_property) target_property->trace(t);
    }
};

Result<Object> xml_allocator(Context& cx, ClassObject cls);
Result<Object> xml_list_allocator(Context& cx, ClassObject cls);

bool is_xml(Value v) noexcept;
bool is_xml_list(Value v) noexcept;
inline bool is_xml_or_list(Value v) noexcept { return is_xml(v) || is_xml_list(v); }
e4x::Node* xml_node(Object o);
const XmlListObjectData& xml_list_data(Object o);

Object new_xml(Avm2& m, e4x::Node* node);
Object new_xml_list(Avm2& m, const std::vector<e4x::Node*>& nodes, std::optional<Object> target = std::nullopt,
                    std::optional<Multiname> property = std::nullopt);
// The item as an XML object, stored back in place of a bare node.
std::optional<Object> xml_list_child(Avm2& m, Object list, size_t index);
// Appends an XML object (one item) or a list (its items and target).
void xml_list_append(Avm2& m, Object list, Value v);

// The E4X name a property name stands for.
e4x::Name e4x_name(const Multiname& name);
// An E4X failure as the error the script sees.
Error e4x_error(const e4x::Failure& f);

// The property operations of both kinds.
Result<Value> xml_get_property(Avm2& m, Object o, const Multiname& name);
Result<void> xml_set_property(Avm2& m, Object o, const Multiname& name, Value v);
// appendChild's assignment at the end of the children (the E4X [[Put]] of the
// children list), after the caller has prepared the value.
Result<void> xml_append_child(Avm2& m, Object xml, Value v);
bool xml_has_property(Avm2& m, Object o, const Multiname& name);
// The E4X loops of assignment and replace: the children matching `n` after
// the first are deleted from the last one back, each told to listeners
// ("nodeRemoved"); the first match's index and node, if any.
std::optional<std::pair<size_t, e4x::Node*>> xml_keep_first_match(Avm2& m, Object xml, const e4x::Name& n);
// After child `index` took the place of `old` (none: it was appended), tells
// listeners "nodeChanged" (the new child and the old) or "nodeAdded".
void xml_notify_child_put(Avm2& m, Object xml, size_t index, e4x::Node* old);
bool xml_delete_property(Avm2& m, Object o, const Multiname& name);
Result<Value> xml_descendants(Avm2& m, Object o, const Multiname& name);

// `==` when either side is an XML value or list.
Result<bool> xml_equals(Avm2& m, Value x, Value y);

// Text, CDATA, attributes and elements without element children.
bool xml_simple_content(Object xml);

// E4X ToString and toXMLString.
AvmString xml_to_string(Avm2& m, Object o);
Result<AvmString> xml_to_xml_string(Avm2& m, Object o);

// XML(value) and XMLList(value); `copy` when constructing.
Result<Object> xml_from_value(Avm2& m, Value v, bool copy);
Result<Object> xml_list_from_value(Avm2& m, Value v, bool copy);

// Text conversions between the machine's strings and the trees'.
e4x::Text to_text(AvmString s);
AvmString from_text(Avm2& m, const e4x::Text& t);

}  // namespace pennon_core::avm2
