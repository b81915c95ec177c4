// Hand-assembled bodies that verification refuses, each with its exact error,
// and the limits on what a body may ask of the verifier.
#include "hand_bodies.hpp"

namespace negative_test {

using namespace verify_test;

namespace {

struct Case {
    const char* name;
    // Takes the builder so that an entry can add names to the pool its operands will index.
    std::function<Body(avm2_test::AbcBuilder&)> make;
    std::string expected;
    bool no_outer_scope = false;
};

const Case kCases[] = {
    {"falls off the end", [](auto&) { return Body{CodeWriter().op(kGetLocal0).op(kPop).take()}; },
     "VerifyError: Error #1020: Code cannot fall off the end of a method."},
    {"branch beyond the code", [](auto&) { return Body{CodeWriter().op(kJump).s24(100).take()}; },
     "VerifyError: Error #1021: At least one branch target was not on a valid instruction in the method."},
    {"backward branch to an instruction that is not a label",
     [](auto&) {
         // The jump returns to offset 0, which holds a getlocal0. A backward target has to be a
         // label op, so a real instruction boundary is not enough.
         CodeWriter w;
         auto top = w.label();
         w.bind(top).op(kGetLocal0).op(kPop).branch(kJump, top);
         return Body{w.take()};
     },
     "VerifyError: Error #1021: At least one branch target was not on a valid instruction in the method."},
    {"branch into an instruction",
     [](auto&) {
         CodeWriter w;
         w.op(kPushByte).u8(1).op(kPop).op(kJump).s24(-5).op(kReturnVoid);
         return Body{w.take()};
     },
     "VerifyError: Error #1021: At least one branch target was not on a valid instruction in the method."},
    {"register beyond the locals", [](auto&) { return Body{CodeWriter().op(kGetLocal, 5).op(kReturnValue).take()}; },
     "VerifyError: Error #1025: An invalid register 5 was accessed."},
    {"too few locals for the rest array",
     [](auto&) {
         // The receiver and two parameters fill registers 0 to 2, so the rest array would need
         // register 3, one past the three locals.
         Body b{CodeWriter().op(kReturnVoid).take()};
         b.flags = 0x04;
         b.params = {0, 0};
         b.locals = 3;
         return b;
     },
     "VerifyError: Error #1025: An invalid register 3 was accessed."},
    {"unbalanced stack at a join",
     [](auto&) {
         CodeWriter w;
         auto join = w.label();
         // The taken branch reaches the join with one null on the stack, while falling through
         // pushes a second: hence 2 against 1.
         w.op(kPushNull).op(kPushTrue).branch(kIfTrue, join).op(kPushNull).bind(join).op(kReturnVoid);
         return Body{w.take()};
     },
     "VerifyError: Error #1030: Stack depth is unbalanced. 2 != 1."},
    {"slot of an untyped value",
     [](auto&) {
         // Parameter type 0 is the any type, so no class is known whose slot 1 could be bound
         // early.
         Body b{CodeWriter().op(kGetLocal1).op(kGetSlot, 1).op(kReturnValue).take()};
         b.params = {0};
         return b;
     },
     "VerifyError: Error #1051: Illegal early binding access to ."},
    {"switch on a Number",
     [](auto&) {
         CodeWriter w;
         // Adding two ints gives a Number, which a switch refuses as its index. Both offsets are
         // valid, so the operand type is the sole cause: they count from the start of the switch,
         // which is 1 + 3 + 1 + 3 = 8 bytes long, and land on the returnvoid.
         w.op(kPushByte).u8(1).op(kPushByte).u8(2).op(kAdd).op(kLookupSwitch).s24(8).u30(0).s24(8);
         w.op(kReturnVoid);
         return Body{w.take()};
     },
     "VerifyError: Error #1058: Illegal operand type:  must be int."},
    {"getlex of a run-time name",
     [](avm2_test::AbcBuilder& b) {
         abc::Multiname late;
         // This kind of name takes its string from the stack, which getlex has no operand for.
         late.kind = abc::Multiname::Kind::MultinameL;
         late.namespace_set = abc::Index<abc::NamespaceSet>(b.ns_set({b.pub()}));
         const uint32_t mn = b.multiname(late);
         return Body{CodeWriter().op(kGetLex, mn).op(kReturnValue).take()};
     },
     "VerifyError: Error #1078: Illegal opcode/multiname combination: <>."},
    {"newactivation without the flag",
     [](auto&) { return Body{CodeWriter().op(kNewActivation).op(kReturnValue).take()}; },
     "VerifyError: Error #1113: OP_newactivation used in method without NEED_ACTIVATION flag."},
    {"hasnext2 on one register",
     [](auto&) { return Body{CodeWriter().op(kHasNext2).u30(1).u30(1).op(kReturnValue).take()}; },
     "VerifyError: Error #1124: OP_hasnext2 requires object and index to be distinct registers."},
    {"find without any scope",
     [](avm2_test::AbcBuilder& b) {
         return Body{CodeWriter().op(kFindPropStrict, b.qname("trace")).op(kReturnValue).take()};
     },
     "VerifyError: Error #1013: Cannot call OP_findproperty when scopeDepth is 0.", true},
    {"super constructor without a superclass",
     [](auto&) { return Body{CodeWriter().op(kGetLocal0).op(kConstructSuper, 0).op(kReturnVoid).take()}; },
     "VerifyError: Error #1035: Illegal super expression found in method ."},
    {"stack overflow",
     [](auto&) {
         // The second push needs depth 2 where the body declares 1.
         Body b{CodeWriter().op(kPushNull).op(kPushNull).op(kReturnVoid).take()};
         b.max_stack = 1;
         return b;
     },
     "VerifyError: Error #1023: Stack overflow occurred."},
    {"handler target inside an instruction",
     [](avm2_test::AbcBuilder& ab) {
         const uint32_t name = ab.qname("x");
         Body b{CodeWriter().op(kGetLocal0).op(kPushScope).op(kFindPropStrict, name).op(kPop).op(kReturnVoid).take()};
         // The range 2 to 4 covers the findpropstrict, but the target 3 is the first byte of that
         // instruction's operand.
         b.exceptions.push_back({2, 4, 3, {}, {}});
         return b;
     },
     "VerifyError: Error #1054: Illegal range or target offsets in exception handler."},
    // Limits checked before anything is decoded or sized.
    {"frame that no stack could hold",
     [](auto&) {
         Body b{{0x47}};
         b.max_stack = 0x3FFFFFFF;
         b.locals = 0x3FFFFFFF;
         return b;
     },
     "VerifyError: Error #1107: The ABC data is corrupt, attempt to read out of bounds."},
    {"frame one value over the limit",
     [](auto&) {
         Body b{{0x47}};
         // With the default two locals the frame is 195,903 + 2 = 195,905 values, against a limit
         // of 195,904.
         b.max_stack = 195904 - 2 + 1;
         return b;
     },
     "VerifyError: Error #1107: The ABC data is corrupt, attempt to read out of bounds."},
    {"scope span over the limit",
     [](auto&) {
         Body b{{0x47}};
         // The initial depth is 0, so the span is the whole 65,536; a span of 65,535 is accepted.
         b.max_scope = 65536;
         return b;
     },
     "VerifyError: Error #1107: The ABC data is corrupt, attempt to read out of bounds."},
    {"scope depths the wrong way round",
     [](auto&) {
         Body b{{0x47}};
         b.init_scope = 3;
         b.max_scope = 2;
         return b;
     },
     "VerifyError: Error #1107: The ABC data is corrupt, attempt to read out of bounds."},
    {"many blocks over a large frame",
     [](auto&) {
         // 100 blocks of 190,002 values each: over 2^24 values of entry states.
         CodeWriter w;
         // One such frame is below the single-frame limit, so it is the product that is refused:
         // 100 × 190,002 = 19,000,200, against 2^24 = 16,777,216. Each jump goes to the next byte,
         // just to start another block there.
         for (int i = 0; i < 100; ++i) {
             auto next = w.label();
             w.branch(kJump, next).bind(next).op(kLabel);
         }
         w.op(kReturnVoid);
         Body b{w.take()};
         b.max_stack = 190000;
         return b;
     },
     "VerifyError: Error #1107: The ABC data is corrupt, attempt to read out of bounds."},
};

class Refused : public VerifyTest, public ::testing::WithParamInterface<Case> {};

TEST_P(Refused, WithItsExactError) {
    run([&](Machine& m) {
        m.ensure_system_classes();
        // The refusal and its wording must not depend on the optimiser. Each round builds the body
        // again in a new builder, since making it can add names.
        for (bool optimize : {false, true}) {
            avm2_test::AbcBuilder b;
            const Body body = GetParam().make(b);
            EXPECT_EQ(text(verify_body(m, b, body, optimize, GetParam().no_outer_scope)), GetParam().expected)
                << GetParam().name << (optimize ? " (optimised)" : "");
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Table, Refused, ::testing::ValuesIn(kCases), [](const auto& info) {
    std::string n;
    // Test names may hold just letters, digits and underscores, so "stack overflow" becomes
    // stack_overflow. Two entries whose names differ in punctuation alone would collide. The cast
    // matters because isalnum is undefined for negative char values.
    for (const char* p = info.param.name; *p; ++p) n.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return n;
});

// The limits are not refusals of ordinary bodies: the largest frame and span pass.
TEST_F(VerifyTest, BodiesAtTheLimitsVerify) {
    run([&](Machine& m) {
        m.ensure_system_classes();
        avm2_test::AbcBuilder b;
        Body body{{kReturnVoid}};
        // Two default locals bring the frame to exactly 195,904 values, one fewer than the refused
        // case in the table.
        body.max_stack = 195904 - 2;
        body.max_scope = 65535;
        EXPECT_EQ(text(verify_body(m, b, body, true)), "ok");
    });
}

// A handler whose range holds only ops that cannot raise is never reached:
// decoding and analysis agree on that (one table), it covers nothing, and its
// code, which would not verify, is never looked at.
TEST_F(VerifyTest, HandlerReachedOnlyThroughOpsThatCannotRaiseIsNeutralised) {
    run([&](Machine& m) {
        m.ensure_system_classes();
        avm2_test::AbcBuilder b;
        CodeWriter w;
        // Loading the receiver and astype are both ops that cannot raise: a failed astype gives
        // null.
        w.op(kGetLocal0).op(kAsType, b.qname("Object"));
        // The end offset is exclusive, so the return that starts here lies outside the range.
        const uint32_t end = static_cast<uint32_t>(w.offset());
        w.op(kReturnValue);
        const uint32_t handler = static_cast<uint32_t>(w.offset());
        w.op(kPop).op(kPop).op(kPop).op(kReturnVoid);  // underflows if ever analysed
        Body body{w.take()};
        body.exceptions.push_back({0, end, handler, {}, {}});
        // Both rounds share the builder; verify_body appends a separate method for each.
        for (bool optimize : {false, true}) {
            auto r = verify_body(m, b, body, optimize);
            ASSERT_TRUE(r) << text(r);
            // The entry stays in the table with its range and target set to 0, rather than being
            // removed.
            ASSERT_EQ(r->exceptions.size(), 1u);
            EXPECT_EQ(r->exceptions[0].from, 0u);
            EXPECT_EQ(r->exceptions[0].to, 0u);
            EXPECT_EQ(r->exceptions[0].target, 0u);
            for (const verify::Op& op : r->code) EXPECT_NE(op.code, verify::OpCode::Pop) << "handler code decoded";
        }
    });
}

// The same handler behind an op that can raise is reached and analysed.
TEST_F(VerifyTest, HandlerBehindARaisingOpIsAnalysed) {
    run([&](Machine& m) {
        m.ensure_system_classes();
        avm2_test::AbcBuilder b;
        CodeWriter w;
        auto done = w.label();
        // Looking up x strictly raises when the name is not found, which gives the handler a way
        // in. The jump carries normal flow past the handler, so any underflow must come from
        // analysing the handler itself.
        w.op(kGetLocal0).op(kPushScope).op(kFindPropStrict, b.qname("x")).op(kPop).branch(kJump, done);
        const uint32_t handler = static_cast<uint32_t>(w.offset());
        // A handler starts with just the caught value on the stack, so the second pop underflows.
        w.op(kPop).op(kPop).op(kPop).op(kReturnVoid);
        w.bind(done).op(kReturnVoid);
        Body body{w.take()};
        // The range ends where the handler starts, so the handler does not protect itself.
        body.exceptions.push_back({0, handler, handler, {}, {}});
        EXPECT_EQ(text(verify_body(m, b, body, false)), "VerifyError: Error #1024: Stack underflow occurred.");
    });
}

}  // namespace

}  // namespace negative_test
