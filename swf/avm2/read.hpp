#pragma once
// Reads an ABC file in one forward pass, and decodes method-body code one
// instruction at a time (read_op). Counts from the file never reserve
// storage: lists grow with the entries actually read.
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>
#include <vector>

#include "base/try.hpp"
#include "swf/avm2/error.hpp"
#include "swf/avm2/op.hpp"
#include "swf/avm2/types.hpp"
#include "swf/read.hpp"

namespace swf::avm2::read {

using Bytes = std::span<const std::uint8_t>;
using error::AbcParseError;
template <class T>
using Result = std::expected<T, AbcParseError>;

class Reader {
public:
    explicit Reader(Bytes input) : in_(input, 0) {}

    Bytes get_ref() const { return in_.as_slice(); }
    std::size_t remaining() const { return in_.remaining(); }
    bool empty() const { return in_.empty(); }

    // A whole file; the method bodies are linked to their methods.
    Result<types::AbcFile> read();
    // The instruction at the cursor; the cursor moves past its last operand.
    Result<types::Op> read_op();

    // The number reads are inline: read_op runs them once per operand.
    Result<std::uint8_t> read_u8() {
        const Bytes s = in_.as_slice();
        if (s.empty()) [[unlikely]]
            return std::unexpected(AbcParseError(error::UnexpectedEof{}));
        in_.set_input(s.subspan(1));
        return s[0];
    }
    Result<std::uint16_t> read_u16();
    Result<double> read_d64();
    // Up to five bytes; the fifth lands at bits 28-31, its high bits falling
    // away. Running out leaves the cursor at the end.
    Result<std::uint32_t> read_u30() {
        const Bytes s = in_.as_slice();
        const std::size_t n = s.size();
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 5; ++i) {
            if (i == n) [[unlikely]] {
                in_.set_input(s.subspan(n));
                return std::unexpected(AbcParseError(error::UnexpectedEof{}));
            }
            const std::uint32_t byte = s[i];
            if (i == 4) {
                in_.set_input(s.subspan(5));
                return value | (byte << 28);
            }
            value |= (byte & 0x7Fu) << (7 * i);
            if ((byte & 0x80) == 0) {
                in_.set_input(s.subspan(i + 1));
                return value;
            }
        }
        return value;  // not reached
    }
    Result<std::int32_t> read_i32() { return static_cast<std::int32_t>(PENNON_TRY(read_u30())); }
    // Three bytes, little-endian, sign-extended from 24 bits.
    Result<std::int32_t> read_i24() {
        const Bytes s = in_.as_slice();
        if (s.size() < 3) [[unlikely]] {
            in_.set_input(s.subspan(s.size()));
            return std::unexpected(AbcParseError(error::UnexpectedEof{}));
        }
        in_.set_input(s.subspan(3));
        const std::uint32_t raw = s[0] | (std::uint32_t{s[1]} << 8) | (std::uint32_t{s[2]} << 16);
        return static_cast<std::int32_t>(raw ^ 0x800000u) - 0x800000;
    }
    template <class T>
    Result<types::Index<T>> read_index() {
        return types::Index<T>(PENNON_TRY(read_u30()));
    }

    Result<types::String> read_string();
    Result<types::Namespace> read_namespace();
    Result<types::NamespaceSet> read_namespace_set();
    Result<types::Multiname> read_multiname();
    Result<types::Method> read_method();
    Result<types::Metadata> read_metadata_entry();
    Result<types::Instance> read_instance();
    // Class and script records share this layout.
    Result<types::Class> read_class();
    Result<types::MethodBody> read_method_body();
    Result<types::Exception> read_exception();
    Result<types::Trait> read_trait();
    Result<std::optional<types::DefaultValue>> read_optional_value();

    // `count` entries read by `read_one` (a member function), appended as read.
    template <class T>
    Result<std::vector<T>> read_vec(std::uint32_t count, Result<T> (Reader::*read_one)()) {
        std::vector<T> out;
        for (std::uint32_t i = 0; i < count; ++i) out.push_back(PENNON_TRY((this->*read_one)()));
        return out;
    }
    // A u30 count, then read_vec.
    template <class T>
    Result<std::vector<T>> read_vec_with_len(Result<T> (Reader::*read_one)()) {
        const std::uint32_t count = PENNON_TRY(read_u30());
        return read_vec(count, read_one);
    }

private:
    Result<types::Script> read_script();
    // ABC 47.16 and later hold a float pool after the doubles.
    Result<types::ConstantPool> read_constant_pool(bool has_float_pool);
    template <class T>
    Result<std::vector<T>> read_pool(Result<T> (Reader::*read_one)()) {
        const std::uint32_t count = PENNON_TRY(read_u30());
        return read_vec(count == 0 ? 0 : count - 1, read_one);
    }
    template <class T>
    Result<std::vector<types::Index<T>>> read_index_vec(std::uint64_t count) {
        std::vector<types::Index<T>> out;
        for (std::uint64_t i = 0; i < count; ++i) out.push_back(PENNON_TRY(read_index<T>()));
        return out;
    }

    swf::read::Reader in_;
};

}  // namespace swf::avm2::read
