// Pre-decoded blocks: op kinds, links and Push operands; what falls back to
// the reader; the cache's first, second and decode-now requests and its
// sweep; the payload-less action table; skipping actions.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <vector>

#include "avm1asm/avm1asm.hpp"
#include "core/avm1/decode.hpp"
#include "swf/avm1/read.hpp"
#include "testlib/logs/log_lines.hpp"

namespace decode_test {

namespace {

using namespace pennon_core::avm1;

SharedBytes movie(std::string_view source) {
    auto b = avm1asm::assemble_block(source);
    EXPECT_TRUE(b) << b.error().to_string();
    return std::make_shared<const std::vector<std::uint8_t>>(b ? *b : std::vector<std::uint8_t>{});
}

DecodedBlock decode_all(const SharedBytes& data) { return DecodedBlock::decode(*data, 0, data->size()); }

// The same kind and payload bits (-0 is not +0).
bool same_bits(const Value& a, const Value& b) {
    return std::bit_cast<std::array<std::uint64_t, 2>>(a) == std::bit_cast<std::array<std::uint64_t, 2>>(b);
}

// Whether `to` is one of the stop ops after the block's ops, for `pos`.
bool stop_for(const DecodedBlock& block, const Op* to, std::size_t pos) {
    const auto ops = block.ops();
    return to >= ops.data() + ops.size() && to < block.stop() && to->start == pos && to->handler == OpHandler::Generic;
}

// "kind@start-end" per op, with "->target" for branches; links checked on the way.
std::string summary(const DecodedBlock& block) {
    std::string out;
    const auto ops = block.ops();
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const Op& op = ops[i];
        const char* names[] = {"simple", "store", "push", "jump", "if", "generic"};
        out += fmt::format("{}{}@{}-{}", i ? " " : "", names[static_cast<int>(op.kind)], op.start, op.end);
        if (op.kind == OpKind::Jump || op.kind == OpKind::If) {
            out += fmt::format("->{}", op.operand);
            const std::uint32_t target = block.op_at(op.operand);
            if (target == kNoOp) EXPECT_TRUE(stop_for(block, target_of(op), op.operand));
            else EXPECT_EQ(target_of(op), &ops[target]);
        }
        EXPECT_EQ(op.next, i + 1 < ops.size() && ops[i + 1].start == op.end ? i + 1 : kNoOp);
        if (op.next == kNoOp) EXPECT_TRUE(stop_for(block, next_of(op), op.end));
        else EXPECT_EQ(next_of(op), &ops[op.next]);
    }
    return out;
}

TEST(Avm1Decode, OpsCarryLinksAndPushOperands) {
    const SharedBytes data = movie(
        "ConstantPool \"a\" \"b\"\n"
        "top:\n"
        "Push \"hi\", 1, true, r:2, c:0, c16:1, null, undefined, f:1.5, 2.5\n"
        "StoreRegister 1\n"
        "Pop\n"
        "If out\n"
        "Jump top\n"
        "DefineFunction \"f\" () {\n Pop\n Pop\n}\n"
        "Op 0x70\n"
        "out:\n"
        "Stop\n");
    const DecodedBlock block = decode_all(data);
    EXPECT_EQ(summary(block),
              "generic@0-9 push@9-46 store@46-50 simple@50-51 if@51-56->73 jump@56-61->9 generic@61-72 "
              "generic@72-73 simple@73-74");
    const auto ops = block.ops();
    EXPECT_EQ(target_of(ops[4]), &ops[8]);
    EXPECT_EQ(target_of(ops[5]), &ops[1]);
    EXPECT_TRUE(stop_for(block, next_of(ops[8]), 74));
    EXPECT_EQ(block.stop()->handler, OpHandler::Generic);
    // One stop op for each position no op starts at, however many lead there.
    EXPECT_EQ(block.stop() - (ops.data() + ops.size()), 1);
    EXPECT_EQ(ops[2].byte, 1);
    EXPECT_EQ(ops[3].byte, 0x17);
    EXPECT_EQ(ops[1].operand, 0u);
    ASSERT_EQ(ops[1].operand2, 10u);

    const auto v = block.values();
    ASSERT_EQ(v.size(), 10u);
    EXPECT_EQ(v[0].kind, PushKind::Literal);
    EXPECT_EQ(v[0].index, 0);
    EXPECT_EQ(block.literal_count(), 1u);
    EXPECT_EQ(std::string(data->begin() + v[0].word, data->begin() + v[0].word + v[0].wide), "hi");
    EXPECT_EQ(v[1].kind, PushKind::Int);
    EXPECT_EQ(v[1].word, 1u);
    EXPECT_EQ(v[2].kind, PushKind::Bool);
    EXPECT_EQ(v[2].small, 1);
    EXPECT_EQ(v[3].kind, PushKind::Register);
    EXPECT_EQ(v[3].small, 2);
    EXPECT_EQ(v[4].kind, PushKind::Constant);
    EXPECT_EQ(v[4].index, 0);
    EXPECT_EQ(v[5].kind, PushKind::Constant);
    EXPECT_EQ(v[5].index, 1);
    EXPECT_EQ(v[6].kind, PushKind::Null);
    EXPECT_EQ(v[7].kind, PushKind::Undefined);
    EXPECT_EQ(v[8].kind, PushKind::Float);
    EXPECT_EQ(std::bit_cast<float>(v[8].word), 1.5f);
    EXPECT_EQ(v[9].kind, PushKind::Double);
    EXPECT_EQ(std::bit_cast<double>(v[9].wide), 2.5);
    // The constant kinds hold the value pushed; the others none.
    for (const PushValue& x : v) EXPECT_EQ(x.is_ready(), x.kind <= PushKind::Double);
    EXPECT_TRUE(same_bits(v[1].ready, Value::number(1)));
    EXPECT_TRUE(same_bits(v[2].ready, Value::boolean(true)));
    EXPECT_TRUE(same_bits(v[6].ready, Value::null()));
    EXPECT_TRUE(same_bits(v[7].ready, Value()));
    EXPECT_TRUE(same_bits(v[8].ready, Value::number(1.5)));
    EXPECT_TRUE(same_bits(v[9].ready, Value::number(2.5)));
}

// A constant's value as an action's number: -0 as +0, NaN kept.
TEST(Avm1Decode, ConstantsHoldTheirValuesAsPushed) {
    const SharedBytes data = movie("Push -0.0, f:-0.0, false, -3, NaN, f:-2.5\n");
    const DecodedBlock block = decode_all(data);
    const auto v = block.values();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_TRUE(same_bits(v[0].ready, Value::number(0)));
    EXPECT_TRUE(same_bits(v[1].ready, Value::number(0)));
    EXPECT_TRUE(same_bits(v[2].ready, Value::boolean(false)));
    EXPECT_TRUE(same_bits(v[3].ready, Value::number(-3)));
    EXPECT_TRUE(v[4].ready.is_number() && std::isnan(v[4].ready.get_number()));
    EXPECT_TRUE(same_bits(v[5].ready, Value::number(-2.5)));
}

// Short ASCII texts share one slot per text; others are made at each push.
TEST(Avm1Decode, ShortAsciiTextsShareALiteralSlot) {
    const std::string long_text(65, 'x');
    const SharedBytes data = movie("Push \"i\", \"s\", \"i\", \"\\xC3\\xA9\", \"" + long_text + "\", \"s\"\n");
    const DecodedBlock block = decode_all(data);
    const auto v = block.values();
    ASSERT_EQ(v.size(), 6u);
    EXPECT_EQ(block.literal_count(), 2u);
    EXPECT_EQ(v[0].kind, PushKind::Literal);
    EXPECT_EQ(v[1].kind, PushKind::Literal);
    EXPECT_NE(v[0].index, v[1].index);
    EXPECT_EQ(v[2].kind, PushKind::Literal);
    EXPECT_EQ(v[2].index, v[0].index);
    EXPECT_EQ(v[3].kind, PushKind::String);
    EXPECT_EQ(v[4].kind, PushKind::String);
    EXPECT_EQ(v[5].kind, PushKind::Literal);
    EXPECT_EQ(v[5].index, v[1].index);
}

TEST(Avm1Decode, WhatTheOpsCannotHoldFallsBackToTheReader) {
    struct Case {
        const char* source;
        const char* ops;
        std::size_t values = 0;
    };
    const Case cases[] = {
        {"Raw 96 00 00", "push@0-3"},                                                   // no operands: count 0
        {"Raw 96 02 00 0A 00", "generic@0-5"},                                          // unknown type byte
        {"Raw 96 02 00 00 41 00 07", "generic@0-5 simple@5-6 simple@6-7"},              // string past the declared end
        {"Raw 96 05 00 02", "generic@0-4"},                                             // declared past the data
        {"Raw 96 01 00 07 01 00 00", "generic@0-4 generic@4-5 simple@5-6 simple@6-7"},  // integer cut by its length
        {"Raw 87 02 00 01 02", "generic@0-5"},                                          // StoreRegister of two bytes
        {"Raw 87 01 00", "generic@0-3"},                                                // its register past the data
        {"Jump -100", "jump@0-5->5"},                                                   // before the data: the end
        {"Push 1\nIf -13\nJump 3\nPop", "push@0-8 if@8-13->0 jump@13-18->19 simple@18-19"},
        {"Raw 9D 03 00 01 00 00", "generic@0-6"},  // If of three bytes
        {"Pop\nRaw 96 01", "simple@0-1"},          // header cut short stops
        {"With {\n Pop\n Pop\n}\nStop", "generic@0-7 simple@7-8"},
        {"Try {\n Pop\n} catch r:1 {\n Pop\n} finally {\n Pop\n}\nStop", "generic@0-14 simple@14-15"},
        {"Raw 8F 02 00 00 00 17", "generic@0-5 simple@5-6"},  // Try too short: no bodies
        {"DefineFunction2 \"g\" (r:1 a, b) {\n Pop\n}\nStop", "generic@0-19 simple@19-20"},
        {"Raw 9B 05 00 41 42", ""},  // unterminated name stops
        {"Raw 94 02 00 05", ""},     // With size past the data
        {"Op 0xA0 01 02", "generic@0-5"},
    };
    for (const auto& c : cases) {
        const SharedBytes data = movie(c.source);
        const DecodedBlock block = decode_all(data);
        EXPECT_EQ(summary(block), c.ops) << c.source;
        if (std::string_view(c.ops).starts_with("generic@0")) {
            EXPECT_TRUE(block.values().empty()) << c.source;  // values of a failed Push are dropped
        }
    }
    // A slice: empty, ending past the data, starting inside it.
    const SharedBytes data = movie("Pop\nPop\nStop");
    EXPECT_TRUE(DecodedBlock::decode(*data, 2, 2).ops().empty());
    EXPECT_TRUE(DecodedBlock::decode(*data, 3, 1).ops().empty());
    EXPECT_EQ(summary(DecodedBlock::decode(*data, 1, 1000)), "simple@1-2 simple@2-3");
    EXPECT_EQ(DecodedBlock::decode(*data, 1, 3).op_at(2), 1u);
    EXPECT_EQ(DecodedBlock::decode(*data, 1, 3).op_at(0), kNoOp);
}

TEST(Avm1Decode, CacheDecodesOnTheSecondRequestOrWhenAskedAtOnce) {
    DecodedCache cache;
    const SharedBytes a = movie("Pop\nPop\nStop");
    EXPECT_EQ(cache.get(a, 0, 3, false), nullptr);
    EXPECT_EQ(cache.size(), 1u);
    EXPECT_EQ(cache.sweep_threshold(), 4096u);
    auto second = cache.get(a, 0, 3, false);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->ops().size(), 3u);
    EXPECT_EQ(cache.get(a, 0, 3, false), second);  // decoded once
    // Another range of the same data is another block.
    auto now = cache.get(a, 1, 3, true);
    ASSERT_NE(now, nullptr);
    EXPECT_EQ(now->ops().size(), 2u);
    EXPECT_EQ(cache.size(), 2u);
    // The cache keeps no movie alive, and a block outlives its entry while used.
    std::weak_ptr<const std::vector<std::uint8_t>> weak = a;
    {
        SharedBytes gone = movie("Pop");
        weak = gone;
        cache.get(gone, 0, 1, true);
    }
    EXPECT_TRUE(weak.expired());
}

TEST(Avm1Decode, CacheSweepsDeadMoviesWhenFull) {
    DecodedCache cache;
    const SharedBytes live = movie(std::string(9000, '\n') + "Pop");
    cache.get(live, 0, 1, false);
    {
        const SharedBytes dead = movie("Pop");
        for (std::size_t end = 1; end < 4096; ++end) cache.get(dead, 0, end, false);
    }
    EXPECT_EQ(cache.size(), 4096u);
    // A hit neither sweeps nor grows the map.
    ASSERT_NE(cache.get(live, 0, 1, false), nullptr);
    EXPECT_EQ(cache.size(), 4096u);
    // A miss at the threshold sweeps the dead movie's entries.
    cache.get(live, 1, 2, false);
    EXPECT_EQ(cache.size(), 2u);
    EXPECT_EQ(cache.sweep_threshold(), 4096u);
    // When every entry lives, the threshold doubles with the live size.
    for (std::size_t end = 3; cache.size() < 4096; ++end) cache.get(live, 0, end, false);
    cache.get(live, 5, 6, false);
    EXPECT_EQ(cache.size(), 4097u);
    EXPECT_EQ(cache.sweep_threshold(), 8192u);
}

TEST(Avm1Decode, SimpleActionsAreTheKnownCodesBelow0x80) {
    const auto& table = simple_actions();
    for (unsigned byte = 0; byte < 128; ++byte) {
        const auto code = swf::avm1::opcode_from_u8(static_cast<std::uint8_t>(byte));
        ASSERT_EQ(table[byte].has_value(), code.has_value()) << byte;
        if (code) {
            EXPECT_EQ(table[byte]->kind, swf::avm1::types::action_kind(*code));
        }
    }
    EXPECT_EQ(&simple_actions(), &table);
}

TEST(Avm1Decode, SkipActionsStepsOverBodiesAndWarnsOnErrors) {
    const SharedBytes data = movie("DefineFunction () {\n Pop\n Pop\n}\nWith {\n Stop\n}\nPush 1\nPlay");
    swf::avm1::read::Reader reader(*data, 10);
    runtime::skip_actions(reader, 2);
    auto next = reader.read_action();
    ASSERT_TRUE(next);
    EXPECT_EQ(next->kind, swf::avm1::types::ActionKind::Push);

    pennon::testing::LogLines log("pennon_core::avm1::runtime");
    const SharedBytes cut = movie("Pop\nRaw 96 05 00 07");
    swf::avm1::read::Reader r2(*cut, 10);
    runtime::skip_actions(r2, 3);
    EXPECT_TRUE(r2.empty());
    const auto lines = log.lines();
    ASSERT_FALSE(lines.empty());
    EXPECT_TRUE(lines[0].starts_with("Couldn't skip action: ")) << lines[0];
}

// The statements that assign numbers, and the conditions comparing two
// such expressions, become one op on their first Push, their steps in stack
// order, the store (or the comparison and the If) last; others keep their
// ops.
TEST(Avm1Decode, NumberStatementsBecomeOneOp) {
    struct Case {
        const char* source;
        const char* steps;  // empty: not one op
    };
    const Case cases[] = {
        {"ConstantPool \"s\" \"i\"\nPush c:0, c:0\nGetVariable\nPush c:1\nGetVariable\nPush 7\nBitAnd\nAdd2\n"
         "SetVariable",
         "pooled:0 pooled:1 number:7 and add"},
        {"Push \"s\", \"s\"\nGetVariable\nPush 2.5\nMultiply\nDecrement\nSetVariable", "literal number:2.5 mul dec"},
        {"Push r:2\nPush r:1\nPush 3\nModulo\nSubtract\nStoreRegister 2\nPop", "reg:2 reg:1 number:3 mod sub"},
        {"ConstantPool \"n\"\nPush \"t\", c:0, 1\nBitLShift\nPush 4\nBitRShift\nSetVariable",
         "pool:0 number:1 shl number:4 shr"},
        // Divide, a text operand, a statement of no store, four the fused
        // ops already take (outside a loop of statements), and one whose
        // store lies behind a jump.
        {"Push \"s\", \"s\"\nGetVariable\nPush 2\nDivide\nSetVariable", ""},
        {"Push \"s\", \"s\"\nGetVariable\nPush \"x\"\nAdd2\nSetVariable", ""},
        {"Push \"s\"\nGetVariable\nPush 1\nAdd2\nTrace", ""},
        {"Push \"s\", \"s\"\nGetVariable\nIncrement\nSetVariable", ""},
        {"Push r:1\nIncrement\nStoreRegister 1\nPop", ""},
        {"ConstantPool \"a\" \"b\" \"c\"\nPush c:0, c:1\nGetVariable\nPush c:2\nGetVariable\nAdd2\nSetVariable", ""},
        {"Push r:2, r:1\nAdd2\nStoreRegister 2\nPop", ""},
        {"Push \"s\", \"s\"\nGetVariable\nPush 1\nAdd2\nJump set\nset:\nSetVariable", ""},
        // Members of registers' objects by name, read in an expression; a
        // member stored from a member and a number or register added or taken away; a
        // member stored from anything else, a key in a register and a
        // member of a member keep their ops.
        {"Push r:4, \"_x\", r:4, \"_x\"\nGetMember\nPush 1\nAdd2\nSetMember", "member:r4 number:1 add into:r4"},
        {"ConstantPool \"_y\"\nPush r:1, c:0, r:2, c:0\nGetMember\nPush 0.5\nSubtract\nSetMember",
         "member:r2 number:0.5 sub into:r1"},
        {"ConstantPool \"_y\"\nPush r:1, c:0, r:1, c:0\nGetMember\nPush r:2\nMultiply\nSetMember", ""},
        {"Push r:1, \"_x\", r:1, \"_x\"\nGetMember\nPush 1\nAdd2\nPush 2\nAdd2\nSetMember", ""},
        {"Push r:1, \"_x\", 3, r:1, \"_x\"\nGetMember\nAdd2\nSetMember", ""},
        {"Push r:5\nPush r:4, \"_x\"\nGetMember\nAdd2\nPush r:4, \"_y\"\nGetMember\nAdd2\nStoreRegister 5\nPop",
         "reg:5 member:r4 add member:r4 add"},
        {"Push \"s\", r:3, \"n\"\nGetMember\nPush 2\nSubtract\nSetVariable", "member:r3 number:2 sub"},
        {"Push r:1, \"n\", r:1, \"n\"\nGetMember\nPush r:2\nAdd2\nSetMember", "member:r1 reg:2 add into:r1"},
        {"Push r:1, \"x\", r:1, r:2\nGetMember\nPush 1\nAdd2\nSetMember", ""},
        {"Push r:1, \"x\", r:1, \"a\"\nGetMember\nPush \"b\"\nGetMember\nSetMember", ""},
        {"Push \"o\"\nGetVariable\nPush \"x\", r:1, \"x\"\nGetMember\nPush 1\nAdd2\nSetMember", ""},
        // Conditions: i < n, (a & 3) > b; two compared with a Push operand
        // (fused ops take them outside a loop of statements) and a
        // comparison taken by no If.
        {"ConstantPool \"i\" \"n\"\nPush c:0\nGetVariable\nPush c:1\nGetVariable\nLess2\nNot\nIf done\ndone:",
         "pooled:0 pooled:1 not-less"},
        {"Push \"a\"\nGetVariable\nPush 3\nBitAnd\nPush \"b\"\nGetVariable\nGreater\nIf done\ndone:",
         "literal number:3 and literal greater"},
        {"ConstantPool \"i\"\nPush c:0\nGetVariable\nPush 5\nLess2\nNot\nIf done\ndone:", ""},
        {"Push r:1, 10\nLess2\nNot\nIf done\ndone:", ""},
        {"Push \"a\"\nGetVariable\nPush \"b\"\nGetVariable\nLess2\nTrace", ""},
    };
    for (const Case& c : cases) {
        const DecodedBlock block = decode_all(movie(c.source));
        const auto ops = block.ops();
        const auto first = std::find_if(ops.begin(), ops.end(), [](const Op& op) { return op.kind == OpKind::Push; });
        ASSERT_NE(first, ops.end()) << c.source;
        if (!*c.steps) {
            EXPECT_NE(first->handler, OpHandler::Expression) << c.source;
            continue;
        }
        ASSERT_EQ(first->handler, OpHandler::Expression) << c.source;
        EXPECT_NE(first->fallback, OpHandler::Expression);
        const Expression& e = block.expressions()[first->expression];
        EXPECT_EQ(e.last, ops.size() - 1) << c.source;
        EXPECT_EQ(e.actions, ops.size() - (first - ops.begin()) + 0u) << c.source;
        std::string steps;
        for (const ExpressionStep* step = block.expression_steps().data() + e.first_step;
             step->kind != ExpressionStepKind::End; ++step) {
            const char* names[] = {"pooled", "literal", "number", "reg", "pool", "add", "sub", "mul",   "mod",
                                   "and",    "or",      "xor",    "shl", "shr",  "inc", "dec", "member"};
            steps += std::string(steps.empty() ? "" : " ") + names[static_cast<int>(step->kind)];
            if (step->kind == ExpressionStepKind::PooledVariable || step->kind == ExpressionStepKind::Register ||
                step->kind == ExpressionStepKind::Pooled)
                steps += fmt::format(":{}", step->value);
            if (step->kind == ExpressionStepKind::Number) steps += fmt::format(":{}", step->number);
            if (step->kind == ExpressionStepKind::Member) steps += fmt::format(":r{}", step->base);
        }
        if (e.branch) steps += fmt::format(" {}{}", e.negated ? "not-" : "", e.compare == 0x48 ? "less" : "greater");
        if (e.to_member) steps += fmt::format(" into:r{}", e.reg);
        EXPECT_EQ(steps, c.steps) << c.source;
    }
}

// A loop made of statements alone (condition, body, step, the Jump back)
// becomes statements linked in a cycle, the condition and step too; the
// same statements with a call in the loop keep their fused ops.
TEST(Avm1Decode, ALoopOfNumberStatementsIsOneCycleOfStatements) {
    const std::string cond = "top:\nPush \"i\"\nGetVariable\nPush 100\nLess2\nNot\nIf done\n";
    const std::string body =
        "Push \"s\", \"s\"\nGetVariable\nPush \"i\"\nGetVariable\nPush 7\nModulo\nAdd2\nSetVariable\n";
    const std::string step = "Push \"i\", \"i\"\nGetVariable\nIncrement\nSetVariable\nJump top\ndone:\nPush 1";
    for (const bool call : {false, true}) {
        const DecodedBlock block =
            decode_all(movie(cond + body + (call ? "Push 0, \"f\"\nCallFunction\nPop\n" : "") + step));
        const auto ops = block.ops();
        // The condition's, the body's (and its second Push) and the step's
        // first ops.
        std::vector<std::uint32_t> firsts;
        for (std::uint32_t k = 0; k < ops.size(); ++k)
            if (ops[k].kind == OpKind::Push && (k == 0 || ops[k - 1].kind != OpKind::Push) &&
                block.values()[ops[k].operand].kind == PushKind::Literal)
                firsts.push_back(k);
        ASSERT_EQ(firsts.size(), 4u) << call;
        const Op& c_op = ops[firsts[0]];
        const Op& s_op = ops[firsts[1]];
        const Op& i_op = ops[firsts[3]];
        ASSERT_EQ(s_op.handler, OpHandler::Expression) << call;
        if (call) {
            EXPECT_EQ(c_op.handler, OpHandler::PushGetBranch);
            EXPECT_EQ(i_op.handler, OpHandler::VariableStep);
            EXPECT_FALSE(block.expressions()[s_op.expression].cycle);
            continue;
        }
        ASSERT_EQ(c_op.handler, OpHandler::Expression);
        ASSERT_EQ(i_op.handler, OpHandler::Expression);
        EXPECT_EQ(c_op.fallback, OpHandler::PushGetBranch);
        EXPECT_EQ(i_op.fallback, OpHandler::VariableStep);
        const Expression& c = block.expressions()[c_op.expression];
        const Expression& s = block.expressions()[s_op.expression];
        const Expression& i = block.expressions()[i_op.expression];
        EXPECT_TRUE(c.cycle && s.cycle && i.cycle);
        // The condition leads on to the body, or when taken out of the loop;
        // the step leads past the Jump back to the condition.
        EXPECT_EQ(c.after.expression, s_op.expression);
        EXPECT_EQ(c.taken.expression, kNoOp);
        EXPECT_EQ(s.after.expression, i_op.expression);
        EXPECT_EQ(i.after.expression, c_op.expression);
        EXPECT_EQ(i.after.jumps, 1u);
        EXPECT_EQ(i.after.k, firsts[0]);
    }
}

// A Push of no values first, as corrupt or hand-made blocks have it: the ops
// after it take no entry from below the statement's stack (they read far
// outside it), and no such statement becomes one op.
TEST(Avm1Decode, OpsAfterAnEmptyPushTakeNothingFromBelowTheStatement) {
    struct Case {
        const char* name;
        std::uint8_t op;
    };
    const Case cases[] = {{"GetVariable", 0x1C}, {"Add2", 0x47}, {"Multiply", 0x0C}, {"Increment", 0x50}};
    for (const Case& c : cases) {
        // Push (nothing); the op; Push 1; Add2; SetVariable.
        const std::vector<std::uint8_t> bytes = {0x96, 0x00, 0x00, c.op, 0x96, 0x05, 0x00,
                                                 0x07, 1,    0,    0,    0,    0x47, 0x1D};
        const DecodedBlock block = DecodedBlock::decode(bytes, 0, bytes.size());
        ASSERT_EQ(block.ops().size(), 5u) << c.name;
        EXPECT_TRUE(block.expressions().empty()) << c.name;
        for (const Op& op : block.ops()) EXPECT_NE(op.handler, OpHandler::Expression) << c.name;
    }
}

}  // namespace

}  // namespace decode_test
