/*
 * Implements the native methods, constructors and static settings of the ActionScript classes XML
 * and XMLList on top of the e4x node tree. The methods for one XML take a machine and an object
 * already known to be XML; on_xml checks the receiver before the call, and on_list runs the same
 * function on each item of a list and joins the results. Methods whose answer for a list is not
 * such a join check the receiver themselves. Lookups mostly build a Multiname and go through
 * xml_get_property, while inserted values first pass through maybe_escape_child. The static
 * settings live in the machine's XmlState. The tables at the end bind the functions to the
 * declared natives.
 */
#include "core/avm2/run/xml_natives.hpp"
#include "core/avm2/native_tables.hpp"

#include <string>
#include <vector>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/e4x/printer.hpp"
#include "core/avm2/run/name_natives.hpp"
#include "core/avm2/run/native_args.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/xml_methods_more.hpp"
#include "core/avm2/run/xml_native_call.hpp"
#include "core/avm2/run/xml_object.hpp"

namespace pennon_core::avm2 {

using e4x::Kind;
using e4x::Node;
using e4x::Text;

namespace {

Value str(Avm2& m, const char* s) { return Value::string(AvmString::new_ascii_static(m.cx.mc(), s)); }

using xml_call::not_xml;

// Any child or attribute name, in any namespace.
Multiname any_of(bool attribute) {
    // A default Multiname stands for any name, so the flag alone decides whether attributes or
    // children are found.
    Multiname n;
    if (attribute) n.flags.bits |= MultinameFlags::ATTRIBUTE;
    return n;
}

// Runs an XML method on each item of a list and joins the lists it gives.
template <class F>
Result<Value> over_items(Avm2& m, Object list, F f) {
    // The results go into a fresh list, so the receiver is not changed here. The first item that
    // fails ends the walk, and what was joined so far is dropped with it.
    const Object out = new_xml_list(m, {});
    // The size is read again on each pass because f may run script; the index is therefore in
    // range when xml_list_child is dereferenced.
    for (size_t i = 0; i < xml_list_data(list).items.size(); ++i) {
        auto r = f(*xml_list_child(m, list, i));
        if (!r) return r;
        xml_list_append(m, out, *r);
    }
    return Value::object(out);
}

using xml_call::on_xml;
using xml_call::XmlFn;

// The list form: each item in turn, the results joined.
template <XmlFn F>
Result<Value> on_list(Context& cx, Value self, std::span<const Value> args) {
    if (!is_xml_list(self)) return fail(not_xml());
    Avm2& m = machine(cx);
    // The raw arguments go to F once per item, so a name argument is converted again for each:
    // with three items its text is taken three times. With an empty list F never runs, so an
    // undefined name raises no #1010 and the result is an empty list.
    return over_items(m, self.as_object(), [&](Object x) { return F(m, x, args); });
}

// Turns a value into what the e4x insertion takes. XML and XMLList values hand over their own
// nodes, not copies, so the caller must have run maybe_escape_child first to have them leave an
// old parent where the SWF version asks for it.
Result<e4x::InsertValue> insertable(Avm2& m, Value v) {
    if (is_xml(v)) return e4x::InsertValue{xml_node(v.as_object())};
    if (is_xml_list(v)) {
        e4x::ListItems items;
        for (const XmlListItem& it : xml_list_data(v.as_object()).items) items.push_back(it.node);
        return e4x::InsertValue{std::move(items)};
    }
    // Other values become text, markup included.
    auto t = PENNON_TRY(to_string_full(m, v));
    // Nothing is parsed here: "<b/>" becomes a text node of those four characters. Where markup
    // should become nodes, maybe_escape_child has already turned the string into XML.
    return e4x::InsertValue{xml_state(m).nodes.text(to_text(t))};
}

// Inserts at position 0, before any existing child, and returns the receiver so that calls can be
// chained.
Result<Value> prepend_child(Avm2& m, Object self, std::span<const Value> args) {
    const Value v = arg(args, 0);
    Node* node = xml_node(self);
    auto escaped = maybe_escape_child(m, v);
    if (!escaped) return escaped;
    auto c = PENNON_TRY(insertable(m, *escaped));
    if (auto f = e4x::insert(xml_state(m).nodes, node, 0, c)) return fail(e4x_error(*f));
    return Value::object(self);
}

// Appending assigns the value at the end of the receiver's children list, so a
// string after an element child becomes an element of that child's name
// (<a><b/></a>.appendChild("t") gives <a><b/><b>t</b></a>), as real content
// expects.
Result<Value> append_child(Avm2& m, Object self, std::span<const Value> args) {
    auto escaped = maybe_escape_child(m, arg(args, 0));
    if (!escaped) return escaped;
    // A refused value leaves the tree as it was: no child is made for it.
    if (is_xml_or_list(*escaped)) {
        // Only XML values can hold the receiver, so other values skip the loop test. The
        // InsertValue is built just for this test and is not what gets appended.
        auto c = PENNON_TRY(insertable(m, *escaped));
        if (e4x::closes_loop(xml_node(self), c)) return fail(e4x_error(e4x::Failure{1118, {}}));
    }
    // The escaped value is passed on, not a ready node, because a plain string may still have to
    // become an element named after the last child.
    PENNON_TRY_VOID(xml_append_child(m, self, *escaped));
    return Value::object(self);
}

Result<Value> attribute(Avm2& m, Object self, std::span<const Value> args) {
    auto n = PENNON_TRY(xml_name_arg(m, arg(args, 0)));
    // Set after the conversion, so "a" and "@a" both look up the attribute a.
    n.flags.bits |= MultinameFlags::ATTRIBUTE;
    return xml_get_property(m, self, n);
}
Result<Value> attributes(Avm2& m, Object self, std::span<const Value>) {
    return xml_get_property(m, self, any_of(true));
}
Result<Value> child(Avm2& m, Object self, std::span<const Value> args) {
    auto n = PENNON_TRY(xml_name_arg(m, arg(args, 0)));
    // An attribute name is never read as a position, so "@1" stays a name lookup while "1" picks
    // the second child.
    if (const auto i = n.is_attribute() ? std::nullopt : xml_index_name(n)) {
        auto all = xml_get_property(m, self, any_of(false));
        if (!all) return all;
        const Object l = all->as_object();
        const Object out = new_xml_list(m, {});
        // The 64-bit index is compared before it is narrowed to size_t, so the cast cannot lose
        // bits. For <a><b/><c/></a>, child(1) gives a list with <c/>, and child(2) gives an empty
        // list, not an error.
        if (*i < xml_list_data(l).items.size())
            xml_list_append(m, out, Value::object(*xml_list_child(m, l, static_cast<size_t>(*i))));
        return Value::object(out);
    }
    return xml_get_property(m, self, n);
}
Result<Value> children(Avm2& m, Object self, std::span<const Value>) {
    return xml_get_property(m, self, any_of(false));
}
Result<Value> child_index(Avm2&, Object self, std::span<const Value>) {
    const Node* n = xml_node(self);
    // An attribute is not one of its parent's children, so it has no position.
    if (n->kind == Kind::Attribute) return Value::integer(-1);
    const auto i = e4x::child_index(*n);
    // A node for which no position is found gives -1 as well.
    return Value::integer(i ? static_cast<int32_t>(*i) : -1);
}
Result<Value> copy(Avm2& m, Object self, std::span<const Value>) {
    // The last argument asks for a copy; with false, as in a call XML(v), an XML value would not
    // be copied.
    auto c = PENNON_TRY(xml_from_value(m, Value::object(self), true));
    return Value::object(c);
}
Result<Value> descendants(Avm2& m, Object self, std::span<const Value> args) {
    auto n = PENNON_TRY(xml_name_arg(m, arg(args, 0)));
    return xml_descendants(m, self, n);
}
Result<Value> elements(Avm2& m, Object self, std::span<const Value> args) {
    auto n = PENNON_TRY(xml_name_arg(m, arg(args, 0)));
    const e4x::Name name = e4x_name(n);
    // Only direct children that are elements are taken. A receiver that is not an element gives an
    // empty list, and the receiver and name go along with the list as its target.
    std::vector<Node*> found;
    Node* node = xml_node(self);
    if (node->kind == Kind::Element)
        for (Node* c : node->children)
            if (c->kind == Kind::Element && e4x::matches_name(*c, name)) found.push_back(c);
    return Value::object(new_xml_list(m, found, self, n));
}
Result<Value> text(Avm2& m, Object self, std::span<const Value>) {
    // Collects direct text and CDATA children only: <a>x<b>y</b>z</a> gives x and z, not y.
    std::vector<Node*> found;
    Node* node = xml_node(self);
    if (node->kind == Kind::Element)
        for (Node* c : node->children)
            if (c->kind == Kind::Text || c->kind == Kind::CData) found.push_back(c);
    // Retargeted from its last item before use, as the other child lists are.
    const Object l = new_xml_list(m, found, self, std::nullopt);
    // An empty list has no last item to retarget from, so the flag is left alone. The cast holds
    // because new_xml_list made the object just above.
    if (!found.empty()) static_cast<XmlListObjectData&>(l.ptr.write(m.cx.mc())).retarget_pending = true;
    return Value::object(l);
}

// Looking at direct children is enough, since a deeper element always sits inside a direct one. An
// empty element is simple, and so is one that holds only text and comments.
bool simple(const Node& n) {
    if (n.kind == Kind::Comment || n.kind == Kind::ProcessingInstruction) return false;
    if (n.kind != Kind::Element) return true;
    for (const Node* c : n.children)
        if (c->kind == Kind::Element) return false;
    return true;
}

Result<Value> has_simple(Context& cx, Value self, std::span<const Value>) {
    if (is_xml(self)) return Value::boolean(simple(*xml_node(self.as_object())));
    if (!is_xml_list(self)) return fail(not_xml());
    const auto& items = xml_list_data(self.as_object()).items;
    // A list of one answers as its item does: one <a>x</a> is simple, though a list of two of them
    // is not, because the loop below looks at the items and not inside them.
    if (items.size() == 1) return Value::boolean(simple(*items[0].node));
    (void)cx;
    for (const XmlListItem& it : items)
        if (it.node->kind == Kind::Element) return Value::boolean(false);
    // Reached by an empty list and by a list without elements. Two comments in a list give true,
    // though one comment alone gives false.
    return Value::boolean(true);
}
// Not the plain negation of has_simple: a comment or processing instruction gives false in both.
Result<Value> has_complex(Context& cx, Value self, std::span<const Value>) {
    if (is_xml(self)) {
        const Node* n = xml_node(self.as_object());
        if (n->kind != Kind::Element) return Value::boolean(false);
        for (const Node* c : n->children)
            if (c->kind == Kind::Element) return Value::boolean(true);
        return Value::boolean(false);
    }
    if (!is_xml_list(self)) return fail(not_xml());
    const auto& items = xml_list_data(self.as_object()).items;
    // The item is XML, so this call takes the first branch and goes no deeper.
    if (items.size() == 1) return has_complex(cx, Value::object(*xml_list_child(machine(cx), self.as_object(), 0)), {});
    for (const XmlListItem& it : items)
        if (it.node->kind == Kind::Element) return Value::boolean(true);
    return Value::boolean(false);
}

Result<Value> length(Context&, Value self, std::span<const Value>) {
    // One XML counts as a list of one, so script can loop over either kind in the same way.
    if (is_xml(self)) return Value::integer(1);
    if (!is_xml_list(self)) return fail(not_xml());
    return Value::integer(static_cast<int32_t>(xml_list_data(self.as_object()).items.size()));
}

Result<Value> local_name(Avm2& m, Object self, std::span<const Value>) {
    const Node* n = xml_node(self);
    // A node without a local name gives null, not an empty string.
    if (!n->local_name) return Value::null();
    return Value::string(from_text(m, *n->local_name));
}
Result<Value> node_kind(Avm2& m, Object self, std::span<const Value>) {
    switch (xml_node(self)->kind) {
        case Kind::Text:
        case Kind::CData: return str(m, "text");
        case Kind::Comment: return str(m, "comment");
        case Kind::ProcessingInstruction: return str(m, "processing-instruction");
        case Kind::Attribute: return str(m, "attribute");
        case Kind::Element: return str(m, "element");
    }
    // Reached only if the kind holds none of the listed values; it lets every path return.
    return str(m, "element");
}
Result<Value> parent(Avm2& m, Object self, std::span<const Value>) {
    Node* p = xml_node(self)->parent;
    // A root gives undefined, not null.
    if (!p) return Value::undefined();
    return Value::object(new_xml(m, p));
}
Result<Value> list_parent(Context& cx, Value self, std::span<const Value>) {
    if (!is_xml_list(self)) return fail(not_xml());
    const auto& items = xml_list_data(self.as_object()).items;
    if (items.empty()) return Value::undefined();
    // The first item's parent is the candidate, and the others must have the very same node, not
    // an equal one. Items that are all roots agree on a null parent, which the check after the
    // loop turns into undefined.
    Node* p = items[0].node->parent;
    for (const XmlListItem& it : items)
        if (it.node->parent != p) return Value::undefined();
    if (!p) return Value::undefined();
    return Value::object(new_xml(machine(cx), p));
}
Result<Value> set_children(Avm2& m, Object self, std::span<const Value> args) {
    // Works as an assignment to all children at once, like x.* = v in script.
    PENNON_TRY_VOID(xml_set_property(m, self, any_of(false), arg(args, 0)));
    return Value::object(self);
}

Result<Value> to_xml_string(Context& cx, Value self, std::span<const Value>) {
    if (!is_xml_or_list(self)) return fail(not_xml());
    // Unlike to_string, this printing can fail, and its error is passed on.
    auto s = PENNON_TRY(xml_to_xml_string(machine(cx), self.as_object()));
    return Value::string(s);
}
Result<Value> to_string(Context& cx, Value self, std::span<const Value>) {
    if (!is_xml_or_list(self)) return fail(not_xml());
    return Value::string(xml_to_string(machine(cx), self.as_object()));
}
// The one method with no receiver check: whatever it is called on comes back as it is.
Result<Value> value_of(Context&, Value self, std::span<const Value>) { return self; }
Result<Value> list_copy(Context& cx, Value self, std::span<const Value>) {
    if (!is_xml_list(self)) return fail(not_xml());
    Avm2& m = machine(cx);
    // The callback gives a single XML, not a list as the lookups do; xml_list_append takes both.
    return over_items(m, self.as_object(), [&](Object x) -> Result<Value> {
        auto c = PENNON_TRY(xml_from_value(m, Value::object(x), true));
        return Value::object(c);
    });
}

// The static settings.
template <bool XmlState::*F>
Result<Value> get_flag(Context& cx, Value, std::span<const Value>) {
    // The member pointer picks the setting, so one body serves all the boolean ones. The receiver
    // is ignored because these are static.
    return Value::boolean(xml_state(machine(cx)).*F);
}
template <bool XmlState::*F>
Result<Value> set_flag(Context& cx, Value, std::span<const Value> args) {
    xml_state(machine(cx)).*F = coerce_to_boolean(arg(args, 0));
    return Value::undefined();
}
Result<Value> get_indent(Context& cx, Value, std::span<const Value>) {
    return Value::integer(xml_state(machine(cx)).pretty_indent);
}
Result<Value> set_indent(Context& cx, Value, std::span<const Value> args) {
    // The conversion may run script and fail, so it comes before the store: on an error the old
    // indent stays.
    auto n = PENNON_TRY(to_number_full(machine(cx), arg(args, 0)));
    // A fraction is cut off, so 2.7 is stored as 2. A negative number is stored as it is.
    xml_state(machine(cx)).pretty_indent = f64_to_i32(n);
    return Value::undefined();
}

// XML(v) of one value converts; new XML(v), and XML called otherwise, copies
// an XML value.
Result<Value> xml_call(Context& cx, Value, std::span<const Value> args) {
    // The count of arguments decides, not their values: XML(x) passes false, while XML() and
    // XML(x, y) pass true. Arguments after the first are not read.
    auto x = PENNON_TRY(xml_from_value(machine(cx), arg(args, 0), args.size() != 1));
    return Value::object(x);
}
Result<Value> xml_construct(Context& cx, Value, std::span<const Value> args) {
    // The receiver is ignored; the object returned here is the result of the construction.
    auto x = PENNON_TRY(xml_from_value(machine(cx), arg(args, 0), true));
    return Value::object(x);
}
Result<Value> xml_list_call(Context& cx, Value, std::span<const Value> args) {
    // Same rule as for XML: exactly one argument converts, any other count asks for a copy.
    auto x = PENNON_TRY(xml_list_from_value(machine(cx), arg(args, 0), args.size() != 1));
    return Value::object(x);
}
Result<Value> xml_list_construct(Context& cx, Value, std::span<const Value> args) {
    auto x = PENNON_TRY(xml_list_from_value(machine(cx), arg(args, 0), true));
    return Value::object(x);
}

// Named here: in the natives' namespace, xml_call is also a namespace.
constexpr NativeCallHandler kXmlCall = &xml_call;

}  // namespace
}  // namespace pennon_core::avm2

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
// The allocator, call handler and constructor are separate entries, since calling a class as a
// function and using new on it differ in when they copy.
const InstanceAllocator XML::allocator = &xml_allocator;
const NativeCallHandler XML::call_handler = kXmlCall;
const NativeCallHandler XML::custom_constructor = &xml_construct;
const InstanceAllocator XMLList::allocator = &xml_list_allocator;
const NativeCallHandler XMLList::call_handler = &xml_list_call;
const NativeCallHandler XMLList::custom_constructor = &xml_list_construct;
const NativeMethod XML::AS3_appendChild = &on_xml<&append_child>;
const NativeMethod XML::AS3_prependChild = &on_xml<&prepend_child>;
const NativeMethod XML::AS3_attribute = &on_xml<&attribute>;
const NativeMethod XML::AS3_attributes = &on_xml<&attributes>;
const NativeMethod XML::AS3_child = &on_xml<&child>;
const NativeMethod XML::AS3_childIndex = &on_xml<&child_index>;
const NativeMethod XML::AS3_children = &on_xml<&children>;
const NativeMethod XML::AS3_copy = &on_xml<&copy>;
const NativeMethod XML::AS3_descendants = &on_xml<&descendants>;
const NativeMethod XML::AS3_elements = &on_xml<&elements>;
// Bound without on_xml because the function takes both kinds of receiver; the XMLList entry below
// uses the same one.
const NativeMethod XML::AS3_hasComplexContent = &has_complex;
const NativeMethod XML::AS3_hasSimpleContent = &has_simple;
const NativeMethod XML::AS3_length = &length;
const NativeMethod XML::AS3_localName = &on_xml<&local_name>;
const NativeMethod XML::AS3_nodeKind = &on_xml<&node_kind>;
const NativeMethod XML::AS3_parent = &on_xml<&parent>;
const NativeMethod XML::AS3_setChildren = &on_xml<&set_children>;
const NativeMethod XML::AS3_text = &on_xml<&text>;
const NativeMethod XML::AS3_toXMLString = &to_xml_string;
const NativeMethod XML::AS3_toString = &to_string;
const NativeMethod XML::AS3_valueOf = &value_of;
const NativeMethod XML::get_ignoreComments = &get_flag<&XmlState::ignore_comments>;
const NativeMethod XML::set_ignoreComments = &set_flag<&XmlState::ignore_comments>;
const NativeMethod XML::get_ignoreProcessingInstructions = &get_flag<&XmlState::ignore_processing_instructions>;
const NativeMethod XML::set_ignoreProcessingInstructions = &set_flag<&XmlState::ignore_processing_instructions>;
const NativeMethod XML::get_ignoreWhitespace = &get_flag<&XmlState::ignore_whitespace>;
const NativeMethod XML::set_ignoreWhitespace = &set_flag<&XmlState::ignore_whitespace>;
const NativeMethod XML::get_prettyPrinting = &get_flag<&XmlState::pretty_printing>;
const NativeMethod XML::set_prettyPrinting = &set_flag<&XmlState::pretty_printing>;
const NativeMethod XML::get_prettyIndent = &get_indent;
const NativeMethod XML::set_prettyIndent = &set_indent;
// The same functions as for XML, wrapped so that each item is asked in turn.
const NativeMethod XMLList::AS3_attribute = &on_list<&attribute>;
const NativeMethod XMLList::AS3_attributes = &on_list<&attributes>;
const NativeMethod XMLList::AS3_child = &on_list<&child>;
const NativeMethod XMLList::AS3_children = &on_list<&children>;
const NativeMethod XMLList::AS3_copy = &list_copy;
const NativeMethod XMLList::AS3_descendants = &on_list<&descendants>;
const NativeMethod XMLList::AS3_elements = &on_list<&elements>;
const NativeMethod XMLList::AS3_hasComplexContent = &has_complex;
const NativeMethod XMLList::AS3_hasSimpleContent = &has_simple;
const NativeMethod XMLList::AS3_length = &length;
// Has its own function because the answer is one shared parent or undefined, not a joined list.
const NativeMethod XMLList::AS3_parent = &list_parent;
const NativeMethod XMLList::AS3_text = &on_list<&text>;
const NativeMethod XMLList::AS3_toXMLString = &to_xml_string;
const NativeMethod XMLList::AS3_toString = &to_string;
const NativeMethod XMLList::AS3_valueOf = &value_of;
}  // namespace pennon_core::avm2::natives
