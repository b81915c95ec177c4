// Strings read from variables that text fields are bound to: `v.scroll` and
// `v.maxscroll` reach the text field's object until a store, for the newest
// four reads, with the version's name case.
#include "core/avm1/tests/clip_player.hpp"
#include "core/display/child_container.hpp"
#include "core/display/ops.hpp"
#include "swfbuild/text_tags.hpp"

namespace bound_text_test {

namespace {

using avm1_clips::ClipPlayer;

std::vector<std::uint8_t> asm_block(const std::string& text) {
    auto b = avm1asm::assemble_block(text + "\nEnd\n");
    EXPECT_TRUE(b) << (b ? "" : b.error().to_string()) << "\n" << text;
    return b ? *b : std::vector<std::uint8_t>{0};
}

// Five text fields "f1".."f5" on the root, forty lines one line high, each
// scrolled to its own line;
// the test binds field i to variable "v<i>". Frame 2 runs `code`.
std::vector<std::uint8_t> fields_movie(std::uint8_t version, const std::string& code) {
    swfbuild::MovieBuilder m(version);
    m.stage(100, 100).frame_rate(24);
    for (std::uint16_t i = 1; i <= 5; ++i) {
        swfbuild::EditTextSpec spec;
        spec.id = i;
        spec.bounds = {0, 2000, 0, 400};
        spec.flags = 0x0020;  // multiline
        spec.variable_name = "";
        std::string lines;
        for (int l = 0; l < 40; ++l) lines += "line\r";
        spec.initial_text = lines;
        m.raw(37, swfbuild::define_edit_text(spec));
        m.place(avm1_clips::place(i, i, "f" + std::to_string(i), 0, 0));
    }
    m.do_action(avm1_clips::script(R"(
        f1.scroll = 11; f2.scroll = 12; f3.scroll = 13; f4.scroll = 14; f5.scroll = 15;
        v1 = "one"; v2 = "two"; v3 = "three"; v4 = "four"; v5 = "five";
    )"));
    m.show_frame();
    m.do_action(asm_block(code + "\nPush \"end\"\nTrace\nStop"));
    m.show_frame().end();
    return m.build();
}

void bind_fields(ClipPlayer& p) {
    p.run([](pennon_core::UpdateContext& ctx) {
        const auto stage = *pennon_display::stage_of(ctx);
        const auto root = *pennon_display::container_of(stage)->child_at_depth(0);
        for (int i = 1; i <= 5; ++i) {
            const auto field = *pennon_display::container_of(root)->child_at_depth(i);
            pennon_display::avm1_text_field_bindings_mut(ctx.mc, root)
                ->push_back({field, pennon_wstr::WString::from_utf8("v" + std::to_string(i))});
        }
    });
}

std::string run_fields(std::uint8_t version, const std::string& code) {
    ClipPlayer p(fields_movie(version, code));
    EXPECT_TRUE(p.ok());
    if (!p.ok()) return "";
    p.step();
    bind_fields(p);
    p.take();
    p.step();
    return p.take();
}

// Reads `variable`, then `member` of what was read, and traces it.
std::string member_of(const std::string& variable, const std::string& member) {
    return "Push \"" + variable + "\"\nGetVariable\nPush \"" + member + "\"\nGetMember\nTrace\n";
}

TEST(Avm1BoundText, ScrollOfABoundVariableReachesItsTextField) {
    const std::string code = member_of("f1", "maxscroll") + member_of("v1", "scroll") + member_of("v1", "maxscroll") +
                             member_of("v1", "length") + member_of("V1", "SCROLL") +
                             // A copy stored by SetVariable, and a new string made from the old one.
                             "Push \"c\", \"v1\"\nGetVariable\nSetVariable\n" + member_of("c", "scroll") +
                             "Push \"v1\"\nGetVariable\nPush \"!\"\nAdd2\nPush \"scroll\"\nGetMember\nTrace\n";
    for (const std::uint8_t version : {6, 7}) {
        const std::string out = run_fields(version, code);
        const std::string max = out.substr(0, out.find('\n'));
        EXPECT_GT(std::stoi(max), 11) << out;
        // From SWF 7 the names must match exactly.
        EXPECT_EQ(out, max + "\n11\n" + max + "\n3\n" + (version == 6 ? "11" : "undefined") +
                           "\nundefined\nundefined\nend\n");
    }
}

TEST(Avm1BoundText, StoresEmptyTheRecord) {
    // The string stays on the stack while a store runs between its read and the member access.
    const std::string read = "Push \"v2\"\nGetVariable\n";
    const std::string scroll = "Push \"scroll\"\nGetMember\nTrace\n";
    const std::string code = read + scroll + read + "Push \"x\", 1\nSetVariable\n" + scroll + read +
                             "Push 5\nStoreRegister 1\nPop\n" + scroll + read + "Push \"y\", 2\nDefineLocal\n" +
                             scroll + read + "Push \"f5\"\nGetVariable\nPush \"z\", 3\nSetMember\n" + scroll;
    EXPECT_EQ(run_fields(6, code), "12\nundefined\nundefined\nundefined\nundefined\nend\n");
}

TEST(Avm1BoundText, OnlyTheNewestFourReadsAreKept) {
    std::string reads;
    for (int i = 1; i <= 5; ++i) reads += "Push \"v" + std::to_string(i) + "\"\nGetVariable\n";
    // v1's string is at the bottom of the stack under the four newer ones.
    const std::string code =
        reads + "Push \"scroll\"\nGetMember\nTrace\nPop\nPop\nPop\n" + "Push \"scroll\"\nGetMember\nTrace\n";
    EXPECT_EQ(run_fields(6, code), "15\nundefined\nend\n");
    std::string four;
    for (int i = 2; i <= 5; ++i) four += "Push \"v" + std::to_string(i) + "\"\nGetVariable\n";
    EXPECT_EQ(run_fields(6, four + "Pop\nPop\nPop\nPush \"scroll\"\nGetMember\nTrace\n"), "12\nend\n");
}

}  // namespace

}  // namespace bound_text_test
