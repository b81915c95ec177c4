/*
 * Encodes value trees as AMF0 bytes, and builds such trees through writers that number their
 * values. write_value picks an overload of V by the kind of the value and is called again for
 * members, appending to one buffer; on a refusal the bytes appended so far stay there. On the
 * building side, opening a container takes a number and records its key, members are added to the
 * child writer, and commit hands the finished container to the parent. A parent must stay in place
 * until its children have committed, as they hold a plain pointer to it.
 */
#include "lso/amf0/write.hpp"

#include <fmt/format.h>

#include "lso/amf3/write.hpp"
#include "lso/detail.hpp"

namespace lso_codec::amf0 {

using namespace detail;

namespace {

// The size is checked before the narrowing cast and before anything is appended: 65535 bytes pass,
// 65536 do not.
Written put_name(Buffer& buf, std::string_view name, const char* what) {
    if (name.size() > 0xFFFF)
        return std::unexpected(
            refused(fmt::format("{} of {} bytes does not fit AMF0's 16-bit length", what, name.size())));
    put16(buf, static_cast<std::uint16_t>(name.size()));
    put_bytes(buf, name);
    return {};
}

Written put_long(Buffer& buf, std::string_view text, const char* what) {
    if (text.size() > 0xFFFFFFFFu)
        return std::unexpected(
            refused(fmt::format("{} of {} bytes does not fit AMF0's 32-bit length", what, text.size())));
    put32(buf, static_cast<std::uint32_t>(text.size()));
    put_bytes(buf, text);
    return {};
}

// The element values are dereferenced without a test, so a tree to be written must hold no null
// pointers.
Written put_members(Buffer& buf, const std::vector<Element>& elements, amf3::AMF3Encoder& amf3) {
    for (const Element& el : elements) {
        PENNON_TRY_VOID(put_name(buf, el.name, "a member name"));
        PENNON_TRY_VOID(write_value(buf, *el.value, amf3));
    }
    return {};
}

// An empty name followed by 0x09, the bytes 00 00 09, on which the reader's parse_array_element
// stops.
void put_end(Buffer& buf) {
    put16(buf, 0);
    put8(buf, 0x09);
}

struct V {
    Buffer& buf;
    amf3::AMF3Encoder& amf3;

    Written operator()(const val::Number& v) {
        put8(buf, 0x00);
        putf64(buf, v.value);
        return {};
    }
    Written operator()(const val::Bool& v) {
        put8(buf, 0x01);
        put8(buf, v.value ? 1 : 0);
        return {};
    }
    Written operator()(const val::String& v) {
        // Text of 65535 bytes still takes the short form and 65536 the long one with its 32-bit
        // length, so put_name cannot refuse here.
        if (v.value.size() < 65536) {
            put8(buf, 0x02);
            return put_name(buf, v.value, "a string");
        }
        put8(buf, 0x0C);
        return put_long(buf, v.value, "a string");
    }
    Written operator()(const val::Object& v) {
        // The presence of a class definition decides between the typed and the plain marker, and
        // its name is all that is written of it.
        if (v.class_def) {
            put8(buf, 0x10);
            PENNON_TRY_VOID(put_name(buf, v.class_def->name, "a class name"));
        } else {
            put8(buf, 0x03);
        }
        PENNON_TRY_VOID(put_members(buf, v.elements, amf3));
        put_end(buf);
        return {};
    }
    Written operator()(const val::Null&) {
        put8(buf, 0x05);
        return {};
    }
    Written operator()(const val::Undefined&) {
        put8(buf, 0x06);
        return {};
    }
    Written operator()(const val::ECMAArray& v) {
        put8(buf, 0x08);
        // The length goes out as stored, not recounted from the entries. Dense values are written
        // under their index as a name, so two of them become the members "0" and "1" and are read
        // back among the associative ones.
        put32(buf, v.length);
        for (std::size_t i = 0; i < v.dense.size(); ++i) {
            PENNON_TRY_VOID(put_name(buf, fmt::format("{}", i), "an index"));
            PENNON_TRY_VOID(write_value(buf, *v.dense[i], amf3));
        }
        PENNON_TRY_VOID(put_members(buf, v.associative, amf3));
        put_end(buf);
        return {};
    }
    Written operator()(const val::StrictArray& v) {
        if (v.values.size() > 0xFFFFFFFFu)
            return std::unexpected(refused("a strict array of more than 4294967295 values has no AMF0 form"));
        put8(buf, 0x0A);
        put32(buf, static_cast<std::uint32_t>(v.values.size()));
        for (const Shared& x : v.values) PENNON_TRY_VOID(write_value(buf, *x, amf3));
        return {};
    }
    Written operator()(const val::Date& v) {
        put8(buf, 0x0B);
        putf64(buf, v.time);
        put16(buf, v.time_zone.value_or(0));
        return {};
    }
    Written operator()(const val::XML& v) {
        put8(buf, 0x0F);
        return put_long(buf, v.content, "an XML text");
    }
    Written operator()(const val::AMF3& v) {
        put8(buf, 0x11);
        return amf3.write_value(buf, *v.value);
    }
    Written operator()(const val::Reference& v) {
        put8(buf, 0x07);
        put16(buf, v.value.value);
        return {};
    }
    // Kinds without an overload above, such as the AMF3 vectors and dictionaries, end up here,
    // because a non-template overload wins when both match. They are reduced to the Unsupported
    // marker, with their contents left out.
    template <class Other>
    Written operator()(const Other&) {
        put8(buf, 0x0D);
        return {};
    }
};

}  // namespace

Written write_value(Buffer& buf, const Value& value, amf3::AMF3Encoder& amf3) {
    return std::visit(V{buf, amf3}, value.kind);
}

Written write_value(Buffer& buf, const Value& value) {
    amf3::AMF3Encoder amf3;
    return write_value(buf, value, amf3);
}

// The key is recorded before any member is added, so a member that leads back to the same key gets
// the container's own number instead of opening it again. taken is set only when a new number is
// given out.
std::optional<Reference> ObjWriter::open(CacheKey key, Reference& taken) {
    if (auto known = cache_get(key)) return known;
    taken = make_reference();
    cache_add(key, taken);
    return std::nullopt;
}

Opened<ObjectWriter> ObjWriter::object(CacheKey key) {
    Reference r;
    if (auto known = open(key, r)) return *known;
    return ObjectWriter(this, r);
}

Opened<ArrayWriter> ObjWriter::array(CacheKey key) {
    Reference r;
    if (auto known = open(key, r)) return *known;
    return ArrayWriter(this, r);
}

Opened<StrictArrayWriter> ObjWriter::strict_array(CacheKey key) {
    Reference r;
    if (auto known = open(key, r)) return *known;
    return StrictArrayWriter(this, r);
}

Opened<TypedObjectWriter> ObjWriter::typed_object(std::string_view class_name, CacheKey key) {
    Reference r;
    if (auto known = open(key, r)) return *known;
    return TypedObjectWriter(this, r, class_name);
}

void ObjWriter::string(std::string_view name, std::string_view text) {
    add_element(name, Value{val::String{text}}, true);
}
void ObjWriter::number(std::string_view name, double v) { add_element(name, Value{val::Number{v}}, true); }
void ObjWriter::reference(std::string_view name, Reference r) { add_element(name, Value{val::Reference{r}}, false); }
void ObjWriter::undefined(std::string_view name) { add_element(name, Value{val::Undefined{}}, true); }
void ObjWriter::null(std::string_view name) { add_element(name, Value{val::Null{}}, true); }
void ObjWriter::boolean(std::string_view name, bool v) { add_element(name, Value{val::Bool{v}}, true); }
void ObjWriter::date(std::string_view name, double time, std::optional<std::uint16_t> tz) {
    add_element(name, Value{val::Date{time, tz}}, true);
}
void ObjWriter::xml(std::string_view name, std::string_view text, bool is_e4x) {
    add_element(name, Value{val::XML{text, is_e4x}}, true);
}

namespace {

// inc_ref moves the counter on for a value that has no number yet; commits pass false, as open()
// took theirs. From a fresh root, an object gets 0, a string added to it 1 and an object opened
// next 2. The pointer returned is the one the tree holds.
Shared push(ObjWriter& w, std::vector<Element>& elements, std::string_view name, Value value, bool inc_ref) {
    if (inc_ref) w.make_reference();
    auto shared = std::make_shared<Value>(std::move(value));
    elements.push_back(Element{name, shared});
    return shared;
}

}  // namespace

Shared Amf0Writer::add_element(std::string_view name, Value value, bool inc_ref) {
    return push(*this, elements, name, std::move(value), inc_ref);
}
Reference Amf0Writer::make_reference() {
    Reference r{next_reference};
    // The sum is cut back to 16 bits, so 65535 is followed by 0.
    next_reference = static_cast<std::uint16_t>(next_reference + 1u);
    return r;
}
std::optional<Reference> Amf0Writer::cache_get(CacheKey key) {
    auto found = cache.find(key);
    if (found == cache.end()) return std::nullopt;
    return found->second;
}
void Amf0Writer::cache_add(CacheKey key, Reference r) { cache[key] = r; }

Shared ElementsWriter::add_element(std::string_view name, Value value, bool inc_ref) {
    return push(*this, elements, name, std::move(value), inc_ref);
}

// Callable on an rvalue only, since it moves the elements out and leaves the writer spent.
void ObjectWriter::commit(std::string_view name) && {
    parent->add_element(name, Value{val::Object{ObjectId::INVALID, std::move(elements), nullptr}}, false);
}

void ArrayWriter::commit(std::string_view name, std::uint32_t length) && {
    parent->add_element(name, Value{val::ECMAArray{ObjectId::INVALID, {}, std::move(elements), length}}, false);
}

// The name is dropped and the position stands in for it; numbers are used up as in the other
// writers.
Shared StrictArrayWriter::add_element(std::string_view, Value value, bool inc_ref) {
    if (inc_ref) make_reference();
    auto shared = std::make_shared<Value>(std::move(value));
    values.push_back(shared);
    return shared;
}
void StrictArrayWriter::commit(std::string_view name) && {
    parent->add_element(name, Value{val::StrictArray{ObjectId::INVALID, std::move(values)}}, false);
}

void TypedObjectWriter::commit(std::string_view name) && {
    // this->name is the class name; the bare name is the parameter, under which the parent stores
    // the object.
    auto def = std::make_shared<const ClassDefinition>(ClassDefinition{this->name, {}, {}});
    parent->add_element(name, Value{val::Object{ObjectId::INVALID, std::move(elements), std::move(def)}}, false);
}

}  // namespace lso_codec::amf0
