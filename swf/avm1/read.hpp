#pragma once
// Decodes an AVM1 action block one action at a time. The caller decides where
// a block ends (its end, an End action, or its own jump targets).
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "swf/avm1/error.hpp"
#include "swf/avm1/types.hpp"
#include "swf/read.hpp"

namespace swf::avm1::read {

using Bytes = std::span<const std::uint8_t>;
using error::Avm1ParseError;
template <class T>
using PayloadResult = std::expected<T, error::UnexpectedEof>;

class Reader {
public:
    Reader(Bytes block, std::uint8_t version) : in_(block, version) {}

    std::uint8_t version() const { return in_.version(); }
    // The bytes not yet decoded.
    Bytes get_ref() const { return in_.as_slice(); }
    std::size_t remaining() const { return in_.remaining(); }
    bool empty() const { return in_.empty(); }

    // Decodes the next action and moves past it (see the length rules in the
    // source). An empty reader gives the header error.
    std::expected<types::Action, Avm1ParseError> read_action();

    // Payload readers, on the bytes of the whole block after an action header.
    // The body-carrying ones add the sizes of their bodies to `length`.
    PayloadResult<types::GetUrl> read_get_url();
    PayloadResult<types::GetUrl2> read_get_url_2();
    PayloadResult<SwfStr> read_goto_label();
    PayloadResult<types::GotoFrame2> read_goto_frame_2();
    PayloadResult<types::ConstantPool> read_constant_pool();
    PayloadResult<types::WaitForFrame> read_wait_for_frame();
    PayloadResult<types::DefineFunction> read_define_function(std::size_t& length);
    PayloadResult<types::DefineFunction2> read_define_function_2(std::size_t& length);
    PayloadResult<types::Try> read_try(std::size_t& length);
    PayloadResult<types::Push> read_push(std::size_t length);
    // One value of a Push's payload, its type byte first; an invalid type is
    // an error here (read_push warns and skips it).
    PayloadResult<types::Value> read_push_item();
    PayloadResult<types::With> read_with(std::size_t& length);

private:
    PayloadResult<types::Action> read_payload(OpCode code, std::size_t& length);
    PayloadResult<types::Value> read_push_value(std::uint8_t type);

    PayloadResult<std::uint8_t> u8();
    PayloadResult<std::uint16_t> u16();
    PayloadResult<std::int16_t> i16();
    PayloadResult<SwfStr> str();
    PayloadResult<Bytes> bytes(std::size_t n);

    swf::read::Reader in_;
};

}  // namespace swf::avm1::read
