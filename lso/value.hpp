#pragma once
// The AMF value tree shared by every reader and writer of this package, and the
// package's error type.
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/core.h>

namespace lso_codec {

using Bytes = std::span<const std::uint8_t>;

// UTF-8 text whose bytes are shared between copies. AMF3 string references hand
// out the table entry itself, so a reference costs a pointer, not a copy.
class SharedStr {
public:
    SharedStr() = default;
    SharedStr(std::string text);  // NOLINT: implicit on purpose
    SharedStr(std::string_view text) : SharedStr(std::string(text)) {}
    SharedStr(const char* text) : SharedStr(std::string(text)) {}

    std::string_view view() const { return ptr_ ? std::string_view(*ptr_) : std::string_view(); }
    operator std::string_view() const { return view(); }  // NOLINT
    std::string str() const { return std::string(view()); }
    std::size_t size() const { return view().size(); }
    bool empty() const { return view().empty(); }
    // Whether both share one buffer (not just equal bytes).
    bool same_buffer(const SharedStr& other) const { return ptr_ && ptr_ == other.ptr_; }

    friend bool operator==(const SharedStr& a, const SharedStr& b) { return a.view() == b.view(); }
    friend bool operator==(const SharedStr& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const SharedStr& a, const char* b) { return a.view() == std::string_view(b); }

private:
    std::shared_ptr<const std::string> ptr_;
};

struct ObjectId {
    std::int64_t value = -1;
    static const ObjectId INVALID;
    friend bool operator==(ObjectId, ObjectId) = default;
    friend auto operator<=>(ObjectId, ObjectId) = default;
};
inline constexpr ObjectId ObjectId::INVALID{-1};

// An AMF0 reference number.
struct Reference {
    std::uint16_t value = 0;
    friend bool operator==(Reference, Reference) = default;
};

enum class Attribute : std::uint8_t { Dynamic = 1, External = 2 };

struct Attributes {
    std::uint8_t bits = 0;
    bool has(Attribute a) const { return (bits & static_cast<std::uint8_t>(a)) != 0; }
    Attributes& set(Attribute a) {
        bits |= static_cast<std::uint8_t>(a);
        return *this;
    }
    friend bool operator==(Attributes, Attributes) = default;
};

struct ClassDefinition {
    SharedStr name;
    Attributes attributes;
    std::vector<SharedStr> static_properties;
    // Who made the definition (0: read or built here): a writer keys its
    // trait references by class, so two classes of one shape each write their
    // own traits.
    std::uintptr_t origin = 0;
    friend bool operator==(const ClassDefinition&, const ClassDefinition&) = default;
};
// Class definitions are shared: an AMF3 trait reference reuses its table entry.
using ClassDefPtr = std::shared_ptr<const ClassDefinition>;

struct Value;
using Shared = std::shared_ptr<Value>;  // a "shared value"

struct Element {
    SharedStr name;
    Shared value;
};

// The 22 kinds, in declaration order.
namespace val {
struct Number {
    double value;
};
struct Bool {
    bool value;
};
struct String {
    SharedStr value;
};
struct Object {
    ObjectId id;
    std::vector<Element> elements;
    ClassDefPtr class_def;
};
struct Null {};
struct Undefined {};
struct ECMAArray {
    ObjectId id;
    std::vector<Shared> dense;
    std::vector<Element> associative;
    std::uint32_t length = 0;
};
struct StrictArray {
    ObjectId id;
    std::vector<Shared> values;
};
struct Date {
    double time;
    std::optional<std::uint16_t> time_zone;
};
struct Unsupported {};
struct XML {
    SharedStr content;
    bool is_e4x = false;
};
struct AMF3 {
    Shared value;
};
struct Integer {
    std::int32_t value;
};
struct ByteArray {
    std::vector<std::uint8_t> bytes;
};
struct VectorInt {
    std::vector<std::int32_t> values;
    bool fixed_length = false;
};
struct VectorUInt {
    std::vector<std::uint32_t> values;
    bool fixed_length = false;
};
struct VectorDouble {
    std::vector<double> values;
    bool fixed_length = false;
};
struct VectorObject {
    ObjectId id;
    std::vector<Shared> values;
    SharedStr type_name;
    bool fixed_length = false;
};
struct Dictionary {
    ObjectId id;
    std::vector<std::pair<Shared, Shared>> entries;
    bool weak_keys = false;
};
struct Custom {
    std::vector<Element> custom_elements;
    std::vector<Element> standard_elements;
    ClassDefPtr class_def;
};
struct Reference {
    lso_codec::Reference value;
};
struct Amf3ObjectReference {
    ObjectId id;
};
}  // namespace val

struct Value {
    using Kind =
        std::variant<val::Number, val::Bool, val::String, val::Object, val::Null, val::Undefined, val::ECMAArray,
                     val::StrictArray, val::Date, val::Unsupported, val::XML, val::AMF3, val::Integer, val::ByteArray,
                     val::VectorInt, val::VectorUInt, val::VectorDouble, val::VectorObject, val::Dictionary,
                     val::Custom, val::Reference, val::Amf3ObjectReference>;
    Kind kind;

    template <class T>
    bool is() const {
        return std::holds_alternative<T>(kind);
    }
    template <class T>
    const T* get() const {
        return std::get_if<T>(&kind);
    }
    template <class T>
    T* get() {
        return std::get_if<T>(&kind);
    }
};

template <class T>
Shared make(T kind) {
    return std::make_shared<Value>(Value{Value::Kind(std::move(kind))});
}

// Structural equality: floats numerically, shared values by content.
bool operator==(const Value& a, const Value& b);
bool operator==(const Element& a, const Element& b);
bool equal(const Shared& a, const Shared& b);
bool equal(const ClassDefPtr& a, const ClassDefPtr& b);

enum class ParseErrorKind : std::uint8_t {
    Eof,
    Tag,
    Conversion,
    TooLarge,
    Repetition,
    MissingEntry,
    // Values nested deeper than the reader's limit.
    TooDeep,
};

enum class IoErrorKind : std::uint8_t { InvalidInput, InvalidData, Unsupported, Other };

namespace err {
struct OutOfBounds {};
struct InvalidReference {
    std::uint16_t reference;
};
struct UnsupportedType {
    std::uint8_t marker;
};
struct Garbled {
    Bytes rest;
    ParseErrorKind kind;
};
struct PacketTooLarge {};
struct ObjectMissingFromReferenceTable {
    std::uint64_t index;
};
struct IoError {
    std::string message;
    IoErrorKind kind;
};
}  // namespace err

struct Error {
    std::variant<err::OutOfBounds, err::InvalidReference, err::UnsupportedType, err::Garbled, err::PacketTooLarge,
                 err::ObjectMissingFromReferenceTable, err::IoError>
        kind;

    template <class T>
    const T* get() const {
        return std::get_if<T>(&kind);
    }
};

// Out of line: errors are rare, and an inline body made every unit that
// includes this header build the error variant's code.
Error garbled(Bytes rest, ParseErrorKind kind);
Error refused(std::string message, IoErrorKind kind = IoErrorKind::InvalidInput);

// Parsers hand back the unread rest with their result.
template <class T>
using Parsed = std::expected<std::pair<Bytes, T>, Error>;

// Deepest nesting of containers any reader of this package builds.
inline constexpr std::size_t MAX_NESTING = 1024;

std::string to_string(ParseErrorKind kind);
std::string to_string(const Error& error);
std::string to_string(const Value& value);
std::string to_string(const Element& element);
std::string to_string(const ClassDefinition& def);

}  // namespace lso_codec

template <>
struct fmt::formatter<lso_codec::Error> : fmt::formatter<std::string_view> {
    // Out of line: the base's format is defined in <fmt/format.h>, which this
    // widely included header leaves to value.cpp.
    format_context::iterator format(const lso_codec::Error& e, format_context& ctx) const;
};
template <>
struct fmt::formatter<lso_codec::Value> : fmt::formatter<std::string_view> {
    format_context::iterator format(const lso_codec::Value& v, format_context& ctx) const;
};
