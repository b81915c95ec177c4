/*
 * Reads the script data of an FLV tag into a tree of values. ScriptData::parse narrows the input
 * to one tag and takes name and value pairs from it; Value::parse picks the value's type by a
 * marker byte and, for objects and arrays, recurses one level deeper. They share the caller's
 * position, which moves forward as bytes are read. The first error ends the whole read, so no
 * partial tree is returned.
 */
#include "flv/script.hpp"

#include <algorithm>
#include <bit>

#include "base/try.hpp"
#include "flv/stack.hpp"

namespace flv_reader::script {

using namespace detail;
using error::Kind;

namespace {

error::Error eod() { return error::make(Kind::EndOfData); }

// Position plus a length from the data, refused when it leaves the address range.
Result<Bytes> take(Bytes in, std::uint64_t& pos, std::uint64_t n) {
    // Compared by subtraction because pos + n itself could wrap. The position moves only after
    // both checks, so a failed take leaves it where it was.
    if (pos > UINT64_MAX - n) return std::unexpected(error::make(Kind::LengthTooLarge));
    if (!has(in, pos, n)) return std::unexpected(eod());
    Bytes v = view(in, pos, n);
    pos += n;
    return v;
}

// Variables up to the object-end marker 0x00 0x00 0x09.
Result<bool> variables(Bytes in, std::uint64_t& pos, std::size_t depth, std::vector<Variable>& out) {
    for (;;) {
        if (!has(in, pos, 3)) return std::unexpected(eod());
        // Tested before the length is read, since an empty name also starts with 00 00; only a
        // following 09 makes it the end.
        if (in[pos] == 0 && in[pos + 1] == 0 && in[pos + 2] == 9) {
            pos += 3;
            return true;
        }
        std::uint16_t len = u16(in, pos);
        pos += 2;
        auto name = PENNON_TRY(take(in, pos, len));
        auto value = PENNON_TRY(Value::parse(in, pos, depth + 1));
        out.push_back(Variable{name, std::move(value)});
    }
}

// Room reserved up front for a list whose count comes from the data: no more
// than the remaining bytes could fill, and a fixed cap, since one entry takes far
// more memory than the byte it needs at least. Longer lists grow as they are read.
std::size_t reservation(std::uint32_t count, Bytes in, std::uint64_t pos) {
    // A count of 4294967295 with 20 bytes left reserves 20 entries; with a megabyte left it
    // reserves 4096.
    std::size_t remaining = pos <= in.size() ? in.size() - pos : 0;
    return std::min<std::size_t>({count, remaining, 4096});
}

}  // namespace

Result<Value> Value::parse(Bytes in, std::uint64_t& pos) { return parse(in, pos, 1); }

Result<Value> Value::parse(Bytes in, std::uint64_t& pos, std::size_t depth) {
    // Checked before the marker is read, so a refused value consumes nothing. The outermost value
    // has depth 1, and one at exactly MAX_DEPTH is still read.
    if (depth > MAX_DEPTH || detail::free_stack() < detail::MIN_FREE_STACK)
        return std::unexpected(error::make(Kind::NestingTooDeep));
    if (!has(in, pos, 1)) return std::unexpected(eod());
    std::uint8_t marker = in[pos++];
    switch (marker) {
        case 0x00: {
            if (!has(in, pos, 8)) return std::unexpected(eod());
            // The high word comes first: 3F F0 and six zero bytes give 1.0.
            std::uint64_t bits = (std::uint64_t{u32(in, pos)} << 32) | u32(in, pos + 4);
            pos += 8;
            return Value{Number{std::bit_cast<double>(bits)}};
        }
        case 0x01:
            if (!has(in, pos, 1)) return std::unexpected(eod());
            return Value{Boolean{in[pos++] != 0}};
        case 0x02:
        case 0x04: {
            if (!has(in, pos, 2)) return std::unexpected(eod());
            std::uint16_t len = u16(in, pos);
            pos += 2;
            auto bytes = PENNON_TRY(take(in, pos, len));
            return marker == 0x02 ? Value{String{bytes}} : Value{MovieClip{bytes}};
        }
        case 0x03: {
            Object o;
            PENNON_TRY_VOID(variables(in, pos, depth, o.variables));
            return Value{std::move(o)};
        }
        case 0x05: return Value{Null{}};
        case 0x06: return Value{Undefined{}};
        case 0x07: {
            if (!has(in, pos, 2)) return std::unexpected(eod());
            std::uint16_t r = u16(in, pos);
            pos += 2;
            return Value{Reference{r}};
        }
        case 0x08: {
            if (!has(in, pos, 4)) return std::unexpected(eod());
            std::uint32_t count = u32(in, pos);
            pos += 4;
            EcmaArray a;
            // The count only sizes the reservation; the end marker decides how many variables
            // there are, so a wrong count doesn't change the result.
            a.variables.reserve(reservation(count, in, pos));
            PENNON_TRY_VOID(variables(in, pos, depth, a.variables));
            return Value{std::move(a)};
        }
        case 0x0A: {
            if (!has(in, pos, 4)) return std::unexpected(eod());
            std::uint32_t count = u32(in, pos);
            pos += 4;
            StrictArray a;
            a.values.reserve(reservation(count, in, pos));
            // Here the count rules, as no end marker follows the values.
            for (std::uint32_t i = 0; i < count; ++i) {
                auto v = PENNON_TRY(parse(in, pos, depth + 1));
                a.values.push_back(std::move(v));
            }
            return Value{std::move(a)};
        }
        case 0x0B: {
            if (!has(in, pos, 10)) return std::unexpected(eod());
            std::uint64_t bits = (std::uint64_t{u32(in, pos)} << 32) | u32(in, pos + 4);
            // Signed, so FF C4 reads as -60.
            auto offset = static_cast<std::int16_t>(u16(in, pos + 8));
            pos += 10;
            return Value{Date{std::bit_cast<double>(bits), offset}};
        }
        case 0x0C: {
            if (!has(in, pos, 4)) return std::unexpected(eod());
            std::uint32_t len = u32(in, pos);
            pos += 4;
            auto bytes = PENNON_TRY(take(in, pos, len));
            return Value{LongString{bytes}};
        }
        default: return std::unexpected(error::make(Kind::UnknownValueType));
    }
}

Result<ScriptData> ScriptData::parse(Bytes in, std::uint64_t& pos, std::uint32_t s) {
    std::uint64_t q = pos;
    if (!has(in, q, 1)) return std::unexpected(eod());
    // The values are read within the tag's own data, once it has all arrived:
    // running past its end is bad content, not a wait for more.
    if (!has(in, q, s)) return std::unexpected(eod());
    // Cut from the start of the input, so positions mean the same in both: q = 100 and s = 20 give
    // the first 120 bytes. A size of 0 still keeps the marker byte.
    Bytes tag = in.first(static_cast<std::size_t>(q + std::max<std::uint32_t>(s, 1)));
    pos = q + 1;  // the first name's string marker, not read
    ScriptData data;
    auto bad = [](error::Error e) {
        // The whole tag is present by now, so running out of data is final; other kinds pass
        // unchanged.
        return std::unexpected(e.kind == Kind::EndOfData ? error::make(Kind::ShortScriptBlock) : e);
    };
    // The end marker may be missing: using up the tag's size ends the list too. Sizes 0 and 1 give
    // no variables.
    while (pos - q < s) {
        if (!has(tag, pos, 3)) return bad(eod());
        if (tag[pos] == 0 && tag[pos + 1] == 0 && tag[pos + 2] == 9) {
            pos += 3;
            break;
        }
        std::uint16_t len = u16(tag, pos);
        pos += 2;
        auto name = take(tag, pos, len);
        if (!name) return bad(name.error());
        auto value = Value::parse(tag, pos, 1);
        if (!value) return bad(value.error());
        data.variables.push_back(Variable{*name, std::move(*value)});
    }
    return data;
}

}  // namespace flv_reader::script
