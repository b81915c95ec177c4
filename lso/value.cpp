/*
 * Compares AMF value trees by content, renders them as diagnostic text, and builds and words the
 * package's errors. A comparison goes from a Value to the Eq overload for its kind, and from there
 * back through equal() for child values. Text goes from to_string into Show, which visits children
 * and appends everything to one string. Both recurse along the shared pointers, so a tree must not
 * contain itself. A new kind needs an overload in both Eq and Show before this compiles.
 */
#include "lso/value.hpp"

#include <fmt/format.h>

#include "base/fmt_shared.hpp"

namespace lso_codec {

// Empty text allocates nothing and leaves the pointer null, which view() turns back into an empty
// view. As a result, same_buffer is false for two empty strings although they compare equal.
SharedStr::SharedStr(std::string text) {
    if (!text.empty()) ptr_ = std::make_shared<const std::string>(std::move(text));
}

// Needed because == on two shared pointers compares addresses. A null pointer equals only another
// null pointer. There is no shortcut for identical addresses, so a value that holds NaN is unequal
// even to itself.
bool equal(const Shared& a, const Shared& b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
}

// The definition's own == covers all its fields, including origin, so two classes of the same
// shape but with different origins are unequal, and so are the objects that use them.
bool equal(const ClassDefPtr& a, const ClassDefPtr& b) {
    if (!a || !b) return !a && !b;
    return *a == *b;
}

// Lets vectors of Element use their built-in ==, which then compares members by name and content,
// in order.
bool operator==(const Element& a, const Element& b) { return a.name == b.name && equal(a.value, b.value); }

namespace {

// Stands in for the vector's own ==, which would compare the stored pointers and call two equal
// arrays different. The size check keeps b[i] in range.
bool same(const std::vector<Shared>& a, const std::vector<Shared>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (!equal(a[i], b[i])) return false;
    return true;
}

struct Eq {
    bool operator()(const val::Number& a, const val::Number& b) const { return a.value == b.value; }
    bool operator()(const val::Bool& a, const val::Bool& b) const { return a.value == b.value; }
    bool operator()(const val::String& a, const val::String& b) const { return a.value == b.value; }
    // The id takes part: two objects with identical members but ids 1 and 2 are unequal. The same
    // holds for the other kinds that carry an id.
    bool operator()(const val::Object& a, const val::Object& b) const {
        return a.id == b.id && a.elements == b.elements && equal(a.class_def, b.class_def);
    }
    bool operator()(const val::Null&, const val::Null&) const { return true; }
    bool operator()(const val::Undefined&, const val::Undefined&) const { return true; }
    // length is a stored field, not derived from the elements, so two arrays with the same
    // contents can still differ by it.
    bool operator()(const val::ECMAArray& a, const val::ECMAArray& b) const {
        return a.id == b.id && same(a.dense, b.dense) && a.associative == b.associative && a.length == b.length;
    }
    bool operator()(const val::StrictArray& a, const val::StrictArray& b) const {
        return a.id == b.id && same(a.values, b.values);
    }
    // The zone is optional, and a missing zone differs from a zone of 0.
    bool operator()(const val::Date& a, const val::Date& b) const {
        return a.time == b.time && a.time_zone == b.time_zone;
    }
    bool operator()(const val::Unsupported&, const val::Unsupported&) const { return true; }
    bool operator()(const val::XML& a, const val::XML& b) const {
        return a.content == b.content && a.is_e4x == b.is_e4x;
    }
    bool operator()(const val::AMF3& a, const val::AMF3& b) const { return equal(a.value, b.value); }
    bool operator()(const val::Integer& a, const val::Integer& b) const { return a.value == b.value; }
    bool operator()(const val::ByteArray& a, const val::ByteArray& b) const { return a.bytes == b.bytes; }
    bool operator()(const val::VectorInt& a, const val::VectorInt& b) const {
        return a.values == b.values && a.fixed_length == b.fixed_length;
    }
    bool operator()(const val::VectorUInt& a, const val::VectorUInt& b) const {
        return a.values == b.values && a.fixed_length == b.fixed_length;
    }
    // Compares element by element with the numeric ==, so one NaN makes two vectors unequal.
    bool operator()(const val::VectorDouble& a, const val::VectorDouble& b) const {
        return a.values == b.values && a.fixed_length == b.fixed_length;
    }
    bool operator()(const val::VectorObject& a, const val::VectorObject& b) const {
        return a.id == b.id && same(a.values, b.values) && a.type_name == b.type_name &&
               a.fixed_length == b.fixed_length;
    }
    // Entries are compared by position, not looked up by key, so the same pairs in another order
    // are unequal. The size check must come first, as the loop indexes both lists by a's size.
    bool operator()(const val::Dictionary& a, const val::Dictionary& b) const {
        if (a.id != b.id || a.weak_keys != b.weak_keys || a.entries.size() != b.entries.size()) return false;
        for (std::size_t i = 0; i < a.entries.size(); ++i)
            if (!equal(a.entries[i].first, b.entries[i].first) || !equal(a.entries[i].second, b.entries[i].second))
                return false;
        return true;
    }
    // The two lists are compared separately, so moving an element from one list to the other makes
    // the values unequal.
    bool operator()(const val::Custom& a, const val::Custom& b) const {
        return a.custom_elements == b.custom_elements && a.standard_elements == b.standard_elements &&
               equal(a.class_def, b.class_def);
    }
    bool operator()(const val::Reference& a, const val::Reference& b) const { return a.value == b.value; }
    bool operator()(const val::Amf3ObjectReference& a, const val::Amf3ObjectReference& b) const { return a.id == b.id; }
};

// Diagnostic text, in the shape of a derived debug print.
struct Show {
    // A reference, so nested visits append to the caller's string, which must outlive this object.
    std::string& out;

    // Puts the text between quotes as it stands, with no escapes; the output is meant for reading,
    // not for parsing back.
    void text(std::string_view s) { fmt::format_to(std::back_inserter(out), "\"{}\"", s); }
    // The recursive step: a child value is visited by this same object. A null child prints None,
    // but a present one has no Some(...) around it, unlike a class definition.
    void shared(const Shared& v) {
        if (v) std::visit(*this, v->kind);
        else out += "None";
    }
    void list(const std::vector<Shared>& vs) {
        out += '[';
        for (std::size_t i = 0; i < vs.size(); ++i) {
            if (i) out += ", ";
            shared(vs[i]);
        }
        out += ']';
    }
    void elements(const std::vector<Element>& es) {
        out += '[';
        for (std::size_t i = 0; i < es.size(); ++i) {
            if (i) out += ", ";
            element(es[i]);
        }
        out += ']';
    }
    void element(const Element& e) {
        out += "Element { name: ";
        text(e.name);
        out += ", value: ";
        shared(e.value);
        out += " }";
    }
    void class_def(const ClassDefPtr& c) {
        if (!c) {
            out += "None";
            return;
        }
        out += "Some(";
        definition(*c);
        out += ')';
    }
    // Leaves out origin, so two definitions that compare unequal can print the same text.
    void definition(const ClassDefinition& c) {
        out += "ClassDefinition { name: ";
        text(c.name);
        out += ", attributes: [";
        // Tracks whether a separator is due: both attributes give "[Dynamic, External]", and
        // External alone gives "[External]".
        bool first = true;
        if (c.attributes.has(Attribute::Dynamic)) out += "Dynamic", first = false;
        if (c.attributes.has(Attribute::External)) out += first ? "External" : ", External";
        out += "], static_properties: [";
        for (std::size_t i = 0; i < c.static_properties.size(); ++i) {
            if (i) out += ", ";
            text(c.static_properties[i]);
        }
        out += "] }";
    }
    void id(ObjectId i) { fmt::format_to(std::back_inserter(out), "ObjectId({})", i.value); }
    template <class T>
    void numbers(const std::vector<T>& vs) {
        // Bytes print as numbers, not characters: 1 and 255 give "[1, 255]".
        fmt::format_to(std::back_inserter(out), "[{}]", fmt::join(vs, ", "));
    }

    void operator()(const val::Number& v) { fmt::format_to(std::back_inserter(out), "Number({})", v.value); }
    void operator()(const val::Bool& v) { fmt::format_to(std::back_inserter(out), "Bool({})", v.value); }
    void operator()(const val::String& v) {
        out += "String(";
        text(v.value);
        out += ')';
    }
    void operator()(const val::Object& v) {
        out += "Object(";
        id(v.id);
        out += ", ";
        elements(v.elements);
        out += ", ";
        class_def(v.class_def);
        out += ')';
    }
    void operator()(const val::Null&) { out += "Null"; }
    void operator()(const val::Undefined&) { out += "Undefined"; }
    void operator()(const val::ECMAArray& v) {
        out += "ECMAArray(";
        id(v.id);
        out += ", ";
        list(v.dense);
        out += ", ";
        elements(v.associative);
        fmt::format_to(std::back_inserter(out), ", {})", v.length);
    }
    void operator()(const val::StrictArray& v) {
        out += "StrictArray(";
        id(v.id);
        out += ", ";
        list(v.values);
        out += ')';
    }
    // Keeps the distinction that equality makes: a zone of 0 prints Some(0), a missing one None.
    void operator()(const val::Date& v) {
        if (v.time_zone) fmt::format_to(std::back_inserter(out), "Date({}, Some({}))", v.time, *v.time_zone);
        else fmt::format_to(std::back_inserter(out), "Date({}, None)", v.time);
    }
    void operator()(const val::Unsupported&) { out += "Unsupported"; }
    void operator()(const val::XML& v) {
        out += "XML(";
        text(v.content);
        fmt::format_to(std::back_inserter(out), ", {})", v.is_e4x);
    }
    void operator()(const val::AMF3& v) {
        out += "AMF3(";
        shared(v.value);
        out += ')';
    }
    void operator()(const val::Integer& v) { fmt::format_to(std::back_inserter(out), "Integer({})", v.value); }
    void operator()(const val::ByteArray& v) {
        out += "ByteArray(";
        numbers(v.bytes);
        out += ')';
    }
    void operator()(const val::VectorInt& v) {
        out += "VectorInt(";
        numbers(v.values);
        fmt::format_to(std::back_inserter(out), ", {})", v.fixed_length);
    }
    void operator()(const val::VectorUInt& v) {
        out += "VectorUInt(";
        numbers(v.values);
        fmt::format_to(std::back_inserter(out), ", {})", v.fixed_length);
    }
    void operator()(const val::VectorDouble& v) {
        out += "VectorDouble(";
        numbers(v.values);
        fmt::format_to(std::back_inserter(out), ", {})", v.fixed_length);
    }
    void operator()(const val::VectorObject& v) {
        out += "VectorObject(";
        id(v.id);
        out += ", ";
        list(v.values);
        out += ", ";
        text(v.type_name);
        fmt::format_to(std::back_inserter(out), ", {})", v.fixed_length);
    }
    void operator()(const val::Dictionary& v) {
        out += "Dictionary(";
        id(v.id);
        out += ", [";
        // Prints entries as (key, value) pairs in stored order, which is also the order that
        // equality compares.
        for (std::size_t i = 0; i < v.entries.size(); ++i) {
            if (i) out += ", ";
            out += '(';
            shared(v.entries[i].first);
            out += ", ";
            shared(v.entries[i].second);
            out += ')';
        }
        fmt::format_to(std::back_inserter(out), "], {})", v.weak_keys);
    }
    void operator()(const val::Custom& v) {
        out += "Custom(";
        elements(v.custom_elements);
        out += ", ";
        elements(v.standard_elements);
        out += ", ";
        class_def(v.class_def);
        out += ')';
    }
    void operator()(const val::Reference& v) {
        // The outer value is the Reference struct, the inner one its 16-bit number.
        fmt::format_to(std::back_inserter(out), "Reference({})", v.value.value);
    }
    // Prints the id alone and does not follow it to the object it names.
    void operator()(const val::Amf3ObjectReference& v) {
        out += "Amf3ObjectReference(";
        id(v.id);
        out += ')';
    }
};

}  // namespace

// Kinds compared first, then one visit: a visit over both values would make a
// comparison for every pair of the 22 kinds.
bool operator==(const Value& a, const Value& b) {
    // Must come first: the lookup below dereferences the result of get_if, which is null when b
    // holds another kind.
    if (a.kind.index() != b.kind.index()) return false;
    return std::visit(
        [&b](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            // Picks the Eq overload by the type that a holds; b is known to hold the same one.
            return Eq{}(x, *std::get_if<T>(&b.kind));
        },
        a.kind);
}

std::string to_string(ParseErrorKind kind) {
    // Has no default case, so compilers that check enum switches can warn when a new kind lacks a
    // name here. The return after the switch handles values outside the enumerators.
    switch (kind) {
        case ParseErrorKind::Eof: return "Eof";
        case ParseErrorKind::Tag: return "Tag";
        case ParseErrorKind::Conversion: return "Conversion";
        case ParseErrorKind::TooLarge: return "TooLarge";
        case ParseErrorKind::Repetition: return "Repetition";
        case ParseErrorKind::MissingEntry: return "MissingEntry";
        case ParseErrorKind::TooDeep: return "TooDeep";
    }
    return "Unknown";
}

// Stores a view of the unread bytes, not a copy, so the parsed buffer must stay alive for as long
// as rest is used.
Error garbled(Bytes rest, ParseErrorKind kind) { return Error{err::Garbled{rest, kind}}; }
Error refused(std::string message, IoErrorKind kind) { return Error{err::IoError{std::move(message), kind}}; }

std::string to_string(const Error& error) {
    // One overload per alternative, so adding an error type without wording for it fails to
    // compile.
    struct V {
        std::string operator()(const err::OutOfBounds&) const { return "index out of bounds"; }
        std::string operator()(const err::InvalidReference& e) const {
            return fmt::format("invalid reference {}", e.reference);
        }
        std::string operator()(const err::UnsupportedType& e) const {
            // The width of 4 includes the 0x prefix, so marker 5 prints as 0x05.
            return fmt::format("unsupported type marker {:#04x}", e.marker);
        }
        std::string operator()(const err::Garbled& e) const {
            // Gives the number of unread bytes, not their content. A rest of 12 bytes after an
            // early end reads "garbled data (Eof) with 12 bytes left".
            return fmt::format("garbled data ({}) with {} bytes left", to_string(e.kind), e.rest.size());
        }
        std::string operator()(const err::PacketTooLarge&) const { return "packet too large"; }
        std::string operator()(const err::ObjectMissingFromReferenceTable& e) const {
            return fmt::format("object {} missing from the reference table", e.index);
        }
        std::string operator()(const err::IoError& e) const { return e.message; }
    };
    return std::visit(V{}, error.kind);
}

std::string to_string(const Value& value) {
    std::string out;
    std::visit(Show{out}, value.kind);
    return out;
}

std::string to_string(const Element& element) {
    std::string out;
    // Calls the method directly, since an Element is not one of the variant's kinds and cannot be
    // visited.
    Show{out}.element(element);
    return out;
}

std::string to_string(const ClassDefinition& def) {
    std::string out;
    // Prints the bare definition, without the Some(...) that surrounds it inside an object.
    Show{out}.definition(def);
    return out;
}

}  // namespace lso_codec

fmt::format_context::iterator fmt::formatter<lso_codec::Error>::format(const lso_codec::Error& e,
                                                                       format_context& ctx) const {
    // Passes the finished text to the string formatter, so width and alignment options apply to
    // the message as a whole. The temporary string lives until the call has copied it out.
    return fmt::formatter<std::string_view>::format(lso_codec::to_string(e), ctx);
}

fmt::format_context::iterator fmt::formatter<lso_codec::Value>::format(const lso_codec::Value& v,
                                                                       format_context& ctx) const {
    // Builds the full text before formatting it, so the cost grows with the size of the tree even
    // if a precision option cuts the output short.
    return fmt::formatter<std::string_view>::format(lso_codec::to_string(v), ctx);
}
