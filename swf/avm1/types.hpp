#pragma once
// Decoded AVM1 actions. Strings and nested bodies borrow the action block.
#include <cstdint>
#include <optional>
#include <span>
#include <utility>
#include <variant>
#include <vector>

#include "swf/avm1/opcode.hpp"
#include "swf/swf_str.hpp"

namespace swf::avm1::types {

using Bytes = std::span<const std::uint8_t>;

// One kind per known code (ASCII order of the names), then Unknown.
enum class ActionKind : std::uint8_t {
#define SWF_AVM1_X(name, code) name,
    SWF_AVM1_OPCODES(SWF_AVM1_X)
#undef SWF_AVM1_X
        Unknown,
};

ActionKind action_kind(OpCode code);

// Push values (distinct from the interpreter's values).
namespace value {
struct Undefined {
    friend bool operator==(Undefined, Undefined) = default;
};
struct Null {
    friend bool operator==(Null, Null) = default;
};
struct Register {
    std::uint8_t index;
    friend bool operator==(Register, Register) = default;
};
struct ConstantPool {
    std::uint16_t index;
    friend bool operator==(ConstantPool, ConstantPool) = default;
};
}  // namespace value

// Undefined, Null, Bool, Int, Float, Double, Str, Register, ConstantPool.
using Value = std::variant<value::Undefined, value::Null, bool, std::int32_t, float, double, SwfStr, value::Register,
                           value::ConstantPool>;

enum class SendVarsMethod : std::uint8_t { None = 0, Get = 1, Post = 2 };

// The flag word of DefineFunction2, low nine bits.
struct FunctionFlags {
    static constexpr std::uint16_t PRELOAD_THIS = 1u << 0;
    static constexpr std::uint16_t SUPPRESS_THIS = 1u << 1;
    static constexpr std::uint16_t PRELOAD_ARGUMENTS = 1u << 2;
    static constexpr std::uint16_t SUPPRESS_ARGUMENTS = 1u << 3;
    static constexpr std::uint16_t PRELOAD_SUPER = 1u << 4;
    static constexpr std::uint16_t SUPPRESS_SUPER = 1u << 5;
    static constexpr std::uint16_t PRELOAD_ROOT = 1u << 6;
    static constexpr std::uint16_t PRELOAD_PARENT = 1u << 7;
    static constexpr std::uint16_t PRELOAD_GLOBAL = 1u << 8;
    static constexpr std::uint16_t ALL = 0x01FF;

    std::uint16_t bits = 0;
    bool contains(std::uint16_t flag) const { return (bits & flag) == flag; }
    friend bool operator==(FunctionFlags, FunctionFlags) = default;
};

struct FunctionParam {
    SwfStr name;
    std::uint8_t register_index = 0;  // 0: the parameter lives in no register
};

// The catch variable: a named variable or a register.
struct CatchVar {
    enum class Kind : std::uint8_t { Var, Register };
    Kind kind = Kind::Var;
    SwfStr name;                 // Kind::Var
    std::uint8_t register_ = 0;  // Kind::Register
};

struct GotoFrame {
    std::uint16_t frame;
};
struct GetUrl {
    SwfStr url;
    SwfStr target;
};
struct StoreRegister {
    std::uint8_t register_;
};
struct ConstantPool {
    std::vector<SwfStr> strings;
};
struct WaitForFrame {
    std::uint16_t frame;
    std::uint8_t num_actions_to_skip;
};
struct SetTarget {
    SwfStr target;
};
struct GotoLabel {
    SwfStr label;
};
struct WaitForFrame2 {
    std::uint8_t num_actions_to_skip;
};
struct DefineFunction2 {
    SwfStr name;
    std::uint8_t register_count = 0;
    FunctionFlags flags;
    std::vector<FunctionParam> params;
    Bytes actions;
};
struct Try {
    Bytes try_actions;
    std::optional<std::pair<CatchVar, Bytes>> catch_;
    std::optional<Bytes> finally_actions;
};
struct With {
    Bytes actions;
};
struct Push {
    std::vector<Value> values;
};
struct Jump {
    std::int16_t offset;  // bytes, from the end of this action
};
struct GetUrl2 {
    static constexpr std::uint8_t TARGET_IS_CLIP = 0x40;
    static constexpr std::uint8_t LOAD_VARIABLES = 0x80;
    std::uint8_t flags = 0;  // method in bits 0-1, the two flags above
    SendVarsMethod send_vars_method() const { return static_cast<SendVarsMethod>(flags & 3); }
    bool is_target_sprite() const { return (flags & TARGET_IS_CLIP) != 0; }
    bool is_load_vars() const { return (flags & LOAD_VARIABLES) != 0; }
};
struct DefineFunction {
    SwfStr name;
    std::vector<SwfStr> params;
    Bytes actions;
};
struct If {
    std::int16_t offset;
};
struct GotoFrame2 {
    bool set_playing = false;
    std::uint16_t scene_offset = 0;
};
struct Unknown {
    std::uint8_t opcode;
    Bytes data;
};

using Payload = std::variant<std::monostate, GotoFrame, GetUrl, StoreRegister, ConstantPool, WaitForFrame, SetTarget,
                             GotoLabel, WaitForFrame2, DefineFunction2, Try, With, Push, Jump, GetUrl2, DefineFunction,
                             If, GotoFrame2, Unknown>;

// One decoded action: its kind and, for the actions that have one, its payload.
struct Action {
    ActionKind kind = ActionKind::End;
    Payload payload;

    template <class T>
    const T* get() const {
        return std::get_if<T>(&payload);
    }
};

}  // namespace swf::avm1::types

// Debug form: "Unknown { opcode: 160, data: [1, 2, 3] }".
template <>
struct fmt::formatter<swf::avm1::types::Unknown> {
    constexpr auto parse(fmt::format_parse_context& ctx) { return ctx.begin(); }
    template <class Ctx>
    auto format(const swf::avm1::types::Unknown& u, Ctx& ctx) const {
        auto out = fmt::format_to(ctx.out(), "Unknown {{ opcode: {}, data: [", u.opcode);
        for (std::size_t i = 0; i < u.data.size(); ++i) out = fmt::format_to(out, "{}{}", i ? ", " : "", u.data[i]);
        return fmt::format_to(out, "] }}");
    }
};
