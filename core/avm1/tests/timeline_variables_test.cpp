// Variables of clips read by name through the scope chain in a headless
// player, in loops whose later passes take the cached lookups: a clip's own
// variables come before its children and display properties, and a cached
// read agrees with an uncached one when the variables change and when the
// clip leaves the display list.
#include <string>

#include "core/avm1/tests/clip_player.hpp"

namespace timeline_variables_test {

namespace {

using avm1_clips::ClipPlayer;

std::vector<std::uint8_t> assembled(const std::string& text) {
    auto block = avm1asm::assemble_block(text + "\nEnd\n");
    EXPECT_TRUE(block) << (block ? "" : block.error().to_string()) << "\n" << text;
    return block ? *block : std::vector<std::uint8_t>{0};
}

// A 100x100 stage whose first frame runs `code`, with the clip "c" placed
// (a sprite of one square).
std::vector<std::uint8_t> movie(std::uint8_t version, const std::string& code) {
    swfbuild::MovieBuilder m(version);
    m.stage(100, 100).frame_rate(24).background({255, 255, 255, 255});
    avm1_clips::define_square(m, 1, 10, {255, 0, 0, 255});
    avm1_clips::define_sprite_of(m, 2, 1);
    m.place(avm1_clips::place(2, 1, "c", 20, 50));
    m.do_action(assembled(code));
    m.show_frame().end();
    return m.build();
}

std::string run(std::uint8_t version, const std::string& code) {
    ClipPlayer p(movie(version, code));
    EXPECT_TRUE(p.ok());
    if (!p.ok()) return {};
    p.step();
    return p.take();
}

// Five passes of one loop (decoded from the second, so later reads are
// cached) append typeof(c) and _x to seen; the second pass makes c a
// variable, the fourth deletes it.
constexpr const char* kShadow = R"(
ConstantPool "c", "seen", " ", "_x"
Push c:1, ""
SetVariable
Push 0
StoreRegister 1
Pop
loop:
 Push c:1, c:1
 GetVariable
 Push c:0
 GetVariable
 TypeOf
 Add2
 Push c:2
 Add2
 Push c:3
 GetVariable
 Add2
 Push c:2
 Add2
 SetVariable
 Push r:1, 1
 Equals2
 Not
 If keep
 Push c:0, 5
 SetVariable
keep:
 Push r:1, 3
 Equals2
 Not
 If stay
 Push c:0
 Delete2
 Pop
stay:
 Push r:1
 Increment
 StoreRegister 1
 Push 5
 Less2
 If loop
Push c:1
GetVariable
Trace
)";

TEST(TimelineVariables, AClipsVariableComesBeforeItsChildOfTheSameName) {
    for (std::uint8_t version : {6, 7, 8}) {
        EXPECT_EQ(run(version, kShadow), "movieclip 0 movieclip 0 number 0 number 0 movieclip 0 \n")
            << "SWF " << int(version);
    }
}

// A 70-character name: pooled names are interned (so their reads are
// cached), a pushed text that long is made afresh (so never cached).
const std::string kLong(70, 'v');

// The clip k (made by createEmptyMovieClip) gets the variable; four passes
// under SetTarget "k" trace the cached and the uncached read; the second
// pass removes k.
std::string removal_program() {
    return R"(
ConstantPool ")" +
           kLong +
           R"(", "k", "_root", "removeMovieClip", "|", "createEmptyMovieClip"
Push c:0, "root"
SetVariable
Push 5, c:1, 2, c:2
GetVariable
Push c:5
CallMethod
Push c:0, "clip"
SetMember
SetTarget "k"
Push 0
StoreRegister 1
Pop
loop:
 Push c:0
 GetVariable
 Push c:4
 Add2
 Push ")" + kLong +
           R"("
 GetVariable
 Add2
 Trace
 Push r:1, 1
 Equals2
 Not
 If keep
 Push 0, c:2
 GetVariable
 Push c:1
 GetMember
 Push c:3
 CallMethod
 Pop
keep:
 Push r:1
 Increment
 StoreRegister 1
 Push 4
 Less2
 If loop
SetTarget ""
)";
}

TEST(TimelineVariables, ACachedReadAgreesWithAnUncachedOneOnceTheClipIsRemoved) {
    const std::string out = run(8, removal_program());
    std::vector<std::string> lines;
    for (size_t at = 0, nl; (nl = out.find('\n', at)) != std::string::npos; at = nl + 1)
        lines.push_back(out.substr(at, nl - at));
    ASSERT_EQ(lines.size(), 4u) << out;
    EXPECT_EQ(lines[0], "clip|clip");
    EXPECT_EQ(lines[1], "clip|clip");
    for (const auto& l : lines) {
        const auto bar = l.find('|');
        ASSERT_NE(bar, std::string::npos) << l;
        EXPECT_EQ(l.substr(0, bar), l.substr(bar + 1)) << out;
    }
    // Removed, k no longer answers its own variable.
    EXPECT_NE(lines[2], "clip|clip") << out;
}

// A text field bound to a timeline variable in the middle of a loop that
// stores it (the later stores cached) shows each value stored after.
TEST(TimelineVariables, ATextFieldBoundMeanwhileFollowsTheStores) {
    swfbuild::MovieBuilder m(8);
    m.stage(100, 100).frame_rate(24);
    m.do_action(avm1_clips::script(R"(
        var t = this.createTextField("t", 3, 0, 0, 100, 20);
        var out = "";
        for (var i = 0; i < 6; i++) {
            score = "s" + i;
            if (i == 2) t.variable = "score";
            out = out + t.text + ",";
        }
        trace(out);
    )"));
    m.show_frame().end();
    ClipPlayer p(m.build());
    ASSERT_TRUE(p.ok());
    p.step();
    EXPECT_EQ(p.take(), ",,s2,s3,s4,s5,\n");
}

// The steps compilers emit for n++ on a timeline variable and on a local
// register, run fused once their caches hold: a text in the variable or the
// register is converted as Increment converts it, and a watcher installed
// meanwhile sees each later store.
constexpr const char* kSteps = R"(
ConstantPool "n", "k", "log", "watch", "w", ">", " ", "f"
DefineFunction "w" (p, o, v) {
 Push c:2, c:2
 GetVariable
 Push "o"
 GetVariable
 Add2
 Push c:5
 Add2
 Push "v"
 GetVariable
 Add2
 Push c:6
 Add2
 SetVariable
 Push "v"
 GetVariable
 Return
}
DefineFunction2 "f" regs=3 flags=SuppressThis|SuppressArguments|SuppressSuper () {
 Push "1"
 StoreRegister 1
 Pop
 Push 0
 StoreRegister 2
 Pop
top:
 Push r:2, 3
 Less2
 Not
 If end
 Push r:1
 Increment
 StoreRegister 1
 Pop
 Push r:2
 Increment
 StoreRegister 2
 Pop
 Jump top
end:
 Push r:1
 Return
}
Push c:2, ""
SetVariable
Push c:0, "3"
SetVariable
Push c:1, 0
SetVariable
loop:
 Push c:1
 GetVariable
 Push 5
 Less2
 Not
 If done
 Push c:0, c:0
 GetVariable
 Increment
 SetVariable
 Push c:1
 GetVariable
 Push 2
 Equals2
 Not
 If skip
 Push c:4
 GetVariable
 Push c:0, 2, "this"
 GetVariable
 Push c:3
 CallMethod
 Pop
skip:
 Push c:1, c:1
 GetVariable
 Increment
 SetVariable
 Jump loop
done:
Push c:0
GetVariable
Push c:6
Add2
Push c:2
GetVariable
Add2
Trace
Push 0, c:7
CallFunction
Trace
)";

TEST(TimelineVariables, FusedStepsConvertTextAndMeetWatchers) {
    for (std::uint8_t version : {6, 8}) EXPECT_EQ(run(version, kSteps), "8 6>7 7>8 \n4\n") << "SWF " << int(version);
}

}  // namespace

}  // namespace timeline_variables_test
