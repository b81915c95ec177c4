// Damaged action blocks: a frame script cut at every offset, and counts that
// promise more entries than the bytes hold.
#include <gtest/gtest.h>

#include "swf/avm1/read.hpp"
#include "swf/avm1/tests/action_support.hpp"
#include "swf/avm2/tests/movie_abc.hpp"

namespace action_malformed_test {

namespace {

using namespace swf::avm1::types;
using bytecode_test::Actions;
using bytecode_test::AllocationProbe;
using bytecode_test::describe_action;
using bytecode_test::Payload;
using swf::avm1::read::Reader;

// A frame script of the shape an ActionScript 2 compiler writes: a constant
// pool, a class-like function with a loop and a try block, a method call,
// navigation.
Actions frame_script() {
    const Actions loop_body = Actions()
                                  .action(0x96, Payload().u8(4).u8(2).u8(8).u8(3))
                                  .op(0x4E)
                                  .op(0x26)
                                  .action(0x96, Payload().u8(4).u8(2))
                                  .op(0x50)
                                  .action(0x87, Payload().u8(2))
                                  .op(0x17);
    const Actions try_body = Actions().action(0x96, Payload().u8(0).str("boom")).op(0x2A);
    const Actions catch_body = Actions().action(0x96, Payload().u8(4).u8(3)).op(0x26);
    const Actions finally_body = Actions().op(0x07);
    Actions body;
    body.action(0x96, Payload().u8(7).u32(0))
        .action(0x87, Payload().u8(2))
        .op(0x17)
        .action(0x96, Payload().u8(4).u8(2).u8(4).u8(1).u8(8).u8(4))
        .op(0x4E)
        .op(0x48)
        .op(0x12)
        .action(0x9D, Payload().u16(std::uint16_t(loop_body.size() + 5)))
        .raw(loop_body.bytes)
        .action(0x99, Payload().u16(std::uint16_t(-(int(loop_body.size()) + 5 + 10))))
        .action_with_bodies(0x8F,
                            Payload()
                                .u8(0x07)
                                .u16(std::uint16_t(try_body.size()))
                                .u16(std::uint16_t(catch_body.size()))
                                .u16(std::uint16_t(finally_body.size()))
                                .u8(3),
                            Payload().block(try_body).block(catch_body).block(finally_body))
        .action(0x96, Payload().u8(3))
        .op(0x3E);
    Actions script;
    script.action(0x88, Payload().u16(5).str("Shape").str("area").str("items").str("length").str("onEnterFrame"))
        .action_with_bodies(
            0x8E, Payload().str("sum").u16(1).u8(4).u16(0x002A).u8(1).str("items").u16(std::uint16_t(body.size())),
            body.bytes)
        .action(0x96, Payload().u8(0).str("x").u8(6).raw({0, 0, 0xF8, 0x3F, 0, 0, 0, 0}).u8(1).u32(0x40490FDB))
        .op(0x1D)
        .action_with_bodies(0x9B, Payload().str("").u16(0).u16(2), {0x06, 0x3E})
        .action(0x96, Payload().u8(8).u8(4))
        .op(0x4F)
        .action(0x83, Payload().str("http://example.com/").str("_self"))
        .action(0x9A, Payload().u8(0x41))
        .action(0x9F, Payload().u8(0x03).u16(1))
        .action(0x8C, Payload().str("loop"))
        .action(0x8B, Payload().str("/menu"))
        .action(0x81, Payload().u16(4))
        .action(0x8A, Payload().u16(4).u8(1))
        .action(0x8D, Payload().u8(1))
        .action_with_bodies(0x94, Payload().u16(1), {0x07})
        .op(0x07)
        .op(0x00);
    return script;
}

struct Decoded {
    std::size_t start;
    std::size_t end;
    std::string text;  // the action, or its error
};

std::vector<Decoded> decode_all(std::span<const std::uint8_t> block) {
    std::vector<Decoded> out;
    Reader r(block, 8);
    while (!r.empty()) {
        const std::size_t start = block.size() - r.remaining();
        auto a = r.read_action();
        const std::size_t end = block.size() - r.remaining();
        out.push_back({start, end, a ? describe_action(*a) : "error: " + a.error().to_string()});
        // Every action, good or bad, moves the cursor.
        EXPECT_GT(end, start);
        if (end <= start) break;
    }
    return out;
}

TEST(Avm1Malformed, AFrameScriptCutAnywhereDecodesTheSameUpToTheCut) {
    const Actions script = frame_script();
    bytecode_test::LogCapture log;
    const auto whole = decode_all(script.bytes);
    ASSERT_GE(whole.size(), 15u);
    for (const auto& d : whole) ASSERT_EQ(d.text.find("error"), std::string::npos) << d.text;
    // Every declared length matches: no warnings.
    EXPECT_TRUE(log.lines().empty());
    // The function body decodes to its end as well.
    EXPECT_EQ(bytecode_test::describe_block(script.bytes).find("error"), std::string::npos);

    std::size_t worst = 0;
    for (std::size_t n = 0; n < script.size(); ++n) {
        AllocationProbe probe;
        const auto cut = decode_all(std::span(script.bytes).first(n));
        worst = std::max(worst, probe.largest());
        // Actions that lie wholly before the cut are decoded as in the whole block.
        std::size_t k = 0;
        for (; k < whole.size() && whole[k].end <= n; ++k) {
            ASSERT_LT(k, cut.size()) << n;
            EXPECT_EQ(cut[k].text, whole[k].text) << n;
        }
        // What the cut goes through decodes as errors or lenient actions
        // (a bare opcode byte is an error that consumes just that byte).
        ASSERT_GE(cut.size(), k);
        if (k < cut.size()) {
            EXPECT_EQ(cut[k].start, whole[k].start) << n;
            EXPECT_LE(cut.size() - k, n - whole[k].start) << n;
        }
    }
    EXPECT_LT(worst, 16384u);
}

TEST(Avm1Malformed, CountsNeverReserveMoreThanTheBytesHold) {
    const Actions cases[] = {
        Actions().action(0x88, Payload().u16(0xFFFF).str("a")),
        Actions().action(0x9B, Payload().str("f").u16(0xFFFF).str("a")),
        Actions().action(0x8E, Payload().str("f").u16(0xFFFF).u8(0).u16(0).u8(1).str("a")),
    };
    for (const auto& c : cases) {
        AllocationProbe probe;
        Reader r(c.bytes, 8);
        (void)r.read_action();
        EXPECT_LT(probe.largest(), 1024u);
    }
}

}  // namespace

}  // namespace action_malformed_test
