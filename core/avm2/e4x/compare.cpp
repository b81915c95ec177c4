/*
 * Compares two E4X trees and tidies the text in one, both by recursion with a depth that grows by
 * one per level. Past kMaxTreeHeight each gives its own failure result, which is passed up through
 * every level at once. Text and CDATA count as one kind throughout.
 */
#include "core/avm2/e4x/compare.hpp"

#include <algorithm>

namespace pennon_core::avm2::e4x {

namespace {

bool texty(Kind k) { return k == Kind::Text || k == Kind::CData; }

bool blank(const Text& t) {
    return std::ranges::all_of(t, [](char16_t c) { return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r'; });
}

// A node without a namespace gives nullopt, which differs from a namespace whose URI is empty.
std::optional<Text> uri_of(const Node& n) {
    if (!n.ns) return std::nullopt;
    return n.ns->uri;
}

}  // namespace

Equality equals(const Node& a, const Node& b, std::uint32_t depth) {
    if (depth > kMaxTreeHeight) return Equality::TooDeep;
    if (a.local_name != b.local_name || uri_of(a) != uri_of(b)) return Equality::NotEqual;
    if (texty(a.kind) && texty(b.kind)) return a.value == b.value ? Equality::Equal : Equality::NotEqual;
    if (a.kind != b.kind) return Equality::NotEqual;
    if (a.kind != Kind::Element) return a.value == b.value ? Equality::Equal : Equality::NotEqual;
    if (a.children.size() != b.children.size() || a.attributes.size() != b.attributes.size()) return Equality::NotEqual;
    // Attributes are matched by search, since their order does not count; the sizes were compared
    // above.
    for (const Node* x : a.attributes) {
        bool found = false;
        for (const Node* y : b.attributes) {
            const Equality e = equals(*x, *y, depth + 1);
            if (e == Equality::TooDeep) return e;
            if (e == Equality::Equal) {
                found = true;
                break;
            }
        }
        if (!found) return Equality::NotEqual;
    }
    for (std::size_t i = 0; i < a.children.size(); ++i) {
        const Equality e = equals(*a.children[i], *b.children[i], depth + 1);
        if (e != Equality::Equal) return e;
    }
    return Equality::Equal;
}

// Changes made before a false result stay in the tree.
bool normalize(Node* node, std::uint32_t depth) {
    if (depth > kMaxTreeHeight) return false;
    if (node->kind != Kind::Element) return true;
    auto& ch = node->children;
    for (std::size_t i = 0; i < ch.size();) {
        Node* c = ch[i];
        if (c->kind == Kind::Element) {
            if (!normalize(c, depth + 1)) return false;
            ++i;
            continue;
        }
        if (!texty(c->kind)) {
            ++i;
            continue;
        }
        // The whole run is joined before the blank test, so a space followed by "a" survives as "
        // a" instead of losing its space.
        while (i + 1 < ch.size() && texty(ch[i + 1]->kind)) {
            c->value += ch[i + 1]->value;
            ch[i + 1]->parent = nullptr;
            ch.erase(ch.begin() + static_cast<std::ptrdiff_t>(i + 1));
        }
        if (blank(c->value)) {
            c->parent = nullptr;
            // The index stays put here, because the next child has moved into this position.
            ch.erase(ch.begin() + static_cast<std::ptrdiff_t>(i));
        } else {
            ++i;
        }
    }
    return true;
}

}  // namespace pennon_core::avm2::e4x
