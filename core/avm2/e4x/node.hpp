// E4X node trees: nodes, names and the tree operations shared by XML and
// XMLList. Nodes live in a `NodePool` that owns them; handles are plain
// pointers compared by identity.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace pennon_core::avm2::e4x {

using Text = std::u16string;

struct Namespace {
    Text uri;
    std::optional<Text> prefix;  // absent: undefined prefix; "": the default prefix
    bool operator==(const Namespace&) const = default;
};

// In nodeKind order.
enum class Kind : std::uint8_t { Text, CData, Comment, ProcessingInstruction, Attribute, Element };

struct Node {
    std::optional<Namespace> ns;
    std::optional<Text> local_name;
    Kind kind = Kind::Element;
    Text value;  // text, content, instruction value or attribute value
    std::vector<Node*> attributes;
    std::vector<Node*> children;
    std::vector<Namespace> namespaces;  // declarations made on this element
    Node* parent = nullptr;
    bool has_notification = false;
};

// The tree's height limit. The parser refuses deeper nesting and the
// recursive walks stop there (stack overflow); an upward walk longer than it
// can only be a circular parent chain.
inline constexpr std::uint32_t kMaxTreeHeight = 4096;

class NodePool {
public:
    Node* make(Kind kind);
    Node* text(Text value, Node* parent = nullptr);
    Node* element(std::optional<Text> uri, Text local_name, Node* parent = nullptr);
    Node* attribute(std::optional<Text> uri, Text local_name, Text value, Node* parent = nullptr);
    std::size_t size() const { return nodes_.size(); }

private:
    std::deque<std::unique_ptr<Node>> nodes_;
};

// A property name as E4X matches it.
struct Name {
    bool attribute = false;
    std::optional<Text> local;  // absent: any name
    bool is_qname = false;      // a QName with any local name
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
