// E4X node trees: nodes, names and the tree operations shared by XML and
// XMLList. Nodes are objects of the garbage-collected arena, made through a
// `NodePool`; handles are plain pointers compared by identity. A node keeps
// what it links to (parent, attributes, children, notification function)
// alive; a tree nothing reaches is collected.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "gc/gc.hpp"

namespace pennon_core::avm2::e4x {

using Text = std::u16string;

struct Namespace {
    Text uri;
    std::optional<Text> prefix;  // absent: undefined prefix; "": the default prefix
    bool operator==(const Namespace&) const = default;
};

// In nodeKind order.
enum class Kind : std::uint8_t { Text, CData, Comment, ProcessingInstruction, Attribute, Element };

// A function object installed by setNotification: the object's handle and
// its object kind, kept apart from the machine's object type.
struct Notification {
    pennon_gc::GcErased function;
    std::uint8_t object_kind = 0;
};

// Every store of a node handle into a node (its parent, attributes or
// children) or of a notification goes through the operations below, or calls
// `barrier()` on that node first, so that an incremental collection that
// already traced the node traces it again.
struct Node {
    std::optional<Namespace> ns;
    std::optional<Text> local_name;
    Kind kind = Kind::Element;
    Text value;  // text, content, instruction value or attribute value
    std::vector<Node*> attributes;
    std::vector<Node*> children;
    std::vector<Namespace> namespaces;  // declarations made on this element
    Node* parent = nullptr;
    std::optional<Notification> notification;
    pennon_gc::ArenaCore* arena = nullptr;  // the arena the node lives in

    void barrier() const noexcept {
        if (arena) arena->backward_barrier(pennon_gc::GcHeader::of(this));
    }
    void trace(pennon_gc::Tracer& t) const;
};

// Stores with the write barrier.
void set_parent(Node* node, Node* parent);
void append_attribute(Node* element, Node* attribute);
void set_notification(Node* node, std::optional<Notification> notification);

// The tree's height limit. The parser refuses deeper nesting and the
// recursive walks stop there (stack overflow); an upward walk longer than it
// can only be a circular parent chain.
inline constexpr std::uint32_t kMaxTreeHeight = 4096;

// Makes nodes in an arena. A pool made from a mutation context puts them in
// that arena, where the collector frees those nothing reaches; a pool made
// without one (tools, parser tests) has a private arena that is never
// collected and frees every node when the pool ends.
class NodePool {
public:
    NodePool();
    explicit NodePool(pennon_gc::Mutation& mc) : mc_(&mc) {}
    ~NodePool();
    NodePool(const NodePool&) = delete;
    NodePool& operator=(const NodePool&) = delete;

    Node* make(Kind kind);
    Node* text(Text value, Node* parent = nullptr);
    Node* element(std::optional<Text> uri, Text local_name, Node* parent = nullptr);
    Node* attribute(std::optional<Text> uri, Text local_name, Text value, Node* parent = nullptr);
    // Nodes made through this pool (not how many are still alive).
    std::size_t size() const { return made_; }
    // The mutation context of the current arena entry; a pool kept across
    // entries is pointed at the new one.
    pennon_gc::Mutation& mc() const { return *mc_; }
    void set_mc(pennon_gc::Mutation& mc) { mc_ = &mc; }

private:
    std::unique_ptr<pennon_gc::ArenaCore> own_;
    std::unique_ptr<pennon_gc::Mutation> own_mc_;
    pennon_gc::Mutation* mc_ = nullptr;
    std::size_t made_ = 0;
};

// A property name as E4X matches it.
struct Name {
    bool attribute = false;
    std::optional<Text> local;  // absent: any name
    // Written as a QName (`ns::x`, `*::*`): its one URI alone. Other names (a
    // namespace set, or one made of a string or a QName object) also reach
    // the nodes of no namespace.
    bool is_qname = false;
    bool any_namespace = true;  // the single any-namespace
    bool has_public = true;     // some entry of the set is a public namespace
    std::vector<Text> uris;     // URIs of the set's entries
};

Name any_name(bool attribute = false);
Name local_name(Text local, bool attribute = false);
Name qualified_name(Text uri, Text local, bool attribute = false);

bool matches_name(const Node& node, const Name& name);

// An error the script sees: its number and the message's arguments.
struct Failure {
    int code = 0;
    std::vector<Text> args;
};

using ListItems = std::vector<Node*>;
// What a value inserted into an element can be.
using InsertValue = std::variant<Node*, ListItems, Text>;

// True when `candidate` is `self` or one of its ancestors; a chain longer
// than the height limit counts as circular.
bool is_self_or_ancestor(const Node* self, const Node* candidate);

// True when putting the value under `self` would close a loop (#1118).
bool closes_loop(const Node* self, const InsertValue& value);

std::optional<Failure> insert(NodePool& pool, Node* self, std::size_t index, const InsertValue& value);
std::optional<Failure> replace(NodePool& pool, Node* self, std::size_t index, const InsertValue& value);
void delete_by_index(Node* self, std::size_t index);
void insert_at(Node* self, std::size_t index, Node* node);
std::optional<std::pair<std::size_t, Node*>> remove_matching_nodes(std::vector<Node*>& array, const Name& name);
Node* deep_copy(NodePool& pool, const Node* node, std::uint32_t depth = 0);
bool descendants(const Node* self, const Name& name, ListItems& out, std::uint32_t depth = 0);
bool has_property(const Node& self, const Name& name);
std::optional<std::size_t> child_index(const Node& node);
std::vector<Namespace> in_scope_namespaces(const Node& node);
void add_in_scope_namespace(Node* element, const Namespace& ns);

// E4X ToString.
Text xml_to_string(const Node& node);

}  // namespace pennon_core::avm2::e4x
