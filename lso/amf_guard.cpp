/*
 * Walks the bytes of a shared object without building values, and answers whether its nesting
 * stays within a budget of levels. lso_within_depth finds the body and calls Scan::value for each
 * element; one() tests the depth and steps over a value's own bytes, and a container leaves a
 * frame for its children on stack_ instead of recursing into them. Input that is cut short also
 * gives false. Traits outlive a single value, so one Scan has to serve the whole document in
 * order.
 */
#include "lso/amf_guard.hpp"

#include <algorithm>
#include <utility>

#include "lso/amf3/read.hpp"
#include "lso/detail.hpp"
#include "lso/stack.hpp"

namespace lso_codec::amf_guard {

using namespace detail;

std::size_t default_budget() {
    std::size_t free = free_stack();
    if (free == SIZE_MAX) return 128;
    constexpr std::size_t reserve = 128 * 1024;
    // Keeps the subtraction below from wrapping; a budget of 0 then refuses even a flat value,
    // whose depth is 1. Past the reserve, each level is allowed 1 KiB: 1 MiB free gives 896
    // levels, and 8 MiB is capped at 1024.
    if (free <= reserve) return 0;
    return std::min<std::size_t>((free - reserve) / 1024, 1024);
}

namespace {

bool skip(Bytes& in, std::uint64_t n) {
    // Compared in 64 bits, so a length plus its prefix, such as 4 + 0xFFFFFFFF, cannot wrap to a
    // small number and pass.
    if (in.size() < n) return false;
    in = in.subspan(static_cast<std::size_t>(n));
    return true;
}

bool header(Bytes& in, std::uint32_t& h) {
    auto r = amf3::read_int(in);
    if (!r) return false;
    in = r->first;
    h = r->second;
    return true;
}

// An AMF3 string or name: inline bytes or a reference. Sets `empty` for the empty string.
bool amf3_string(Bytes& in, bool* empty = nullptr) {
    std::uint32_t h;
    if (!header(in, h)) return false;
    // Header 1 is an inline string of length 0. A reference, even to index 0, does not count as
    // empty, and its index is not looked up, as no string table is kept.
    if (empty) *empty = h == 1;
    return (h & 1) ? skip(in, h >> 1) : true;
}

}  // namespace

bool Scan::push(Kind kind, std::uint64_t remaining, std::size_t child_depth) {
    stack_.push_back(Frame{kind, remaining, child_depth});
    return true;
}

bool Scan::one(Bytes& in, bool amf3, std::size_t depth) {
    // The single depth test: top-level values start at 1, and children get their container's depth
    // plus 1.
    if (depth > budget_ || in.empty()) return false;
    return amf3 ? one_amf3(in, depth) : one_amf0(in, depth);
}

bool Scan::one_amf0(Bytes& in, std::size_t depth) {
    std::uint8_t marker = in[0];
    in = in.subspan(1);
    switch (marker) {
        case 0x00: return skip(in, 8);
        case 0x01: return skip(in, 1);
        case 0x02: return in.size() >= 2 && skip(in, 2 + std::uint64_t{be16(in.data())});
        case 0x03: return push(Kind::Amf0Members, 0, depth + 1);
        case 0x05:
        case 0x06:
        case 0x0D: return true;
        case 0x07: return skip(in, 2);
        case 0x08: return skip(in, 4) && push(Kind::Amf0Members, 0, depth + 1);
        case 0x0A: {
            if (in.size() < 4) return false;
            std::uint64_t n = be32(in.data());
            in = in.subspan(4);
            // A value takes at least one byte, so a count above the bytes left can never be met.
            return n <= in.size() && push(Kind::Amf0Values, n, depth + 1);
        }
        case 0x0B: return skip(in, 10);
        case 0x0C:
        case 0x0F: return in.size() >= 4 && skip(in, 4 + std::uint64_t{be32(in.data())});
        case 0x10:
            return in.size() >= 2 && skip(in, 2 + std::uint64_t{be16(in.data())}) &&
                   push(Kind::Amf0Members, 0, depth + 1);
        // The switch to AMF3 counts as a level of its own.
        case 0x11: return one(in, true, depth + 1);
        case 0x04:
        case 0x09:
        case 0x0E: return false;  // refused by the reader
        default: return true;
    }
}

bool Scan::one_amf3(Bytes& in, std::size_t depth) {
    std::uint8_t marker = in[0];
    in = in.subspan(1);
    std::uint32_t h = 0;
    switch (marker) {
        case 0x00:
        case 0x01:
        case 0x02:
        case 0x03: return true;
        case 0x04: return header(in, h);
        case 0x05: return skip(in, 8);
        case 0x06: return amf3_string(in);
        case 0x07:
        case 0x0B:
        case 0x0C: return header(in, h) && (!(h & 1) || skip(in, h >> 1));
        case 0x08: return header(in, h) && (!(h & 1) || skip(in, 8));
        case 0x09:
            if (!header(in, h)) return false;
            if (!(h & 1)) return true;
            // The dense count waits in this frame until the named part ends, when value() moves it
            // to an Amf3Values frame.
            return (h >> 1) <= in.size() && push(Kind::Amf3Assoc, h >> 1, depth + 1);
        case 0x0A: {
            if (!header(in, h)) return false;
            if (!(h & 1)) return true;
            // With the inline-object bit gone, header 43 leaves 21: bit 0 is the inline trait, bit
            // 1 external, bit 2 dynamic, and 21 >> 3 = 2 sealed names.
            std::uint32_t t = h >> 1;
            Trait trait{};
            if (t & 1) {
                if (!amf3_string(in)) return false;
                trait = Trait{t >> 3, (t & 4) != 0, (t & 2) != 0};
                for (std::uint32_t i = 0; i < trait.sealed; ++i)
                    if (!amf3_string(in)) return false;
                traits_.push_back(trait);
            } else {
                if ((t >> 1) >= traits_.size()) return false;
                trait = traits_[t >> 1];
            }
            if (trait.external) return false;  // no body decoder exists
            // Pushed first so that it lies beneath the sealed values, which come earlier in the
            // bytes.
            if (trait.dynamic) push(Kind::Amf3Dynamic, 0, depth + 1);
            return push(Kind::Amf3Values, trait.sealed, depth + 1);
        }
        case 0x0D:
        case 0x0E:
        case 0x0F:
            if (!header(in, h)) return false;
            if (!(h & 1)) return true;
            return skip(in, 1 + std::uint64_t{h >> 1} * (marker == 0x0F ? 8 : 4));
        case 0x10:
            if (!header(in, h)) return false;
            if (!(h & 1)) return true;
            return skip(in, 1) && amf3_string(in) && push(Kind::Amf3Values, h >> 1, depth + 1);
        case 0x11:
            if (!header(in, h)) return false;
            if (!(h & 1)) return true;
            // Keys are walked as values too, hence twice the count.
            return skip(in, 1) && 2 * std::uint64_t{h >> 1} <= in.size() &&
                   push(Kind::Amf3Values, 2 * std::uint64_t{h >> 1}, depth + 1);
        default: return false;
    }
}

bool Scan::value(Bytes& in, bool amf3) {
    stack_.clear();
    if (!one(in, amf3, 1)) return false;
    while (!stack_.empty()) {
        // A copy, because one() can push and so move the frames. For the same reason a count is
        // lowered in stack_ itself, before the child is scanned.
        Frame f = stack_.back();
        switch (f.kind) {
            case Kind::Amf0Members: {
                if (in.size() < 2) return false;
                if (!skip(in, 2 + std::uint64_t{be16(in.data())}) || in.empty()) return false;
                if (in[0] == 0x09) {
                    in = in.subspan(1);
                    stack_.pop_back();
                    continue;
                }
                if (!one(in, false, f.child_depth)) return false;
                break;
            }
            case Kind::Amf0Values:
            case Kind::Amf3Values:
                if (f.remaining == 0) {
                    stack_.pop_back();
                    continue;
                }
                --stack_.back().remaining;
                if (!one(in, f.kind == Kind::Amf3Values, f.child_depth)) return false;
                break;
            case Kind::Amf3Assoc:
            case Kind::Amf3Dynamic: {
                bool empty = false;
                if (!amf3_string(in, &empty)) return false;
                if (empty) {
                    stack_.pop_back();
                    if (f.kind == Kind::Amf3Assoc) push(Kind::Amf3Values, f.remaining, f.child_depth);
                    continue;
                }
                if (!one(in, true, f.child_depth)) return false;
                break;
            }
        }
    }
    return true;
}

bool lso_within_depth(Bytes in, std::size_t budget) {
    if (in.size() < 18) return false;
    // The two-byte name length n sits at offset 16, the format version at 21 + n and the body at
    // 22 + n: for a 4-byte name, at 25 and 26.
    std::size_t n = be16(in.data() + 16);
    if (in.size() < 22 + n) return false;
    bool amf3 = in[21 + n] == 0x03;
    in = in.subspan(22 + n);
    Scan scan(budget);
    // An AMF3 body ends with one 0x00 of its own (the last member's padding, or alone when empty).
    if (amf3 && in.size() == 1 && in[0] == 0x00) return true;
    while (!in.empty()) {
        if (amf3) {
            if (!amf3_string(in)) return false;
        } else {
            if (in.size() < 2 || !skip(in, 2 + std::uint64_t{be16(in.data())})) return false;
        }
        // One padding byte follows each top-level value; if it is missing, the answer is false.
        if (!scan.value(in, amf3) || !skip(in, 1)) return false;
    }
    return true;
}

}  // namespace lso_codec::amf_guard
