/*
 * Builds Huffman codes from symbol weights and resolves codes from peeked bits. The build sorts
 * leaves and merged nodes in one array, walks the tree for the codes, then fills an 8-bit lookup
 * table; huff_long searches the code list directly. Tie-breaking decides which symbol gets which
 * code, so it must stay exactly as it is.
 */
#include <algorithm>
#include <array>

#include "base/try.hpp"
#include "video/vp6/entropy.hpp"

namespace vp6_duck {

namespace {

struct Node {
    std::uint16_t weight = 0;
    std::int16_t symbol = -1;
    std::uint8_t child0 = 0, child1 = 0;
};

void get_codes(VP6Huff& out, const std::array<Node, 24>& nodes, int index, std::uint16_t code, std::uint8_t length) {
    const Node& n = nodes[index];
    if (n.symbol >= 0) {
        out.codes[n.symbol] = code;
        out.lengths[n.symbol] = length;
        return;
    }
    get_codes(out, nodes, n.child0, static_cast<std::uint16_t>(code << 1), length + 1);
    get_codes(out, nodes, n.child1, static_cast<std::uint16_t>((code << 1) | 1), length + 1);
}

}  // namespace

void VP6Huff::build(std::span<const std::uint8_t> weights) {
    std::array<Node, 24> nodes{};
    int count = 0;
    // Equal weights go after those already present. As leaves are inserted from the highest symbol
    // down, the higher symbol of a tie comes first.
    auto insert = [&](int from, Node n) {
        int at = from;
        while (at < count && !(nodes[at].weight > n.weight)) ++at;
        for (int i = count; i > at; --i) nodes[i] = nodes[i - 1];
        nodes[at] = n;
        ++count;
    };
    const int n = static_cast<int>(weights.size());
    symbols = static_cast<std::uint8_t>(n);
    for (int i = n - 1; i >= 0; --i) insert(0, Node{weights[i], static_cast<std::int16_t>(i), 0, 0});
    int lo = 0;
    for (int k = 0; k < n - 1; ++k) {
        Node internal{static_cast<std::uint16_t>(nodes[lo].weight + nodes[lo + 1].weight), -1,
                      static_cast<std::uint8_t>(lo), static_cast<std::uint8_t>(lo + 1)};
        // A merged node goes before nodes of equal weight. Weights 1, 1, 2 thus give symbol 1 the
        // code 00, symbol 0 the code 01 and symbol 2 the code 1. The search starts past both
        // children, so stored child indices never shift.
        int at = lo + 2;
        while (at < count && nodes[at].weight < internal.weight) ++at;
        for (int i = count; i > at; --i) nodes[i] = nodes[i - 1];
        nodes[at] = internal;
        ++count;
        lo += 2;
    }
    // The last merge leaves the root at the end; twelve symbols make 23 nodes, which fit the
    // array.
    get_codes(*this, nodes, count - 1, 0, 0);
    std::fill(std::begin(fast), std::end(fast), 0);
    for (int s = 0; s < n; ++s) {
        const int len = lengths[s];
        if (len == 0 || len > 8) continue;
        const int first = codes[s] << (8 - len);
        // Every byte that begins with the code maps to it: code 10 of length 2 fills entries 128
        // to 191. Longer codes leave zeros.
        for (int i = 0; i < 1 << (8 - len); ++i) fast[first + i] = static_cast<std::uint16_t>(len << 8 | s);
    }
}

// Expects the next 16 bits with the first one on top. No code is a prefix of another, so the
// search order does not affect the match.
std::uint16_t huff_long(std::uint32_t peek, const VP6Huff& tree) {
    for (int s = 0; s < tree.symbols; ++s) {
        const int len = tree.lengths[s];
        if ((peek >> (16 - len)) == tree.codes[s]) return static_cast<std::uint16_t>(len << 8 | s);
    }
    return 0;
}

}  // namespace vp6_duck
