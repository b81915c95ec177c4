/*
 * Implements property reads, writes, deletes, text output, comparison and parsing for XML and
 * XMLList values over a tree of e4x nodes. An XML object is a handle on one node, while a list
 * holds items and remembers the object and name it was read from. The property entry points first
 * apply the default namespace to the name, then match it against nodes. Writing to a list uses its
 * remembered target to find or create the parent, and ends in xml_put or in a direct node
 * replacement. Settings and the node maker are shared through the XmlState held by the machine.
 */
#include "core/avm2/run/xml_object.hpp"

#include <algorithm>
#include <new>

#include "core/avm2/class_object.hpp"
#include "core/avm2/e4x/compare.hpp"
#include "core/avm2/e4x/parser.hpp"
#include "core/avm2/e4x/printer.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/run/xml_notification.hpp"
#include "memory/alloc_admission.hpp"

namespace pennon_core::avm2 {

using e4x::Kind;
using e4x::Node;
using e4x::Text;

namespace {

// Changes to a list go through this write access, reads through xml_list_data. The cast is
// unchecked, so the caller must know that the object is a list.
XmlListObjectData& list_mut(Avm2& m, Object o) { return static_cast<XmlListObjectData&>(o.ptr.write(m.cx.mc())); }

WString wstring_of(const Text& t) {
    return WString::from_wstr(
        WStr::from_wide(pennon_wstr::Wide(reinterpret_cast<const uint16_t*>(t.data()), t.size())));
}

// A canonical array index: digits without a leading zero, below 2^32 - 1.
std::optional<uint32_t> index_of_text(const Text& t) {
    // The largest index, 4294967294, has ten digits, so the length test also keeps v well inside
    // 64 bits. "0" gives 0, while "01" and "4294967295" give nothing and are treated as plain
    // names.
    if (t.empty() || t.size() > 10 || (t.size() > 1 && t[0] == u'0')) return std::nullopt;
    uint64_t v = 0;
    for (char16_t c : t) {
        if (c < u'0' || c > u'9') return std::nullopt;
        v = v * 10 + static_cast<uint64_t>(c - u'0');
    }
    if (v >= 0xFFFF'FFFFull) return std::nullopt;
    return static_cast<uint32_t>(v);
}

// One public namespace with a non-empty URI: a qualified name.
std::optional<Text> qualified_uri(const Multiname& n) {
    if (n.ns.is_multiple()) return std::nullopt;
    const Namespace ns = n.ns.at(0);
    if (ns.is_any() || ns.kind() != Namespace::Kind::Public || ns.uri().as_wstr().is_empty()) return std::nullopt;
    return to_text(ns.uri().as_string());
}

// A name qualified with a URI is not a position: a "0" in such a namespace is looked up as a name.
std::optional<uint32_t> index_name(const Multiname& n) {
    if (!n.name || qualified_uri(n)) return std::nullopt;
    return index_of_text(to_text(n.name.as_string()));
}

// Each UTF-16 unit above 0x7F counts as a name character, so both halves of a surrogate pair pass
// without being decoded.
bool is_name_start(char16_t c) { return c == u'_' || (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c > 0x7F; }
bool is_xml_name(const Text& t) {
    if (t.empty() || !is_name_start(t[0])) return false;
    return std::ranges::all_of(
        t, [](char16_t c) { return is_name_start(c) || (c >= u'0' && c <= u'9') || c == u'.' || c == u'-'; });
}

e4x::PrettyPrint pretty(Avm2& m) {
    const XmlState& s = xml_state(m);
    return e4x::PrettyPrint{s.pretty_printing, s.pretty_indent};
}

Error stack_overflow() { return Error::make(ErrorClass::StackOverflowError, 1023, {}); }

// Decides whether a node converts to its bare text or to markup. An element with no children, or
// with just text and comments, is simple; one element child makes it complex. Text, CDATA and
// attributes are simple themselves.
bool simple_content(const Node& n) {
    if (n.kind == Kind::Comment || n.kind == Kind::ProcessingInstruction) return false;
    if (n.kind != Kind::Element) return true;
    return std::ranges::none_of(n.children, [](const Node* c) { return c->kind == Kind::Element; });
}

// The value an assignment stores: a copied node, copied list items or text.
Result<e4x::InsertValue> assigned_value(Avm2& m, Value v) {
    XmlState& st = xml_state(m);
    if (is_xml(v)) {
        Node* n = xml_node(v.as_object());
        // Text and attribute nodes are reduced to a string here, so that xml_put treats them like
        // an assigned string and keeps the element it writes into.
        if (n->kind == Kind::Text || n->kind == Kind::Attribute) return e4x::InsertValue{e4x::xml_to_string(*n)};
        // The copy gives the receiving tree nodes of its own, so later edits to the assigned value
        // do not show up there. A null copy is reported as a stack overflow error.
        Node* copy = e4x::deep_copy(st.nodes, n);
        if (!copy) return fail(stack_overflow());
        return e4x::InsertValue{copy};
    }
    if (is_xml_list(v)) {
        const auto& items = xml_list_data(v.as_object()).items;
        // Just a single text or attribute item collapses to a string. Two text items are copied as
        // nodes, and an empty list yields an empty set of nodes.
        if (items.size() == 1 && (items[0].node->kind == Kind::Text || items[0].node->kind == Kind::Attribute))
            return e4x::InsertValue{e4x::xml_to_string(*items[0].node)};
        e4x::ListItems copies;
        for (const XmlListItem& i : items) {
            Node* c = e4x::deep_copy(st.nodes, i.node);
            if (!c) return fail(stack_overflow());
            copies.push_back(c);
        }
        return e4x::InsertValue{std::move(copies)};
    }
    auto s = PENNON_TRY(to_string_full(m, v));
    return e4x::InsertValue{to_text(s)};
}

// An attribute holds one string, so the items of a list are joined with a space: items "a" and "b"
// give "a b", and an empty list gives an empty string.
Text joined_text(const e4x::InsertValue& c) {
    if (const auto* t = std::get_if<Text>(&c)) return *t;
    if (const auto* n = std::get_if<Node*>(&c)) return e4x::xml_to_string(**n);
    Text out;
    const auto& items = std::get<e4x::ListItems>(c);
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += u' ';
        out += e4x::xml_to_string(*items[i]);
    }
    return out;
}

// Writes one named attribute or child of an XML object. Attributes are finished in the first half;
// for children, a slot index i is found or made first and its content is then replaced. The name
// must already have had the default namespace applied.
Result<void> xml_put(Avm2& m, Object o, const Multiname& name, Value v) {
    XmlState& st = xml_state(m);
    const e4x::Name n = e4x_name(name);
    // A position cannot be assigned on an XML object, so a name such as "0" is error 1087.
    // Attribute names are exempt, and so "@0" passes this test.
    if (n.local && !n.attribute && index_of_text(*n.local)) return fail(Error::make(ErrorClass::TypeError, 1087, {}));
    Node* node = xml_node(o);
    // Assigning a property on a text, comment or other node that is not an element is silently
    // ignored and reports success.
    if (node->kind != Kind::Element) return {};
    // The value is converted before the node is changed, so a conversion that fails leaves the
    // attributes and children as they were.
    auto c = PENNON_TRY(assigned_value(m, v));
    const std::optional<Text> uri = qualified_uri(name);
    if (n.attribute) {
        const Text s = joined_text(c);
        // The matches are taken out and the first one is put back at its old index with the new
        // value. One attribute therefore survives and keeps its place among the others.
        auto removed = e4x::remove_matching_nodes(node->attributes, n);
        if (removed) {
            Node* a = removed->second;
            // Saved before the overwrite because the notification sends the old value as its
            // detail.
            const Text previous = a->value;
            a->value = s;
            e4x::set_parent(a, node);
            node->barrier();
            node->attributes.insert(node->attributes.begin() + static_cast<std::ptrdiff_t>(removed->first), a);
            if (a->local_name)
                xml_trigger_notification(m, o, XmlNotification::AttributeChanged, *a->local_name, previous);
            return {};
        }
        // With no attribute to overwrite, the any-name gives nothing to call a new one.
        if (!n.local) return fail(Error::host("Cannot set attribute without a local name"));
        e4x::append_attribute(node, st.nodes.attribute(uri, *n.local, s));
        xml_trigger_notification(m, o, XmlNotification::AttributeAdded, *n.local, s);
        return {};
    }
    // A child name that could not be written as an element name is ignored without an error, for
    // example "a b" or "1x".
    if (n.local && !is_xml_name(*n.local)) return {};
    const auto removed = xml_keep_first_match(m, o, n);
    // A string assigned to a named child keeps the element and changes its content. With the
    // any-name there is no element to keep, so the string takes the slot itself.
    const bool primitive = std::holds_alternative<Text>(c) && n.local;
    size_t i = 0;
    if (removed) {
        i = removed->first;
    } else {
        i = node->children.size();
        // An empty element holds the new slot at the end, so that the replace calls below work on
        // an existing index in both cases.
        e4x::insert_at(node, i, st.nodes.make(Kind::Element));
    }
    if (!primitive) {
        if (auto f = e4x::replace(st.nodes, node, i, c)) return fail(e4x_error(*f));
        xml_notify_child_put(m, o, i, removed ? removed->second : nullptr);
        return {};
    }
    // No matching child existed, so the placeholder gives way to a real element. Its namespace is
    // the name's own URI, or else the default namespace.
    if (!removed) {
        Node* e = st.nodes.element(uri ? uri : st.default_namespace, *n.local);
        if (auto f = e4x::replace(st.nodes, node, i, e)) return fail(e4x_error(*f));
    }
    Node* child = node->children[i];
    // The old children are unlinked before the list is cleared. Script may still hold them, and
    // they must not point to a parent that no longer lists them.
    for (Node* gc : child->children) gc->parent = nullptr;
    child->children.clear();
    const Text& s = std::get<Text>(c);
    // Assigning an empty string leaves the element with no children rather than with an empty text
    // node. resolve_value relies on this path to create missing elements.
    if (!s.empty())
        if (auto f = e4x::replace(st.nodes, child, 0, s)) return fail(e4x_error(*f));
    return {};
}

}  // namespace

// Leaves at most one matching child and returns its index and node, so that an assignment has a
// single slot to write to. A name without a local part matches each child.
std::optional<std::pair<size_t, Node*>> xml_keep_first_match(Avm2& m, Object xml, const e4x::Name& n) {
    Node* node = xml_node(xml);
    const auto matches = [&](const Node* c) { return !n.local || e4x::matches_name(*c, n); };
    if (!xml_notification_heard(node)) {
        // With no listener the matches can go in one step. The first is then put back at its own
        // index, which is still right because nothing before it was removed.
        auto first = e4x::remove_matching_nodes(node->children, n);
        if (first) e4x::insert_at(node, first->first, first->second);
        return first;
    }
    std::optional<size_t> kept;
    // Walking backwards keeps lower indices valid across deletions. With children a, b, a, a and
    // the name a, index 3 is kept, then deleted when 2 matches, then 2 is deleted when 0 matches;
    // the result is 0, and the removals are reported from the end forward.
    for (size_t k = node->children.size(); k-- > 0;) {
        if (!matches(node->children[k])) continue;
        if (kept) {
            Node* gone = node->children[*kept];
            e4x::delete_by_index(node, *kept);
            xml_trigger_notification(m, xml, XmlNotification::NodeRemoved, Value::object(new_xml(m, gone)),
                                     Value::null());
        }
        kept = k;
    }
    if (!kept) return std::nullopt;
    return std::pair{*kept, node->children[*kept]};
}

void xml_notify_child_put(Avm2& m, Object xml, size_t index, Node* old) {
    Node* node = xml_node(xml);
    // The slot can be past the end after a replacement, and then nothing is reported. The listener
    // test comes before the XML objects are made.
    if (index >= node->children.size() || !xml_notification_heard(node)) return;
    const Value now = Value::object(new_xml(m, node->children[index]));
    if (old) xml_trigger_notification(m, xml, XmlNotification::NodeChanged, now, Value::object(new_xml(m, old)));
    else xml_trigger_notification(m, xml, XmlNotification::NodeAdded, now, Value::null());
}

namespace {

// Even an empty result remembers o and the name, which is what lets a later assignment to that
// list create the missing child. A node that is not an element always gives an empty list.
Object child_list(Avm2& m, Object o, const Multiname& name) {
    Node* node = xml_node(o);
    const e4x::Name n = e4x_name(name);
    std::vector<Node*> found;
    if (node->kind == Kind::Element)
        for (Node* c : n.attribute ? node->attributes : node->children)
            if (e4x::matches_name(*c, n)) found.push_back(c);
    Object l = new_xml_list(m, found, o, name);
    // The found nodes may call for another target or name than the ones just stored. The flag puts
    // that work off until a write needs it.
    if (!found.empty()) list_mut(m, l).retarget_pending = true;
    return l;
}

std::optional<size_t> length_of(Object o) {
    if (o.kind == ObjectKind::XmlListObject) return xml_list_data(o).items.size();
    const Node* n = xml_node(o);
    if (n->kind != Kind::Element) return std::nullopt;
    return n->children.size();
}

// The name a list takes from its last item, when that has one.
std::optional<Multiname> item_name(Avm2& m, const Node& last) {
    if (last.kind == Kind::ProcessingInstruction || !last.local_name) return std::nullopt;
    Context& cx = m.cx;
    const Text uri = last.ns ? last.ns->uri : Text{};
    const Namespace ns = Namespace::make_public(cx.mc(), cx.strings.intern(from_text(m, uri)), ApiVersion::AllVersions);
    return Multiname::plain(ns, cx.strings.intern(from_text(m, *last.local_name)));
}

// Settles the target of a list from its last item, if a change has left this pending. It must run
// before target_object or target_property is used for a write.
void reevaluate_target(Avm2& m, Object list) {
    const XmlListObjectData& d = xml_list_data(list);
    if (!d.retarget_pending || d.items.empty()) return;
    Node* last = d.items.back().node;
    XmlListObjectData& w = list_mut(m, list);
    // A last item without a parent leaves nowhere to insert siblings, so the target is dropped. An
    // XML target is replaced when it is not the item's parent; a list target is left alone.
    if (!last->parent) {
        w.target_object.reset();
    } else if (w.target_object && w.target_object->kind == ObjectKind::XmlObject &&
               xml_node(*w.target_object) != last->parent) {
        w.target_object = new_xml(m, last->parent);
    }
    // An item without a usable name, such as a text, keeps the property the list already had.
    if (auto name = item_name(m, *last)) w.target_property = *name;
    w.retarget_pending = false;
}

std::optional<Object> as_xml_or_list(Value v) {
    if (is_xml_or_list(v)) return v.as_object();
    return std::nullopt;
}

// Finds what an empty list stands for, creating missing elements on the way. For x.a.b with
// neither present, b's list targets a's list, which targets x: the inner call creates a in x and
// returns it, then b is created in a. An empty optional means there is nothing to assign to.
Result<std::optional<Object>> resolve_value(Avm2& m, Object list, uint32_t depth = 0) {
    // A list that has items stands for itself, and this ends the recursion.
    if (!xml_list_data(list).items.empty()) return std::optional<Object>(list);
    reevaluate_target(m, list);
    // An attribute or the any-name cannot be created as an element, so such a list resolves to
    // nothing.
    const XmlListObjectData& d = xml_list_data(list);
    if (!d.target_object || !d.target_property || d.target_property->is_attribute() || !d.target_property->name)
        return std::optional<Object>();
    if (depth > e4x::kMaxTreeHeight) return fail(stack_overflow());
    // The target and name are copied out because the calls below can write to list objects while d
    // still refers to one.
    std::optional<Object> base = d.target_object;
    const Multiname prop = *d.target_property;
    if (base->kind == ObjectKind::XmlListObject) {
        auto r = resolve_value(m, *base, depth + 1);
        if (!r) return r;
        base = *r;
        if (!base) return std::optional<Object>();
    }
    auto t = PENNON_TRY(xml_get_property(m, *base, prop));
    if (auto target = as_xml_or_list(t)) {
        if (auto len = length_of(*target); len && *len != 0) return std::optional<Object>(target);
    }
    // With two or more parents there is no single one to receive the new element, so this is error
    // 1089 instead of a guess.
    if (base->kind == ObjectKind::XmlListObject && xml_list_data(*base).items.size() >= 2)
        return fail(Error::make(ErrorClass::TypeError, 1089, {}));
    // Assigning the empty string creates an empty element through xml_put, and the second read
    // returns it.
    PENNON_TRY_VOID(xml_set_property(m, *base, prop, Value::string(m.cx.strings.common().empty().as_string())));
    auto again = PENNON_TRY(xml_get_property(m, *base, prop));
    return as_xml_or_list(again);
}

// Assigns to one position of a list and to the tree behind it. A position past the end first gets
// a placeholder node, so the second half handles new and existing items alike. What happens there
// depends on the kind of the node x in the slot and on whether the value is XML, a list or text.
Result<void> list_index_put(Avm2& m, Object list, uint32_t i, Value v) {
    XmlState& st = xml_state(m);
    reevaluate_target(m, list);
    std::optional<Object> r;
    {
        const XmlListObjectData& d = xml_list_data(list);
        if (d.target_object) {
            if (d.target_object->kind == ObjectKind::XmlObject) {
                r = d.target_object;
            } else {
                auto rv = PENNON_TRY(resolve_value(m, *d.target_object));
                // A target that cannot be resolved makes the whole assignment a silent no-op.
                if (!rv) return {};
                r = rv;
            }
        }
    }
    // Where a new item went among its parent's children: no search for it.
    std::optional<size_t> made_at;
    if (i >= xml_list_data(list).items.size()) {
        if (r && r->kind == ObjectKind::XmlListObject) {
            // A parent list must hold exactly one item, because the new node needs one definite
            // parent.
            if (xml_list_data(*r).items.size() != 1) return {};
            r = xml_list_child(m, *r, 0);
        }
        if (r && xml_node(*r)->kind != Kind::Element) return {};
        const std::optional<Multiname> t = xml_list_data(list).target_property;
        Node* y = nullptr;
        const bool text_value =
            is_xml(v) && (xml_node(v.as_object())->kind == Kind::Text || xml_node(v.as_object())->kind == Kind::CData ||
                          xml_node(v.as_object())->kind == Kind::Attribute);
        // Without a property name there is nothing to name an element after, and a text value
        // needs no element around it. Both cases start from an empty text node.
        if (!t || !t->name || text_value) {
            y = st.nodes.text(Text{});
        } else if (t->is_attribute()) {
            if (!r) return {};
            auto have = PENNON_TRY(xml_get_property(m, *r, *t));
            // An element does not get a second attribute of the same name, so appending to a list
            // that already stands for a present attribute does nothing.
            if (is_xml_list(have) && !xml_list_data(have.as_object()).items.empty()) return {};
            y = st.nodes.attribute(qualified_uri(*t), to_text(t->name.as_string()), Text{});
        } else {
            const std::optional<Text> uri = qualified_uri(*t);
            y = st.nodes.element(uri ? uri : st.default_namespace, to_text(t->name.as_string()));
        }
        // An attribute placeholder gets this parent link but is not added to the parent's
        // attributes here. The attribute branch below uses the link to assign through xml_put.
        if (r) e4x::set_parent(y, xml_node(*r));
        if (y->kind != Kind::Attribute && r) {
            Node* rn = xml_node(*r);
            const auto& items = xml_list_data(list).items;
            // The new node goes right after the list's last item. With children a1, b, a2, c and
            // items a1, a2, the loop finds a2 at 2 and the node goes in at 3, before c. The loop
            // skips the last child because j already starts there, which also puts the node at the
            // end when no item is found.
            size_t j = rn->children.empty() ? 0 : rn->children.size() - 1;
            if (!items.empty() && rn->children.size() > 1) {
                for (size_t k = 0; k + 1 < rn->children.size(); ++k)
                    if (rn->children[k] == items.back().node) {
                        j = k;
                        break;
                    }
            }
            const size_t at = rn->children.empty() ? 0 : j + 1;
            if (auto f = e4x::insert(st.nodes, rn, at, y)) return fail(e4x_error(*f));
            made_at = at;
        }
        if (is_xml(v)) {
            const Node* vn = xml_node(v.as_object());
            // The placeholder takes the value's name and namespace, not those of the property the
            // list was read by.
            if (vn->local_name) y->local_name = vn->local_name;
            y->ns = vn->ns;
        } else if (is_xml_list(v)) {
            // A list names the new child after what it was read by.
            if (const std::optional<Multiname>& vt = xml_list_data(v.as_object()).target_property) {
                // A list read by the wildcard has no name to pass on, so the placeholder keeps its
                // own.
                if (vt->name && to_text(vt->name.as_string()) != u"*") y->local_name = to_text(vt->name.as_string());
                const std::optional<Text> uri = qualified_uri(*vt);
                const std::optional<Text>& in = uri ? uri : st.default_namespace;
                y->ns = in ? std::optional<e4x::Namespace>(e4x::Namespace{*in, std::nullopt}) : std::nullopt;
            }
        }
        // The given index is replaced by the real one: assigning at 7 in a list of two items
        // appends at 2, leaving no gap.
        i = static_cast<uint32_t>(xml_list_data(list).items.size());
        list_mut(m, list).items.push_back(XmlListItem{y, new_xml(m, y)});
    }
    // From here on value is an XML object, a list or a string. Text and attribute nodes become
    // strings, alone or as the one item of a list, and other values are converted, which can fail.
    Value value = v;
    if (is_xml(v)) {
        const Kind k = xml_node(v.as_object())->kind;
        if (k == Kind::Text || k == Kind::Attribute) value = Value::string(xml_to_string(m, v.as_object()));
    } else if (is_xml_list(v)) {
        const auto& items = xml_list_data(v.as_object()).items;
        if (items.size() == 1 && (items[0].node->kind == Kind::Text || items[0].node->kind == Kind::Attribute))
            value = Value::string(xml_to_string(m, v.as_object()));
    } else {
        auto s = PENNON_TRY(to_string_full(m, v));
        value = Value::string(s);
    }
    Node* x = xml_list_data(list).items[i].node;
    if (x->kind == Kind::Attribute) {
        if (!x->parent || !x->local_name) return {};
        Context& cx = m.cx;
        Multiname z =
            Multiname::plain(Namespace::make_public(cx.mc(), cx.strings.common().empty(), ApiVersion::AllVersions),
                             cx.strings.intern(from_text(m, *x->local_name)));
        z.flags.bits |= MultinameFlags::ATTRIBUTE;
        const Object parent = new_xml(m, x->parent);
        if (auto p = xml_put(m, parent, z, value); !p) return p;
        auto got = PENNON_TRY(xml_get_property(m, parent, z));
        // Reading the attribute back swaps the item for the node now in the parent, so the list
        // does not keep a detached placeholder.
        if (is_xml_list(got) && !xml_list_data(got.as_object()).items.empty())
            list_mut(m, list).items[i] = xml_list_data(got.as_object()).items[0];
        return {};
    }
    if (is_xml_list(value)) {
        // This is a copy, so the erase and insert below still work when a list is assigned into
        // itself.
        const std::vector<XmlListItem> c = xml_list_data(value.as_object()).items;
        e4x::ListItems nodes;
        for (const XmlListItem& it : c) nodes.push_back(it.node);
        if (Node* p = x->parent) {
            // A node just inserted has a known index; others are searched for among the parent's
            // children.
            if (auto q = made_at ? made_at : e4x::child_index(*x))
                if (auto f = e4x::replace(st.nodes, p, *q, nodes)) return fail(e4x_error(*f));
        }
        auto& items = list_mut(m, list).items;
        // One slot widens to the length of the value. With items p, q, r and i = 1, the value s, t
        // gives p, s, t, r, and an empty value removes q.
        items.erase(items.begin() + i);
        items.insert(items.begin() + i, c.begin(), c.end());
        return {};
    }
    // These nodes have no children to fill, so a string replaces the node itself instead of its
    // content.
    const bool leafy = x->kind == Kind::Text || x->kind == Kind::CData || x->kind == Kind::Comment ||
                       x->kind == Kind::ProcessingInstruction;
    if (is_xml(value) || leafy) {
        std::optional<Object> placed;
        if (Node* p = x->parent) {
            if (auto q = made_at ? made_at : e4x::child_index(*x)) {
                const e4x::InsertValue iv = is_xml(value) ? e4x::InsertValue{xml_node(value.as_object())}
                                                          : e4x::InsertValue{to_text(value.as_string())};
                if (auto f = e4x::replace(st.nodes, p, *q, iv)) return fail(e4x_error(*f));
                // The node is read back from the parent because a string value has become a new
                // node there.
                placed = new_xml(m, p->children[*q]);
            }
        }
        // A text made for an appended value: listeners hear the text set on
        // the new node, then the node added to the receiver.
        if (placed && made_at && r && !is_xml(value) && xml_notification_heard(xml_node(*r))) {
            xml_trigger_notification(m, *placed, XmlNotification::TextSet, value, Value::null());
            xml_trigger_notification(m, *r, XmlNotification::NodeAdded, Value::object(*placed), Value::null());
        }
        if (is_xml(value)) {
            // The list keeps the assigned XML object itself, so reading this position gives back
            // the same object.
            list_mut(m, list).items[i] = XmlListItem{xml_node(value.as_object()), value.as_object()};
        } else if (placed) {
            list_mut(m, list).items[i] = XmlListItem{xml_node(*placed), placed};
        } else {
            // A node that is not among a parent's children has no tree to update. The string is
            // then parsed as XML and the result is held by the list alone.
            auto made = PENNON_TRY(xml_from_value(m, value, false));
            list_mut(m, list).items[i] = XmlListItem{xml_node(made), made};
        }
        return {};
    }
    const auto item = xml_list_child(m, list, i);
    // What remains is a string, or a nameless value, going into an element. The empty Multiname
    // matches each child, so the content is replaced while the element's name and attributes stay.
    return xml_put(m, *item, Multiname{}, value);
}

// Positions go to list_index_put. Other names need exactly one item, because the write is passed
// on to that item; two or more items give error 1089.
Result<void> list_put(Avm2& m, Object list, const Multiname& name, Value v) {
    if (name.name && !name.is_attribute())
        if (auto i = index_of_text(to_text(name.name.as_string()))) return list_index_put(m, list, *i, v);
    const size_t n = xml_list_data(list).items.size();
    if (n >= 2) return fail(Error::make(ErrorClass::TypeError, 1089, {}));
    if (n == 0) {
        // An empty list first finds or creates the element it stands for, then takes it as its
        // item. For an absent child a of x, x.a.b = 1 creates a and writes b into it.
        auto r = PENNON_TRY(resolve_value(m, list));
        if (!r) return {};
        if (r->kind == ObjectKind::XmlObject) {
            const Node* rn = xml_node(*r);
            if (rn->kind != Kind::Element || rn->children.size() != 1) return {};
        } else if (xml_list_data(*r).items.size() != 1) {
            return {};
        }
        xml_list_append(m, list, Value::object(*r));
    }
    const auto item = xml_list_child(m, list, 0);
    if (!item) return {};
    return xml_put(m, *item, name, v);
}

}  // namespace

// Created on first use. The node maker gets the current mutation context on each call, so code
// that makes nodes should come through here rather than use m.xml directly.
XmlState& xml_state(Avm2& m) {
    if (!m.xml) m.xml = std::make_shared<XmlState>(m.cx.mc());
    m.xml->nodes.set_mc(m.cx.mc());
    return *m.xml;
}

e4x::Text to_text(AvmString s) {
    Text t;
    const WStr w = s.as_wstr();
    t.reserve(w.len());
    for (uint16_t u : w) t.push_back(static_cast<char16_t>(u));
    return t;
}

AvmString from_text(Avm2& m, const e4x::Text& t) {
    return AvmString::make(m.cx.mc(),
                           WStr::from_wide(pennon_wstr::Wide(reinterpret_cast<const uint16_t*>(t.data()), t.size())));
}

// The new object gets an empty element at once, so xml_node has a node to return before a
// constructor has run. That node comes from the machine's XmlState, hence the need for a machine.
Result<Object> xml_allocator(Context& cx, ClassObject cls) {
    if (!cx.machine) return fail(Error::host("XML objects need a running machine"));
    Node* placeholder = xml_state(*cx.machine).nodes.make(Kind::Element);
    return Object{ObjectKind::XmlObject, pennon_gc::Gc<XmlObjectData>::make(cx.mc(), base_parts(cls), placeholder)};
}

Result<Object> xml_list_allocator(Context& cx, ClassObject cls) {
    return Object{ObjectKind::XmlListObject, pennon_gc::Gc<XmlListObjectData>::make(cx.mc(), base_parts(cls))};
}

bool is_xml(Value v) noexcept { return v.is_object() && v.as_object().kind == ObjectKind::XmlObject; }
bool is_xml_list(Value v) noexcept { return v.is_object() && v.as_object().kind == ObjectKind::XmlListObject; }
// Neither accessor checks the kind, so callers must have tested it, with is_xml or is_xml_list for
// example.
Node* xml_node(Object o) { return static_cast<const XmlObjectData&>(*o.ptr).node; }
const XmlListObjectData& xml_list_data(Object o) { return static_cast<const XmlListObjectData&>(*o.ptr); }

Object new_xml(Avm2& m, Node* node) {
    const ClassObject cls = m.cx.system_classes.get(SystemClass::XML);
    return Object{ObjectKind::XmlObject, pennon_gc::Gc<XmlObjectData>::make(m.cx.mc(), base_parts(cls), node)};
}

// The items start without XML objects; xml_list_child makes one when an item is first asked for.
// Without a target, a list has no parent to insert into.
Object new_xml_list(Avm2& m, const std::vector<Node*>& nodes, std::optional<Object> target,
                    std::optional<Multiname> property) {
    const ClassObject cls = m.cx.system_classes.get(SystemClass::XMLList);
    const auto l = pennon_gc::Gc<XmlListObjectData>::make(m.cx.mc(), base_parts(cls));
    const Object o{ObjectKind::XmlListObject, l};
    XmlListObjectData& d = list_mut(m, o);
    d.items.reserve(nodes.size());
    for (Node* n : nodes) d.items.push_back(XmlListItem{n, std::nullopt});
    d.target_object = target;
    d.target_property = std::move(property);
    return o;
}

std::optional<Object> xml_list_child(Avm2& m, Object list, size_t index) {
    const XmlListObjectData& d = xml_list_data(list);
    if (index >= d.items.size()) return std::nullopt;
    // The object made for an item is kept in it, so repeated reads of one position return the same
    // object.
    if (d.items[index].xml) return d.items[index].xml;
    const Object x = new_xml(m, d.items[index].node);
    list_mut(m, list).items[index].xml = x;
    return x;
}

void xml_list_append(Avm2& m, Object list, Value v) {
    if (is_xml(v)) {
        XmlListObjectData& d = list_mut(m, list);
        d.items.push_back(XmlListItem{xml_node(v.as_object()), v.as_object()});
        d.retarget_pending = true;
    } else if (is_xml_list(v)) {
        const XmlListObjectData& other = xml_list_data(v.as_object());
        // The items, target and property are copied before the list is opened for writing, so a
        // list can be appended to itself.
        const std::vector<XmlListItem> items = other.items;
        const auto target = other.target_object;
        const auto property = other.target_property;
        XmlListObjectData& d = list_mut(m, list);
        // Appending a list takes over its target and name along with its items, so there is
        // nothing left to settle. Appending an XML object sets the flag instead. Other values are
        // ignored.
        d.target_object = target;
        d.target_property = property;
        d.items.insert(d.items.end(), items.begin(), items.end());
        d.retarget_pending = false;
    }
}

e4x::Name e4x_name(const Multiname& mn) {
    e4x::Name n;
    n.attribute = mn.is_attribute();
    if (mn.name) {
        Text local = to_text(mn.name.as_string());
        // A string name "@x" stands for the attribute x.
        if (!local.empty() && local[0] == u'@') {
            n.attribute = true;
            local.erase(0, 1);
        }
        // A null name and "*" both leave local unset, which the code here reads as any name.
        if (local != u"*") n.local = std::move(local);
    }
    // `*::*` names some element or attribute; the bare star also takes text.
    n.is_qname = mn.flags.bits & MultinameFlags::IS_QNAME;
    n.any_namespace = false;
    n.has_public = false;
    for (size_t i = 0; i < mn.ns.size(); ++i) {
        const Namespace ns = mn.ns.at(i);
        if (ns.is_any()) {
            n.any_namespace = true;
            continue;
        }
        // Entries of every kind give their URIs: `protected::x` is a set
        // of two class namespaces, which reaches the nodes of no namespace.
        if (ns.kind() == Namespace::Kind::Public) n.has_public = true;
        n.uris.push_back(to_text(ns.uri().as_string()));
    }
    return n;
}

Error e4x_error(const e4x::Failure& f) {
    // The views in args point into owned, so owned is filled completely first: growing it later
    // could move its strings. It must also live until the error has been made.
    std::vector<WString> owned;
    for (const Text& t : f.args) owned.push_back(wstring_of(t));
    std::vector<WStr> args;
    for (const WString& w : owned) args.push_back(w.as_wstr());
    const ErrorClass cls = f.code == 1023 ? ErrorClass::StackOverflowError : ErrorClass::TypeError;
    return Error::make(cls, static_cast<uint32_t>(f.code), std::span<const WStr>(args));
}

namespace {

// Code with a default XML namespace reads a plain name (not the any-name, a
// position or a name qualified in the source) in that namespace: an element
// name there only (`default xml namespace = atom; feed.entry` finds atom's
// entries), an attribute name there as well as in none.
std::optional<Multiname> in_default_namespace(Avm2& m, const Multiname& name) {
    // Reads m.xml directly, so a mere name lookup does not create the state.
    if (!m.xml || !m.xml->default_namespace) return std::nullopt;
    if (!name.name || qualified_uri(name) || (name.flags.bits & MultinameFlags::IS_QNAME)) return std::nullopt;
    if (name.ns.size() == 1 && name.ns.at(0).is_any()) return std::nullopt;
    const Text local = to_text(name.name.as_string());
    if (local == u"*" || index_of_text(local)) return std::nullopt;
    Context& cx = m.cx;
    const Namespace ns =
        Namespace::make_public(cx.mc(), cx.strings.intern(from_text(m, *m.xml->default_namespace)), cx.root_version);
    if (name.is_attribute()) {
        std::vector<Namespace> set;
        for (size_t i = 0; i < name.ns.size(); ++i) set.push_back(name.ns.at(i));
        set.push_back(ns);
        Multiname both = name;
        both.ns = NamespaceSet::multiple(pennon_gc::Gc<std::vector<Namespace>>::make(cx.mc(), std::move(set)));
        both.flags.bits |= MultinameFlags::HAS_MULTIPLE_NS;
        // The copied name now has a different namespace set, so a lookup result cached for the old
        // one must not be used.
        both.lookup_cache = 0;
        return both;
    }
    Multiname in = Multiname::plain(ns, name.name);
    // The flag also stops a second rewrite when the name comes through here again, as when
    // xml_delete_property passes it on for the items of a list.
    in.flags.bits |= MultinameFlags::IS_QNAME;
    return in;
}

}  // namespace

Result<Value> xml_get_property(Avm2& m, Object o, const Multiname& given) {
    const auto in_default = in_default_namespace(m, given);
    const Multiname& name = in_default ? *in_default : given;
    if (o.kind == ObjectKind::XmlObject) {
        // An XML object acts as a list of one: position 0 is the object itself and other positions
        // are undefined.
        if (auto i = index_name(name)) return *i == 0 ? Value::object(o) : Value::undefined();
        return Value::object(child_list(m, o, name));
    }
    if (auto i = index_name(name)) {
        if (auto x = xml_list_child(m, o, *i)) return Value::object(*x);
        return Value::undefined();
    }
    const Object out = new_xml_list(m, {}, o, name);
    for (size_t k = 0; k < xml_list_data(o).items.size(); ++k) {
        const auto x = xml_list_child(m, o, k);
        if (xml_node(*x)->kind != Kind::Element) continue;
        const Object part = child_list(m, *x, name);
        // Appending a part also takes over its target, so empty parts are left out. The result
        // then points at the last item that had a match, or still at o when none did, which lets a
        // write resolve through o.
        if (!xml_list_data(part).items.empty()) xml_list_append(m, out, Value::object(part));
    }
    return Value::object(out);
}

Result<void> xml_append_child(Avm2& m, Object xml, Value v) {
    // The children list's assignment at its end, with the name that list
    // takes from the last child found at once: no list of every child, so
    // appending stays constant in time whatever the count.
    Node* node = xml_node(xml);
    // A node other than a text or an attribute takes the place of the child
    // made for it: it is the new last child, whatever the names.
    if (is_xml(v)) {
        Node* vn = xml_node(v.as_object());
        if (vn->kind != Kind::Text && vn->kind != Kind::Attribute) {
            // The node itself goes in, not a copy, so v and the new child are one and the same
            // node.
            if (auto f = e4x::insert(xml_state(m).nodes, node, node->children.size(), vn)) return fail(e4x_error(*f));
            xml_trigger_notification(m, xml, XmlNotification::NodeAdded, v, Value::null());
            return {};
        }
    }
    std::optional<Multiname> name;
    if (node->kind == Kind::Element && !node->children.empty()) name = item_name(m, *node->children.back());
    // The list is empty, so position 0 always takes the appending path. With three children the
    // node goes in at index 3, the end.
    const Object list = new_xml_list(m, {}, xml, name ? *name : Multiname{});
    return list_index_put(m, list, 0, v);
}

Result<void> xml_set_property(Avm2& m, Object o, const Multiname& given, Value v) {
    const auto in_default = in_default_namespace(m, given);
    const Multiname& name = in_default ? *in_default : given;
    if (o.kind == ObjectKind::XmlObject) return xml_put(m, o, name, v);
    return list_put(m, o, name, v);
}

bool xml_has_property(Avm2& m, Object o, const Multiname& given) {
    const auto in_default = in_default_namespace(m, given);
    const Multiname& name = in_default ? *in_default : given;
    const e4x::Name n = e4x_name(name);
    if (o.kind == ObjectKind::XmlObject) {
        if (auto i = index_name(name)) return *i == 0;
        return e4x::has_property(*xml_node(o), n) || has_own_dynamic_property(o, name);
    }
    const auto& items = xml_list_data(o).items;
    if (n.local)
        if (auto i = index_of_text(*n.local)) return *i < items.size();
    // One element item with the property is enough. Items of other kinds are passed over.
    return std::ranges::any_of(
        items, [&](const XmlListItem& it) { return it.node->kind == Kind::Element && e4x::has_property(*it.node, n); });
}

namespace {

// An optional "+" and ASCII digits whose value fits 64 bits: the names
// delete reads as positions.
std::optional<uint64_t> delete_index(const e4x::Name& n) {
    if (!n.local) return std::nullopt;
    std::u16string_view t = *n.local;
    if (!t.empty() && t[0] == u'+') t.remove_prefix(1);
    if (t.empty()) return std::nullopt;
    uint64_t v = 0;
    for (char16_t c : t) {
        if (c < u'0' || c > u'9') return std::nullopt;
        const auto d = static_cast<uint64_t>(c - u'0');
        if (v > (UINT64_MAX - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

}  // namespace

namespace {

// "attributeRemoved" with the attribute's local name and its value.
void notify_attribute_removed(Avm2& m, Object element, const Node& attribute) {
    if (attribute.local_name)
        xml_trigger_notification(m, element, XmlNotification::AttributeRemoved, *attribute.local_name, attribute.value);
}

}  // namespace

// Answers true in all cases, including when nothing matched, so the result does not tell whether
// anything was removed.
bool xml_delete_property(Avm2& m, Object o, const Multiname& given) {
    const auto in_default = in_default_namespace(m, given);
    const Multiname& name = in_default ? *in_default : given;
    const e4x::Name n = e4x_name(name);
    if (o.kind == ObjectKind::XmlObject) {
        if (delete_index(n)) return true;
        Node* node = xml_node(o);
        if (node->kind != Kind::Element) return true;
        if (n.attribute) {
            // The matching attributes are collected before the removal, as they cannot be found on
            // the node afterwards. Without a listener the list stays empty and no call is made.
            std::vector<Node*> gone;
            if (xml_notification_heard(node))
                for (Node* a : node->attributes)
                    if (!n.local || e4x::matches_name(*a, n)) gone.push_back(a);
            e4x::remove_matching_nodes(node->attributes, n);
            for (const Node* a : gone) notify_attribute_removed(m, o, *a);
        } else {
            // A named delete takes matching elements only; the any name
            // takes every child.
            std::erase_if(node->children, [&](Node* c) {
                if (n.local && c->kind != Kind::Element) return false;
                if (!e4x::matches_name(*c, n)) return false;
                c->parent = nullptr;
                return true;
            });
        }
        return true;
    }
    if (!n.attribute)
        if (auto i = delete_index(n)) {
            auto& items = list_mut(m, o).items;
            if (*i < items.size()) {
                Node* x = items[*i].node;
                // The parent is kept because x->parent is cleared below, and it is still needed
                // for the notification.
                Node* p = x->parent;
                if (p) {
                    auto& from = x->kind == Kind::Attribute ? p->attributes : p->children;
                    std::erase(from, x);
                    x->parent = nullptr;
                }
                // Saved before the erase destroys the item, so a listener gets the XML object
                // script may already hold rather than a second one for the same node.
                const std::optional<Object> removed = items[*i].xml;
                items.erase(items.begin() + static_cast<std::ptrdiff_t>(*i));
                if (!p || !xml_notification_heard(p)) return true;
                if (x->kind == Kind::Attribute) notify_attribute_removed(m, new_xml(m, p), *x);
                else
                    xml_trigger_notification(m, new_xml(m, p), XmlNotification::NodeRemoved,
                                             Value::object(removed ? *removed : new_xml(m, x)), Value::null());
            }
            return true;
        }
    // The size is read again on each turn because deletes can call notification functions, which
    // may change this list.
    for (size_t k = 0; k < xml_list_data(o).items.size(); ++k)
        if (xml_list_data(o).items[k].node->kind == Kind::Element)
            xml_delete_property(m, *xml_list_child(m, o, k), name);
    return true;
}

Result<Value> xml_descendants(Avm2& m, Object o, const Multiname& given) {
    const auto in_default = in_default_namespace(m, given);
    const e4x::Name n = e4x_name(in_default ? *in_default : given);
    e4x::ListItems out;
    if (o.kind == ObjectKind::XmlObject) {
        if (e4x::descendants(xml_node(o), n, out)) return fail(stack_overflow());
        const Object l = new_xml_list(m, out);
        // The list has no target object. The flag lets it take its name from the last node found
        // once a write settles it.
        if (!out.empty()) list_mut(m, l).retarget_pending = true;
        return Value::object(l);
    }
    for (const XmlListItem& it : xml_list_data(o).items)
        if (e4x::descendants(it.node, n, out)) return fail(stack_overflow());
    return Value::object(new_xml_list(m, out));
}

AvmString xml_to_string(Avm2& m, Object o) {
    if (o.kind == ObjectKind::XmlObject) {
        // Complex content is written as toXMLString writes it, under the
        // player's prettyPrinting and prettyIndent.
        if (simple_content(*xml_node(o))) return from_text(m, e4x::xml_to_string(*xml_node(o)));
        // This function has no way to return an error, so a failed write gives an empty string.
        auto s = xml_to_xml_string(m, o);
        return s ? *s : m.cx.strings.common().empty().as_string();
    }
    const auto& items = xml_list_data(o).items;
    // A single <a>1</a> converts to "1", but two such elements are written out as markup, because
    // more than one item must contain no element at all.
    const bool simple =
        items.size() <= 1
            ? (items.empty() || simple_content(*items[0].node))
            : std::ranges::none_of(items, [](const XmlListItem& it) { return it.node->kind == Kind::Element; });
    if (!simple) {
        auto s = xml_to_xml_string(m, o);
        return s ? *s : m.cx.strings.common().empty().as_string();
    }
    Text out;
    for (const XmlListItem& it : items)
        if (it.node->kind != Kind::Comment && it.node->kind != Kind::ProcessingInstruction)
            out += e4x::xml_to_string(*it.node);
    return from_text(m, out);
}

namespace {

// Past the longest string (prettyIndent is stored unclamped) or past what
// memory can hold: #1000; a tree too deep to write: #1023.
Error text_failure(bool too_long) { return too_long ? Error::make(ErrorClass::Error, 1000, {}) : stack_overflow(); }

// Texts from this size on ask memory admission before their buffer grows.
constexpr uint64_t kWeighTextFrom = uint64_t{1} << 20;

// The writer's checker: memory admission before each growth (the buffer, and
// the string made from it at the end), the script's time limit as it goes. The
// first failure is kept for the script.
struct TextChecker {
    Avm2& m;
    std::optional<Error> error;
    // What was admitted for the buffer so far: each growth asks for the part
    // it adds (the block it leaves is freed), and a refusal hands it back.
    uint64_t weighed = 0;

    static bool check(void* state, uint64_t units) {
        auto& c = *static_cast<TextChecker*>(state);
        // Zero units is the writer's request for a time check; other values are the buffer size it
        // is about to grow to, in UTF-16 units.
        if (units == 0) {
            if (auto r = c.m.time_check_slow(); !r) {
                c.error = std::move(r.error());
                return false;
            }
            return true;
        }
        namespace admission = pennon_memory::alloc_admission;
        // A buffer of 400000 units counts as 1200000 bytes, above the 1048576 limit, so it asks
        // for admission. Growing to 800000 units then asks for just the 1200000 bytes added.
        const uint64_t bytes = 3 * units;
        if (bytes < kWeighTextFrom || bytes <= c.weighed) return true;
        if (admission::admits_weighed(bytes - c.weighed, admission::Kind::Needed, "the text of toXMLString")) {
            c.weighed = bytes;
            return true;
        }
        admission::note_freed(c.weighed);
        c.weighed = 0;
        c.error = text_failure(true);
        return false;
    }
};

Result<AvmString> xml_text_of(Avm2& m, Object o, const e4x::PrettyPrint& p) {
    TextChecker checker{m, std::nullopt};
    const e4x::Growth growth{&TextChecker::check, &checker};
    // A refusal reports the error the checker kept, such as the time limit. Otherwise too deep a
    // tree gives 1023 and the rest give 1000. The kept error is moved out, so this can be used
    // once per run.
    const auto failed = [&](e4x::Written w) -> Error {
        if (w == e4x::Written::Refused && checker.error) return std::move(*checker.error);
        return text_failure(w != e4x::Written::TooDeep);
    };
    Text out;
    if (o.kind == ObjectKind::XmlObject) {
        if (const auto w = e4x::write_xml_string(*xml_node(o), p, out, growth); w != e4x::Written::Ok)
            return fail(failed(w));
        return from_text(m, out);
    }
    const auto& items = xml_list_data(o).items;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i && p.on) {
            // This line break is added outside the writer, so the length limit and the admission
            // check for a full buffer are repeated here.
            if (out.size() + 1 > 0x7FFF'FFFFu) return fail(text_failure(true));
            if (out.size() == out.capacity() && !TextChecker::check(&checker, 2 * out.capacity() + 1))
                return fail(failed(e4x::Written::Refused));
            out += u'\n';
        }
        if (const auto w = e4x::write_xml_string(*items[i].node, p, out, growth); w != e4x::Written::Ok)
            return fail(failed(w));
    }
    return from_text(m, out);
}

}  // namespace

Result<AvmString> xml_to_xml_string(Avm2& m, Object o) {
    try {
        // Running out of memory while the text is built becomes error 1000 for the script instead
        // of a C++ exception that leaves this function.
        return xml_text_of(m, o, pretty(m));
    } catch (const std::bad_alloc&) {
        return fail(text_failure(true));
    }
}

namespace {

bool text_like(const Node& n) { return n.kind == Kind::Text || n.kind == Kind::CData || n.kind == Kind::Attribute; }

}  // namespace

bool xml_simple_content(Object xml) { return simple_content(*xml_node(xml)); }

// At least one of x and y must be XML or a list, since the last part reads a node from one of them
// without a test. Lists are taken apart first, then two XML objects are compared, and finally XML
// against another value.
Result<bool> xml_equals(Avm2& m, Value x, Value y) {
    if (is_xml_list(x) || is_xml_list(y)) {
        const Object l = (is_xml_list(x) ? x : y).as_object();
        const Value other = is_xml_list(x) ? y : x;
        const size_t n = xml_list_data(l).items.size();
        if (is_xml_list(other)) {
            if (xml_list_data(other.as_object()).items.size() != n) return false;
            for (size_t i = 0; i < n; ++i) {
                auto r = xml_equals(m, Value::object(*xml_list_child(m, l, i)),
                                    Value::object(*xml_list_child(m, other.as_object(), i)));
                // Stops at the first pair that differs or fails, and passes that result on.
                if (!r || !*r) return r;
            }
            return true;
        }
        // An empty list equals undefined and, by the branch above, another empty list, but not
        // null or an empty string. A list of one item is compared as that item.
        if (n == 0) return other.is_undefined();
        if (n == 1) return xml_equals(m, Value::object(*xml_list_child(m, l, 0)), other);
        return false;
    }
    if (is_xml(x) && is_xml(y)) {
        const Node& a = *xml_node(x.as_object());
        const Node& b = *xml_node(y.as_object());
        // A text or attribute against simple content compares as strings;
        // anything else by structure, where an attribute never equals text.
        if ((text_like(a) && simple_content(b)) || (text_like(b) && simple_content(a)))
            return e4x::xml_to_string(a) == e4x::xml_to_string(b);
        if (x.as_object() == y.as_object()) return true;
        const e4x::Equality e = e4x::equals(a, b);
        if (e == e4x::Equality::TooDeep) return fail(stack_overflow());
        return e == e4x::Equality::Equal;
    }
    const Value xml = is_xml(x) ? x : y;
    const Value other = is_xml(x) ? y : x;
    if (other.is_nullish()) return false;
    // Tested before the conversion, so complex content is unequal without converting the other
    // value. For <a>5</a> and the number 5, both sides become "5" and are equal.
    if (!simple_content(*xml_node(xml.as_object()))) return false;
    auto s = PENNON_TRY(to_string_full(m, other));
    return e4x::xml_to_string(*xml_node(xml.as_object())) == to_text(s);
}

namespace {

Result<std::vector<Node*>> parse_value(Avm2& m, Value v) {
    XmlState& st = xml_state(m);
    Text text;
    // Null and undefined are parsed as empty text instead of as the words "null" and "undefined".
    if (!v.is_nullish()) {
        auto s = PENNON_TRY(to_string_full(m, v));
        text = to_text(s);
    }
    e4x::ParseOptions opts;
    opts.ignore_comments = st.ignore_comments;
    opts.ignore_processing_instructions = st.ignore_processing_instructions;
    opts.ignore_white = st.ignore_whitespace;
    opts.default_namespace = st.default_namespace;
    auto nodes = e4x::parse(st.nodes, text, opts);
    if (!nodes) return fail(e4x_error(nodes.error()));
    return std::move(*nodes);
}

}  // namespace

// With copy false an XML value is returned as the same object; with copy true it gets a deep copy
// of its node. A list must have exactly one item, and other values are parsed as text.
Result<Object> xml_from_value(Avm2& m, Value v, bool copy) {
    XmlState& st = xml_state(m);
    if (is_xml(v)) {
        if (!copy) return v.as_object();
        Node* c = e4x::deep_copy(st.nodes, xml_node(v.as_object()));
        if (!c) return fail(stack_overflow());
        return new_xml(m, c);
    }
    if (is_xml_list(v)) {
        if (xml_list_data(v.as_object()).items.size() != 1) return fail(Error::make(ErrorClass::TypeError, 1088, {}));
        return xml_from_value(m, Value::object(*xml_list_child(m, v.as_object(), 0)), copy);
    }
    auto nodes = PENNON_TRY(parse_value(m, v));
    // Empty input still gives an XML object, one that holds an empty text node.
    if (nodes.empty()) return new_xml(m, st.nodes.text(Text{}));
    Node* n = nodes.front();
    if (nodes.size() > 1) {
        // Around one element, blank text, CDATA, comments and processing
        // instructions are passed over.
        n = nullptr;
        // A processing instruction, a blank and <a/> give a. Text that is not blank beside an
        // element, a second element, or no element at all is error 1088. A single parsed node
        // skips this loop, so a lone comment becomes the XML value itself.
        for (Node* c : nodes) {
            const bool skipped = c->kind == Kind::CData || c->kind == Kind::Comment ||
                                 c->kind == Kind::ProcessingInstruction ||
                                 (c->kind == Kind::Text && std::ranges::all_of(c->value, [](char16_t u) {
                                      return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r';
                                  }));
            if (skipped) continue;
            if (c->kind != Kind::Element || n) return fail(Error::make(ErrorClass::TypeError, 1088, {}));
            n = c;
        }
        if (!n) return fail(Error::make(ErrorClass::TypeError, 1088, {}));
    }
    // The result stands as a root, so a parent link left by parsing must not lead out of it.
    n->parent = nullptr;
    return new_xml(m, n);
}

// Here a copy is a new list over the same nodes and XML objects, unlike the deep copy in
// xml_from_value: changing a node through one list shows in the other, while adding items does
// not.
Result<Object> xml_list_from_value(Avm2& m, Value v, bool copy) {
    if (is_xml_list(v)) {
        if (!copy) return v.as_object();
        std::vector<Node*> nodes;
        for (const XmlListItem& it : xml_list_data(v.as_object()).items) nodes.push_back(it.node);
        const Object l = new_xml_list(m, {});
        for (size_t i = 0; i < nodes.size(); ++i)
            xml_list_append(m, l, Value::object(*xml_list_child(m, v.as_object(), i)));
        return l;
    }
    if (is_xml(v)) {
        const Object l = new_xml_list(m, {});
        xml_list_append(m, l, v);
        return l;
    }
    auto nodes = PENNON_TRY(parse_value(m, v));
    for (Node* n : nodes) n->parent = nullptr;
    return new_xml_list(m, nodes);
}

}  // namespace pennon_core::avm2
