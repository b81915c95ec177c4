/*
 * Turns a tree of values into AMF3 bytes appended to a caller's buffer. write_value dispatches on
 * the kind through Writer, and containers call back into write_value for their children, so output
 * is depth first. Strings, traits and objects each have a table whose positions are the reference
 * numbers, so a container has to take its slot before any child is written. Dates, byte arrays,
 * vectors and dictionaries look for an equal earlier value first; arrays and objects are shared
 * only through an Amf3ObjectReference carrying a recorded id. A refusal can leave partial bytes
 * and table entries behind.
 */
#include "lso/amf3/write.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <string_view>
#include <unordered_set>

#include <fmt/format.h>

#include "base/try.hpp"
#include "lso/detail.hpp"

namespace lso_codec::amf3 {

using namespace detail;

namespace {

constexpr std::int32_t MIN_INT = -(1 << 28);
constexpr std::int32_t MAX_INT = (1 << 28) - 1;

Error too_large(std::size_t n) {
    return refused(fmt::format("{} is too large for an AMF3 length or index (at most {})", n, MAX_HEADER_VALUE));
}

}  // namespace

namespace {

// The U29 bytes of a 29-bit pattern.
void put_u29(Buffer& buf, std::uint32_t n) {
    // The cast keeps the low eight bits, so shifted values may still hold higher ones. A set 0x80
    // announces another byte: 300 becomes (300 >> 7) | 0x80 = 0x82, then 300 & 0x7F = 0x2C.
    auto b = [&](std::uint32_t x) { buf.push_back(static_cast<std::uint8_t>(x)); };
    if (n < 0x80) {
        b(n);
    } else if (n < 0x4000) {
        b((n >> 7) | 0x80);
        b(n & 0x7F);
    } else if (n < 0x200000) {
        b((n >> 14) | 0x80);
        b((n >> 7) | 0x80);
        b(n & 0x7F);
    } else {
        // The fourth byte carries eight bits and no continuation flag, hence shifts of 22, 15 and
        // 8 rather than 21, 14 and 7.
        b(((n >> 22) & 0x7F) | 0x80);
        b((n >> 15) | 0x80);
        b((n >> 8) | 0x80);
        b(n & 0xFF);
    }
}

}  // namespace

Written AMF3Encoder::write_int(Buffer& buf, std::int32_t v) {
    if (v < MIN_INT || v > MAX_INT) return std::unexpected(refused(fmt::format("{} does not fit an AMF3 integer", v)));
    // The mask leaves a 29-bit two's complement pattern: -1 becomes 0x1FFFFFFF, written FF FF FF
    // FF. Every negative number takes four bytes.
    put_u29(buf, static_cast<std::uint32_t>(v) & 0x1FFFFFFFu);
    return {};
}

Written AMF3Encoder::write_header(Buffer& buf, std::size_t count) {
    if (count > MAX_HEADER_VALUE) return std::unexpected(too_large(count));
    // Bit 0 set means inline content follows, so a count of 5 becomes 11. The largest count, 2^28
    // - 1, just fits as 2^29 - 1.
    put_u29(buf, static_cast<std::uint32_t>((count << 1) | 1));
    return {};
}

Written AMF3Encoder::write_index(Buffer& buf, std::uint8_t marker, std::size_t index) {
    // Checked before the marker is pushed, so a refused index adds nothing to the buffer. Below,
    // the shift leaves bit 0 clear, which marks a reference: index 3 is written as 6.
    if (index > MAX_HEADER_VALUE) return std::unexpected(too_large(index));
    buf.push_back(marker);
    put_u29(buf, static_cast<std::uint32_t>(index << 1));
    return {};
}

Written AMF3Encoder::write_byte_string(Buffer& buf, std::string_view bytes) {
    // The empty string is written inline each time and takes no table slot; giving it one would
    // shift every later string index against the reader's.
    if (bytes.empty()) {
        buf.push_back(0x01);
        return {};
    }
    // A repeat costs only its index: the first "abc" is 07 61 62 63, and if that took slot 0, the
    // next is the single byte 00.
    if (auto found = string_index_.find(bytes); found != string_index_.end()) {
        if (found->second > MAX_HEADER_VALUE) return std::unexpected(too_large(found->second));
        put_u29(buf, static_cast<std::uint32_t>(found->second << 1));
        return {};
    }
    PENNON_TRY_VOID(write_header(buf, bytes.size()));
    // Added after the header succeeds, so a string of refused length takes no slot. The index key
    // views the stored entry's text, not the caller's bytes, and so depends on that text staying
    // in place while the table grows.
    string_reference_table.emplace_back(bytes);
    string_index_.emplace(string_reference_table.back().view(), string_reference_table.size() - 1);
    put_bytes(buf, bytes);
    return {};
}

// Takes the next object index. Each inline value the reader numbers needs exactly one call, before
// its children; a missed or extra one would shift all later references.
std::size_t AMF3Encoder::enter(const Value& value) {
    object_reference_table.push_back(value);
    return object_reference_table.size() - 1;
}

namespace {

std::size_t mix(std::size_t h, std::size_t v) { return h ^ (v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2)); }

// Hashes raw memory, which suits integers, where equal elements have equal bytes. Doubles are
// hashed one by one in equality_hash, since 0 and -0 are equal but differ in their bits.
template <class T>
std::size_t hash_bytes(const std::vector<T>& v) {
    return std::hash<std::string_view>{}(
        std::string_view(reinterpret_cast<const char*>(v.data()), v.size() * sizeof(T)));
}

// A hash of the kinds written by equality: equal values hash alike. None for a
// value equal to nothing, itself included (a NaN time or element).
std::optional<std::size_t> equality_hash(const Value& value) {
    std::size_t h = value.kind.index();
    if (auto* d = value.get<val::Date>()) {
        if (std::isnan(d->time)) return std::nullopt;
        return mix(mix(h, std::hash<double>{}(d->time)), d->time_zone ? *d->time_zone + 1u : 0u);
    }
    if (auto* b = value.get<val::ByteArray>()) return mix(h, hash_bytes(b->bytes));
    if (auto* v = value.get<val::VectorInt>()) return mix(mix(h, hash_bytes(v->values)), v->fixed_length);
    if (auto* v = value.get<val::VectorUInt>()) return mix(mix(h, hash_bytes(v->values)), v->fixed_length);
    if (auto* v = value.get<val::VectorDouble>()) {
        for (double x : v->values) {
            if (std::isnan(x)) return std::nullopt;
            h = mix(h, std::hash<double>{}(x));  // -0 and 0 alike
        }
        return mix(h, v->fixed_length);
    }
    // Only the id and size are hashed, which avoids a walk through the members. Equal values still
    // hash alike, because equal_for_reference demands the same id and size before it compares the
    // rest.
    if (auto* v = value.get<val::VectorObject>()) return mix(mix(h, v->id.value), v->values.size());
    if (auto* d = value.get<val::Dictionary>()) return mix(mix(h, d->id.value), d->entries.size());
    return mix(h, 0);
}

bool same_shared(const Shared& a, const Shared& b) { return a == b || equal(a, b); }

// Value equality, where a member shared by both counts as equal without a
// walk through it: a value met again through shared members is compared in
// one step, not once per path to it.
bool equal_for_reference(const Value& a, const Value& b) {
    auto* va = a.get<val::VectorObject>();
    auto* vb = b.get<val::VectorObject>();
    if (va && vb) {
        if (va->id != vb->id || va->type_name != vb->type_name || va->fixed_length != vb->fixed_length ||
            va->values.size() != vb->values.size())
            return false;
        for (std::size_t i = 0; i < va->values.size(); ++i)
            if (!same_shared(va->values[i], vb->values[i])) return false;
        return true;
    }
    auto* da = a.get<val::Dictionary>();
    auto* db = b.get<val::Dictionary>();
    if (da && db) {
        if (da->id != db->id || da->weak_keys != db->weak_keys || da->entries.size() != db->entries.size())
            return false;
        // Pairs are compared by position, so the same pairs in another order count as a different
        // dictionary.
        for (std::size_t i = 0; i < da->entries.size(); ++i)
            if (!same_shared(da->entries[i].first, db->entries[i].first) ||
                !same_shared(da->entries[i].second, db->entries[i].second))
                return false;
        return true;
    }
    return a == b;
}

}  // namespace

// Writes the marker in both outcomes. On true the value is finished, as marker and index; on false
// it has taken a slot and the caller still has to write its header and body. A value without a
// hash, such as a NaN date, is never matched but takes a slot all the same, which keeps later
// indices right.
std::expected<bool, Error> AMF3Encoder::reuse_equal(Buffer& buf, std::uint8_t marker, const Value& value, ObjectId id) {
    const auto hash = equality_hash(value);
    if (hash) {
        // Entries of one hash differ from each other, so at most one is equal.
        std::optional<std::size_t> found;
        auto [from, to] = equal_index_.equal_range(*hash);
        for (auto it = from; it != to && !found; ++it)
            if (equal_for_reference(object_reference_table[it->second], value)) found = it->second;
        if (found) {
            if (id != ObjectId::INVALID) record(id, marker, *found);
            PENNON_TRY_VOID(write_index(buf, marker, *found));
            return true;
        }
    }
    std::size_t k = enter(value);
    // The hash and the id are both recorded before the body is written, so a child can already
    // refer back to its container.
    if (hash) equal_index_.emplace(*hash, k);
    if (id != ObjectId::INVALID) record(id, marker, k);
    buf.push_back(marker);
    return false;
}

struct AMF3Encoder::Writer {
    AMF3Encoder& e;
    Buffer& buf;
    const Value& value;

    // The reference to an equal value written before, or else what `body` writes.
    template <class Body>
    Written or_reference(std::uint8_t marker, ObjectId id, Body body) {
        auto reused = PENNON_TRY(e.reuse_equal(buf, marker, value, id));
        if (reused) return {};
        return body();
    }

    Written operator()(const val::Number& v) {
        buf.push_back(0x05);
        putf64(buf, v.value);
        return {};
    }
    Written operator()(const val::Bool& v) {
        buf.push_back(v.value ? 0x03 : 0x02);
        return {};
    }
    Written operator()(const val::String& v) {
        buf.push_back(0x06);
        return e.write_byte_string(buf, v.value);
    }
    Written operator()(const val::Object& v) {
        return e.write_object_element(buf, value, v.id, v.elements, nullptr, v.class_def);
    }
    Written operator()(const val::Null&) {
        buf.push_back(0x01);
        return {};
    }
    Written operator()(const val::Undefined&) {
        buf.push_back(0x00);
        return {};
    }
    Written operator()(const val::ECMAArray& v) {
        // There is no search for an equal array here. Recording the id before the members lets a
        // reference inside the array point at the array itself.
        e.record(v.id, 0x09, e.enter(value));
        buf.push_back(0x09);
        // The header counts the dense part alone; an empty key closes the named part. With a =
        // true and two dense nulls, and "a" new to the string table, the bytes are 09 05, 03 61
        // 03, 01, 01 01.
        PENNON_TRY_VOID(e.write_header(buf, v.dense.size()));
        for (const Element& el : v.associative) {
            // An empty key would read back as the end of the named part.
            if (el.name.empty()) return std::unexpected(refused("an empty array key has no AMF3 form"));
            PENNON_TRY_VOID(e.write_byte_string(buf, el.name));
            PENNON_TRY_VOID(e.write_value(buf, *el.value));
        }
        buf.push_back(0x01);
        for (const Shared& d : v.dense) PENNON_TRY_VOID(e.write_value(buf, *d));
        return {};
    }
    Written operator()(const val::StrictArray& v) {
        e.record(v.id, 0x09, e.enter(value));
        buf.push_back(0x09);
        PENNON_TRY_VOID(e.write_header(buf, v.values.size()));
        // The named part is empty, so its closing key comes at once: an empty array is 09 01 01.
        buf.push_back(0x01);
        for (const Shared& d : v.values) PENNON_TRY_VOID(e.write_value(buf, *d));
        return {};
    }
    Written operator()(const val::Date& v) {
        return or_reference(0x08, ObjectId::INVALID, [&]() -> Written {
            // The header of an inline date is just the flag, as there is no length. The time zone
            // is not written, since AMF3 dates carry none.
            buf.push_back(0x01);
            putf64(buf, v.time);
            return {};
        });
    }
    Written operator()(const val::Unsupported&) {
        buf.push_back(0x00);
        return {};
    }
    Written operator()(const val::XML& v) {
        // XML takes a slot although no id is recorded for it, because the reader numbers it too.
        // Its text bypasses the string table.
        e.enter(value);
        buf.push_back(v.is_e4x ? 0x0B : 0x07);
        PENNON_TRY_VOID(e.write_header(buf, v.content.size()));
        put_bytes(buf, v.content);
        return {};
    }
    Written operator()(const val::AMF3& v) { return e.write_value(buf, *v.value); }
    Written operator()(const val::Integer& v) {
        // Outside the 29-bit range an integer travels as a number.
        if (v.value < MIN_INT || v.value > MAX_INT) {
            buf.push_back(0x05);
            putf64(buf, static_cast<double>(v.value));
            return {};
        }
        buf.push_back(0x04);
        return write_int(buf, v.value);
    }
    Written operator()(const val::ByteArray& v) {
        return or_reference(0x0C, ObjectId::INVALID, [&]() -> Written {
            PENNON_TRY_VOID(e.write_header(buf, v.bytes.size()));
            buf.insert(buf.end(), v.bytes.begin(), v.bytes.end());
            return {};
        });
    }
    // Elements are written bare, without markers, after the fixed-length flag: two ints in a fixed
    // vector give 0D 05 01 and then eight bytes.
    template <class Vec, class Put>
    Written numeric(std::uint8_t marker, const Vec& v, Put put) {
        return or_reference(marker, ObjectId::INVALID, [&]() -> Written {
            PENNON_TRY_VOID(e.write_header(buf, v.values.size()));
            buf.push_back(v.fixed_length ? 1 : 0);
            for (auto x : v.values) put(x);
            return {};
        });
    }
    Written operator()(const val::VectorInt& v) {
        return numeric(0x0D, v, [&](std::int32_t x) { put32(buf, static_cast<std::uint32_t>(x)); });
    }
    Written operator()(const val::VectorUInt& v) {
        return numeric(0x0E, v, [&](std::uint32_t x) { put32(buf, x); });
    }
    Written operator()(const val::VectorDouble& v) {
        return numeric(0x0F, v, [&](double x) { putf64(buf, x); });
    }
    Written operator()(const val::VectorObject& v) {
        return or_reference(0x10, v.id, [&]() -> Written {
            PENNON_TRY_VOID(e.write_header(buf, v.values.size()));
            buf.push_back(v.fixed_length ? 1 : 0);
            PENNON_TRY_VOID(e.write_byte_string(buf, v.type_name));
            for (const Shared& x : v.values) PENNON_TRY_VOID(e.write_value(buf, *x));
            return {};
        });
    }
    Written operator()(const val::Dictionary& v) {
        return or_reference(0x11, v.id, [&]() -> Written {
            // The count is in pairs, not values: two entries give header 5 and then four values,
            // each key directly before its value.
            PENNON_TRY_VOID(e.write_header(buf, v.entries.size()));
            buf.push_back(v.weak_keys ? 1 : 0);
            for (const auto& [k, x] : v.entries) {
                PENNON_TRY_VOID(e.write_value(buf, *k));
                PENNON_TRY_VOID(e.write_value(buf, *x));
            }
            return {};
        });
    }
    Written operator()(const val::Custom& v) {
        return e.write_object_element(buf, value, std::nullopt, v.standard_elements, &v.custom_elements, v.class_def);
    }
    Written operator()(const val::Reference&) {
        return std::unexpected(refused("not implemented", IoErrorKind::Unsupported));
    }
    Written operator()(const val::Amf3ObjectReference& v) {
        // Only ids recorded earlier in the output resolve, containers still being written
        // included; a forward reference is refused. The recorded marker is repeated before the
        // index, so a dictionary is referred to with 0x11.
        auto found = e.object_reference_map.find(v.id);
        if (found == e.object_reference_map.end())
            return std::unexpected(refused("Invalid reference", IoErrorKind::InvalidData));
        return e.write_index(buf, found->second.first, found->second.second);
    }
};

Written AMF3Encoder::write_value(Buffer& buf, const Value& value) {
    return std::visit(Writer{*this, buf, value}, value.kind);
}

Written AMF3Encoder::write_object_element(Buffer& buf, const Value& value, std::optional<ObjectId> id,
                                          const std::vector<Element>& elements, const std::vector<Element>* custom,
                                          const ClassDefPtr& class_def) {
    record(id.value_or(ObjectId::INVALID), 0x0A, enter(value));
    buf.push_back(0x0A);
    static const ClassDefinition plain{SharedStr("Object"), {}, {}};
    // Bound to class_def or the static, not to the table's copy: writing members can add traits
    // and move the table's entries while def is still in use.
    const ClassDefinition& def = class_def ? *class_def : plain;
    auto known = std::find(trait_reference_table.begin(), trait_reference_table.end(), def);
    if (known != trait_reference_table.end()) {
        std::size_t k = static_cast<std::size_t>(known - trait_reference_table.begin());
        if (k > (MAX_HEADER_VALUE >> 1)) return std::unexpected(too_large(k));
        // Low bits 01 mean an inline object with a known trait, so trait index 2 gives 9. The
        // two-bit shift is why the limit is half the usual one.
        put_u29(buf, static_cast<std::uint32_t>((k << 2) | 1));
    } else {
        std::size_t sealed = def.static_properties.size();
        if (sealed > (MAX_HEADER_VALUE >> 3)) return std::unexpected(too_large(sealed));
        // From bit 0 up: inline object, inline trait, external, dynamic, then the sealed count. A
        // dynamic class with two sealed names gives (2 << 4) | 8 | 3 = 43, the byte 2B. Four flag
        // bits leave 25 for the count, hence the limit above.
        std::uint32_t header = static_cast<std::uint32_t>(sealed << 4) | 0b11;
        if (def.attributes.has(Attribute::Dynamic)) header |= 0b1000;
        if (def.attributes.has(Attribute::External)) header |= 0b100;
        trait_reference_table.push_back(def);
        put_u29(buf, header);
        PENNON_TRY_VOID(write_byte_string(buf, def.name));
        for (const SharedStr& name : def.static_properties) PENNON_TRY_VOID(write_byte_string(buf, name));
    }
    if (def.attributes.has(Attribute::External)) {
        auto found = external_encoders.find(def.name.view());
        if (found == external_encoders.end() || !found->second)
            return std::unexpected(refused("not implemented", IoErrorKind::Unsupported));
        static const std::vector<Element> none;
        // The callback writes the whole external body. A plain Object value has no custom
        // elements, so it gets an empty list.
        return found->second(buf, custom ? *custom : none);
    }
    std::unordered_set<std::string_view> sealed_names;
    for (const SharedStr& name : def.static_properties) sealed_names.insert(name.view());
    std::size_t sealed_written = 0;
    for (const Element& el : elements) {
        // Sealed values go out without names, in the order of `elements`, so that order has to
        // follow static_properties for each value to land under its own name.
        if (!sealed_names.contains(el.name.view())) continue;
        PENNON_TRY_VOID(write_value(buf, *el.value));
        ++sealed_written;
    }
    // The reader takes exactly one value per sealed name; anything else would shift every later value.
    if (sealed_written != def.static_properties.size())
        return std::unexpected(refused(fmt::format("an object of class \"{}\" has {} sealed values for {} sealed names",
                                                   def.name.view(), sealed_written, def.static_properties.size())));
    if (def.attributes.has(Attribute::Dynamic)) {
        for (const Element& el : elements) {
            if (sealed_names.contains(el.name.view())) continue;
            if (el.name.empty()) return std::unexpected(refused("an empty member name has no AMF3 form"));
            PENNON_TRY_VOID(write_byte_string(buf, el.name));
            PENNON_TRY_VOID(write_value(buf, *el.value));
        }
        // The empty name ends the pairs, and is needed even when no dynamic member was written.
        buf.push_back(0x01);
    }
    return {};
}

}  // namespace lso_codec::amf3
