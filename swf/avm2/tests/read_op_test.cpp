// The instruction decoder: operand widths of every family, the rejected bytes,
// and the special operands.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "swf/avm2/read.hpp"

namespace read_op_test {

namespace {

using namespace swf::avm2::types;
using swf::avm2::read::Reader;
using swf::error::AbcParseError;

// Decodes one instruction from the start of the bytes. The byte vector dies on return, so the
// returned Op may not depend on it. The consumed count is set on failure as well.
std::expected<Op, AbcParseError> decode(std::vector<std::uint8_t> bytes, std::size_t* consumed = nullptr) {
    Reader r(bytes);
    auto op = r.read_op();
    if (consumed) *consumed = bytes.size() - r.remaining();
    return op;
}

// The 14 single bytes and the seven ranges (7 + 6 + 8 + 11 + 8 + 23 + 12 = 75) don't overlap and
// make 89, which leaves 167 accepted bytes.
std::set<unsigned> rejected_bytes() {
    std::set<unsigned> out = {0x00, 0x0A, 0x0B, 0x22, 0x33, 0x34, 0x3F, 0x4B, 0x4D, 0x54, 0x5B, 0x5C, 0x69, 0x6B};
    const std::pair<unsigned, unsigned> ranges[] = {{0x79, 0x7F}, {0x8A, 0x8F}, {0x98, 0x9F}, {0xB5, 0xBF},
                                                    {0xC8, 0xCF}, {0xD8, 0xEE}, {0xF4, 0xFF}};
    for (auto [lo, hi] : ranges)
        for (unsigned b = lo; b <= hi; ++b) out.insert(b);
    return out;
}

TEST(ReadOp, RejectedBytesAreIllegalAndEveryOtherByteDecodes) {
    const auto rejected = rejected_bytes();
    ASSERT_EQ(rejected.size(), 89u);
    std::set<OpKind> kinds;
    for (unsigned byte = 0; byte < 256; ++byte) {
        // Zero operands keep each u30 to one byte, and 16 bytes are more than the longest
        // instruction needs, so an accepted byte cannot fail for lack of input.
        std::vector<std::uint8_t> bytes(16, 0);
        bytes[0] = static_cast<std::uint8_t>(byte);
        std::size_t consumed = 0;
        auto op = decode(bytes, &consumed);
        if (rejected.count(byte)) {
            ASSERT_FALSE(op) << byte;
            EXPECT_EQ(op.error(), AbcParseError(AbcParseError::IllegalOpcode{std::uint8_t(byte)}));
            // Only the opcode byte is taken before the refusal, none of what follows.
            EXPECT_EQ(consumed, 1u);
        } else {
            ASSERT_TRUE(op) << byte;
            kinds.insert(op->kind);
        }
    }
    // 167 accepted bytes, the eight short local forms folded into two kinds.
    EXPECT_EQ(kinds.size(), 159u);
    EXPECT_EQ(decode({0xFF}).error().to_string(), "Illegal opcode 0xff");
}

TEST(ReadOp, EachFamilyTakesItsOperandBytes) {
    // Operands all zero: a u30 is one byte, an s24 three.
    struct Family {
        std::vector<unsigned> bytes;
        std::size_t size;
    };
    // Sizes include the opcode. A branch is 1 + 3 = 4. The lookup switch 0x1B is 1 + 3 for the
    // default offset + 1 for the count + 3 for the one case offset that a count of 0 still brings,
    // so 8.
    const Family families[] = {
        // one u30 index
        {{0x04, 0x05, 0x59, 0x5D, 0x5E, 0x5F, 0x60, 0x61, 0x66, 0x68, 0x6A, 0x80,
          0x86, 0xB2, 0x06, 0x2C, 0xF1, 0x2D, 0x2E, 0x2F, 0x31, 0x40, 0x58, 0x5A},
         2},
        // one plain u30
        {{0x08, 0x41, 0x42, 0x49, 0x53, 0x55, 0x56, 0x62, 0x63, 0x67,
          0x6C, 0x6D, 0x6E, 0x6F, 0x92, 0x94, 0xC2, 0xC3, 0xF0, 0xF2},
         2},
        // index and argument count
        {{0x43, 0x44, 0x45, 0x46, 0x4A, 0x4C, 0x4E, 0x4F}, 3},
        // branches
        {{0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1A}, 4},
        {{0x24, 0x25, 0x65}, 2},
        {{0x32}, 3},
        {{0xEF}, 5},
        {{0x1B}, 8},
        {{0xD0, 0xD1, 0xD2, 0xD3, 0xD4, 0xD5, 0xD6, 0xD7, 0x01, 0x02, 0x03, 0x47, 0x48, 0xF3, 0xA0}, 1},
    };
    for (const auto& f : families)
        for (unsigned byte : f.bytes) {
            std::vector<std::uint8_t> bytes(16, 0);
            bytes[0] = static_cast<std::uint8_t>(byte);
            std::size_t consumed = 0;
            ASSERT_TRUE(decode(bytes, &consumed)) << byte;
            EXPECT_EQ(consumed, f.size) << std::hex << byte;
            // Cut one byte short, the same instruction runs out.
            bytes.resize(f.size - 1);
            if (f.size > 1) {
                // A default-constructed AbcParseError equals the end-of-bytecode error. One-byte
                // instructions are left out because cutting them leaves no opcode at all.
                EXPECT_EQ(decode(bytes).error(), AbcParseError{}) << std::hex << byte;
            }
        }
}

TEST(ReadOp, SpecialOperands) {
    // The operand of 0x24 is a signed byte, so 0xFF is -1. The same byte after 0x65 is an unsigned
    // index and stays 255.
    auto op = decode({0x24, 0xFF});
    EXPECT_EQ(op->kind, OpKind::PushByte);
    EXPECT_EQ(op->as<op::PushByte>().value, -1);
    op = decode({0x65, 0xFF});
    EXPECT_EQ(op->kind, OpKind::GetScopeObject);
    EXPECT_EQ(op->as<op::ScopeObject>().index, 255);
    // The operand is a u30 cut to 16 bits and then read as signed. Here 6 shifted by 14 gives
    // 0x18000, whose low 16 bits are 0x8000, so -32768. Below, 0xFFFF gives -1.
    op = decode({0x25, 0x80, 0x80, 0x06});
    EXPECT_EQ(op->as<op::PushShort>().value, -32768);
    op = decode({0x25, 0xFF, 0xFF, 0x03});
    EXPECT_EQ(op->as<op::PushShort>().value, -1);

    std::size_t consumed = 0;
    // The short forms carry the register in the opcode: 0xD2 - 0xD0 = 2, and further down 0xD7 -
    // 0xD4 = 3. They decode to the same kind and operand as the long forms, so later code handles
    // one case only.
    op = decode({0xD2}, &consumed);
    EXPECT_EQ(op->kind, OpKind::GetLocal);
    EXPECT_EQ(op->as<op::U32Index>().index, 2u);
    auto long_form = decode({0x62, 0x02});
    EXPECT_EQ(long_form->kind, OpKind::GetLocal);
    EXPECT_EQ(long_form->as<op::U32Index>().index, 2u);
    op = decode({0xD7});
    EXPECT_EQ(op->kind, OpKind::SetLocal);
    EXPECT_EQ(op->as<op::U32Index>().index, 3u);

    // FE FF FF is the signed 24-bit value -2, lowest byte first. The offset is kept as read and
    // not turned into a position.
    op = decode({0x10, 0xFE, 0xFF, 0xFF});
    EXPECT_EQ(op->kind, OpKind::Jump);
    EXPECT_EQ(op->as<op::Branch>().offset, -2);

    op = decode({0x43, 0x04, 0x02});
    EXPECT_EQ(op->kind, OpKind::CallMethod);
    EXPECT_EQ(op->as<op::MethodCall>().index, 4u);
    EXPECT_EQ(op->as<op::MethodCall>().num_args, 2u);
    // 0x80 0x01 is one operand, 128, so the argument count is the fourth byte. Operand positions
    // can't be fixed in advance.
    op = decode({0x46, 0x80, 0x01, 0x03});
    EXPECT_EQ(op->kind, OpKind::CallProperty);
    EXPECT_EQ(op->as<op::MultinameCall>().index.value, 128u);
    EXPECT_EQ(op->as<op::MultinameCall>().num_args, 3u);
    op = decode({0x32, 0x05, 0x06});
    EXPECT_EQ(op->as<op::HasNext2>().object_register, 5u);
    EXPECT_EQ(op->as<op::HasNext2>().index_register, 6u);
    op = decode({0x2C, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F});
    EXPECT_EQ(op->as<op::PushString>().value.value, 0xFFFFFFFFu);
    EXPECT_EQ(decode({0xF3})->kind, OpKind::Timestamp);
}

// The operands are a kind byte, the name index, the register and a last one that is read but not
// checked here. All five bytes have to be consumed even when the kind is 0.
TEST(ReadOp, DebugTakesAnyNonZeroKindAsALocalRegister) {
    const std::pair<std::uint8_t, bool> kinds[] = {{1, true}, {7, true}, {0, false}};
    for (auto [kind, local] : kinds) {
        std::size_t consumed = 0;
        auto op = decode({0xEF, kind, 0x05, 0x02, 0x00}, &consumed);
        ASSERT_TRUE(op);
        EXPECT_EQ(op->kind, OpKind::Debug);
        const auto& d = op->as<op::Debug>();
        EXPECT_EQ(d.is_local_register, local);
        EXPECT_EQ(d.register_name.value, 5u);
        EXPECT_EQ(d.register_, 2u);
        EXPECT_EQ(consumed, 5u);
    }
}

TEST(ReadOp, LookupSwitchReadsCountPlusOneOffsets) {
    // The layout is default offset, count, then count + 1 case offsets. Count 0 thus still reads
    // the offset 5. With count 1 two offsets are needed, and the input below holds just one.
    auto op = decode({0x1B, 0x00, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00});
    ASSERT_TRUE(op);
    const auto& ls = *op->as<op::LookupSwitch>();
    EXPECT_EQ(ls.default_offset, 0);
    EXPECT_EQ(ls.case_offsets, std::vector<std::int32_t>{5});
    EXPECT_EQ(decode({0x1B, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00}).error(), AbcParseError{});

    op = decode({0x1B, 0xFD, 0xFF, 0xFF, 0x02, 1, 0, 0, 2, 0, 0, 0xFF, 0xFF, 0xFF});
    ASSERT_TRUE(op);
    EXPECT_EQ(op->as<op::LookupSwitch>()->default_offset, -3);
    EXPECT_EQ(op->as<op::LookupSwitch>()->case_offsets, (std::vector<std::int32_t>{1, 2, -1}));
    // A copy shares the table.
    const Op copy = *op;
    // Comparing the pointers shows that copying an Op does not duplicate the case offsets. A
    // change made through one copy would be seen by the other.
    EXPECT_EQ(copy.as<op::LookupSwitch>().get(), op->as<op::LookupSwitch>().get());
}

TEST(ReadOp, RunningOutFailsWithEndOfBytecodeAtTheEnd) {
    // Four ways to run out: no opcode, no operand, a second operand missing, and a u30 whose last
    // byte still announces another.
    for (auto bytes : {std::vector<std::uint8_t>{}, std::vector<std::uint8_t>{0x2C},
                       std::vector<std::uint8_t>{0x46, 0x01}, std::vector<std::uint8_t>{0x2C, 0x80, 0x80}}) {
        Reader r(bytes);
        auto op = r.read_op();
        ASSERT_FALSE(op);
        EXPECT_TRUE(op.error().is<AbcParseError::UnexpectedEof>());
        // After the failure the bytes that were there have been used up, so a caller can't try
        // again from the same position.
        EXPECT_TRUE(r.empty());
    }
}

}  // namespace

}  // namespace read_op_test
