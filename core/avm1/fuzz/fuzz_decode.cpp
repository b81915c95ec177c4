// Decodes arbitrary bytes as an action block and checks the ops against the
// action reader: ordered, linked, inside the data, and each decoded op reads
// back as the same action ending at the same place.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "core/avm1/decode.hpp"
#include "swf/avm1/read.hpp"

namespace {

using namespace pennon_core::avm1;
using swf::avm1::types::ActionKind;

void check(bool ok) {
    if (!ok) std::abort();
}

void check_block(std::span<const std::uint8_t> data, std::size_t start, std::size_t end) {
    const DecodedBlock block = DecodedBlock::decode(data, start, end);
    const auto ops = block.ops();
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const Op& op = ops[i];
        check(op.start < op.end && op.end <= data.size());
        check(i == 0 ? op.start == start : ops[i - 1].end == op.start);
        check(op.next == block.op_at(op.end));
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
                }
                break;
            }
            case OpKind::Jump:
            case OpKind::If:
                check(action && read_end == op.end && op.operand <= data.size());
                check(op.operand2 == block.op_at(op.operand));
                break;
            case OpKind::Generic: break;
        }
    }
    check(block.values().empty() || !ops.empty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::span<const std::uint8_t> bytes(data, size);
    check_block(bytes, 0, size);
    // A slice inside the data, chosen by the first byte.
    if (size > 2) check_block(bytes, data[0] % size, size - data[1] % size);
    return 0;
}
