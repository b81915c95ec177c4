// The AVM1 action decoder: every action kind and payload, nested bodies, the
// length rules and their warnings, and the errors with their texts.
#include <gtest/gtest.h>

#include <algorithm>

#include "swf/avm1/read.hpp"
#include "swf/avm1/tests/action_support.hpp"

namespace action_read_test {

namespace {

using namespace swf::avm1::types;
using bytecode_test::Actions;
using bytecode_test::describe_action;
using bytecode_test::describe_block;
using bytecode_test::LogCapture;
using bytecode_test::Payload;
using swf::avm1::read::Reader;
using swf::error::Avm1ParseError;

// Keeps the lines whose target is swf::avm1::read and cuts off that 17-character prefix, so tests
// compare the bare message. Warnings about invalid values come from the same target and pass
// through too, not just length mismatches. Log order is kept.
std::vector<std::string> mismatch_warnings(LogCapture& log) {
    std::vector<std::string> out;
    for (auto& l : log.lines())
        if (l.rfind("swf::avm1::read: ", 0) == 0) out.push_back(l.substr(17));
    return out;
}

// Codes below 0x80 stand alone, while higher ones carry a two-byte length. The whole short range
// is walked here to show that a byte without a known code still decodes, as Unknown with that byte
// as its opcode, instead of failing.
TEST(Avm1Actions, ShortCodesTakeOneByteAndUnknownOnesKeepTheirByte) {
    int known = 0;
    // has_value() adds 0 or 1, so the sum is the number of bytes that map to a code. Adding or
    // removing an entry in the opcode list changes it, and the 100 below has to follow.
    for (unsigned byte = 0; byte < 256; ++byte) known += swf::avm1::opcode_from_u8(std::uint8_t(byte)).has_value();
    EXPECT_EQ(known, 100);
    for (unsigned byte = 0; byte < 0x80; ++byte) {
        // The trailing 0x07 must stay unread. If a short code took a length or payload, the check
        // for one remaining byte would fail.
        const std::vector<std::uint8_t> block = {std::uint8_t(byte), 0x07};
        Reader r(block, 10);
        auto a = r.read_action();
        ASSERT_TRUE(a) << byte;
        EXPECT_EQ(r.remaining(), 1u) << byte;
        if (auto code = swf::avm1::opcode_from_u8(std::uint8_t(byte))) {
            EXPECT_EQ(a->kind, action_kind(*code));
            // In this range only Unknown carries a payload; a known short code leaves the variant
            // at monostate.
            EXPECT_TRUE(std::holds_alternative<std::monostate>(a->payload));
            EXPECT_EQ(describe_action(*a), swf::avm1::opcode_name(*code));
        } else {
            ASSERT_EQ(a->kind, ActionKind::Unknown) << byte;
            EXPECT_EQ(a->get<Unknown>()->opcode, byte);
            EXPECT_TRUE(a->get<Unknown>()->data.empty());
        }
    }
    EXPECT_EQ(fmt::format("{}", swf::avm1::OpCode::StringExtract), "StringExtract");
    // Unknown::data only borrows its bytes, so they are kept in a vector here. The opcode prints
    // in decimal: 0xA0 becomes 160.
    const std::vector<std::uint8_t> data = {1, 2, 3};
    EXPECT_EQ(fmt::format("{}", Unknown{0xA0, data}), "Unknown { opcode: 160, data: [1, 2, 3] }");
    EXPECT_EQ(fmt::format("{}", Unknown{0x70, {}}), "Unknown { opcode: 112, data: [] }");
    EXPECT_EQ(fmt::format("{}", swf::avm1::OpCode::GotoFrame2), "GotoFrame2");
}

TEST(Avm1Actions, LongActionsDecodeTheirPayloads) {
    struct Case {
        Actions block;
        const char* text;
    };
    // Payload integers are little-endian and jump offsets are signed: 0xFFFB is stored as FB FF
    // and comes back as -5. For GotoFrame2, 0x03 sets play and announces a scene offset, so the
    // u16 10 is read; 0xFC has both low bits clear, so no offset follows and the scene stays 0.
    // DefineFunction2 keeps the low nine flag bits, which turns 0xFFFF into 0x1ff.
    const Case cases[] = {
        {Actions().action(0x81, Payload().u16(5)), "GotoFrame 5"},
        {Actions().action(0x83, Payload().str("http://a/b").str("_blank")), "GetUrl 'http://a/b' '_blank'"},
        {Actions().action(0x87, Payload().u8(3)), "StoreRegister r3"},
        {Actions().action(0x88, Payload().u16(3).str("a").str("bc").str("")), "ConstantPool 'a' 'bc' ''"},
        {Actions().action(0x8A, Payload().u16(7).u8(2)), "WaitForFrame 7 skip 2"},
        {Actions().action(0x8B, Payload().str("/clip")), "SetTarget '/clip'"},
        {Actions().action(0x8C, Payload().str("intro")), "GotoLabel 'intro'"},
        {Actions().action(0x8D, Payload().u8(4)), "WaitForFrame2 skip 4"},
        {Actions().action_with_bodies(0x94, Payload().u16(2), {0x07, 0x06}), "With {\n  Stop\n  Play\n}"},
        {Actions().action(0x99, Payload().u16(0xFFFB)), "Jump -5"},
        {Actions().action(0x9D, Payload().u16(12)), "If 12"},
        {Actions().action(0x9A, Payload().u8(0x42)), "GetUrl2 flags 0x42"},
        {Actions().action(0x9A, Payload().u8(0x3D)), "GetUrl2 flags 0x1"},  // bits 2-5 cleared
        {Actions().action(0x9F, Payload().u8(0x03).u16(10)), "GotoFrame2 play true scene 10"},
        {Actions().action(0x9F, Payload().u8(0xFC)), "GotoFrame2 play false scene 0"},
        {Actions().action(0x9E, {}), "Call"},
        {Actions().action(0xA0, {1, 2, 3}), "Unknown(160) 3 bytes"},
        {Actions().action_with_bodies(0x9B, Payload().str("f").u16(2).str("a").str("b").u16(1), {0x3E}),
         "DefineFunction 'f' (a, b) {\n  Return\n}"},
        {Actions().action(0x8E, Payload().str("g").u16(1).u8(4).u16(0xFFFF).u8(2).str("x").u16(0)),
         "DefineFunction2 'g' regs 4 flags 0x1ff (x:r2) {\n}"},
    };
    for (const auto& c : cases) {
        // Each case opens its own capture before decoding. Reading the lines does not empty the
        // sink, so a shared capture would carry one case's warnings into the next.
        LogCapture log;
        Reader r(c.block.bytes, 10);
        auto a = r.read_action();
        ASSERT_TRUE(a) << c.text;
        EXPECT_EQ(describe_action(*a), c.text);
        // The reader has to end up behind the bodies as well. With declares 2 bytes and a 2-byte
        // body follows, so all 7 bytes of its block are consumed, and the body outside the
        // declared length causes no mismatch warning.
        EXPECT_TRUE(r.empty()) << c.text;
        EXPECT_TRUE(mismatch_warnings(log).empty()) << c.text;
    }
}

TEST(Avm1Actions, PushReadsEveryValueType) {
    // Each value is a type byte followed by its data. A double arrives as two little-endian 32-bit
    // words, the high one first: B8 1E 09 40 is 0x40091EB8 and 1F 85 EB 51 is 0x51EB851F, together
    // 3.14. The int 0xFFFFFFF9 reads as -7. A pool index takes one byte after type 8 and two after
    // type 9.
    const Actions block = Actions().action(0x96, Payload()
                                                     .u8(0)
                                                     .str("hi")
                                                     .u8(1)
                                                     .u32(0x3FC00000)  // 1.5f
                                                     .u8(2)
                                                     .u8(3)
                                                     .u8(4)
                                                     .u8(2)
                                                     .u8(5)
                                                     .u8(0x80)  // any non-zero byte is true
                                                     .u8(5)
                                                     .u8(0)
                                                     .u8(6)
                                                     .raw({0x00, 0x00, 0xF0, 0x3F, 0, 0, 0, 0})  // high half first: 1.0
                                                     .u8(6)
                                                     .raw({0xB8, 0x1E, 0x09, 0x40, 0x1F, 0x85, 0xEB, 0x51})
                                                     .u8(7)
                                                     .u32(0xFFFFFFF9)
                                                     .u8(8)
                                                     .u8(5)
                                                     .u8(9)
                                                     .u16(300));
    Reader r(block.bytes, 10);
    auto a = r.read_action();
    ASSERT_TRUE(a);
    EXPECT_EQ(describe_action(*a),
              "Push 'hi', float 1.5, null, undefined, r2, true, false, double 1, double 3.14, int -7, "
              "pool[5], pool[300]");
    const auto& values = a->get<Push>()->values;
    // Index 8 is the second double. std::get throws if the value was decoded as another type, and
    // the comparison is exact, so a float rounded on the way would not pass.
    EXPECT_EQ(std::get<double>(values[8]), 3.14);
    EXPECT_TRUE(std::holds_alternative<value::Null>(values[2]));
    EXPECT_TRUE(std::holds_alternative<value::Undefined>(values[3]));
    EXPECT_TRUE(r.empty());
    // A declared length of 0 gives no values.
    const Actions empty = Actions().action(0x96, {});
    EXPECT_EQ(describe_block(empty.bytes), "Push\n");
}

TEST(Avm1Actions, NestedFunctionsTryBlocksAndWithBodiesDecode) {
    // catch (e) { with (o) { trace(e) } } finally { stop() }
    const Actions with_body = Actions().action(0x96, Payload().u8(0).str("e")).op(0x1C).op(0x26);
    // The bodies are built from the innermost outwards, because each enclosing action writes its
    // body's byte size among its own fields. with_body takes 8 bytes (a 6-byte Push and two short
    // codes), which makes this block 6 + 1 + 5 + 8 = 20.
    const Actions catch_body =
        Actions()
            .action(0x96, Payload().u8(0).str("o"))
            .op(0x1C)
            .action_with_bodies(0x94, Payload().u16(std::uint16_t(with_body.size())), with_body.bytes);
    const Actions try_body = Actions().action(0x96, Payload().u8(4).u8(1)).op(0x2A);
    const Actions finally_body = Actions().op(0x07);
    // The Try fields are the flags, three body sizes and the catch variable; the bodies follow in
    // the same order as their sizes, here 6, 20 and 1 bytes. The declared length covers only the 9
    // field bytes. Reordering the bodies without their sizes would cut them at the wrong places.
    const Actions inner_body = Actions()
                                   .action_with_bodies(0x8F,
                                                       Payload()
                                                           .u8(0x03)
                                                           .u16(std::uint16_t(try_body.size()))
                                                           .u16(std::uint16_t(catch_body.size()))
                                                           .u16(std::uint16_t(finally_body.size()))
                                                           .str("e"),
                                                       Payload().block(try_body).block(catch_body).block(finally_body))
                                   .op(0x3E);
    // Pool references stay unresolved after decoding: type 8 with index 1 prints as pool[1],
    // although the pool set up in this same body holds 'x' there.
    const Actions outer_body =
        Actions()
            .action(0x88, Payload().u16(2).str("inner").str("x"))
            .action_with_bodies(0x9B, Payload().str("inner").u16(1).str("v").u16(std::uint16_t(inner_body.size())),
                                inner_body.bytes)
            .action(0x96, Payload().u8(8).u8(1).u8(4).u8(1))
            .op(0x1D);
    // The field order is name, parameter count, register count, flags, then for each parameter its
    // register before its name, and last the body size.
    const Actions program =
        Actions()
            .action_with_bodies(0x8E,
                                Payload().str("outer").u16(2).u8(3).u16(0x0005).u8(1).str("a").u8(0).str("b").u16(
                                    std::uint16_t(outer_body.size())),
                                outer_body.bytes)
            .op(0x00);
    // The four levels of nesting stay within the default depth of 8, so no body is shortened to
    // {...}.
    EXPECT_EQ(describe_block(program.bytes),
              "DefineFunction2 'outer' regs 3 flags 0x5 (a:r1, b:r0) {\n"
              "  ConstantPool 'inner' 'x'\n"
              "  DefineFunction 'inner' (v) {\n"
              "    Try {\n"
              "      Push r1\n"
              "      Throw\n"
              "    } catch 'e' {\n"
              "      Push 'o'\n"
              "      GetVariable\n"
              "      With {\n"
              "        Push 'e'\n"
              "        GetVariable\n"
              "        Trace\n"
              "      }\n"
              "    } finally {\n"
              "      Stop\n"
              "    }\n"
              "    Return\n"
              "  }\n"
              "  Push pool[1], r1\n"
              "  SetVariable\n"
              "}\n"
              "End\n");
}

TEST(Avm1Actions, TryBlocksTakeTheirFlagsAndSkipFlaggedOffBodies) {
    struct Case {
        std::uint8_t flags;
        const char* text;
    };
    // Bit 0 keeps the catch body, bit 1 the finally body, and bit 2 makes the catch variable a
    // register. With 0x02 the result has Stop and NextFrame, while the Play body in between is
    // dropped.
    const Case cases[] = {
        {0x00, "Try {\n  Stop\n}"},
        {0x01, "Try {\n  Stop\n} catch 'err' {\n  Play\n}"},
        {0x02, "Try {\n  Stop\n} finally {\n  NextFrame\n}"},
        {0x07, "Try {\n  Stop\n} catch r0 {\n  Play\n} finally {\n  NextFrame\n}"},
    };
    for (const auto& c : cases) {
        Payload p;
        p.u8(c.flags).u16(1).u16(1).u16(1);
        // The catch variable is written even when bit 0 is clear. Bit 2 only selects its form: one
        // register byte or a NUL-terminated name.
        if (c.flags & 4) {
            p.u8(0);
        } else {
            p.str("err");
        }
        // The closing 0x0A must be the one byte left after the Try. A dropped body that was not
        // consumed would leave more than that, and its bytes would later decode as actions.
        const Actions block = Actions().action_with_bodies(0x8F, p, {0x07, 0x06, 0x04}).op(0x0A);
        Reader r(block.bytes, 10);
        auto a = r.read_action();
        ASSERT_TRUE(a);
        EXPECT_EQ(describe_action(*a), c.text);
        // Flagged-off bodies are consumed all the same.
        EXPECT_EQ(r.remaining(), 1u);
    }
}

// The declared length settles where decoding resumes, not how far a field may be read. In these
// cases a disagreement gives a decoded action and one warning, not an error.
TEST(Avm1Lengths, PayloadsReadPastTheirDeclaredLengthAndResumeThere) {
    struct Case {
        const char* what;
        Actions block;
        const char* text;
        std::vector<std::string> warnings;
    };
    // Jump with length 0 takes 07 06 as 0x0607 = 1543, then resumes right behind its header, so
    // the same bytes decode again as Stop and Play. Push declares 3 of its 5 bytes and resumes at
    // the last two zeros, giving two Ends. A Try of 3 or 6 bytes cannot hold the flags and three
    // sizes (7 bytes) and comes back empty, even with flags 0x07. A pool ending inside a string
    // keeps the strings before it.
    const Case cases[] = {
        {"jump declaring nothing",
         Actions().action_declaring(0x99, 0, {}).raw({0x07, 0x06}),
         "Jump 1543\nStop\nPlay\n",
         {"Length mismatch in AVM1 action: Jump"}},
        {"push declaring its size", Actions().action(0x96, Payload().u8(7).u32(1)), "Push int 1\n", {}},
        {"push declaring too little",
         Actions().action_declaring(0x96, 3, Payload().u8(7).u32(1)),
         "Push int 1\nEnd\nEnd\n",
         {"Length mismatch in AVM1 action: Push"}},
        {"short try",
         Actions().action_declaring(0x8F, 3, {0x07, 0x07, 0x07}).op(0x06),
         "Try {\n}\nPlay\n",
         {"Length mismatch in AVM1 action: Try"}},
        {"try of length 6",
         Actions().action_declaring(0x8F, 6, {0, 0, 0, 0, 0, 0}),
         "Try {\n}\n",
         {"Length mismatch in AVM1 action: Try"}},
        {"unterminated pool",
         Actions().action(0x88, Payload().u16(3).str("a").str("b").raw({'c'})),
         "ConstantPool 'a' 'b'\n",
         {"Length mismatch in AVM1 action: ConstantPool"}},
        {"surplus skipped",
         Actions().action(0x81, Payload().u16(9).raw({0x06, 0x06})).op(0x07),
         "GotoFrame 9\nStop\n",
         {"Length mismatch in AVM1 action: GotoFrame"}},
        {"call with a length",
         Actions().action(0x9E, {0x06}).op(0x07),
         "Call\nStop\n",
         {"Length mismatch in AVM1 action: Call"}},
        {"function whose header length is wrong",
         // The declared 2 bytes plus the body: decoding resumes 3 bytes into the payload.
         Actions().action_declaring(0x9B, 2, Payload().str("f").u16(0).u16(1).u8(0x07)).op(0x06),
         "DefineFunction 'f' () {\n  Stop\n}\nEnd\nUnknown(1) 0 bytes\nEnd\nStop\nPlay\n",
         {"Length mismatch in AVM1 action: DefineFunction"}},
    };
    for (const auto& c : cases) {
        LogCapture log;
        EXPECT_EQ(describe_block(c.block.bytes), c.text) << c.what;
        // The whole list is compared, so an extra or repeated warning fails just as a missing one
        // does.
        EXPECT_EQ(mismatch_warnings(log), c.warnings) << c.what;
    }
}

TEST(Avm1Lengths, InvalidPushTypesAndSendVarsMethodsAreWarnedAbout) {
    LogCapture log;
    // An unknown value type costs only its own byte: 0x0A is skipped, 05 01 gives true, 0xFF is
    // skipped and 02 gives null.
    EXPECT_EQ(describe_block(Actions().action(0x96, {0x0A, 0x05, 0x01, 0xFF, 0x02}).bytes), "Push true, null\n");
    // Method 3 has no SendVarsMethod value, so both method bits are cleared and the two high flags
    // survive: 0x83 becomes 0x80, and 0xFF becomes 0xc0.
    EXPECT_EQ(describe_block(Actions().action(0x9A, {0x83}).bytes), "GetUrl2 flags 0x80\n");
    EXPECT_EQ(describe_block(Actions().action(0x9A, {0xFF}).bytes), "GetUrl2 flags 0xc0\n");
    // One capture spans the three blocks above, so this also pins the order of the warnings across
    // them.
    EXPECT_EQ(mismatch_warnings(log),
              (std::vector<std::string>{"Invalid value type in ActionPush: 10", "Invalid value type in ActionPush: 255",
                                        "Invalid SendVarsMethod in GetUrl2, defaulting to None",
                                        "Invalid SendVarsMethod in GetUrl2, defaulting to None"}));
    // 0xC2 is 0x80 | 0x40 | 2: load variables, clip target and Post, a valid method that is kept.
    const Actions block = Actions().action(0x9A, {0xC2});
    Reader r(block.bytes, 10);
    const auto action = r.read_action();
    ASSERT_TRUE(action);
    const auto* g = action->get<GetUrl2>();
    ASSERT_TRUE(g);
    EXPECT_EQ(g->send_vars_method(), SendVarsMethod::Post);
    EXPECT_TRUE(g->is_target_sprite() && g->is_load_vars());
}

TEST(Avm1Errors, HeadersAndPayloadsThatRunOut) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> block;
        std::uint8_t opcode;
        const char* text;
        // Only the header with a single length byte leaves something: its code is consumed, the
        // lone length byte is not.
        std::size_t remaining_after;
    };
    // The error carries the code of the failing action, or 0 when the header itself is incomplete.
    // The Push with bytes 05 01 fails although they form a whole value, because its declared
    // length of 4 passes the end of the block. A cut pool count is an error, while a cut pool
    // string in the length tests only warns.
    const Case cases[] = {
        {"empty block", {}, 0, "incomplete action header", 0},
        {"long code at the end", {0x96}, 0, "incomplete action header", 0},
        {"one length byte", {0x96, 0x05}, 0, "incomplete action header", 1},
        {"frame cut", {0x81, 0x02, 0x00, 0x01}, 0x81, "unterminated action GotoFrame", 0},
        {"unknown longer than the block", {0xC8, 0x05, 0x00, 1, 2}, 0xC8, "unterminated action Unknown(200)", 0},
        {"push past the block", {0x96, 0x04, 0x00, 0x05, 0x01}, 0x96, "unterminated action Push", 0},
        {"push value cut", {0x96, 0x05, 0x00, 0x07, 0x01, 0x02}, 0x96, "unterminated action Push", 0},
        {"unterminated url", {0x83, 0x03, 0x00, 'a', 0, 'b'}, 0x83, "unterminated action GetUrl", 0},
        {"parameter without its NUL",
         {0x9B, 0x06, 0x00, 'f', 0, 1, 0, 'a', 'b'},
         0x9B,
         "unterminated action DefineFunction",
         0},
        {"body past the block", {0x94, 0x02, 0x00, 0x05, 0x00, 0x07}, 0x94, "unterminated action With", 0},
        {"try body past the block",
         {0x8F, 0x07, 0x00, 0x00, 0x09, 0x00, 0, 0, 0, 0, 'e', 0},
         0x8F,
         "unterminated action Try",
         0},
        {"pool count cut", {0x88, 0x01, 0x00, 0x01}, 0x88, "unterminated action ConstantPool", 0},
    };
    for (const auto& c : cases) {
        Reader r(c.block, 10);
        auto a = r.read_action();
        ASSERT_FALSE(a) << c.what;
        EXPECT_EQ(a.error(), (Avm1ParseError{c.opcode, {}})) << c.what;
        EXPECT_EQ(a.error().to_string(), c.text) << c.what;
        EXPECT_EQ(r.remaining(), c.remaining_after) << c.what;
    }
    // The conversion puts a general prefix before the same text that to_string() gives for the
    // parse error.
    const auto e = swf::error::to_swf_error(Avm1ParseError{0x96, {}});
    EXPECT_EQ(e.kind(), swf::Error::Kind::Avm1ParseError);
    EXPECT_EQ(e.to_string(), "Error parsing AVM1 bytecode: unterminated action Push");
}

}  // namespace

}  // namespace action_read_test
