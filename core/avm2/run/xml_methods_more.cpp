/*
 * Implements naming, namespace, insertion, replacement and normalising methods for XML and XMLList
 * script objects. XML methods take the machine, the object and its arguments, and on_xml adapts
 * them to native functions. List methods either work through all items themselves or forward the
 * call to the single item, so an XML method's behaviour also decides that of its forwarded list
 * form. Arguments become names, namespaces or insert values before the tree changes, and the e4x
 * functions then edit the nodes. New nodes come from the machine's shared pool, and depth limits
 * surface as stack overflow errors.
 */
#include "core/avm2/run/xml_methods_more.hpp"

#include <string>
#include <utility>
#include <vector>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/e4x/compare.hpp"
#include "core/avm2/e4x/xml_name.hpp"
#include "core/avm2/qname_object.hpp"
#include "core/avm2/run/name_natives.hpp"
#include "core/avm2/run/native_args.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/xml_native_call.hpp"
#include "core/avm2/run/xml_notification.hpp"
#include "core/avm2/run/xml_object.hpp"

namespace pennon_core::avm2 {

using e4x::Kind;
using e4x::Node;
using e4x::Text;

namespace {

using xml_call::not_xml;
// Returned wherever comparing, copying, normalising or walking a tree gives up because it is too
// deep.
Error stack_overflow() { return Error::make(ErrorClass::StackOverflowError, 1023, {}); }

// Text and CDATA count alike when a list joins neighbouring items.
bool texty(Kind k) { return k == Kind::Text || k == Kind::CData; }

// A name in the public namespace with the empty URI, interned so that it can serve as a
// multiname's local part.
Multiname public_name(Avm2& m, AvmString s) {
    return Multiname::plain(Namespace::make_public(m.cx.mc(), m.cx.strings.common().empty(), ApiVersion::AllVersions),
                            m.cx.strings.intern(s));
}

Result<Multiname> name_arg(Avm2& m, Value v) { return xml_name_arg(m, v); }

}  // namespace

// Turns a script argument into a name. A QName object is returned as it is, with its own namespace
// and flags. Other values become text: "id" is a public name, "@id" the attribute id, and "*" or
// "@*" match anything.
Result<Multiname> xml_name_arg(Avm2& m, Value v) {
    if (is_qname_object(v)) return qname_data(v.as_object()).name;
    // Checked before the conversion to text, which would otherwise turn null into a property
    // called "null".
    if (v.is_nullish()) return fail(type_error(1010, {}));
    auto s = PENNON_TRY(to_string_full(m, v));
    const Text t = to_text(s);
    if (t == u"*" || t == u"@*") {
        // The name part stays unset, which is what makes it match any name; "@*" only adds the
        // attribute flag.
        Multiname any;
        if (t[0] == u'@') any.flags.bits |= MultinameFlags::ATTRIBUTE;
        return any;
    }
    if (!t.empty() && t[0] == u'@') {
        // Drops the "@" and keeps the rest as the local name. A lone "@" therefore gives an
        // attribute with an empty name, not the wildcard.
        Multiname n = public_name(m, from_text(m, t.substr(1)));
        n.flags.bits |= MultinameFlags::ATTRIBUTE;
        return n;
    }
    return public_name(m, s);
}

// Reads a name as a decimal index. "7", "007" and "+7" all give 7, while "", "+", "-1" and "1.0"
// give none and stay ordinary names. The namespace and the attribute flag are not looked at.
std::optional<uint64_t> xml_index_name(const Multiname& n) {
    if (!n.name) return std::nullopt;
    Text t = to_text(n.name.as_string());
    // One leading plus is accepted; in "++1" the second one fails the digit check.
    if (!t.empty() && t[0] == u'+') t.erase(0, 1);
    if (t.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char16_t c : t) {
        if (c < u'0' || c > u'9') return std::nullopt;
        const uint64_t d = static_cast<uint64_t>(c - u'0');
        // Tests for overflow before multiplying. With v at 1844674407370955161 a digit 5 still
        // fits and gives UINT64_MAX, while a digit 6 is refused, and the whole text is then no
        // index.
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

namespace {

// Lets the code in this namespace use the exported parser under a short name.
std::optional<uint64_t> index_name(const Multiname& n) { return xml_index_name(n); }

// A value to insert: a node, a list's nodes, or the value's text.
Result<e4x::InsertValue> insertable(Avm2& m, Value v) {
    // Hands over the node itself and not a copy. Callers that must leave the source tree alone use
    // replacement, which copies first.
    if (is_xml(v)) return e4x::InsertValue{xml_node(v.as_object())};
    if (is_xml_list(v)) {
        e4x::ListItems items;
        for (const XmlListItem& it : xml_list_data(v.as_object()).items) items.push_back(it.node);
        return e4x::InsertValue{std::move(items)};
    }
    // Everything else goes in as text, so markup in a string is not parsed here.
    auto t = PENNON_TRY(to_string_full(m, v));
    return e4x::InsertValue{to_text(t)};
}

// Returns direct children in document order. Nodes other than elements yield an empty result, and
// a null name means that the kind alone decides.
std::vector<Node*> children_of_kind(const Node* node, Kind kind, const e4x::Name* name = nullptr) {
    std::vector<Node*> found;
    if (node->kind != Kind::Element) return found;
    for (Node* c : node->children)
        if (c->kind == kind && (!name || e4x::matches_name(*c, *name))) found.push_back(c);
    return found;
}

// The namespace of the node's name as a pair: the first in-scope namespace
// with its URI, else the URI alone; no namespace is the empty URI.
e4x::Namespace name_namespace(const Node& n) {
    // A node without a namespace gets the empty pair, so callers can compare or wrap the result
    // without a separate case.
    if (!n.ns) return e4x::Namespace{};
    for (const e4x::Namespace& s : e4x::in_scope_namespaces(n))
        if (s.uri == n.ns->uri) return s;
    // No declaration in scope has this URI, so the prefix is left absent rather than made up.
    return e4x::Namespace{n.ns->uri, std::nullopt};
}

// Builds a new script array on each call, so a script changing it does not touch the node's
// declarations.
Value namespaces_array(Avm2& m, const std::vector<e4x::Namespace>& list) {
    std::vector<Value> out;
    for (const e4x::Namespace& ns : list) out.push_back(Value::object(namespace_object_of(m, ns)));
    return Value::object(new_array(m, std::move(out)));
}

// A list of an XML value's children of one kind, bound to the value and
// retargeted from its last item when it has items.
Value child_list(Avm2& m, Object self, std::vector<Node*> found) {
    const bool some = !found.empty();
    // The list is bound to the XML object even when empty, which keeps its target known to later
    // operations.
    const Object l = new_xml_list(m, found, self, std::nullopt);
    if (some) static_cast<XmlListObjectData&>(l.ptr.write(m.cx.mc())).retarget_pending = true;
    return Value::object(l);
}

// The XML methods.

Result<Value> add_namespace(Avm2& m, Object self, std::span<const Value> args) {
    // The conversion can fail, and it does so before the node is touched.
    auto ns = PENNON_TRY(namespace_arg(m, arg(args, 0)));
    e4x::add_in_scope_namespace(xml_node(self), ns);
    return Value::object(self);
}

Result<Value> comments(Avm2& m, Object self, std::span<const Value>) {
    return child_list(m, self, children_of_kind(xml_node(self), Kind::Comment));
}

Result<Value> processing_instructions(Avm2& m, Object self, std::span<const Value> args) {
    // No argument means "*". An explicit null or undefined is not the same: it reaches the name
    // conversion and fails there with 1010.
    auto n =
        PENNON_TRY(name_arg(m, args.empty() ? Value::string(AvmString::new_ascii_static(m.cx.mc(), "*")) : args[0]));
    const e4x::Name name = e4x_name(n);
    return child_list(m, self, children_of_kind(xml_node(self), Kind::ProcessingInstruction, &name));
}

// Compares this node with the argument for equality and does not search its descendants. Any
// argument that is not an XML object gives false, a list with one item included.
Result<Value> contains(Avm2&, Object self, std::span<const Value> args) {
    const Value v = arg(args, 0);
    if (!is_xml(v)) return Value::boolean(false);
    const e4x::Equality e = e4x::equals(*xml_node(self), *xml_node(v.as_object()));
    // Too deep is neither equal nor unequal, so it has to be an error and not a plain false.
    if (e == e4x::Equality::TooDeep) return fail(stack_overflow());
    return Value::boolean(e == e4x::Equality::Equal);
}

Result<Value> in_scope_namespaces(Avm2& m, Object self, std::span<const Value>) {
    std::vector<e4x::Namespace> list = e4x::in_scope_namespaces(*xml_node(self));
    // The result has at least one entry: an empty scope is reported as the empty namespace.
    if (list.empty()) list.push_back(e4x::Namespace{});
    return namespaces_array(m, list);
}

Result<Value> namespace_declarations(Avm2& m, Object self, std::span<const Value>) {
    const Node* n = xml_node(self);
    std::vector<e4x::Namespace> out;
    // A declaration is what is in scope here but not in the parent. With {a} in scope above and
    // {a, b} here the result is {b}. An element without a parent reports its whole scope, and
    // other kinds of node give an empty array.
    if (n->kind == Kind::Element) {
        std::vector<e4x::Namespace> above;
        if (n->parent) above = e4x::in_scope_namespaces(*n->parent);
        for (const e4x::Namespace& ns : e4x::in_scope_namespaces(*n))
            if (std::ranges::find(above, ns) == above.end()) out.push_back(ns);
    }
    return namespaces_array(m, out);
}

Result<Value> namespace_impl(Avm2& m, Object self, std::span<const Value> args) {
    const Node* n = xml_node(self);
    // The first argument tells whether a prefix was given and the second carries it. The lookup
    // comes before the kind check, so asking by prefix works on any node, while asking for the
    // node's own namespace gives null for kinds other than elements and attributes.
    if (coerce_to_boolean(arg(args, 0))) {
        const Value p = arg(args, 1);
        // A null prefix is looked up as the text "null", which this initial value provides without
        // a conversion.
        Text prefix = u"null";
        if (!p.is_null()) {
            auto s = PENNON_TRY(to_string_full(m, p));
            prefix = to_text(s);
        }
        for (const e4x::Namespace& ns : e4x::in_scope_namespaces(*n))
            if (ns.prefix == prefix) return Value::object(namespace_object_of(m, ns));
        // No namespace in scope has the prefix. This is undefined, unlike the null below for nodes
        // that have no namespace to name.
        return Value::undefined();
    }
    if (n->kind != Kind::Element && n->kind != Kind::Attribute) return Value::null();
    return Value::object(namespace_object_of(m, name_namespace(*n)));
}

Result<Value> name(Avm2& m, Object self, std::span<const Value>) {
    const Node* n = xml_node(self);
    // Nodes without a name answer null instead of an empty QName.
    if (!n->local_name) return Value::null();
    const AvmString uri = from_text(m, n->ns ? n->ns->uri : Text{});
    // The namespace is made for the root's API version, whereas public_name above uses all
    // versions.
    Multiname q = Multiname::plain(Namespace::make_public(m.cx.mc(), m.cx.strings.intern(uri), m.cx.root_version),
                                   m.cx.strings.intern(from_text(m, *n->local_name)));
    // The flag keeps the QName an attribute name, so using it for a lookup finds the attribute and
    // not a child element.
    if (n->kind == Kind::Attribute) q.flags.bits |= MultinameFlags::ATTRIBUTE;
    return Value::object(qname_object_from_name(m.cx, q));
}

Result<Value> normalize(Avm2&, Object self, std::span<const Value>) {
    // A false result means that the tree was too deep to finish.
    if (!e4x::normalize(xml_node(self))) return fail(stack_overflow());
    return Value::object(self);
}

Result<Value> insert_near(Avm2& m, Object self, std::span<const Value> args, bool after) {
    Node* node = xml_node(self);
    // This must run before the position is looked up, since it may detach the new child from this
    // same node. With children a, b, c and a placed after c, the detaching leaves b, c; c is found
    // at 1 and a goes in at 2. A position taken earlier would have been 3, past the end.
    auto escaped = maybe_escape_child(m, arg(args, 1));
    if (!escaped) return escaped;
    auto v = PENNON_TRY(insertable(m, *escaped));
    // Comes after the conversions, so a bad child still raises its error on a node that cannot
    // have children.
    if (node->kind != Kind::Element) return Value::undefined();
    const Value c1 = arg(args, 0);
    // The position for a null reference child: inserting after nothing means at the front,
    // inserting before nothing means at the end.
    size_t at = after ? 0 : node->children.size();
    if (!c1.is_null()) {
        const Node* ref = nullptr;
        // The reference may be an XML object or a list of exactly one item. Longer or empty lists
        // and other values leave ref null.
        if (is_xml(c1)) ref = xml_node(c1.as_object());
        else if (is_xml_list(c1) && xml_list_data(c1.as_object()).items.size() == 1)
            ref = xml_list_data(c1.as_object()).items[0].node;
        // Undefined instead of the object tells the script that nothing was inserted.
        if (!ref) return Value::undefined();
        // Searches by node identity. An equal but different child does not count as the reference.
        const auto it = std::ranges::find(node->children, ref);
        if (it == node->children.end()) return Value::undefined();
        at = static_cast<size_t>(it - node->children.begin()) + (after ? 1 : 0);
    }
    if (auto f = e4x::insert(xml_state(m).nodes, node, at, v)) return fail(e4x_error(*f));
    return Value::object(self);
}
Result<Value> insert_child_after(Avm2& m, Object self, std::span<const Value> args) {
    return insert_near(m, self, args, true);
}
Result<Value> insert_child_before(Avm2& m, Object self, std::span<const Value> args) {
    return insert_near(m, self, args, false);
}

// The value `replace` puts in: copies of XML values, other values as text.
Result<e4x::InsertValue> replacement(Avm2& m, Value v) {
    e4x::NodePool& pool = xml_state(m).nodes;
    if (is_xml(v)) {
        // The copy lets the value stay where it is in its own tree.
        Node* c = e4x::deep_copy(pool, xml_node(v.as_object()));
        if (!c) return fail(stack_overflow());
        return e4x::InsertValue{c};
    }
    if (is_xml_list(v)) {
        e4x::ListItems items;
        for (const XmlListItem& it : xml_list_data(v.as_object()).items) {
            Node* c = e4x::deep_copy(pool, it.node);
            // One failed copy abandons the whole list, so a shortened replacement is never put in.
            if (!c) return fail(stack_overflow());
            items.push_back(c);
        }
        return e4x::InsertValue{std::move(items)};
    }
    // Files below version 10 have other values parsed into an XML node; from 10 on they go in as
    // text.
    if (m.cx.swf_version < 10) {
        auto x = PENNON_TRY(xml_from_value(m, v, true));
        return e4x::InsertValue{xml_node(x)};
    }
    return insertable(m, v);
}

Result<Value> replace(Avm2& m, Object self, std::span<const Value> args) {
    auto n = PENNON_TRY(name_arg(m, arg(args, 0)));
    Node* node = xml_node(self);
    if (node->kind != Kind::Element) return Value::object(self);
    // The value is copied or converted before the children change. A failure leaves the node as it
    // was, and a value taken from this same tree is copied in its old state.
    auto v = PENNON_TRY(replacement(m, arg(args, 1)));
    e4x::NodePool& pool = xml_state(m).nodes;
    std::optional<size_t> at;
    Node* old = nullptr;
    // A name made of digits selects a child by position. Other names go through the search below,
    // which keeps only the first match and returns its place and node.
    if (const auto i = index_name(n)) {
        // The clamp matters where size_t is narrower than 64 bits; a plain cast there would wrap a
        // huge index round to a small one.
        at = static_cast<size_t>(std::min<uint64_t>(*i, SIZE_MAX));
    } else if (const auto kept = xml_keep_first_match(m, self, e4x_name(n))) {
        at = kept->first;
        old = kept->second;
        // The old child goes whatever the value turns out to be.
        e4x::delete_by_index(node, *at);
        // An empty element holds the place so that the replacement below hits this slot. With a,
        // x, b and x at 1, deleting x leaves a, b, and replacing at 1 right away would overwrite
        // b.
        e4x::insert_at(node, *at, pool.make(Kind::Element));
    }
    if (at) {
        if (auto f = e4x::replace(pool, node, *at, v)) return fail(e4x_error(*f));
        // Only a replacement found by name is announced, with the child it displaced; old stays
        // null for an index.
        if (old) xml_notify_child_put(m, self, *at, old);
    }
    return Value::object(self);
}

// Text, CDATA and comments have no name to set, and the renaming methods return undefined for them
// without reading the argument.
bool renamable(const Node& n) { return n.kind != Kind::Text && n.kind != Kind::CData && n.kind != Kind::Comment; }

// The refused name becomes part of the message.
Error invalid_name(Avm2& m, const Text& t) {
    const AvmString s = from_text(m, t);
    return type_error(1117, {s.as_wstr()});
}

Result<Value> set_local_name(Avm2& m, Object self, std::span<const Value> args) {
    Node* node = xml_node(self);
    if (!renamable(*node)) return Value::undefined();
    const Value v = arg(args, 0);
    // Used for a QName whose local part is unset; it then has to pass the same name check as the
    // rest.
    Text local = u"*";
    if (is_qname_object(v)) {
        // Only the local part of a QName is taken. Its namespace is ignored, since this method
        // leaves the node's namespace alone.
        const Multiname& q = qname_data(v.as_object()).name;
        if (q.name) local = to_text(q.name.as_string());
    } else {
        auto s = PENNON_TRY(to_string_full(m, v));
        local = to_text(s);
    }
    // Checked before the exchange, so a refused name leaves the node unchanged.
    if (!e4x::is_xml_name(local)) return fail(invalid_name(m, local));
    std::optional<Text> old = std::exchange(node->local_name, local);
    // A node that had no name before is renamed silently.
    if (old) xml_trigger_notification(m, self, XmlNotification::NameSet, local, *old);
    return Value::undefined();
}

Result<Value> set_name(Avm2& m, Object self, std::span<const Value> args) {
    Node* node = xml_node(self);
    if (!renamable(*node)) return Value::undefined();
    const Value given = arg(args, 0);
    // Two variables, because v may be rewritten below while a listener must be told the value the
    // script passed.
    Value v = given;
    if (is_qname_object(v)) {
        const Multiname& q = qname_data(v.as_object()).name;
        // A QName in any namespace is reduced to its local text, or "*" if it has none, so that
        // the QName built below gets its namespace the way one built from a plain string does.
        if (!q.ns.is_multiple() && q.ns.at(0).is_any())
            v = Value::string(q.name ? q.name.as_string() : AvmString::new_ascii_static(m.cx.mc(), "*"));
    }
    const Value one[] = {v};
    auto qo = PENNON_TRY(construct_qname(m, one));
    const Multiname& q = qname_data(qo).name;
    const Text local = q.name ? to_text(q.name.as_string()) : Text(u"*");
    if (!e4x::is_xml_name(local)) return fail(invalid_name(m, local));
    std::optional<e4x::Namespace> ns;
    // Processing instructions never get a namespace, and neither does a QName with several, any,
    // or an empty URI. Those clear the one the node had, because ns is assigned either way.
    if (node->kind != Kind::ProcessingInstruction && !q.ns.is_multiple() && !q.ns.at(0).is_any() &&
        q.ns.at(0).uri().len() != 0)
        ns = e4x::Namespace{to_text(q.ns.at(0).uri().as_string()), std::nullopt};
    node->ns = std::move(ns);
    // The listener hears the name as given and the name it replaces, as
    // setLocalName tells it.
    const std::optional<Text> old = std::exchange(node->local_name, local);
    // Asked first so that the old name is turned into a script string only when somebody listens.
    // A node that had no name reports null.
    if (xml_notification_heard(node))
        xml_trigger_notification(m, self, XmlNotification::NameSet, given,
                                 old ? Value::string(from_text(m, *old)) : Value::null());
    return Value::undefined();
}

Result<Value> set_namespace(Avm2& m, Object self, std::span<const Value> args) {
    Node* node = xml_node(self);
    if (node->kind != Kind::Attribute && node->kind != Kind::Element) return Value::undefined();
    auto ns = PENNON_TRY(namespace_arg(m, arg(args, 0)));
    node->ns = ns;
    // An element declares the namespace itself. An attribute has its parent declare it, and one
    // without a parent only gets its own namespace changed.
    if (node->kind == Kind::Element) e4x::add_in_scope_namespace(node, ns);
    else if (node->parent) e4x::add_in_scope_namespace(node->parent, ns);
    if (xml_notification_heard(node))
        xml_trigger_notification(m, self, XmlNotification::NamespaceSet, Value::object(namespace_object_of(m, ns)),
                                 Value::null());
    return Value::undefined();
}

// The prefix must agree as well as the URI. An absent prefix equals only another absent one, not
// an empty one.
bool same_pair(const e4x::Namespace& a, const e4x::Namespace& b) { return a.uri == b.uri && a.prefix == b.prefix; }

// Removes the declaration here and then in the descendants, ending early at each element that
// still uses the namespace.
Result<void> remove_namespace_in(Avm2& m, Node* node, Value v, uint32_t depth) {
    if (node->kind != Kind::Element) return {};
    if (depth > e4x::kMaxTreeHeight) return fail(stack_overflow());
    auto ns = PENNON_TRY(namespace_arg(m, v));
    // An element whose own name is in the namespace keeps its declaration, and its descendants are
    // not visited either. An attribute in the namespace has the same effect below.
    if (same_pair(name_namespace(*node), ns)) return {};
    for (const Node* a : node->attributes)
        if (same_pair(name_namespace(*a), ns)) return {};
    // Without a prefix every declaration of the URI goes. With one, a second prefix for the same
    // URI stays.
    std::erase_if(node->namespaces,
                  [&](const e4x::Namespace& d) { return d.uri == ns.uri && (!ns.prefix || d.prefix == ns.prefix); });
    // Walks a copy of the child pointers, so the loop stays valid if the child vector changes
    // during the recursion.
    for (Node* c : std::vector<Node*>(node->children))
        if (auto r = remove_namespace_in(m, c, v, depth + 1); !r) return r;
    return {};
}

Result<Value> remove_namespace(Avm2& m, Object self, std::span<const Value> args) {
    PENNON_TRY_VOID(remove_namespace_in(m, xml_node(self), arg(args, 0), 0));
    return Value::object(self);
}

using xml_call::on_xml;
using xml_call::XmlFn;

// The list forms.

template <Kind K>
Result<Value> list_children_of_kind(Context& cx, Value self, std::span<const Value> args) {
    // List natives check their receiver themselves; they are registered without the on_xml
    // wrapper.
    if (!is_xml_list(self)) return fail(not_xml());
    Avm2& m = machine(cx);
    std::optional<Multiname> n;
    // Comments have no name to filter by, so their arguments are ignored and a null name is passed
    // on below.
    if (K == Kind::ProcessingInstruction) {
        auto r = PENNON_TRY(
            name_arg(m, args.empty() ? Value::string(AvmString::new_ascii_static(m.cx.mc(), "*")) : args[0]));
        n = r;
    }
    const e4x::Name name = n ? e4x_name(*n) : e4x::any_name();
    std::vector<Node*> found;
    // Results follow the list: all matches of the first item, then those of the second, and so on.
    for (const XmlListItem& it : xml_list_data(self.as_object()).items) {
        const auto part = children_of_kind(it.node, K, n ? &name : nullptr);
        found.insert(found.end(), part.begin(), part.end());
    }
    return Value::object(new_xml_list(m, found, self.as_object(), std::nullopt));
}

Result<Value> list_contains(Context& cx, Value self, std::span<const Value> args) {
    if (!is_xml_list(self)) return fail(not_xml());
    Avm2& m = machine(cx);
    for (size_t i = 0; i < xml_list_data(self.as_object()).items.size(); ++i) {
        // Uses the script-level comparison, which takes any argument, while contains on an XML
        // object refuses everything but XML. A comparison that fails ends the search with its
        // error.
        auto eq = PENNON_TRY(xml_equals(m, Value::object(*xml_list_child(m, self.as_object(), i)), arg(args, 0)));
        if (eq) return Value::boolean(true);
    }
    return Value::boolean(false);
}

// The decimal text is what xml_index_name reads back, so 12 becomes "12" and then index 12 again.
Multiname index_multiname(Avm2& m, size_t i) {
    const std::string digits = std::to_string(i);
    return public_name(m, AvmString::new_utf8(m.cx.mc(), digits));
}

Result<Value> list_normalize(Context& cx, Value self, std::span<const Value>) {
    if (!is_xml_list(self)) return fail(not_xml());
    Avm2& m = machine(cx);
    const Object l = self.as_object();
    // Reads the list anew on each use, because a deletion in the loop shifts the items and would
    // spoil a saved reference.
    const auto item = [&](size_t i) { return xml_list_data(l).items[i].node; };
    // No step in the loop header: after a deletion the next item already sits at i. Items "a",
    // "b", <x/>, "" become "ab", <x/>: b is joined to a and removed, and the last item is dropped
    // for being empty.
    for (size_t i = 0; i < xml_list_data(l).items.size();) {
        Node* n = item(i);
        if (n->kind == Kind::Element) {
            if (!e4x::normalize(n)) return fail(stack_overflow());
            ++i;
        } else if (texty(n->kind)) {
            while (i + 1 < xml_list_data(l).items.size() && texty(item(i + 1)->kind)) {
                // The text is added before the neighbour is deleted, since its value is read
                // through the list.
                n->value += item(i + 1)->value;
                xml_delete_property(m, l, index_multiname(m, i + 1));
            }
            // Emptiness is judged after joining, so an empty text followed by "a" survives as "a".
            if (n->value.empty()) xml_delete_property(m, l, index_multiname(m, i));
            else ++i;
        } else {
            // Other kinds stay as they are and separate the runs of text on either side.
            ++i;
        }
    }
    return self;
}

// The one-item forms: the item's XML method of that name, else #1086.
template <const char* Name>
Result<Value> forward(Context& cx, Value self, std::span<const Value> args) {
    if (!is_xml_list(self)) return fail(not_xml());
    Avm2& m = machine(cx);
    // An empty list fails the same way as a longer one, and the message names the method called.
    if (xml_list_data(self.as_object()).items.size() != 1) return fail(type_error(1086, {WStr::from_latin1(Name)}));
    const Object x = *xml_list_child(m, self.as_object(), 0);
    std::span<const Value> pass = args;
    // The list native receives a flag and a prefix, but the item's method takes just an optional
    // prefix. The arguments (true, "p") become ("p"), and a false flag passes nothing. The
    // subtraction after this is reached only with a true flag, so there is at least one argument.
    if (std::string_view(Name) == "namespace")
        pass = coerce_to_boolean(arg(args, 0)) ? args.subspan(1, std::min<size_t>(args.size() - 1, 1))
                                               : std::span<const Value>{};
    // Calls by property name and not by native function, so the item goes through the ordinary
    // method lookup.
    return call_property_value(m, Value::object(x), public_name(m, AvmString::new_utf8(m.cx.mc(), Name)), pass, false);
}

// Named arrays because a string literal cannot be a template argument. The text is looked up at
// run time, so a misspelt name compiles and fails only when called.
constexpr char kAddNamespace[] = "addNamespace";
constexpr char kAppendChild[] = "appendChild";
constexpr char kChildIndex[] = "childIndex";
constexpr char kInScopeNamespaces[] = "inScopeNamespaces";
constexpr char kInsertChildAfter[] = "insertChildAfter";
constexpr char kInsertChildBefore[] = "insertChildBefore";
constexpr char kLocalName[] = "localName";
constexpr char kName[] = "name";
// forward compares against this exact text to decide whether to drop the flag argument.
constexpr char kNamespace[] = "namespace";
constexpr char kNamespaceDeclarations[] = "namespaceDeclarations";
constexpr char kNodeKind[] = "nodeKind";
constexpr char kPrependChild[] = "prependChild";
constexpr char kRemoveNamespace[] = "removeNamespace";
constexpr char kReplace[] = "replace";
constexpr char kSetChildren[] = "setChildren";
constexpr char kSetLocalName[] = "setLocalName";
constexpr char kSetName[] = "setName";
constexpr char kSetNamespace[] = "setNamespace";

#define AS3 "http://adobe.com/AS3/2006/builtin::"
#undef AS3

}  // namespace

// Prepares a child for insertion by file version. Below 10, values that are not XML are parsed
// into it. From 10 to 20 the value passes unchanged. From 21 an XML value is first taken out of
// its parent, so it does not end up in two places.
Result<Value> maybe_escape_child(Avm2& m, Value v) {
    if (m.cx.swf_version >= 10) {
        if (m.cx.swf_version >= 21 && is_xml(v)) {
            Node* n = xml_node(v.as_object());
            if (n->parent)
                if (const auto i = e4x::child_index(*n)) e4x::delete_by_index(n->parent, *i);
        }
        return v;
    }
    if (is_xml_or_list(v)) return v;
    auto x = PENNON_TRY(xml_from_value(m, v, true));
    return Value::object(x);
}
}  // namespace pennon_core::avm2

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
// on_xml turns each XML method into a native function, which is why these methods can take an
// Object instead of a raw receiver value.
const NativeMethod XML::AS3_addNamespace = &on_xml<&add_namespace>;
const NativeMethod XML::AS3_comments = &on_xml<&comments>;
const NativeMethod XML::AS3_contains = &on_xml<&contains>;
const NativeMethod XML::AS3_inScopeNamespaces = &on_xml<&in_scope_namespaces>;
const NativeMethod XML::AS3_insertChildAfter = &on_xml<&insert_child_after>;
const NativeMethod XML::AS3_insertChildBefore = &on_xml<&insert_child_before>;
const NativeMethod XML::AS3_name = &on_xml<&name>;
const NativeMethod XML::AS3_namespace_internal_impl = &on_xml<&namespace_impl>;
const NativeMethod XML::AS3_namespaceDeclarations = &on_xml<&namespace_declarations>;
const NativeMethod XML::AS3_normalize = &on_xml<&normalize>;
const NativeMethod XML::AS3_processingInstructions = &on_xml<&processing_instructions>;
const NativeMethod XML::AS3_removeNamespace = &on_xml<&remove_namespace>;
const NativeMethod XML::AS3_replace = &on_xml<&replace>;
const NativeMethod XML::AS3_setLocalName = &on_xml<&set_local_name>;
const NativeMethod XML::AS3_setName = &on_xml<&set_name>;
const NativeMethod XML::AS3_setNamespace = &on_xml<&set_namespace>;
// These four list natives look at every item and accept lists of any length.
const NativeMethod XMLList::AS3_comments = &list_children_of_kind<Kind::Comment>;
const NativeMethod XMLList::AS3_processingInstructions = &list_children_of_kind<Kind::ProcessingInstruction>;
const NativeMethod XMLList::AS3_contains = &list_contains;
const NativeMethod XMLList::AS3_normalize = &list_normalize;
// From here on the list natives need exactly one item and leave the work to its XML method.
const NativeMethod XMLList::AS3_addNamespace = &forward<kAddNamespace>;
const NativeMethod XMLList::AS3_appendChild = &forward<kAppendChild>;
const NativeMethod XMLList::AS3_childIndex = &forward<kChildIndex>;
const NativeMethod XMLList::AS3_inScopeNamespaces = &forward<kInScopeNamespaces>;
const NativeMethod XMLList::AS3_insertChildAfter = &forward<kInsertChildAfter>;
const NativeMethod XMLList::AS3_insertChildBefore = &forward<kInsertChildBefore>;
const NativeMethod XMLList::AS3_localName = &forward<kLocalName>;
const NativeMethod XMLList::AS3_name = &forward<kName>;
// The only forwarded entry whose arguments are rewritten on the way.
const NativeMethod XMLList::AS3_namespace_internal_impl = &forward<kNamespace>;
const NativeMethod XMLList::AS3_namespaceDeclarations = &forward<kNamespaceDeclarations>;
const NativeMethod XMLList::AS3_nodeKind = &forward<kNodeKind>;
const NativeMethod XMLList::AS3_prependChild = &forward<kPrependChild>;
const NativeMethod XMLList::AS3_removeNamespace = &forward<kRemoveNamespace>;
const NativeMethod XMLList::AS3_replace = &forward<kReplace>;
const NativeMethod XMLList::AS3_setChildren = &forward<kSetChildren>;
const NativeMethod XMLList::AS3_setLocalName = &forward<kSetLocalName>;
const NativeMethod XMLList::AS3_setName = &forward<kSetName>;
const NativeMethod XMLList::AS3_setNamespace = &forward<kSetNamespace>;
}  // namespace pennon_core::avm2::natives
