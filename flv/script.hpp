#pragma once
// Script data tags: AMF0-style named values such as onMetaData.
#include <variant>
#include <vector>

#include "flv/read.hpp"

namespace flv_reader::script {

struct Variable;

struct Value {
    struct Number {
        double value;
    };
    struct Boolean {
        bool value;
    };
    struct String {
        Bytes value;
    };
    struct Object {
        std::vector<Variable> variables;
    };
    struct MovieClip {
        Bytes value;
    };
    struct Null {};
    struct Undefined {};
    struct Reference {
        std::uint16_t value;
    };
    struct EcmaArray {
        std::vector<Variable> variables;
    };
    struct StrictArray {
        std::vector<Value> values;
    };
    struct Date {
        double unix_time;
        std::int16_t local_offset;
    };
    struct LongString {
        Bytes value;
    };

    std::variant<Number, Boolean, String, Object, MovieClip, Null, Undefined, Reference, EcmaArray, StrictArray, Date,
                 LongString>
        kind;

    template <class T>
    const T* get() const {
        return std::get_if<T>(&kind);
    }

    // One value at the position. Nesting deeper than MAX_DEPTH fails with NestingTooDeep.
    static Result<Value> parse(Bytes input, std::uint64_t& position);
    static Result<Value> parse(Bytes input, std::uint64_t& position, std::size_t depth);
};

struct Variable {
    Bytes name;
    Value data;
};

struct ScriptData {
    std::vector<Variable> variables;

    static Result<ScriptData> parse(Bytes input, std::uint64_t& position, std::uint32_t data_size);
};

// Deepest nesting of script values the reader follows.
inline constexpr std::size_t MAX_DEPTH = 256;

}  // namespace flv_reader::script
