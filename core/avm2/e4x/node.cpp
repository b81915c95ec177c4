/*
 * Builds, links, searches and edits E4X nodes that live in a garbage-collected arena and point at
 * each other with raw pointers. A NodePool makes the nodes; linking one takes both its parent
 * pointer and an entry in the parent's children or attributes, and code that stores such a pointer
 * in an existing node calls barrier() first. Insertion and replacement test for loops before they
 * change the tree, and the walks stop at kMaxTreeHeight.
 */
#include "core/avm2/e4x/node.hpp"

#include <algorithm>

#include "core/avm2/e4x/printer.hpp"

namespace pennon_core::avm2::e4x {

// The links are raw pointers, so each is wrapped for the collector here; a new pointer field needs
// a visit too. As the parent is visited as well, holding any node keeps the tree above it alive.
void Node::trace(pennon_gc::Tracer& t) const {
    if (parent) t.visit(pennon_gc::Gc<Node>::from_ptr(parent));
    for (const Node* a : attributes) t.visit(pennon_gc::Gc<Node>::from_ptr(a));
    for (const Node* c : children) t.visit(pennon_gc::Gc<Node>::from_ptr(c));
    if (notification) t.visit(notification->function);
}

void set_parent(Node* node, Node* parent) {
    // The barrier has the collector trace this node again, so a parent stored after its marking is
    // not missed.
    node->barrier();
    node->parent = parent;
}

void append_attribute(Node* element, Node* attribute) {
    element->barrier();
    element->attributes.push_back(attribute);
    set_parent(attribute, element);
}

void set_notification(Node* node, std::optional<Notification> notification) {
    node->barrier();
    node->notification = notification;
}

// own_mc_ refers to the arena in own_, and mc_ points into own_mc_, so the three have to be set up
// in this order.
NodePool::NodePool()
    : own_(std::make_unique<pennon_gc::ArenaCore>()),
      own_mc_(std::make_unique<pennon_gc::Mutation>(*own_)),
      mc_(own_mc_.get()) {}

NodePool::~NodePool() = default;

Node* NodePool::make(Kind kind) {
    Node* n = const_cast<Node*>(mc_->alloc<Node>().get());
    n->kind = kind;
    n->arena = &mc_->core();
    // Born already traced when the collector is past its final marking: the
    // stores that fill the node in this entry must be traced again.
    n->barrier();
    ++made_;
    return n;
}

// Only the upward link is set, here and in the two makers below. The caller still has to put the
// node into the parent's children or attributes.
Node* NodePool::text(Text value, Node* parent) {
    Node* n = make(Kind::Text);
    n->value = std::move(value);
    n->parent = parent;
    return n;
}

Node* NodePool::element(std::optional<Text> uri, Text local_name, Node* parent) {
    Node* n = make(Kind::Element);
    if (uri) n->ns = Namespace{std::move(*uri), std::nullopt};
    n->local_name = std::move(local_name);
    n->parent = parent;
    return n;
}

Node* NodePool::attribute(std::optional<Text> uri, Text local_name, Text value, Node* parent) {
    Node* n = make(Kind::Attribute);
    if (uri) n->ns = Namespace{std::move(*uri), std::nullopt};
    n->local_name = std::move(local_name);
    n->value = std::move(value);
    n->parent = parent;
    return n;
}

Name any_name(bool attribute) {
    Name n;
    n.attribute = attribute;
    return n;
}

// The only URI is the empty one, so the name finds nodes in no namespace: a node "a" with URI "u"
// does not match local_name("a").
Name local_name(Text local, bool attribute) {
    Name n;
    n.attribute = attribute;
    n.local = std::move(local);
    n.any_namespace = false;
    n.uris = {Text{}};
    return n;
}

// is_qname makes the URI binding even for nodes without a namespace: "a" in no namespace does not
// match the qualified name "u", "a".
Name qualified_name(Text uri, Text local, bool attribute) {
    Name n;
    n.attribute = attribute;
    n.local = std::move(local);
    n.is_qname = true;
    n.any_namespace = false;
    n.uris = {std::move(uri)};
    return n;
}

bool matches_name(const Node& node, const Name& name) {
    if (name.attribute != (node.kind == Kind::Attribute)) return false;
    // A plain wildcard takes nodes without a name as well, such as text.
    if (!name.local && !name.is_qname) return true;
    if (name.local) {
        if (!node.local_name || *node.local_name != *name.local) return false;
    } else if (!node.local_name) {
        // A qualified wildcard, by contrast, needs a node that has a name.
        return false;
    }
    if (name.any_namespace) return true;
    const Text want = node.ns ? node.ns->uri : Text{};
    // For an unqualified name, a node in no namespace matches whatever URIs the name lists.
    if (want.empty() && !name.is_qname) return true;
    return std::ranges::find(name.uris, want) != name.uris.end();
}

bool is_self_or_ancestor(const Node* self, const Node* candidate) {
    std::uint32_t steps = 0;
    for (const Node* n = self; n; n = n->parent) {
        if (n == candidate) return true;
        // A chain above the height limit is reported as a hit. That ends the walk even if the
        // parent links run in a circle, and makes the callers refuse the insertion.
        if (++steps > kMaxTreeHeight) return true;
    }
    return false;
}

namespace {

Failure cyclical() { return Failure{1118, {}}; }

// A node left under two parents (before SWF 21) has one parent link, so the
// upward walk can miss a loop: the value's own subtree is searched as well.
bool subtree_holds(const Node* root, const Node* target, std::uint32_t depth) {
    // Too deep counts as found here too, so a value that is too tall is refused as a loop.
    if (root == target || depth > kMaxTreeHeight) return true;
    for (const Node* c : root->children)
        if (c->kind == Kind::Element && subtree_holds(c, target, depth + 1)) return true;
    return false;
}

bool closes_loop(const Node* self, const Node* value) {
    return is_self_or_ancestor(self, value) || subtree_holds(value, self, 0);
}

// The element nodes of a list that would close a loop when put under self.
bool list_closes_loop(const Node* self, const ListItems& items) {
    return std::ranges::any_of(
        items, [&](const Node* item) { return item->kind == Kind::Element && closes_loop(self, item); });
}

}  // namespace

bool closes_loop(const Node* self, const InsertValue& value) {
    if (const auto* node = std::get_if<Node*>(&value)) return closes_loop(self, *node);
    if (const auto* list = std::get_if<ListItems>(&value)) return list_closes_loop(self, *list);
    return false;
}

// Index must be at most the number of children. Nothing is tested for loops here, and a former
// parent keeps its own entry for the node.
void insert_at(Node* self, std::size_t index, Node* node) {
    if (self->kind != Kind::Element) return;
    set_parent(node, self);
    self->barrier();
    self->children.insert(self->children.begin() + static_cast<std::ptrdiff_t>(index), node);
}

std::optional<Failure> insert(NodePool& pool, Node* self, std::size_t index, const InsertValue& value) {
    if (self->kind != Kind::Element) return std::nullopt;
    if (const auto* node = std::get_if<Node*>(&value)) {
        // Tested before the placeholder goes in, so a refusal leaves no stray element behind.
        if (closes_loop(self, *node)) return cyclical();
    }
    if (const auto* list = std::get_if<ListItems>(&value)) {
        // Tested before any change, so a refused list leaves the tree as it was.
        if (list_closes_loop(self, *list)) return cyclical();
        // Each item goes one place further, which keeps the list order: [x, y] put at 1 into [a,
        // b] gives [a, x, y, b].
        for (std::size_t i = 0; i < list->size(); ++i) insert_at(self, index + i, (*list)[i]);
        return std::nullopt;
    }
    // A single value opens a slot with an empty element, which replace then overwrites; this
    // leaves the choice between node and text to one place.
    Node* placeholder = pool.make(Kind::Element);
    insert_at(self, index, placeholder);
    return replace(pool, self, index, value);
}

std::optional<Failure> replace(NodePool& pool, Node* self, std::size_t index, const InsertValue& value) {
    if (self->kind != Kind::Element) return std::nullopt;
    auto put = [&](Node* node) {
        set_parent(node, self);
        self->barrier();
        if (index < self->children.size()) {
            self->children[index]->parent = nullptr;
            self->children[index] = node;
        } else {
            // An index at or past the end appends.
            self->children.push_back(node);
        }
    };
    // An attribute is never put among the children as a node; it falls through to the end, where
    // its value becomes a new text node.
    if (const auto* node = std::get_if<Node*>(&value); node && (*node)->kind != Kind::Attribute) {
        if ((*node)->kind == Kind::Element && closes_loop(self, *node)) return cyclical();
        put(*node);
        return std::nullopt;
    }
    if (const auto* list = std::get_if<ListItems>(&value)) {
        // The loop test comes before the deletion, so a refused list costs no child.
        if (list_closes_loop(self, *list)) return cyclical();
        delete_by_index(self, index);
        // With [a, b, c], index 1 and the list [x, y], b is deleted and the result is [a, x, y,
        // c]. With index 5 nothing is deleted and the list goes in at 3.
        return insert(pool, self, std::min(index, self->children.size()), value);
    }
    const Text s = std::holds_alternative<Text>(value) ? std::get<Text>(value) : std::get<Node*>(value)->value;
    put(pool.text(s));
    return std::nullopt;
}

// An index out of range is ignored, which replace relies on for lists put past the end.
void delete_by_index(Node* self, std::size_t index) {
    if (self->kind != Kind::Element || index >= self->children.size()) return;
    self->children[index]->parent = nullptr;
    self->children.erase(self->children.begin() + static_cast<std::ptrdiff_t>(index));
}

// Filters the array in place and returns the first removed node with its old index: taking a from
// [a, b, a] leaves [b] and returns index 0. A name without a local part removes everything,
// without regard to its namespace.
std::optional<std::pair<std::size_t, Node*>> remove_matching_nodes(std::vector<Node*>& array, const Name& name) {
    std::optional<std::pair<std::size_t, Node*>> first;
    std::vector<Node*> kept;
    for (std::size_t i = 0; i < array.size(); ++i) {
        Node* n = array[i];
        if (!name.local || matches_name(*n, name)) {
            if (!first) first = std::pair{i, n};
            n->parent = nullptr;
        } else {
            kept.push_back(n);
        }
    }
    array = std::move(kept);
    return first;
}

// Null when the tree is too deep. The copy's root gets no parent, and the notification is not
// carried over.
Node* deep_copy(NodePool& pool, const Node* node, std::uint32_t depth) {
    if (depth > kMaxTreeHeight) return nullptr;
    Node* copy = pool.make(node->kind);
    copy->ns = node->ns;
    copy->local_name = node->local_name;
    copy->value = node->value;
    copy->namespaces = node->namespaces;
    for (const Node* a : node->attributes) {
        Node* c = deep_copy(pool, a, depth + 1);
        if (!c) return nullptr;
        c->parent = copy;
        copy->attributes.push_back(c);
    }
    for (const Node* ch : node->children) {
        Node* c = deep_copy(pool, ch, depth + 1);
        if (!c) return nullptr;
        c->parent = copy;
        copy->children.push_back(c);
    }
    return copy;
}

// True means too deep, the opposite sense of a success flag; out then still holds what was found
// so far. Self is not tested, and a match is listed before the matches inside it.
bool descendants(const Node* self, const Name& name, ListItems& out, std::uint32_t depth) {
    if (depth > kMaxTreeHeight) return true;
    if (self->kind != Kind::Element) return false;
    if (name.attribute) {
        for (Node* a : self->attributes)
            if (matches_name(*a, name)) out.push_back(a);
    }
    for (Node* c : self->children) {
        if (matches_name(*c, name)) out.push_back(c);
        // Recurses whether or not the child matched, so nested matches are found too.
        if (descendants(c, name, out, depth + 1)) return true;
    }
    return false;
}

namespace {

// Accepts decimal numbers without a leading zero up to 4294967294; "4294967295" and "007" stay
// ordinary names. Ten digits fit easily in the 64-bit sum.
bool index_name(const Text& s, std::uint32_t& out) {
    if (s.empty() || s.size() > 10) return false;
    if (s.size() > 1 && s[0] == u'0') return false;
    std::uint64_t v = 0;
    for (char16_t c : s) {
        if (c < u'0' || c > u'9') return false;
        v = v * 10 + (c - u'0');
    }
    if (v > 0xFFFFFFFEull) return false;
    out = static_cast<std::uint32_t>(v);
    return true;
}

}  // namespace

bool has_property(const Node& self, const Name& name) {
    if (!name.any_namespace && name.has_public && name.uris.size() == 1 && !name.uris[0].empty()) return false;
    std::uint32_t index = 0;
    // A single node answers to indices like a list of one: "0" is present and "1" is not, whatever
    // the node's kind.
    if (name.local && index_name(*name.local, index)) return index == 0;
    if (self.kind != Kind::Element) return false;
    const auto& array = name.attribute ? self.attributes : self.children;
    return std::ranges::any_of(array, [&](const Node* n) { return matches_name(*n, name); });
}

std::optional<std::size_t> child_index(const Node& node) {
    // Attributes sit in a separate array, so they have no child index.
    if (!node.parent || node.kind == Kind::Attribute) return std::nullopt;
    const auto& ch = node.parent->children;
    const auto it = std::ranges::find(ch, &node);
    // A node can name a parent that does not list it, as one fresh from the pool does.
    if (it == ch.end()) return std::nullopt;
    return static_cast<std::size_t>(it - ch.begin());
}

std::vector<Namespace> in_scope_namespaces(const Node& node) {
    std::vector<Namespace> result;
    std::uint32_t steps = 0;
    for (const Node* n = &node; n && steps <= kMaxTreeHeight; n = n->parent, ++steps) {
        if (n->kind != Kind::Element) continue;
        for (const Namespace& d : n->namespaces) {
            // The walk goes outwards, so the nearest declaration of a prefix hides the outer ones:
            // p bound to "a" here and to "b" on the parent yields only "a". Declarations without a
            // prefix are compared by URI.
            const bool seen = std::ranges::any_of(
                result, [&](const Namespace& r) { return d.prefix ? r.prefix == d.prefix : r.uri == d.uri; });
            if (!seen) result.push_back(d);
        }
    }
    return result;
}

void add_in_scope_namespace(Node* element, const Namespace& ns) {
    if (!ns.prefix || element->kind != Kind::Element) return;
    // An element in no namespace takes no default namespace, as an unprefixed name would then fall
    // under it.
    if (ns.prefix->empty() && (!element->ns || element->ns->uri.empty())) return;
    auto& decls = element->namespaces;
    const auto it = std::ranges::find_if(decls, [&](const Namespace& d) { return d.prefix == ns.prefix; });
    if (it == decls.end()) {
        decls.push_back(ns);
    } else if (it->uri != ns.uri) {
        // A prefix bound to another URI is rebound, and its declaration moves to the end of the
        // list.
        decls.erase(it);
        decls.push_back(ns);
    }
    // The element and its attributes give up this prefix, whatever URI they carry, since it now
    // stands for ns.uri.
    if (element->ns && element->ns->prefix == ns.prefix) element->ns->prefix.reset();
    for (Node* a : element->attributes)
        if (a->ns && a->ns->prefix == ns.prefix) a->ns->prefix.reset();
}

Text xml_to_string(const Node& node) {
    switch (node.kind) {
        case Kind::Text:
        case Kind::CData:
        case Kind::Attribute: return node.value;
        case Kind::Comment:
        case Kind::ProcessingInstruction: return to_xml_string(node, PrettyPrint{});
        case Kind::Element: break;
    }
    // One element child is enough to have the whole node printed as markup. Otherwise the text is
    // joined and comments are left out: "x", a comment and "y" give "xy".
    const bool complex = std::ranges::any_of(node.children, [](const Node* c) { return c->kind == Kind::Element; });
    if (complex) return to_xml_string(node, PrettyPrint{});
    Text out;
    for (const Node* c : node.children)
        if (c->kind != Kind::Comment && c->kind != Kind::ProcessingInstruction) out += xml_to_string(*c);
    return out;
}

}  // namespace pennon_core::avm2::e4x
