/*
 * Turns the code lists of the macroblock and block layers into tables for decoding. Each make
 * function feeds its codes to a TreeBuilder, whose finish() closes the unused paths; with_lookup()
 * then expands the tree into an array indexed by the next bits of the stream. The accessors at the
 * end build their table on first use and keep it for the rest of the program. Entry 0 is the root
 * of each tree, and a value with Code::Invalid marks bit patterns that are no code.
 */
#include "video/h263/vlc.hpp"

#include <algorithm>
#include <functional>
#include <string_view>
#include <vector>

#include "base/panic.hpp"

namespace h263_decoder::parser::vlc {

namespace {

using types::MacroblockType;

// Builds a tree table from codes written as '0'/'1' strings; every path that no
// code takes ends in `invalid`.
template <class T>
class TreeBuilder {
public:
    // The root goes in first and is nobody's child, which frees index 0 to mean "no child yet"
    // while the tree is being built.
    explicit TreeBuilder(T invalid) : invalid_(invalid) { nodes_.push_back(fork()); }
    // Walks from the root one bit at a time, creating the missing nodes; the last bit creates the
    // leaf. Codes may come in any order, but no code may equal or begin another, or the walk
    // panics.
    void add(std::string_view bits, T value) {
        std::size_t at = 0;
        for (std::size_t i = 0; i < bits.size(); ++i) {
            char c = bits[i];
            // Spaces only group the digits for reading.
            if (c == ' ') continue;
            // Catches a longer code added after its own prefix, such as "10" after "1".
            if (!nodes_[at].is_fork) pennon::panic("vlc: code extends a leaf");
            bool one = c == '1';
            std::uint16_t next = one ? nodes_[at].one : nodes_[at].zero;
            // Looks for a further digit rather than comparing i with the length, so trailing
            // spaces cannot hide the last bit.
            bool last = bits.find_first_of("01", i + 1) == std::string_view::npos;
            if (next == 0) {
                nodes_.push_back(last ? leaf(value) : fork());
                // Indexes are stored in 16 bits, which limits a tree to 65536 nodes. The parent is
                // looked up again by index after push_back, because growing the vector may move
                // the nodes.
                next = static_cast<std::uint16_t>(nodes_.size() - 1);
                (one ? nodes_[at].one : nodes_[at].zero) = next;
            } else if (last) {
                // Catches the reverse order, "1" after "10", and also a code added twice.
                pennon::panic("vlc: code is a prefix of another");
            }
            at = next;
        }
    }
    // Call once, after the last add(): it moves the nodes out of the builder. All the gaps share a
    // single invalid leaf, so that a walk from the root ends in a leaf whatever the bits are.
    std::vector<VlcEntry<T>> finish() {
        nodes_.push_back(leaf(invalid_));
        auto bad = static_cast<std::uint16_t>(nodes_.size() - 1);
        for (auto& n : nodes_) {
            if (!n.is_fork) continue;
            if (n.zero == 0) n.zero = bad;
            if (n.one == 0) n.one = bad;
        }
        // The explicit move is needed because a returned member, unlike a local variable, would be
        // copied.
        return std::move(nodes_);
    }

private:
    static VlcEntry<T> fork() { return VlcEntry<T>{true, 0, 0, T{}}; }
    static VlcEntry<T> leaf(T v) { return VlcEntry<T>{false, 0, 0, v}; }
    T invalid_;
    std::vector<VlcEntry<T>> nodes_;
};

Mcbpc mb(MacroblockType t, bool cb, bool cr) { return Mcbpc{Code::Valid, t, cb, cr}; }

// Codes for the macroblock type with its two chroma flags, cb before cr: "001" is Intra with cr
// only. The default Mcbpc has Code::Invalid and so serves as the filler for gaps. Stuffing carries
// a type as well, so check the code before using mb_type.
std::vector<VlcEntry<Mcbpc>> make_mcbpc_i() {
    TreeBuilder<Mcbpc> b(Mcbpc{});
    b.add("1", mb(MacroblockType::Intra, false, false));
    b.add("001", mb(MacroblockType::Intra, false, true));
    b.add("010", mb(MacroblockType::Intra, true, false));
    b.add("011", mb(MacroblockType::Intra, true, true));
    b.add("0001", mb(MacroblockType::IntraQ, false, false));
    b.add("0000 01", mb(MacroblockType::IntraQ, false, true));
    b.add("0000 10", mb(MacroblockType::IntraQ, true, false));
    b.add("0000 11", mb(MacroblockType::IntraQ, true, true));
    b.add("0000 0000 1", Mcbpc{Code::Stuffing, MacroblockType::Intra, false, false});
    return b.finish();
}

// Same layout as the intra table, but with all six macroblock types and codes of up to 13 bits,
// which gives a lookup of 8192 entries.
std::vector<VlcEntry<Mcbpc>> make_mcbpc_p() {
    TreeBuilder<Mcbpc> b(Mcbpc{});
    using M = MacroblockType;
    b.add("1", mb(M::Inter, false, false));
    b.add("0011", mb(M::Inter, false, true));
    b.add("0010", mb(M::Inter, true, false));
    b.add("0001 01", mb(M::Inter, true, true));
    b.add("011", mb(M::InterQ, false, false));
    b.add("0000 111", mb(M::InterQ, false, true));
    b.add("0000 110", mb(M::InterQ, true, false));
    b.add("0000 0010 1", mb(M::InterQ, true, true));
    b.add("010", mb(M::Inter4V, false, false));
    b.add("0000 101", mb(M::Inter4V, false, true));
    b.add("0000 100", mb(M::Inter4V, true, false));
    b.add("0000 0101", mb(M::Inter4V, true, true));
    b.add("0001 1", mb(M::Intra, false, false));
    b.add("0000 0100", mb(M::Intra, false, true));
    b.add("0000 0011", mb(M::Intra, true, false));
    b.add("0000 011", mb(M::Intra, true, true));
    b.add("0001 00", mb(M::IntraQ, false, false));
    b.add("0000 0010 0", mb(M::IntraQ, false, true));
    b.add("0000 0001 1", mb(M::IntraQ, true, false));
    b.add("0000 0001 0", mb(M::IntraQ, true, true));
    b.add("0000 0000 1", Mcbpc{Code::Stuffing, M::Inter, false, false});
    b.add("0000 0000 010", mb(M::Inter4Vq, false, false));
    b.add("0000 0000 0110 0", mb(M::Inter4Vq, false, true));
    b.add("0000 0000 0111 0", mb(M::Inter4Vq, true, false));
    b.add("0000 0000 0111 1", mb(M::Inter4Vq, true, true));
    return b.finish();
}

std::vector<VlcEntry<Cbpy>> make_cbpy() {
    // Indexed by the pattern Y0Y1Y2Y3 of an intra macroblock.
    static constexpr std::string_view kCodes[16] = {
        "0011",   "0010 1",  "0010 0", "1001", "0001 1", "0111", "0000 10", "1011",
        "0001 0", "0000 11", "0101",   "1010", "0100",   "1000", "0110",    "11",
    };
    TreeBuilder<Cbpy> b(Cbpy{});
    // The index itself becomes the pattern: "0010 1" is entry 1, so only Y3 is set, and "11" is
    // entry 15, with all four set. H.263 inverts the pattern for inter macroblocks; the table does
    // not do that.
    for (std::uint8_t i = 0; i < 16; ++i) b.add(kCodes[i], Cbpy{Code::Valid, i});
    return b.finish();
}

std::vector<VlcEntry<Mvd>> make_mvd() {
    // Indexed by the magnitude in half pixels; a sign bit follows every code but
    // the one of 0 (0 positive, 1 negative). +16 pixels is not a code.
    static constexpr std::string_view kCodes[33] = {
        "1",
        "01",
        "001",
        "0001",
        "0000 11",
        "0000 101",
        "0000 100",
        "0000 011",
        "0000 0101 1",
        "0000 0101 0",
        "0000 0100 1",
        "0000 0100 01",
        "0000 0100 00",
        "0000 0011 11",
        "0000 0011 10",
        "0000 0011 01",
        "0000 0011 00",
        "0000 0010 11",
        "0000 0010 10",
        "0000 0010 01",
        "0000 0010 00",
        "0000 0001 11",
        "0000 0001 10",
        "0000 0001 01",
        "0000 0001 00",
        "0000 0000 111",
        "0000 0000 110",
        "0000 0000 101",
        "0000 0000 100",
        "0000 0000 011",
        "0000 0000 010",
        "0000 0000 0011",
        "0000 0000 0010",
    };
    TreeBuilder<Mvd> b(Mvd{});
    // Zero has no sign bit, so it is added outside the loop.
    b.add(kCodes[0], Mvd{Code::Valid, 0});
    for (int m = 1; m <= 32; ++m) {
        std::string code(kCodes[m]);
        // The sign becomes part of the code, so one lookup yields the signed value: for m = 1,
        // "010" is +1 and "011" is -1. For m = 32 only the negative form exists, -16 pixels, and
        // the pattern ending in 0 stays invalid.
        if (m < 32) b.add(code + "0", Mvd{Code::Valid, static_cast<std::int16_t>(m)});
        b.add(code + "1", Mvd{Code::Valid, static_cast<std::int16_t>(-m)});
    }
    return b.finish();
}

// The code is right-aligned, so its leading zeros survive only through the length: 0x7 stands for
// "0111" with 4 bits and for "00000000111" with 11.
struct TCoefCode {
    std::uint16_t code;
    std::uint8_t bits;
    std::uint8_t run;
    std::uint8_t level;
};

// (code, length, run, level); the first 58 have LAST 0, the rest LAST 1.
constexpr TCoefCode kTcoef[102] = {
    {0x2, 2, 0, 1},    {0xf, 4, 0, 2},    {0x15, 6, 0, 3},   {0x17, 7, 0, 4},   {0x1f, 8, 0, 5},   {0x25, 9, 0, 6},
    {0x24, 9, 0, 7},   {0x21, 10, 0, 8},  {0x20, 10, 0, 9},  {0x7, 11, 0, 10},  {0x6, 11, 0, 11},  {0x20, 11, 0, 12},
    {0x6, 3, 1, 1},    {0x14, 6, 1, 2},   {0x1e, 8, 1, 3},   {0xf, 10, 1, 4},   {0x21, 11, 1, 5},  {0x50, 12, 1, 6},
    {0xe, 4, 2, 1},    {0x1d, 8, 2, 2},   {0xe, 10, 2, 3},   {0x51, 12, 2, 4},  {0xd, 5, 3, 1},    {0x23, 9, 3, 2},
    {0xd, 10, 3, 3},   {0xc, 5, 4, 1},    {0x22, 9, 4, 2},   {0x52, 12, 4, 3},  {0xb, 5, 5, 1},    {0xc, 10, 5, 2},
    {0x53, 12, 5, 3},  {0x13, 6, 6, 1},   {0xb, 10, 6, 2},   {0x54, 12, 6, 3},  {0x12, 6, 7, 1},   {0xa, 10, 7, 2},
    {0x11, 6, 8, 1},   {0x9, 10, 8, 2},   {0x10, 6, 9, 1},   {0x8, 10, 9, 2},   {0x16, 7, 10, 1},  {0x55, 12, 10, 2},
    {0x15, 7, 11, 1},  {0x14, 7, 12, 1},  {0x1c, 8, 13, 1},  {0x1b, 8, 14, 1},  {0x21, 9, 15, 1},  {0x20, 9, 16, 1},
    {0x1f, 9, 17, 1},  {0x1e, 9, 18, 1},  {0x1d, 9, 19, 1},  {0x1c, 9, 20, 1},  {0x1b, 9, 21, 1},  {0x1a, 9, 22, 1},
    {0x22, 11, 23, 1}, {0x23, 11, 24, 1}, {0x56, 12, 25, 1}, {0x57, 12, 26, 1}, {0x7, 4, 0, 1},    {0x19, 9, 0, 2},
    {0x5, 11, 0, 3},   {0xf, 6, 1, 1},    {0x4, 11, 1, 2},   {0xe, 6, 2, 1},    {0xd, 6, 3, 1},    {0xc, 6, 4, 1},
    {0x13, 7, 5, 1},   {0x12, 7, 6, 1},   {0x11, 7, 7, 1},   {0x10, 7, 8, 1},   {0x1a, 8, 9, 1},   {0x19, 8, 10, 1},
    {0x18, 8, 11, 1},  {0x17, 8, 12, 1},  {0x16, 8, 13, 1},  {0x15, 8, 14, 1},  {0x14, 8, 15, 1},  {0x13, 8, 16, 1},
    {0x18, 9, 17, 1},  {0x17, 9, 18, 1},  {0x16, 9, 19, 1},  {0x15, 9, 20, 1},  {0x14, 9, 21, 1},  {0x13, 9, 22, 1},
    {0x12, 9, 23, 1},  {0x11, 9, 24, 1},  {0x7, 10, 25, 1},  {0x6, 10, 26, 1},  {0x5, 10, 27, 1},  {0x4, 10, 28, 1},
    {0x24, 11, 29, 1}, {0x25, 11, 30, 1}, {0x26, 11, 31, 1}, {0x27, 11, 32, 1}, {0x58, 12, 33, 1}, {0x59, 12, 34, 1},
    {0x5a, 12, 35, 1}, {0x5b, 12, 36, 1}, {0x5c, 12, 37, 1}, {0x5d, 12, 38, 1}, {0x5e, 12, 39, 1}, {0x5f, 12, 40, 1},
};

// Writes the low n bits, highest first: to_bits(0x7, 4) gives "0111". The loop tests i before
// decrementing it, so the unsigned counter stops correctly at 0.
std::string to_bits(std::uint32_t code, unsigned n) {
    std::string s;
    for (unsigned i = n; i-- > 0;) s.push_back(((code >> i) & 1) ? '1' : '0');
    return s;
}

std::vector<VlcEntry<TCoef>> make_tcoef() {
    TreeBuilder<TCoef> b(TCoef{});
    for (std::size_t i = 0; i < 102; ++i) {
        const auto& c = kTcoef[i];
        // LAST is not stored in the rows but follows from the position, so a row inserted or moved
        // across index 58 would change its meaning.
        b.add(to_bits(c.code, c.bits), TCoef{Code::Valid, i >= 58, c.run, c.level});
    }
    // The zero run and level are only fillers here; callers must look at the code before using
    // them.
    b.add("0000 011", TCoef{Code::Escape, false, 0, 0});
    return b.finish();
}

// Adds the flat lookup: every pattern of the tree's depth walks the tree once.
template <class T>
VlcTable<T> with_lookup(std::vector<VlcEntry<T>> tree) {
    VlcTable<T> t;
    t.tree = std::move(tree);
    // Counts the bits of the longest path, with a leaf as 0. It is a std::function because the
    // lambda has to call itself, and it reads t.tree, which must be filled first.
    std::function<unsigned(std::size_t)> depth = [&](std::size_t at) -> unsigned {
        const auto& e = t.tree[at];
        return e.is_fork ? 1 + std::max(depth(e.zero), depth(e.one)) : 0;
    };
    t.depth = depth(0);
    t.flat.resize(std::size_t{1} << t.depth);
    for (std::size_t pattern = 0; pattern < t.flat.size(); ++pattern) {
        std::size_t at = 0;
        std::uint8_t used = 0;
        while (t.tree[at].is_fork) {
            // Takes the bits from the top of the pattern, as they come in the stream. No path is
            // longer than t.depth, so the shift cannot go below 0.
            bool bit = (pattern >> (t.depth - 1 - used)) & 1;
            at = bit ? t.tree[at].one : t.tree[at].zero;
            ++used;
        }
        // Records how many bits the code really has, since short codes fill many slots: in the
        // intra MCBPC table, 9 bits deep, "1" fills 256 of the 512 entries, each with used = 1.
        t.flat[pattern] = typename VlcTable<T>::Flat{t.tree[at].value, used};
    }
    return t;
}

}  // namespace

// The static is initialized once, even with several threads, and the reference stays valid
// afterwards. A conflict in the code list therefore panics at the first call, not at startup.
const VlcTable<Mcbpc>& mcbpc_i() {
    static const auto t = with_lookup(make_mcbpc_i());
    return t;
}
const VlcTable<Mcbpc>& mcbpc_p() {
    static const auto t = with_lookup(make_mcbpc_p());
    return t;
}
const VlcTable<Cbpy>& cbpy() {
    static const auto t = with_lookup(make_cbpy());
    return t;
}
const VlcTable<Mvd>& mvd() {
    static const auto t = with_lookup(make_mvd());
    return t;
}
const VlcTable<TCoef>& tcoef() {
    static const auto t = with_lookup(make_tcoef());
    return t;
}

}  // namespace h263_decoder::parser::vlc
