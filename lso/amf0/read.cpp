/*
 * Turns AMF0 bytes into a tree of shared values. The parsers take the unread bytes and return what
 * is left together with their result, so a caller moves its own span on after each step and leaves
 * at the first error. parse_single_element reads a marker, takes a position in cache and hands the
 * body to parse_value, which comes back to it for nested values. Positions follow the order in
 * which values start, so one decoder has to read a document from front to back. References are
 * kept as numbers and not looked up here.
 */
#include "lso/amf0/read.hpp"

#include <algorithm>

#include "base/try.hpp"
#include "lso/detail.hpp"
#include "wstr/utf8_check.hpp"

namespace lso_codec::amf0 {

using namespace detail;

namespace {

// The length is compared with what is left before first() takes it, since a span must not be cut
// past its end. Errors carry the bytes after the length field.
Parsed<SharedStr> text_of(Bytes in, std::size_t len) {
    if (in.size() < len) return std::unexpected(garbled(in, ParseErrorKind::Eof));
    std::string_view text = chars(in.first(len));
    if (!pennon_wstr::is_valid_utf8(text)) return std::unexpected(garbled(in, ParseErrorKind::Conversion));
    return std::pair{in.subspan(len), SharedStr(text)};
}

}  // namespace

Parsed<SharedStr> parse_string(Bytes in) {
    if (in.size() < 2) return std::unexpected(garbled(in, ParseErrorKind::Eof));
    return text_of(in.subspan(2), be16(in.data()));
}

Parsed<SharedStr> parse_long_string_internal(Bytes in) {
    if (in.size() < 4) return std::unexpected(garbled(in, ParseErrorKind::Eof));
    return text_of(in.subspan(4), be32(in.data()));
}

Parsed<Shared> AMF0Decoder::parse_single_element(Bytes in) {
    if (in.empty()) return std::unexpected(garbled(in, ParseErrorKind::Eof));
    DepthGuard guard(depth_);
    if (guard.too_deep()) return std::unexpected(garbled(in, ParseErrorKind::TooDeep));
    // The position is taken before the body is read, so a container comes before its members: in a
    // fresh decoder an object holding one number gets 0 and the number gets 1. Values other than
    // containers leave the placeholder there, so the numbering still counts them. An index is kept
    // because nested values can make the vector reallocate.
    std::size_t slot = cache.size();
    cache.push_back(placeholder_);
    std::uint8_t marker = in[0];
    Shared value = PENNON_TRY(advance(in, parse_value(marker, in.subspan(1))));
    if (marker == 0x03 || marker == 0x08 || marker == 0x0A || marker == 0x10) cache[slot] = value;
    return std::pair{in, std::move(value)};
}

Parsed<Shared> AMF0Decoder::parse_value(std::uint8_t marker, Bytes in) {
    switch (marker) {
        case 0x00:
            if (in.size() < 8) return std::unexpected(garbled(in, ParseErrorKind::Eof));
            return std::pair{in.subspan(8), make(val::Number{f64(in.data())})};
        case 0x01:
            if (in.empty()) return std::unexpected(garbled(in, ParseErrorKind::Eof));
            return std::pair{in.subspan(1), make(val::Bool{in[0] != 0})};
        case 0x02: {
            SharedStr s = PENNON_TRY(advance(in, parse_string(in)));
            return std::pair{in, make(val::String{std::move(s)})};
        }
        case 0x03: {
            std::vector<Element> elements = PENNON_TRY(advance(in, parse_array_element(in)));
            return std::pair{in, make(val::Object{ObjectId::INVALID, std::move(elements), nullptr})};
        }
        case 0x05: return std::pair{in, make(val::Null{})};
        case 0x06: return std::pair{in, make(val::Undefined{})};
        case 0x07:
            if (in.size() < 2) return std::unexpected(garbled(in, ParseErrorKind::Eof));
            return std::pair{in.subspan(2), make(val::Reference{Reference{be16(in.data())}})};
        case 0x08: {
            if (in.size() < 4) return std::unexpected(garbled(in, ParseErrorKind::Eof));
            // The declared length is stored with the value and plays no part in the reading: the
            // members run up to the end marker.
            std::uint32_t length = be32(in.data());
            in = in.subspan(4);
            std::vector<Element> elements = PENNON_TRY(advance(in, parse_array_element(in)));
            return std::pair{in, make(val::ECMAArray{ObjectId::INVALID, {}, std::move(elements), length})};
        }
        case 0x0A: return parse_element_strict_array(in);
        case 0x0B: {
            if (in.size() < 10) return std::unexpected(garbled(in, ParseErrorKind::Eof));
            return std::pair{in.subspan(10), make(val::Date{f64(in.data()), be16(in.data() + 8)})};
        }
        case 0x0C: {
            SharedStr s = PENNON_TRY(advance(in, parse_long_string_internal(in)));
            return std::pair{in, make(val::String{std::move(s)})};
        }
        case 0x0D: return std::pair{in, make(val::Unsupported{})};
        case 0x0F: {
            SharedStr s = PENNON_TRY(advance(in, parse_long_string_internal(in)));
            return std::pair{in, make(val::XML{std::move(s), true})};
        }
        case 0x10: {
            SharedStr name = PENNON_TRY(advance(in, parse_string(in)));
            std::vector<Element> elements = PENNON_TRY(advance(in, parse_array_element(in)));
            auto def = std::make_shared<const ClassDefinition>(ClassDefinition{std::move(name), {}, {}});
            return std::pair{in, make(val::Object{ObjectId::INVALID, std::move(elements), std::move(def)})};
        }
        case 0x11: {
            // The embedded reader continues the nesting count of this document.
            amf3.depth = depth_;
            // The result is held back from PENNON_TRY_VOID until the depth is 0 again, so that the
            // error path resets it too. The tables inside amf3 stay for the next AMF3 value of the
            // document.
            auto r = amf3.parse_single_element(in);
            amf3.depth = 0;
            PENNON_TRY_VOID(r);
            return std::pair{r->first, make(val::AMF3{std::move(r->second)})};
        }
        case 0x04:
        case 0x09:
        case 0x0E: return std::unexpected(Error{err::UnsupportedType{marker}});
        // An unknown marker gives Unsupported with nothing read past it, where the markers just
        // above stop the parse.
        default: return std::pair{in, make(val::Unsupported{})};
    }
}

Parsed<Shared> AMF0Decoder::parse_element_strict_array(Bytes in) {
    if (in.size() < 4) return std::unexpected(garbled(in, ParseErrorKind::Eof));
    std::size_t count = be32(in.data());
    in = in.subspan(4);
    // An element takes at least its marker byte, so a count above the bytes left cannot be met:
    // 1000 elements with 12 bytes left end here, before any allocation.
    if (count > in.size()) return std::unexpected(garbled(in, ParseErrorKind::TooLarge));
    std::vector<Shared> values;
    values.reserve(std::min<std::size_t>(count, 8192));
    for (std::size_t i = 0; i < count; ++i) {
        Shared value = PENNON_TRY(advance(in, parse_single_element(in)));
        values.push_back(std::move(value));
    }
    return std::pair{in, make(val::StrictArray{ObjectId::INVALID, std::move(values)})};
}

Parsed<Element> AMF0Decoder::parse_element(Bytes in) {
    SharedStr name = PENNON_TRY(advance(in, parse_string(in)));
    Shared value = PENNON_TRY(advance(in, parse_single_element(in)));
    return std::pair{in, Element{std::move(name), std::move(value)}};
}

Parsed<std::vector<Element>> AMF0Decoder::parse_array_element(Bytes in) {
    std::vector<Element> elements;
    for (;;) {
        Bytes at_name = in;
        SharedStr name = PENNON_TRY(advance(in, parse_string(in)));
        if (in.empty()) return std::unexpected(garbled(in, ParseErrorKind::Eof));
        // The name is read ahead only to reach the byte behind it; a 0x09 there ends the list. The
        // bytes 00 00 09 end it, while 00 01 61 05 is a member "a" holding null, which
        // parse_element reads again from at_name.
        if (in[0] == 0x09) return std::pair{in.subspan(1), std::move(elements)};
        in = at_name;
        Element element = PENNON_TRY(advance(in, parse_element(in)));
        elements.push_back(std::move(element));
    }
}

std::optional<Reference> AMF0Decoder::as_reference(const std::vector<Shared>& table, const Shared& value) {
    if (!value) return std::nullopt;
    // Positions 0 to 65535 fit the 16-bit number, so the search stops there. If the pointer is in
    // the table more than once, the first position is given.
    std::size_t limit = std::min<std::size_t>(table.size(), 65536);
    for (std::size_t i = 0; i < limit; ++i)
        if (table[i] == value) return Reference{static_cast<std::uint16_t>(i)};
    return std::nullopt;
}

}  // namespace lso_codec::amf0
