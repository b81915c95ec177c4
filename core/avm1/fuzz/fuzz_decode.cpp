// Decodes arbitrary bytes as an action block and checks the ops against the
// action reader: ordered, linked, inside the data, and each decoded op reads
// back as the same action ending at the same place (a Push's constants
// holding the values its action pushes); decoded again as a
// function body reading two parameters from registers, each Push op reads
// back as Pushes (each maybe with the GetVariable after it) of as many
// values.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/avm1/decode.hpp"
#include "core/avm1/named_registers.hpp"
#include "core/common/string_context.hpp"
#include "gc/arena.hpp"
#include "swf/avm1/read.hpp"

namespace {

using namespace pennon_core::avm1;
using swf::avm1::types::ActionKind;

void check(bool ok) {
    if (!ok) std::abort();
}

// What the reader's Push of a constant pushes (a number as an action's
// result: -0 as +0); none for the other kinds.
struct ConstantOf {
    std::optional<Value> operator()(swf::avm1::types::value::Undefined) const { return Value(); }
    std::optional<Value> operator()(swf::avm1::types::value::Null) const { return Value::null(); }
    std::optional<Value> operator()(bool b) const { return Value::boolean(b); }
    std::optional<Value> operator()(std::int32_t i) const { return Value::number(i); }
    std::optional<Value> operator()(float f) const { return Value::number(static_cast<double>(f) + 0.0); }
    std::optional<Value> operator()(double d) const { return Value::number(d + 0.0); }
    template <typename Other>
    std::optional<Value> operator()(const Other&) const {
        return std::nullopt;
    }
};

bool same_bits(const Value& a, const Value& b) {
    return std::bit_cast<std::array<std::uint64_t, 2>>(a) == std::bit_cast<std::array<std::uint64_t, 2>>(b);
}

// `to` is the stop op after the block's ops that holds `pos`.
bool stop_for(const DecodedBlock& block, const Op* to, std::size_t pos) {
    const auto ops = block.ops();
    return to >= ops.data() + ops.size() && to < block.stop() && to->start == pos && to->handler == OpHandler::Generic;
}

// Ops cover the block's bytes in order, each linked to the one after it.
void check_links(const DecodedBlock& block, std::span<const std::uint8_t> data, std::size_t start, std::size_t i) {
    const auto ops = block.ops();
    const Op& op = ops[i];
    check(op.start < op.end && op.end <= data.size());
    check(i == 0 ? op.start == start : ops[i - 1].end == op.start);
    check(op.next == block.op_at(op.end));
    check(op.next == kNoOp ? stop_for(block, next_of(op), op.end) : next_of(op) == &ops[op.next]);
}

void check_block(std::span<const std::uint8_t> data, std::size_t start, std::size_t end) {
    const DecodedBlock block = DecodedBlock::decode(data, start, end);
    const auto ops = block.ops();
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const Op& op = ops[i];
        check_links(block, data, start, i);
        swf::avm1::read::Reader reader(data.subspan(op.start), 10);
        auto action = reader.read_action();
        const std::size_t read_end = data.size() - reader.remaining();
        switch (op.kind) {
            case OpKind::Simple: check(action && action->kind != ActionKind::Unknown && op.end == op.start + 1); break;
            case OpKind::StoreRegister:
                check(action && action->kind == ActionKind::StoreRegister && read_end == op.end);
                break;
            case OpKind::Push: {
                check(action && action->kind == ActionKind::Push && read_end == op.end);
                const auto* push = action->get<swf::avm1::types::Push>();
                check(push->values.size() == op.operand2);
                for (std::uint32_t k = 0; k < op.operand2; ++k) {
                    const PushValue& v = block.values()[op.operand + k];
                    if (v.kind == PushKind::String) check(v.word + v.wide < data.size() && data[v.word + v.wide] == 0);
                    const std::optional<Value> ready = std::visit(ConstantOf{}, push->values[k]);
                    check(v.is_ready() == ready.has_value() && (!ready || same_bits(v.ready, *ready)));
                }
                break;
            }
            case OpKind::Jump:
            case OpKind::If:
                check(action && read_end == op.end && op.operand <= data.size());
                check(block.op_at(op.operand) == kNoOp ? stop_for(block, target_of(op), op.operand)
                                                       : target_of(op) == &ops[block.op_at(op.operand)]);
                break;
            case OpKind::Generic: break;
        }
    }
    check(block.values().empty() || !ops.empty());
}

struct Root {
    pennon_common::avm_string::AvmStringInterner interner;
    void trace(pennon_gc::Tracer& t) const { interner.trace(t); }
};

void check_param_block(std::span<const std::uint8_t> data, std::size_t start, std::size_t end,
                       const ParamRegisters& params) {
    const DecodedBlock block = DecodedBlock::decode(data, start, end, &params);
    const auto ops = block.ops();
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const Op& op = ops[i];
        check_links(block, data, start, i);
        if (op.kind != OpKind::Push) continue;
        std::size_t at = op.start;
        std::uint32_t values = 0;
        bool after_push = false;
        while (at < op.end) {
            swf::avm1::read::Reader reader(data.subspan(at), 10);
            auto action = reader.read_action();
            check(action.has_value());
            const bool push = action->kind == ActionKind::Push;
            check(push || (after_push && action->kind == ActionKind::GetVariable));
            if (push) values += static_cast<std::uint32_t>(action->get<swf::avm1::types::Push>()->values.size());
            after_push = push;
            at = data.size() - reader.remaining();
        }
        check(at == op.end && values == op.operand2);
        for (std::uint32_t k = 0; k < op.operand2; ++k) {
            const PushValue& v = block.values()[op.operand + k];
            if (v.kind == PushKind::Register && v.index == 1) check(v.small >= 1 && v.small <= params.params.size());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    check_block(bytes, 0, size);
    // A slice inside the data, chosen by the first byte.
    if (size > 2) check_block(bytes, data[0] % size, size - data[1] % size);
    pennon_gc::Arena<Root> arena(
        [](pennon_gc::Mutation& mc) { return Root{pennon_common::avm_string::AvmStringInterner::make(mc)}; });
    arena.mutate([&](pennon_gc::Mutation& mc, Root&) {
        const std::vector<std::pair<AvmString, std::uint8_t>> names = {{AvmString::new_ascii_static(mc, "n"), 0},
                                                                       {AvmString::new_ascii_static(mc, "m"), 0}};
        const std::vector<Value> pool = {Value::string(names[0].first), Value::number(1),
                                         Value::string(names[1].first)};
        check_param_block(bytes, 0, size, ParamRegisters{names, pool});
        // The body rewritten onto registers decodes whole, each register
        // pushed standing for a name.
        const ConstantPool cp{pool};
        const std::u16string params[] = {u"n", u"m"};
        const auto rewritten = names_to_registers(bytes, params, &cp);
        if (rewritten.bytes) {
            check(rewritten.register_count >= 3);
            check_block(*rewritten.bytes, 0, rewritten.bytes->size());
            // As a call decodes it: every store of a register standing for
            // a global one stores the global one too.
            const ParamRegisters own{names, pool, rewritten.own_registers_from, rewritten.own_registers};
            const DecodedBlock block = DecodedBlock::decode(*rewritten.bytes, 0, rewritten.bytes->size(), &own);
            for (const Op& op : block.ops())
                if (op.kind == OpKind::StoreRegister)
                    check((op.byte >= rewritten.own_registers_from) == (op.handler == OpHandler::StoreRegisterGlobal));
        }
    });
    return 0;
}
