/*
 * Defines the action codes through one X-macro list: the enum here and the name table in the
 * source both expand it, so a line added there gives the code and its name together. Raw bytes
 * become codes through opcode_from_u8, which gives none for bytes outside the list. opcode_name
 * works on the resulting enum, while opcode_byte_name takes a raw byte and so also suits messages
 * about unknown actions. The formatter at the end prints a code by its name.
 */
#pragma once
// AVM1 action codes. The list is kept in ASCII order of the names, which is
// also the order of the decoded action kinds.
#include <fmt/core.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// clang-format off
#define SWF_AVM1_OPCODES(X) \
    X(Add, 0x0A) \
    X(Add2, 0x47) \
    X(And, 0x10) \
    X(AsciiToChar, 0x33) \
    X(BitAnd, 0x60) \
    X(BitLShift, 0x63) \
    X(BitOr, 0x61) \
    X(BitRShift, 0x64) \
    X(BitURShift, 0x65) \
    X(BitXor, 0x62) \
    X(Call, 0x9E) \
    X(CallFunction, 0x3D) \
    X(CallMethod, 0x52) \
    X(CastOp, 0x2B) \
    X(CharToAscii, 0x32) \
    X(CloneSprite, 0x24) \
    X(ConstantPool, 0x88) \
    X(Decrement, 0x51) \
    X(DefineFunction, 0x9B) \
    X(DefineFunction2, 0x8E) \
    X(DefineLocal, 0x3C) \
    X(DefineLocal2, 0x41) \
    X(Delete, 0x3A) \
    X(Delete2, 0x3B) \
    X(Divide, 0x0D) \
    X(End, 0x00) \
    X(EndDrag, 0x28) \
    X(Enumerate, 0x46) \
    X(Enumerate2, 0x55) \
    X(Equals, 0x0E) \
    X(Equals2, 0x49) \
    X(Extends, 0x69) \
    X(GetMember, 0x4E) \
    X(GetProperty, 0x22) \
    X(GetTime, 0x34) \
    X(GetUrl, 0x83) \
    X(GetUrl2, 0x9A) \
    X(GetVariable, 0x1C) \
    X(GotoFrame, 0x81) \
    X(GotoFrame2, 0x9F) \
    X(GotoLabel, 0x8C) \
    X(Greater, 0x67) \
    X(If, 0x9D) \
    X(ImplementsOp, 0x2C) \
    X(Increment, 0x50) \
    X(InitArray, 0x42) \
    X(InitObject, 0x43) \
    X(InstanceOf, 0x54) \
    X(Jump, 0x99) \
    X(Less, 0x0F) \
    X(Less2, 0x48) \
    X(MBAsciiToChar, 0x37) \
    X(MBCharToAscii, 0x36) \
    X(MBStringExtract, 0x35) \
    X(MBStringLength, 0x31) \
    X(Modulo, 0x3F) \
    X(Multiply, 0x0C) \
    X(NewMethod, 0x53) \
    X(NewObject, 0x40) \
    X(NextFrame, 0x04) \
    X(Not, 0x12) \
    X(Or, 0x11) \
    X(Play, 0x06) \
    X(Pop, 0x17) \
    X(PreviousFrame, 0x05) \
    X(Push, 0x96) \
    X(PushDuplicate, 0x4C) \
    X(RandomNumber, 0x30) \
    X(RemoveSprite, 0x25) \
    X(Return, 0x3E) \
    X(SetMember, 0x4F) \
    X(SetProperty, 0x23) \
    X(SetTarget, 0x8B) \
    X(SetTarget2, 0x20) \
    X(SetVariable, 0x1D) \
    X(StackSwap, 0x4D) \
    X(StartDrag, 0x27) \
    X(Stop, 0x07) \
    X(StopSounds, 0x09) \
    X(StoreRegister, 0x87) \
    X(StrictEquals, 0x66) \
    X(StringAdd, 0x21) \
    X(StringEquals, 0x13) \
    X(StringExtract, 0x15) \
    X(StringGreater, 0x68) \
    X(StringLength, 0x14) \
    X(StringLess, 0x29) \
    X(Subtract, 0x0B) \
    X(TargetPath, 0x45) \
    X(Throw, 0x2A) \
    X(ToInteger, 0x18) \
    X(ToNumber, 0x4A) \
    X(ToString, 0x4B) \
    X(ToggleQuality, 0x08) \
    X(Trace, 0x26) \
    X(Try, 0x8F) \
    X(TypeOf, 0x44) \
    X(WaitForFrame, 0x8A) \
    X(WaitForFrame2, 0x8D) \
    X(With, 0x94)
// clang-format on

namespace swf::avm1 {

// The value of each code is the action byte itself.
enum class OpCode : std::uint8_t {
// X(Push, 0x96) becomes Push = 0x96. The macro is undefined right after use, so the source can
// define its own under the same name.
#define SWF_AVM1_X(name, code) name = code,
    SWF_AVM1_OPCODES(SWF_AVM1_X)
#undef SWF_AVM1_X
};

// The known code for a byte, or none.
std::optional<OpCode> opcode_from_u8(std::uint8_t byte);

// A code cast from a byte outside the list gives an empty name, because its table entry is never
// filled.
std::string_view opcode_name(OpCode code);

// The name of a known code, or "Unknown(n)" with the byte in decimal.
std::string opcode_byte_name(std::uint8_t byte);

}  // namespace swf::avm1

// Lets fmt print a code directly: OpCode::Push under "{}" gives "Push".
template <>
struct fmt::formatter<swf::avm1::OpCode> {
    // Format options aren't supported: parsing stops where it began, so fmt rejects a width such
    // as "{:8}".
    constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
    template <class Ctx>
    auto format(swf::avm1::OpCode code, Ctx& ctx) const {
        return fmt::format_to(ctx.out(), "{}", swf::avm1::opcode_name(code));
    }
};
