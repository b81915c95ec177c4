/*
 * Decodes one action per call: read_action takes the opcode and, from 0x80 up, a 16-bit length,
 * then read_payload picks the matching payload reader. They share the cursor in_, and a payload
 * reader sees the rest of the block, not just the declared bytes. The declared length leaves out
 * the bodies of functions, Try and With, so their readers add the body sizes to it. read_action
 * then compares the bytes consumed with that total and, if they differ, moves the cursor to the
 * declared end.
 */
#include "swf/avm1/read.hpp"

#include <algorithm>
#include <bit>

#include "base/log.hpp"
#include "base/try.hpp"

namespace swf::avm1::read {
namespace {

constexpr std::string_view kReadTarget = "swf::avm1::read";

// A byte read past the block's end, as the payload's own error.
template <class T>
PayloadResult<T> payload(Result<T> read) {
    // Whatever the stream reader reported is replaced by the one error type that payloads have;
    // read_action adds the opcode later.
    if (!read) [[unlikely]]
        return std::unexpected(error::UnexpectedEof{});
    return std::move(*read);
}

types::Action simple(types::ActionKind kind) { return types::Action{kind, std::monostate{}}; }

template <class T>
types::Action with(types::ActionKind kind, T payload) {
    // The alternative is chosen by the exact type T, not by conversion from the value.
    return types::Action{kind, types::Payload(std::in_place_type<T>, std::move(payload))};
}

}  // namespace

PayloadResult<std::uint8_t> Reader::u8() { return payload(in_.read_u8()); }
PayloadResult<std::uint16_t> Reader::u16() { return payload(in_.read_u16()); }
PayloadResult<std::int16_t> Reader::i16() { return payload(in_.read_i16()); }
PayloadResult<SwfStr> Reader::str() { return in_.read_str(); }
PayloadResult<Bytes> Reader::bytes(std::size_t n) { return payload(in_.read_slice(n)); }

// On a non-empty reader each call consumes at least the opcode byte, even when it fails, so a loop
// until empty() ends. Example: 81 02 00 04 00 is a GotoFrame of length 2 with frame 4, five bytes
// in all.
std::expected<types::Action, Avm1ParseError> Reader::read_action() {
    auto opcode_read = in_.read_u8();
    if (!opcode_read) return std::unexpected(Avm1ParseError{0, {}});
    const std::uint8_t opcode = *opcode_read;
    std::size_t length = 0;
    if (opcode >= 0x80) {
        auto declared = in_.read_u16();
        if (!declared) return std::unexpected(Avm1ParseError{0, {}});
        length = *declared;
    }

    // Taken after the header and before any payload read: both the count of consumed bytes and the
    // resume position are measured from here.
    const Bytes payload = in_.as_slice();
    PayloadResult<types::Action> result;
    if (auto code = opcode_from_u8(opcode)) {
        // length goes in by reference and may come back larger, by the sizes of the bodies.
        result = read_payload(*code, length);
    } else if (payload.size() < length) {
        // Nothing is consumed here, so the mismatch step below moves the cursor to the end of the
        // block.
        result = std::unexpected(error::UnexpectedEof{});
    } else {
        in_.set_input(payload.subspan(length));
        result = with(types::ActionKind::Unknown, types::Unknown{opcode, payload.first(length)});
    }

    // A payload that disagrees with its declared length resumes at the
    // declared end; some compilers wrote wrong lengths.
    const std::size_t consumed = payload.size() - in_.remaining();
    if (consumed != length) {
        // A Jump reads 2 bytes: declared as 5, it skips 3 more; declared as 1, the cursor goes
        // back one byte. The minimum is needed because a length can reach past the block, and
        // subspan must not start beyond its end.
        in_.set_input(payload.subspan(std::min(length, payload.size())));
        PENNON_WARN(kReadTarget, "Length mismatch in AVM1 action: {}", opcode_byte_name(opcode));
    }
    // Reported only after the cursor has been moved, so the caller can go on with the next action.
    if (!result) return std::unexpected(Avm1ParseError{opcode, {}});
    return std::move(*result);
}

// The four readers that take length by reference enlarge it; read_push gets a copy, which tells it
// where to stop.
PayloadResult<types::Action> Reader::read_payload(OpCode code, std::size_t& length) {
    using K = types::ActionKind;
    switch (code) {
        case OpCode::GotoFrame: return with(K::GotoFrame, types::GotoFrame{PENNON_TRY(u16())});
        case OpCode::GetUrl: return with(K::GetUrl, PENNON_TRY(read_get_url()));
        case OpCode::StoreRegister: return with(K::StoreRegister, types::StoreRegister{PENNON_TRY(u8())});
        case OpCode::ConstantPool: return with(K::ConstantPool, PENNON_TRY(read_constant_pool()));
        case OpCode::WaitForFrame: return with(K::WaitForFrame, PENNON_TRY(read_wait_for_frame()));
        case OpCode::SetTarget: return with(K::SetTarget, types::SetTarget{PENNON_TRY(read_goto_label())});
        case OpCode::GotoLabel: return with(K::GotoLabel, types::GotoLabel{PENNON_TRY(read_goto_label())});
        case OpCode::WaitForFrame2: return with(K::WaitForFrame2, types::WaitForFrame2{PENNON_TRY(u8())});
        case OpCode::DefineFunction2: return with(K::DefineFunction2, PENNON_TRY(read_define_function_2(length)));
        case OpCode::Try: return with(K::Try, PENNON_TRY(read_try(length)));
        case OpCode::With: return with(K::With, PENNON_TRY(read_with(length)));
        case OpCode::Push: return with(K::Push, PENNON_TRY(read_push(length)));
        case OpCode::Jump: return with(K::Jump, types::Jump{PENNON_TRY(i16())});
        case OpCode::GetUrl2: return with(K::GetUrl2, PENNON_TRY(read_get_url_2()));
        case OpCode::DefineFunction: return with(K::DefineFunction, PENNON_TRY(read_define_function(length)));
        case OpCode::If: return with(K::If, types::If{PENNON_TRY(i16())});
        case OpCode::GotoFrame2: return with(K::GotoFrame2, PENNON_TRY(read_goto_frame_2()));
        // If such an action declares a length anyway, read_action skips those bytes as a mismatch.
        default:
            // Call (0x9E) has no payload; every code below 0x80 has none.
            return simple(types::action_kind(code));
    }
}

PayloadResult<types::GetUrl> Reader::read_get_url() {
    types::GetUrl out;
    out.url = PENNON_TRY(str());
    out.target = PENNON_TRY(str());
    return out;
}

PayloadResult<types::GetUrl2> Reader::read_get_url_2() {
    std::uint8_t flags = PENNON_TRY(u8());
    // Only bits 0, 1, 6 and 7 are kept. The low two hold the method, where 3 is invalid and
    // becomes 0 while the upper two stay: 0x43 turns into 0x40.
    flags &= 0xC3;
    if ((flags & 3) == 3) {
        PENNON_WARN(kReadTarget, "Invalid SendVarsMethod in GetUrl2, defaulting to None");
        flags &= 0xC0;
    }
    return types::GetUrl2{flags};
}

PayloadResult<SwfStr> Reader::read_goto_label() { return str(); }

PayloadResult<types::GotoFrame2> Reader::read_goto_frame_2() {
    const std::uint8_t flags = PENNON_TRY(u8());
    types::GotoFrame2 out;
    out.set_playing = (flags & 1) != 0;
    // The offset is present in the bytes only if bit 1 is set; reading it regardless would take
    // bytes of the next action.
    if (flags & 2) out.scene_offset = PENNON_TRY(u16());
    return out;
}

// Only a missing count is an error. A count of 5 followed by two complete strings gives a pool of
// two, so the size of the result can be below the count.
PayloadResult<types::ConstantPool> Reader::read_constant_pool() {
    const std::uint16_t count = PENNON_TRY(u16());
    types::ConstantPool out;
    // Every entry needs at least its NUL.
    out.strings.reserve(std::min<std::size_t>(count, in_.remaining()));
    for (std::uint32_t i = 0; i < count; ++i) {
        auto s = in_.read_str();
        // A pool cut short keeps its complete strings: with no NUL left no
        // later entry can complete either.
        if (!s) break;
        out.strings.push_back(*s);
    }
    return out;
}

PayloadResult<types::WaitForFrame> Reader::read_wait_for_frame() {
    types::WaitForFrame out;
    out.frame = PENNON_TRY(u16());
    out.num_actions_to_skip = PENNON_TRY(u8());
    return out;
}

PayloadResult<types::DefineFunction> Reader::read_define_function(std::size_t& length) {
    types::DefineFunction out;
    out.name = PENNON_TRY(str());
    const std::uint16_t count = PENNON_TRY(u16());
    // A name takes at least its NUL, so a count of 65535 with 3 bytes left reserves 3 entries.
    out.params.reserve(std::min<std::size_t>(count, in_.remaining()));
    for (std::uint32_t i = 0; i < count; ++i) out.params.push_back(PENNON_TRY(str()));
    const std::uint16_t body_size = PENNON_TRY(u16());
    // Added before the body is read: if the body runs past the block, read_action then resumes at
    // the block's end. Added afterwards, a failure would leave the start of the body to be decoded
    // as actions of the outer block.
    length += body_size;
    out.actions = PENNON_TRY(bytes(body_size));
    return out;
}

PayloadResult<types::DefineFunction2> Reader::read_define_function_2(std::size_t& length) {
    types::DefineFunction2 out;
    out.name = PENNON_TRY(str());
    const std::uint16_t count = PENNON_TRY(u16());
    out.register_count = PENNON_TRY(u8());
    // Bits outside ALL are dropped.
    out.flags.bits = PENNON_TRY(u16()) & types::FunctionFlags::ALL;
    // Every parameter needs its register byte and its NUL.
    out.params.reserve(std::min<std::size_t>(count, in_.remaining() / 2));
    for (std::uint32_t i = 0; i < count; ++i) {
        types::FunctionParam param;
        param.register_index = PENNON_TRY(u8());
        param.name = PENNON_TRY(str());
        out.params.push_back(param);
    }
    const std::uint16_t body_size = PENNON_TRY(u16());
    length += body_size;
    out.actions = PENNON_TRY(bytes(body_size));
    return out;
}

PayloadResult<types::Try> Reader::read_try(std::size_t& length) {
    types::Try out;
    // The flags and three sizes take 1 + 3 * 2 = 7 bytes. A shorter declaration gives an empty Try
    // without reading anything, and read_action steps over the declared bytes.
    if (length < 7) return out;
    const std::uint8_t flags = PENNON_TRY(u8());
    const std::uint16_t try_size = PENNON_TRY(u16());
    const std::uint16_t catch_size = PENNON_TRY(u16());
    const std::uint16_t finally_size = PENNON_TRY(u16());
    // All three sizes count before the catch variable is read, so a failure from here on skips the
    // bodies too.
    length += std::size_t{try_size} + catch_size + finally_size;
    types::CatchVar var;
    if (flags & 4) {
        var.kind = types::CatchVar::Kind::Register;
        var.register_ = PENNON_TRY(u8());
    } else {
        var.kind = types::CatchVar::Kind::Var;
        var.name = PENNON_TRY(str());
    }
    out.try_actions = PENNON_TRY(bytes(try_size));
    // Both bodies are read whatever the flags say, since their sizes are already in length. With
    // bit 1 clear and a finally size of 10, those ten bytes are consumed and dropped.
    Bytes catch_body = PENNON_TRY(bytes(catch_size));
    Bytes finally_body = PENNON_TRY(bytes(finally_size));
    if (flags & 1) out.catch_.emplace(var, catch_body);
    if (flags & 2) out.finally_actions = finally_body;
    return out;
}

PayloadResult<types::With> Reader::read_with(std::size_t& length) {
    const std::uint16_t body_size = PENNON_TRY(u16());
    length += body_size;
    return types::With{PENNON_TRY(bytes(body_size))};
}

// The type byte is already consumed, and both callers have ruled out types above 9.
PayloadResult<types::Value> Reader::read_push_value(std::uint8_t type) {
    switch (type) {
        case 0: return types::Value(PENNON_TRY(str()));
        case 1: return types::Value(std::bit_cast<float>(PENNON_TRY(payload(in_.read_u32()))));
        case 2: return types::Value(types::value::Null{});
        case 3: return types::Value(types::value::Undefined{});
        case 4: return types::Value(types::value::Register{PENNON_TRY(u8())});
        case 5: return types::Value(PENNON_TRY(u8()) != 0);
        case 6: {
            // Two little-endian halves, the high half first.
            const std::uint64_t high = PENNON_TRY(payload(in_.read_u32()));
            const std::uint64_t low = PENNON_TRY(payload(in_.read_u32()));
            // Example: 00 00 F8 3F 00 00 00 00 gives high 0x3FF80000 and low 0, which is 1.5.
            return types::Value(std::bit_cast<double>((high << 32) | low));
        }
        case 7: return types::Value(PENNON_TRY(payload(in_.read_i32())));
        // Types 8 and 9 give the same kind of value and differ only in the width of the index.
        case 8: return types::Value(types::value::ConstantPool{PENNON_TRY(u8())});
        case 9: return types::Value(types::value::ConstantPool{PENNON_TRY(u16())});
        default: return std::unexpected(error::UnexpectedEof{});  // not reached
    }
}

PayloadResult<types::Value> Reader::read_push_item() {
    const std::uint8_t type = PENNON_TRY(u8());
    // Payload errors have a single type, so a bad type byte is reported as an unexpected end.
    if (type > 9) return std::unexpected(error::UnexpectedEof{});
    return read_push_value(type);
}

PayloadResult<types::Push> Reader::read_push(std::size_t length) {
    const std::size_t start = in_.remaining();
    types::Push out;
    out.values.reserve(4);
    // The length is checked only between values, so the last one may overrun it: with length 3, a
    // type 7 value takes 5 bytes and is kept, and read_action moves the cursor back by 2.
    while (start - in_.remaining() < length) {
        const std::uint8_t type = PENNON_TRY(u8());
        if (type > 9) {
            PENNON_WARN(kReadTarget, "Invalid value type in ActionPush: {}", type);
            // Just the type byte is skipped, as the size of its value is unknown; the next byte is
            // taken as a type.
            continue;
        }
        // A value cut off by the block's end fails the whole Push, and the values before it are
        // lost, unlike in a constant pool.
        out.values.push_back(PENNON_TRY(read_push_value(type)));
    }
    return out;
}

}  // namespace swf::avm1::read
