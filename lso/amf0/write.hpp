#pragma once
// AMF0 writer: values to bytes, and the object writers that build value trees
// while giving out reference numbers.
#include <cstdint>
#include <expected>
#include <map>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "lso/amf3/write.hpp"
#include "lso/value.hpp"

namespace lso_codec::amf0 {

using Buffer = std::vector<std::uint8_t>;
using Written = std::expected<void, Error>;

// Appends the AMF0 encoding of a value. Names, class names and lengths that do
// not fit their length fields are refused rather than cut. AMF3 values inside
// it share one AMF3 writer, as the reader shares one AMF3 state per document.
Written write_value(Buffer& buf, const Value& value);
// The same for one value of a longer document (a shared-object body) whose AMF3
// values share `amf3`.
Written write_value(Buffer& buf, const Value& value, amf3::AMF3Encoder& amf3);

using CacheKey = std::uint64_t;

class ObjectWriter;
class ArrayWriter;
class StrictArrayWriter;
class TypedObjectWriter;

template <class Child>
using Opened = std::variant<Reference, Child>;

class ObjWriter {
public:
    virtual ~ObjWriter() = default;

    virtual Shared add_element(std::string_view name, Value value, bool inc_ref) = 0;
    virtual Reference make_reference() = 0;
    virtual std::optional<Reference> cache_get(CacheKey key) = 0;
    virtual void cache_add(CacheKey key, Reference reference) = 0;

    Opened<ObjectWriter> object(CacheKey key);
    Opened<ArrayWriter> array(CacheKey key);
    Opened<StrictArrayWriter> strict_array(CacheKey key);
    Opened<TypedObjectWriter> typed_object(std::string_view class_name, CacheKey key);

    void string(std::string_view name, std::string_view text);
    void number(std::string_view name, double value);
    void reference(std::string_view name, Reference reference);
    void undefined(std::string_view name);
    void null(std::string_view name);
    void boolean(std::string_view name, bool value);  // the `bool` operation
    void date(std::string_view name, double time, std::optional<std::uint16_t> time_zone);
    void xml(std::string_view name, std::string_view text, bool is_e4x);

private:
    std::optional<Reference> open(CacheKey key, Reference& taken);
};

class Amf0Writer final : public ObjWriter {
public:
    std::vector<Element> elements;
    std::map<CacheKey, Reference> cache;
    std::uint16_t next_reference = 0;

    Shared add_element(std::string_view name, Value value, bool inc_ref) override;
    Reference make_reference() override;
    std::optional<Reference> cache_get(CacheKey key) override;
    void cache_add(CacheKey key, Reference reference) override;
};

// Children pass reference numbers and the cache up to their root.
class ChildWriter : public ObjWriter {
public:
    ChildWriter(ObjWriter* parent, Reference reference) : parent(parent), reference_(reference) {}
    Reference make_reference() override { return parent->make_reference(); }
    std::optional<Reference> cache_get(CacheKey key) override { return parent->cache_get(key); }
    void cache_add(CacheKey key, Reference reference) override { parent->cache_add(key, reference); }
    Reference given_reference() const { return reference_; }

protected:
    ObjWriter* parent;
    Reference reference_;
};

// A child that keeps named elements: objects, typed objects and ECMA arrays.
class ElementsWriter : public ChildWriter {
public:
    using ChildWriter::ChildWriter;
    std::vector<Element> elements;
    Shared add_element(std::string_view name, Value value, bool inc_ref) override;
};

class ObjectWriter final : public ElementsWriter {
public:
    using ElementsWriter::ElementsWriter;
    void commit(std::string_view name) &&;
};

class ArrayWriter final : public ElementsWriter {
public:
    using ElementsWriter::ElementsWriter;
    void commit(std::string_view name, std::uint32_t length) &&;
};

class StrictArrayWriter final : public ChildWriter {
public:
    using ChildWriter::ChildWriter;
    std::vector<Shared> values;
    Shared add_element(std::string_view name, Value value, bool inc_ref) override;
    void commit(std::string_view name) &&;
};

class TypedObjectWriter final : public ElementsWriter {
public:
    TypedObjectWriter(ObjWriter* parent, Reference reference, std::string_view name)
        : ElementsWriter(parent, reference), name(name) {}
    SharedStr name;
    void commit(std::string_view name) &&;
};

}  // namespace lso_codec::amf0
