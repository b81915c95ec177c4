/*
 * Turns AMF3 bytes into shared values, keeping tables of strings, objects and traits that later
 * bytes refer to by index. parse_single_element reads a marker and parse_value sends it to the
 * parser for that type, which calls back for nested values. Parsers of object table types place an
 * entry before they read the contents and overwrite it once done, so indexes follow the order in
 * which values start. The tables last as long as the decoder, so the values of one document must
 * go through one decoder in order. After an error the entries made so far remain.
 */
#include "lso/amf3/read.hpp"

#include <algorithm>

#include "lso/detail.hpp"
#include "wstr/utf8_check.hpp"

namespace lso_codec::amf3 {

using namespace detail;

namespace {

// Caps a first reservation at 64 KiB worth of elements, so that a count from the input cannot by
// itself ask for much memory. A count of 1000000 with 4-byte elements reserves 16384; the vector
// grows past that as elements arrive.
constexpr std::size_t cap_for(std::size_t count, std::size_t element_size) {
    return std::min(count, std::size_t{65536} / element_size);
}

}  // namespace

// The first three bytes give seven bits each and go on while the high bit is set; a fourth gives
// all eight, for 29 bits in total. The bytes 81 00 are read as 1, then 1 * 128 + 0 = 128. The
// result is unsigned; the integer case in parse_value adds the sign.
Parsed<std::uint32_t> read_int(Bytes input) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) {
        if (input.size() <= i) return std::unexpected(garbled(input, ParseErrorKind::Eof));
        std::uint8_t b = input[i];
        if (i == 3) return std::pair{input.subspan(4), (v << 8) | b};
        v = (v << 7) | (b & 0x7F);
        if (!(b & 0x80)) return std::pair{input.subspan(i + 1), v};
    }
    return std::pair{input, v};  // not reached
}

// The low bit of the header tells new bytes from a reference, and the rest is a length or an
// index: 07 is followed by three new bytes, 02 names entry 1. The empty string, 01, takes no table
// entry. Nothing is checked as UTF-8 here; the index is returned too, so that the caller can ask
// for that.
Parsed<std::pair<SharedStr, std::size_t>> AMF3Decoder::stream(Bytes in) {
    std::uint32_t header = PENNON_TRY(advance(in, read_int(in)));
    if (header & 1) {
        std::size_t len = header >> 1;
        if (len == 0) return std::pair{in, std::pair{SharedStr(), NO_ENTRY}};
        if (in.size() < len) return std::unexpected(garbled(in, ParseErrorKind::Eof));
        SharedStr s(chars(in.first(len)));
        string_reference_table.push_back(s);
        // string_valid_ runs in step with the string table, with one state for an entry: -1 not
        // checked yet, 0 not UTF-8, 1 UTF-8.
        string_valid_.push_back(-1);
        return std::pair{in.subspan(len), std::pair{s, string_reference_table.size() - 1}};
    }
    std::size_t index = header >> 1;
    if (index >= string_reference_table.size()) return std::unexpected(garbled(in, ParseErrorKind::MissingEntry));
    return std::pair{in, std::pair{string_reference_table[index], index}};
}

bool AMF3Decoder::entry_is_utf8(std::size_t index) {
    if (index == NO_ENTRY) return true;
    signed char& state = string_valid_[index];
    // The check runs when the entry is first used as text and the answer is kept, so a string
    // referred to many times is scanned once.
    if (state < 0) state = pennon_wstr::is_valid_utf8(string_reference_table[index].view()) ? 1 : 0;
    return state == 1;
}

Parsed<SharedStr> AMF3Decoder::parse_byte_stream(Bytes in) {
    auto entry = PENNON_TRY(advance(in, stream(in)));
    return std::pair{in, std::move(entry.first)};
}

Parsed<SharedStr> AMF3Decoder::parse_text(Bytes in) {
    Bytes start = in;
    auto entry = PENNON_TRY(advance(in, stream(in)));
    // The error points at the header of the string, not at the bytes behind it.
    if (!entry_is_utf8(entry.second)) return std::unexpected(garbled(start, ParseErrorKind::Conversion));
    return std::pair{in, std::move(entry.first)};
}

// The caller must have checked the index. Containers caught here come back as a reference to their
// id and not as the shared value, so one that holds itself makes no cycle of shared pointers;
// other entries are shared as they are. An array is an ECMAArray in the table while it is being
// read, so a reference from inside it gets the id, but once it has become a StrictArray later
// references share the value.
Shared AMF3Decoder::resolve(std::uint32_t index) {
    const Shared& entry = object_reference_table[index];
    if (auto* o = entry->get<val::Object>()) return make(val::Amf3ObjectReference{o->id});
    if (auto* a = entry->get<val::ECMAArray>()) return make(val::Amf3ObjectReference{a->id});
    if (auto* v = entry->get<val::VectorObject>()) return make(val::Amf3ObjectReference{v->id});
    if (auto* d = entry->get<val::Dictionary>()) return make(val::Amf3ObjectReference{d->id});
    return entry;
}

Parsed<Shared> AMF3Decoder::parse_single_element(Bytes in) {
    if (in.empty()) return std::unexpected(garbled(in, ParseErrorKind::Eof));
    // The count may start above 0: the AMF0 reader sets it to its own depth first, so nesting
    // across both formats adds up.
    DepthGuard guard(depth);
    if (guard.too_deep()) return std::unexpected(garbled(in, ParseErrorKind::TooDeep));
    return parse_value(in[0], in.subspan(1));
}

Parsed<Shared> AMF3Decoder::parse_value(std::uint8_t marker, Bytes in) {
    switch (marker) {
        case 0x00: return std::pair{in, make(val::Undefined{})};
        case 0x01: return std::pair{in, make(val::Null{})};
        case 0x02: return std::pair{in, make(val::Bool{false})};
        case 0x03: return std::pair{in, make(val::Bool{true})};
        case 0x04: {
            std::uint32_t v = PENNON_TRY(advance(in, read_int(in)));
            // Bit 28 is the sign of the 29-bit number, so 2^29 is taken off when it is set: hex
            // 1FFFFFFF becomes -1 and 10000000 becomes -268435456.
            std::int32_t i =
                (v & 0x10000000u) ? static_cast<std::int32_t>(v) - (1 << 29) : static_cast<std::int32_t>(v);
            return std::pair{in, make(val::Integer{i})};
        }
        case 0x05:
            if (in.size() < 8) return std::unexpected(garbled(in, ParseErrorKind::Eof));
            return std::pair{in.subspan(8), make(val::Number{f64(in.data())})};
        case 0x06: {
            SharedStr s = PENNON_TRY(advance(in, parse_text(in)));
            return std::pair{in, make(val::String{s})};
        }
        case 0x07: return parse_element_xml(in, false);
        case 0x08: return parse_date(in);
        case 0x09: return parse_element_array(in);
        case 0x0A: return parse_object(in);
        case 0x0B: return parse_element_xml(in, true);
        case 0x0C: return parse_byte_array(in);
        case 0x0D:
        case 0x0E:
        case 0x0F: return parse_numeric_vector(marker, in);
        case 0x10: return parse_element_object_vector(in);
        case 0x11: return parse_element_dict(in);
        default: return std::unexpected(Error{err::UnsupportedType{marker}});
    }
}

// Reads the header of a table type into a local. With the low bit clear it returns from the
// calling parser with the entry the other bits name. Past this line the value is inline, and
// header >> 1 is its length, its count or, for objects, the trait bits.
#define LSO_HEADER_OR_REFERENCE(header)                                        \
    std::uint32_t header = PENNON_TRY(advance(in, read_int(in)));              \
    if (!(header & 1)) {                                                       \
        if ((header >> 1) >= object_reference_table.size())                    \
            return std::unexpected(garbled(in, ParseErrorKind::MissingEntry)); \
        return std::pair{in, resolve(header >> 1)};                            \
    }

Parsed<Shared> AMF3Decoder::parse_element_xml(Bytes in, bool is_e4x) {
    LSO_HEADER_OR_REFERENCE(header);
    std::size_t index = object_reference_table.size();
    // The empty entry holds the index from here on. It is later overwritten through the pointer,
    // not replaced, so whoever holds the pointer sees the finished value.
    object_reference_table.push_back(make(val::XML{SharedStr(), is_e4x}));
    std::size_t len = header >> 1;
    if (in.size() < len) return std::unexpected(garbled(in, ParseErrorKind::Eof));
    std::string_view text = chars(in.first(len));
    if (!pennon_wstr::is_valid_utf8(text)) return std::unexpected(garbled(in, ParseErrorKind::Conversion));
    *object_reference_table[index] = Value{val::XML{SharedStr(text), is_e4x}};
    return std::pair{in.subspan(len), object_reference_table[index]};
}

Parsed<Shared> AMF3Decoder::parse_date(Bytes in) {
    LSO_HEADER_OR_REFERENCE(header);
    std::size_t index = object_reference_table.size();
    object_reference_table.push_back(make(val::Date{0.0, std::nullopt}));
    if (in.size() < 8) return std::unexpected(garbled(in, ParseErrorKind::Eof));
    *object_reference_table[index] = Value{val::Date{f64(in.data()), std::nullopt}};
    return std::pair{in.subspan(8), object_reference_table[index]};
}

Parsed<Shared> AMF3Decoder::parse_byte_array(Bytes in) {
    LSO_HEADER_OR_REFERENCE(header);
    std::size_t index = object_reference_table.size();
    object_reference_table.push_back(make(val::ByteArray{}));
    std::size_t len = header >> 1;
    if (in.size() < len) return std::unexpected(garbled(in, ParseErrorKind::Eof));
    *object_reference_table[index] = Value{val::ByteArray{{in.begin(), in.begin() + static_cast<std::ptrdiff_t>(len)}}};
    return std::pair{in.subspan(len), object_reference_table[index]};
}

Parsed<Shared> AMF3Decoder::parse_numeric_vector(std::uint8_t marker, Bytes in) {
    LSO_HEADER_OR_REFERENCE(header);
    std::size_t count = header >> 1;
    std::size_t index = object_reference_table.size();
    std::size_t size = marker == 0x0F ? 8 : 4;
    // The casts to Value::Kind give the branches of the conditional one common type.
    Value::Kind placeholder = marker == 0x0D   ? Value::Kind(val::VectorInt{})
                              : marker == 0x0E ? Value::Kind(val::VectorUInt{})
                                               : Value::Kind(val::VectorDouble{});
    object_reference_table.push_back(std::make_shared<Value>(Value{std::move(placeholder)}));
    // Checked without the flag byte and again after it: two doubles with 16 bytes left pass here,
    // but the flag leaves 15 and the second check reports Eof. count is below 2^28, so count *
    // size does not overflow.
    if (in.size() < count * size) return std::unexpected(garbled(in, ParseErrorKind::TooLarge));
    if (in.empty()) return std::unexpected(garbled(in, ParseErrorKind::Eof));
    bool fixed = in[0] == 1;
    in = in.subspan(1);
    if (in.size() < count * size) return std::unexpected(garbled(in, ParseErrorKind::Eof));
    Value result;
    if (marker == 0x0D) {
        val::VectorInt v{{}, fixed};
        v.values.reserve(cap_for(count, 4));
        for (std::size_t i = 0; i < count; ++i) v.values.push_back(static_cast<std::int32_t>(be32(&in[i * 4])));
        result.kind = std::move(v);
    } else if (marker == 0x0E) {
        val::VectorUInt v{{}, fixed};
        v.values.reserve(cap_for(count, 4));
        for (std::size_t i = 0; i < count; ++i) v.values.push_back(be32(&in[i * 4]));
        result.kind = std::move(v);
    } else {
        val::VectorDouble v{{}, fixed};
        v.values.reserve(cap_for(count, 8));
        for (std::size_t i = 0; i < count; ++i) v.values.push_back(f64(&in[i * 8]));
        result.kind = std::move(v);
    }
    *object_reference_table[index] = std::move(result);
    return std::pair{in.subspan(count * size), object_reference_table[index]};
}

// h is the object header without its lowest bit. Bit 0 clear means an index into the trait table;
// set, bits 1 and 2 are the external and dynamic flags and the rest counts the static names. An
// object header of hex 23 gives h = hex 11: an inline class with two static names and no flags.
Parsed<ClassDefPtr> AMF3Decoder::parse_class_def(std::uint32_t h, Bytes in) {
    if (!(h & 1)) {
        std::size_t index = h >> 1;
        if (index >= trait_reference_table.size()) return std::unexpected(garbled(in, ParseErrorKind::MissingEntry));
        return std::pair{in, trait_reference_table[index]};
    }
    auto def = std::make_shared<ClassDefinition>();
    def->name = PENNON_TRY(advance(in, parse_text(in)));
    if (h & 2) def->attributes.set(Attribute::External);
    if (h & 4) def->attributes.set(Attribute::Dynamic);
    std::size_t count = h >> 3;
    def->static_properties.reserve(cap_for(count, sizeof(SharedStr)));
    for (std::size_t i = 0; i < count; ++i) {
        SharedStr name = PENNON_TRY(advance(in, parse_text(in)));
        def->static_properties.push_back(std::move(name));
    }
    ClassDefPtr shared = std::move(def);
    // Entered only after the last name is read, so a class that breaks off gets no index.
    trait_reference_table.push_back(shared);
    return std::pair{in, shared};
}

Parsed<std::vector<Element>> AMF3Decoder::parse_object_static(Bytes in, const ClassDefinition& def) {
    std::vector<Element> elements;
    elements.reserve(cap_for(def.static_properties.size(), sizeof(Element)));
    // Static values come without names, in the order the class definition lists them.
    for (const SharedStr& name : def.static_properties) {
        Shared value = PENNON_TRY(advance(in, parse_single_element(in)));
        elements.push_back(Element{name, std::move(value)});
    }
    return std::pair{in, std::move(elements)};
}

Parsed<Shared> AMF3Decoder::parse_object(Bytes in) {
    LSO_HEADER_OR_REFERENCE(header);
    ObjectId id{++object_id};
    std::size_t index = object_reference_table.size();
    // The entry is placed ahead of the class definition and the members, so that a member can
    // refer back to its object: resolve() finds the placeholder, which already has the final id.
    object_reference_table.push_back(make(val::Object{id, {}, nullptr}));
    ClassDefPtr def = PENNON_TRY(advance(in, parse_class_def(header >> 1, in)));
    if (def->attributes.has(Attribute::External)) {
        auto found = external_decoders.find(def->name.view());
        // Without a decoder for the class there is no telling where its data ends, so it cannot be
        // skipped and the parse stops.
        if (found == external_decoders.end() || !found->second || !*found->second)
            return std::unexpected(garbled(in, ParseErrorKind::Tag));
        auto decoder = found->second;  // keep it alive while it runs
        // The decoder gets the rest of the input and this object, so nested values can go through
        // the same tables. It must return the bytes it left unread, as parsing goes on from there.
        std::vector<Element> custom = PENNON_TRY(advance(in, (*decoder)(in, *this)));
        *object_reference_table[index] = Value{val::Custom{std::move(custom), {}, def}};
        return std::pair{in, object_reference_table[index]};
    }
    std::vector<Element> elements = PENNON_TRY(advance(in, parse_object_static(in, *def)));
    if (def->attributes.has(Attribute::Dynamic)) {
        for (;;) {
            SharedStr name = PENNON_TRY(advance(in, parse_text(in)));
            // An empty name, the single byte 01, ends the dynamic members.
            if (name.empty()) break;
            Shared value = PENNON_TRY(advance(in, parse_single_element(in)));
            elements.push_back(Element{std::move(name), std::move(value)});
        }
    }
    *object_reference_table[index] = Value{val::Object{id, std::move(elements), def}};
    return std::pair{in, object_reference_table[index]};
}

Parsed<Shared> AMF3Decoder::parse_element_array(Bytes in) {
    LSO_HEADER_OR_REFERENCE(header);
    std::size_t dense_count = header >> 1;
    ObjectId id{++object_id};
    std::size_t index = object_reference_table.size();
    object_reference_table.push_back(make(val::ECMAArray{id, {}, {}, 0}));
    // A dense value takes at least its marker byte, so more values than bytes left cannot be
    // there.
    if (in.size() < dense_count) return std::unexpected(garbled(in, ParseErrorKind::TooLarge));
    std::vector<Element> associative;
    for (;;) {
        Bytes key_start = in;
        auto key = PENNON_TRY(advance(in, stream(in)));
        if (key.first.empty()) break;
        Shared value = PENNON_TRY(advance(in, parse_single_element(in)));
        // The key is checked after its value has been read, so a broken value is reported ahead of
        // a key that is not UTF-8. The position given is still that of the key.
        if (!entry_is_utf8(key.second)) return std::unexpected(garbled(key_start, ParseErrorKind::Conversion));
        associative.push_back(Element{std::move(key.first), std::move(value)});
    }
    std::vector<Shared> dense;
    dense.reserve(cap_for(dense_count, sizeof(Shared) * 2));
    for (std::size_t i = 0; i < dense_count; ++i) {
        Shared value = PENNON_TRY(advance(in, parse_single_element(in)));
        dense.push_back(std::move(value));
    }
    // Without named entries the result is a StrictArray. Otherwise length counts the named entries
    // alone: two dense and one named give 1.
    if (associative.empty()) {
        *object_reference_table[index] = Value{val::StrictArray{id, std::move(dense)}};
    } else {
        auto length = static_cast<std::uint32_t>(associative.size());
        *object_reference_table[index] = Value{val::ECMAArray{id, std::move(dense), std::move(associative), length}};
    }
    return std::pair{in, object_reference_table[index]};
}

Parsed<Shared> AMF3Decoder::parse_element_object_vector(Bytes in) {
    LSO_HEADER_OR_REFERENCE(header);
    std::size_t count = header >> 1;
    ObjectId id{++object_id};
    std::size_t index = object_reference_table.size();
    object_reference_table.push_back(make(val::VectorObject{id, {}, SharedStr(), false}));
    if (in.empty()) return std::unexpected(garbled(in, ParseErrorKind::Eof));
    bool fixed = in[0] == 1;
    in = in.subspan(1);
    SharedStr type_name = PENNON_TRY(advance(in, parse_text(in)));
    std::vector<Shared> values;
    values.reserve(cap_for(count, sizeof(Shared) * 2));
    // The count is not compared with the input beforehand; one that is too high ends in the error
    // of the first missing value.
    for (std::size_t i = 0; i < count; ++i) {
        Shared value = PENNON_TRY(advance(in, parse_single_element(in)));
        values.push_back(std::move(value));
    }
    *object_reference_table[index] = Value{val::VectorObject{id, std::move(values), std::move(type_name), fixed}};
    return std::pair{in, object_reference_table[index]};
}

Parsed<Shared> AMF3Decoder::parse_element_dict(Bytes in) {
    LSO_HEADER_OR_REFERENCE(header);
    std::size_t n = header >> 1;
    ObjectId id{++object_id};
    std::size_t index = object_reference_table.size();
    object_reference_table.push_back(make(val::Dictionary{id, {}, false}));
    if (in.empty()) return std::unexpected(garbled(in, ParseErrorKind::Eof));
    bool weak = in[0] == 1;
    in = in.subspan(1);
    // An entry is a key and a value of at least one byte each, hence twice the count.
    if (in.size() < 2 * n) return std::unexpected(garbled(in, ParseErrorKind::TooLarge));
    std::vector<std::pair<Shared, Shared>> entries;
    entries.reserve(cap_for(n, sizeof(Shared) * 4));
    for (std::size_t i = 0; i < n; ++i) {
        Shared key = PENNON_TRY(advance(in, parse_single_element(in)));
        Shared value = PENNON_TRY(advance(in, parse_single_element(in)));
        // Pairs stay in input order, and equal keys are not merged.
        entries.emplace_back(std::move(key), std::move(value));
    }
    *object_reference_table[index] = Value{val::Dictionary{id, std::move(entries), weak}};
    return std::pair{in, object_reference_table[index]};
}

// Reads one named value and no end marker; the caller decides whether more follow.
Parsed<Element> AMF3Decoder::parse_body(Bytes in) {
    SharedStr name = PENNON_TRY(advance(in, parse_text(in)));
    Shared value = PENNON_TRY(advance(in, parse_single_element(in)));
    return std::pair{in, Element{std::move(name), std::move(value)}};
}

}  // namespace lso_codec::amf3
