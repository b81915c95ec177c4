// What the type-aware pass and the clean-up passes make of short bodies, with
// the optimiser on and off.
#include "hand_bodies.hpp"

namespace optimizer_test {

using namespace verify_test;

namespace {

// Joins the op names with single spaces. A refused body gives its error text instead, so a failed
// comparison shows the reason for the refusal.
std::string ops(const Result<verify::VerifiedInfo>& r) {
    if (!r) return r.error().text();
    std::string out;
    for (const verify::Op& op : r->code) {
        if (!out.empty()) out += ' ';
        out += verify::op_name(op.code);
    }
    return out;
}

// Op lists are compared as whole strings, so the order and number of ops matter as well as their
// kinds. Operands are not compared here.
struct Shape {
    const char* name;
    std::function<Body(avm2_test::AbcBuilder&)> make;
    std::string optimised;
    std::string plain;
};

const Shape kShapes[] = {
    {"store then read of one register",
     [](auto&) {
         // StoreLocal writes the register and leaves the value on the stack, which makes the read
         // back unnecessary. It appears with the optimiser off too, so this fusion does not depend
         // on type knowledge.
         Body b{CodeWriter().op(kGetLocal1).op(kSetLocal2).op(kGetLocal2).op(kReturnValue).take()};
         b.params = {0};
         b.locals = 3;
         return b;
     },
     "GetLocal StoreLocal ReturnValue", "GetLocal StoreLocal ReturnValue"},
    {"dup, iftrue, pop",
     [](auto&) {
         CodeWriter w;
         auto l = w.label();
         // IfOrPop covers the dup, the branch and the pop: the value survives when the branch is
         // taken and is dropped when it is not. At l there is one value either way, the register's
         // or the null.
         w.op(kGetLocal1).op(kDup).branch(kIfTrue, l).op(kPop).op(kPushNull).bind(l).op(kReturnValue);
         Body b{w.take()};
         b.params = {0};
         return b;
     },
     "GetLocal IfOrPop PushNull ReturnValue", "GetLocal IfOrPop PushNull ReturnValue"},
    {"int register against a constant",
     [](avm2_test::AbcBuilder& ab) {
         CodeWriter w;
         auto l = w.label();
         w.op(kGetLocal1).op(kPushByte).u8(5).branch(kIfLt, l).op(kReturnVoid).bind(l).op(kReturnVoid);
         Body b{w.take()};
         // The declared type is what permits the integer compare; the one fused op replaces the
         // load, the constant, the comparison and the branch, taking six ops to three.
         b.params = {ab.qname("int")};
         return b;
     },
     "IfCompareLocalInt ReturnVoid ReturnVoid", "GetLocal PushInt LessThan IfTrue ReturnVoid ReturnVoid"},
    {"int register minus a constant, kept an int",
     [](avm2_test::AbcBuilder& ab) {
         // The subtraction comes out as an add op, and the closing conversion to int is part of
         // what allows it: the result is wanted as an int, not as a Number.
         Body b{CodeWriter().op(kGetLocal1).op(kPushByte).u8(3).op(kSubtract).op(kConvertI).op(kReturnValue).take()};
         b.params = {ab.qname("int")};
         return b;
     },
     "LocalAddIntI ReturnValue", "GetLocal PushInt Subtract CoerceI ReturnValue"},
    {"int register plus a constant from a branch join, kept apart",
     [](avm2_test::AbcBuilder& ab) {
         // Both paths read a register before the join; the sum is the target.
         CodeWriter w;
         auto l = w.label();
         w.op(kGetLocal1).op(kGetLocal2).branch(kIfFalse, l).op(kPop).op(kGetLocal1).bind(l);
         // The branch lands on this push with register 1 already on the stack. Folding the
         // preceding getlocal into the add would skip or repeat that load on one of the paths, so
         // the fused op takes its left operand from the stack.
         w.op(kPushByte).u8(4).op(kAdd).op(kConvertI).op(kReturnValue);
         Body b{w.take()};
         b.params = {ab.qname("int"), ab.qname("Boolean")};
         b.locals = 3;
         return b;
     },
     "GetLocalPair IfFalse Pop GetLocal AddIntI ReturnValue",
     "GetLocalPair IfFalse Pop GetLocal PushInt Add CoerceI ReturnValue"},
    {"return of a register",
     [](auto&) {
         Body b{CodeWriter().op(kGetLocal1).op(kReturnValue).take()};
         b.params = {0};
         return b;
     },
     "ReturnLocal", "GetLocal ReturnValue"},
    {"sum of two int registers returned",
     [](avm2_test::AbcBuilder& ab) {
         // The add, the conversion and the return become one op, while the two loads are already a
         // pair in the plain list.
         Body b{CodeWriter().op(kGetLocal1).op(kGetLocal2).op(kAdd).op(kConvertI).op(kReturnValue).take()};
         b.params = {ab.qname("int"), ab.qname("int")};
         b.locals = 3;
         return b;
     },
     "GetLocalPair ReturnAddI", "GetLocalPair Add CoerceI ReturnValue"},
    {"sum returned just past the end of a try, kept apart",
     [](avm2_test::AbcBuilder& ab) {
         // The add (offset 2) is inside the try, the return (offset 4) is not.
         Body b{CodeWriter()
                    .op(kGetLocal1)
                    .op(kGetLocal2)
                    .op(kAdd)
                    .op(kConvertI)
                    .op(kReturnValue)
                    .op(kReturnValue)
                    .take()};
         b.params = {ab.qname("int"), ab.qname("int")};
         b.locals = 3;
         // The range is 0 up to but not including 4, with the second return at offset 5 as
         // handler. Add and conversion (offsets 2 and 3) may fuse, both being inside; taking in
         // the return at 4 would carry an op across the end of the range.
         b.exceptions.push_back({0, 4, 5, {}, {}});
         return b;
     },
     "GetLocalPair AddI ReturnValue ReturnValue", "GetLocalPair Add CoerceI ReturnValue ReturnValue"},
    {"return of a register from a branch join, kept apart",
     [](auto&) {
         CodeWriter w;
         auto l = w.label();
         // The return is itself the branch target. The taken path brings register 1 on the stack
         // and the other brings register 2, so a ReturnLocal naming one register would be wrong
         // for one of them.
         w.op(kGetLocal1).op(kGetLocal2).branch(kIfFalse, l).op(kPop).op(kGetLocal2).bind(l).op(kReturnValue);
         Body b{w.take()};
         b.params = {0, 0};
         b.locals = 3;
         return b;
     },
     "GetLocalPair IfFalse Pop GetLocal ReturnValue", "GetLocalPair IfFalse Pop GetLocal ReturnValue"},
    {"int register's remainder by a constant, kept an int",
     [](avm2_test::AbcBuilder& ab) {
         Body b{CodeWriter().op(kGetLocal1).op(kPushByte).u8(7).op(kModulo).op(kConvertI).op(kReturnValue).take()};
         b.params = {ab.qname("int")};
         return b;
     },
     "GetLocal ModuloIntI ReturnValue", "GetLocal PushInt Modulo CoerceI ReturnValue"},
    {"int register shifted by a constant",
     [](avm2_test::AbcBuilder& ab) {
         // No conversion follows because a shift already yields an int, unlike the subtraction and
         // the remainder.
         Body b{CodeWriter().op(kGetLocal1).op(kPushByte).u8(3).op(kRShift).op(kReturnValue).take()};
         b.params = {ab.qname("int")};
         return b;
     },
     "GetLocal BitOpInt ReturnValue", "GetLocal PushInt RShift ReturnValue"},
    {"push then pop", [](auto&) { return Body{CodeWriter().op(kPushTrue).op(kPop).op(kReturnVoid).take()}; },
     "ReturnVoid", "ReturnVoid"},
    {"branch on a known true",
     [](auto&) {
         CodeWriter w;
         auto l = w.label();
         // The unused null goes in both modes; resolving the branch on a constant needs the
         // optimiser. Without it the push and the test remain.
         w.op(kPushTrue).branch(kIfTrue, l).op(kPushNull).op(kPop).bind(l).op(kReturnVoid);
         return Body{w.take()};
     },
     "ReturnVoid", "PushTrue IfTrue ReturnVoid"},
    {"pop split by a branch target",
     [](auto&) {
         CodeWriter w;
         auto l = w.label();
         // The last push and the pop after it look like a cancelling pair, but the pop is a branch
         // target. On the taken path it removes the first true, so dropping the pair would leave
         // that value behind.
         w.op(kPushTrue).op(kGetLocal0).branch(kIfTrue, l).op(kPop).op(kPushTrue).bind(l).op(kPop).op(kReturnVoid);
         return Body{w.take()};
     },
     "PushTrue GetLocal IfTrue Pop PushTrue Pop ReturnVoid", "PushTrue GetLocal IfTrue Pop PushTrue Pop ReturnVoid"},
    {"counted loop closed by a backward branch to a label",
     [](auto&) {
         CodeWriter w;
         auto top = w.label();
         // The register counts 3, 2, 1, 0, so the loop body runs three times. The label marks a
         // legal backward target and yields no op, so the branch has to be pointed at the
         // decrement.
         w.op(kPushByte).u8(3).op(kSetLocal, 1).bind(top).op(kLabel).op(kDecLocalI, 1).op(kGetLocal1);
         w.op(kPushByte).u8(0).branch(kIfGt, top).op(kReturnVoid);
         return Body{w.take()};
     },
     "PushInt SetLocal DecLocalI IfCompareLocalInt ReturnVoid",
     "PushInt SetLocal DecLocalI GetLocal PushInt GreaterThan IfTrue ReturnVoid"},
    {"unreached bytes are never decoded",
     [](auto&) { return Body{CodeWriter().op(kJump).s24(1).u8(0xFF).op(kReturnVoid).take()}; }, "ReturnVoid",
     "ReturnVoid"},
    {"switch on an int",
     [](auto&) {
         // A case count of 0 still means one case offset after the default, as the stored number
         // is one less than the number of cases.
         return Body{CodeWriter().op(kPushByte).u8(0).op(kLookupSwitch).s24(8).u30(0).s24(8).op(kReturnVoid).take()};
     },
     "PushInt LookupSwitch ReturnVoid", "PushInt LookupSwitch ReturnVoid"},
};

class Optimised : public VerifyTest, public ::testing::WithParamInterface<Shape> {};

TEST_P(Optimised, OpLists) {
    run([&](Machine& m) {
        m.ensure_system_classes();
        // A new builder per round keeps the names and methods of one mode out of the other.
        for (bool optimize : {true, false}) {
            avm2_test::AbcBuilder b;
            const Body body = GetParam().make(b);
            EXPECT_EQ(ops(verify_body(m, b, body, optimize)), optimize ? GetParam().optimised : GetParam().plain)
                << GetParam().name << (optimize ? " (optimised)" : "");
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Table, Optimised, ::testing::ValuesIn(kShapes), [](const auto& info) {
    std::string n;
    for (const char* p = info.param.name; *p; ++p) n.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return n;
});

// The remainder by magic of the fused remainder op equals the division's,
// at the ends of both ranges and between.
TEST(RemainderByMagic, EqualsTheDivisionsRemainder) {
    std::vector<uint32_t> values = {0,   1,   2,           3,           7,           10,          399,
                                    400, 401, 0x7FFF'FFFF, 0x8000'0000, 0x8000'0001, 0xFFFF'FFFE, 0xFFFF'FFFF};
    // A fixed seed makes the xorshift sequence, and so any failure, the same on every run.
    uint32_t x = 0x2545'F491;
    for (int i = 0; i < 200; ++i) {
        x ^= x << 13, x ^= x >> 17, x ^= x << 5;
        // Shifting by 0 to 31 spreads the samples over all magnitudes; unshifted, nearly all would
        // be large and small divisors would hardly be tried.
        values.push_back(x >> (i % 32));
    }
    for (uint32_t d : values) {
        // A shifted sample can be 0 as well as the listed one, and a remainder by 0 is undefined.
        if (d == 0) continue;
        const uint64_t magic = verify::remainder_magic(d);
        for (uint32_t a : values) ASSERT_EQ(verify::remainder_by_magic(a, magic, d), a % d) << a << " % " << d;
    }
    // The magnitude of INT32_MIN is 2^31, which does not fit an int32_t, so the result has to be
    // unsigned.
    EXPECT_EQ(verify::int_magnitude(INT32_MIN), 0x8000'0000u);
    EXPECT_EQ(verify::int_magnitude(-5), 5u);
}

// The fused compare keeps its operands and its target after renumbering.
TEST_F(VerifyTest, FusedCompareKeepsRegisterConstantAndTarget) {
    run([&](Machine& m) {
        m.ensure_system_classes();
        avm2_test::AbcBuilder b;
        CodeWriter w;
        auto l = w.label();
        w.op(kGetLocal1).op(kPushByte).u8(5).branch(kIfLt, l).op(kReturnVoid).bind(l).op(kReturnVoid);
        Body body{w.take()};
        body.params = {b.qname("int")};
        auto r = verify_body(m, b, body, true);
        ASSERT_TRUE(r) << text(r);
        const verify::Op& f = r->code.at(0);
        ASSERT_EQ(f.code, verify::OpCode::IfCompareLocalInt);
        EXPECT_EQ(f.f0, static_cast<uint8_t>(verify::CompareKind::LessThan));
        EXPECT_EQ(f.f2, 1);
        EXPECT_EQ(f.a, 1u);
        EXPECT_EQ(static_cast<int32_t>(f.b_lo()), 5);
        // Targets are op indices in the final list. The second return sits at byte offset 8 and
        // would be op 5 in the plain list; with four ops fused into one it is op 2.
        EXPECT_EQ(verify::op_target(f), 2u);
    });
}

}  // namespace

}  // namespace optimizer_test
