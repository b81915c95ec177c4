// The sticky-panel diagnostic over a movie from the AVM1 assembler that holds
// the game's variables: the state line, the Un-Stick press inside the game's
// antiStuck clip, and a report only during a battle script.
#include "core/timeline/qe_stick_game.hpp"
#include "avm1asm/avm1asm.hpp"
#include "core/avm1/player_side.hpp"
#include "core/input/display/display_input.hpp"
#include "core/player/player.hpp"
#include "core/services/qe_stick.hpp"
#include "core/timeline/goto.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/tests/harness.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_timeline::testing::qe_stick_game_test {
namespace {

// The movie URLs used below are on play.emberglade.example, a subdomain of this entry and not the
// entry itself.
constexpr std::string_view kHosts[] = {"emberglade.example"};

// game = {script: {intCodeNo: N, arrScript: ["wait", 7, "move"], bolPause: false}, objBatFPS: 30}
swfbuild::MovieBuilder game_movie(const char* code_no) {
    // The argument is pasted into the program as source text, so the caller picks the type as well
    // as the value: 2 and -1 become numbers, while a value with its own quotes, like "x", becomes
    // a string.
    swfbuild::MovieBuilder mb(8);
    // Values are pushed in reverse of the order they are popped. InitArray pops the count first
    // and then element 0, so pushing "move", 7, "wait", 3 builds ["wait", 7, "move"]. Likewise the
    // name "s" is pushed before NewObject's operands, so that it still lies under the new object
    // when SetVariable runs.
    const std::string program = std::string(R"(Push "s", 0, "Object"
NewObject
SetVariable
Push "s"
GetVariable
Push "intCodeNo", )") + code_no +
                                R"(
SetMember
Push "s"
GetVariable
Push "arrScript", "move", 7, "wait", 3
InitArray
SetMember
Push "s"
GetVariable
Push "bolPause", false
SetMember
Push "game", 0, "Object"
NewObject
SetVariable
Push "game"
GetVariable
Push "script", "s"
GetVariable
SetMember
Push "game"
GetVariable
Push "objBatFPS", 30
SetMember
)";
    auto bytes = avm1asm::assemble_block(program);
    // The error is read only when assembly failed, since a successful result holds none.
    EXPECT_TRUE(bytes) << (bytes ? "" : bytes.error().to_string());
    mb.do_action(*bytes).show_frame();
    return mb;
}

// A player whose first frame has run and whose diagnostic follows a movie on the game's host. The
// tests built on it do not tick again; the one that needs later frames sets up its own player.
struct GameRig {
    TimelinePlayer p;
    explicit GameRig(const char* code_no)
        : p(game_movie(code_no), std::nullopt, std::make_unique<pennon_core::avm1::PlayerAvm1Side>()) {
        // Frame 1's action block creates the game variables, so this tick has to come before any
        // lookup of them.
        p.tick();
        p.run([&](UpdateContext& ctx) {
            // The address is what follow_movie receives for the movie. Static storage keeps it
            // valid after the lambda returns.
            static const int movie = 0;
            ctx.qe->follow_movie(&movie, "https://play.emberglade.example/battle.swf", kHosts);
        });
    }
};

// Members that the movie never sets read as undefined, and only bolPause shows a value among the
// waits. The step shown is one below intCodeNo: 2 gives step 1, whose entry in the script is 7.
// The fps value is the 24 passed in, while objBatFPS comes from the game object.
TEST(QeStickGame, TheStateLineOfTheGamesVariables) {
    GameRig rig("2");
    rig.p.run([&](UpdateContext& ctx) {
        auto found = qe::find(ctx);
        ASSERT_TRUE(found);
        EXPECT_EQ(qe::state(ctx, *found, "Un-Stick pressed", 24),
                  "QE stick (KX-223) Un-Stick pressed: step 1/2 7 (intCodeNo 2); waits pause=false all=undefined "
                  "obj=undefined frame=undefined; active none (undefined); antiStuck none; anim[0]; attacker undefined "
                  "(undefined) inTurn=undefined; fps 24 objBatFPS 30; script [wait;7;move]");
    });
}

TEST(QeStickGame, UnStickPressesInsideTheAntiStuckClipWrite) {
    GameRig rig("2");
    // Capture starts after the rig is built, so lines logged during setup do not count.
    pennon::testing::LogLines log("pennon_core::qe_stick");
    rig.p.run([&](UpdateContext& ctx) {
        auto movie = rig.p.root().base().movie;
        auto anti = new_movie_clip(ctx, movie);
        pennon_display::replace_at_depth(ctx, rig.p.root(), anti, 5);
        // Only this clip goes through post_instantiation, because its AVM1 object is stored as the
        // game's antiStuck below. The other two serve purely as display objects.
        pennon_display::post_instantiation(ctx, anti, pennon_display::Instantiator::Avm1);
        auto inner = new_movie_clip(ctx, movie);
        // The pressed clip is a child of antiStuck, so the match has to work through the parent
        // chain and not just on the clip itself.
        pennon_display::replace_at_depth(ctx, anti, inner, 1);
        auto outside = new_movie_clip(ctx, movie);
        pennon_display::replace_at_depth(ctx, rig.p.root(), outside, 6);
        auto found = qe::find(ctx);
        ASSERT_TRUE(found);
        ctx.avm1.define_value(ctx, found->game, "antiStuck", pennon_display::avm1_object(anti));
        // The press outside comes first, while the log is still empty; after the matching press
        // this check could not tell the two apart.
        qe::on_button_press(ctx, outside);
        EXPECT_TRUE(log.lines().empty()) << "a press elsewhere writes nothing";
        qe::on_button_press(ctx, inner);
    });
    const auto lines = log.lines();
    ASSERT_EQ(lines.size(), 3u) << "the state, ticks and events lines";
    // rfind with position 0 can match only at the start of the line, which makes this a prefix
    // check that leaves the rest of the line open.
    EXPECT_EQ(lines[0].rfind("QE stick (KX-223) Un-Stick pressed: step 1/2 7 (intCodeNo 2)", 0), 0u) << lines[0];
    // A clip made by script has no frames to play.
    EXPECT_NE(lines[0].find("; antiStuck _level0.instance0 f0/1 - stopped; anim[0]"), std::string::npos) << lines[0];
    EXPECT_EQ(lines[1].rfind("QE stick (KX-223) ticks: ", 0), 0u);
    EXPECT_EQ(lines[2].rfind("QE stick (KX-223) events, oldest first", 0), 0u);
}

TEST(QeStickGame, AReportWritesOnlyDuringABattleScript) {
    // One script position that counts as a running battle, then a negative number and a string,
    // which do not.
    for (const char* code : {"2", "-1", "\"x\""}) {
        GameRig rig(code);
        pennon::testing::LogLines log("pennon_core::qe_stick");
        rig.p.player->note_problem_report();
        const auto lines = log.lines();
        if (std::string(code) == "2") {
            ASSERT_EQ(lines.size(), 3u);
            EXPECT_EQ(lines[0].rfind("QE stick (KX-223) report sent during a battle script: step 1/2", 0), 0u);
        } else {
            EXPECT_TRUE(lines.empty()) << code;
        }
    }
}

TEST(QeStickGame, PressesAndReleasesAreRecordedWithWhatWasUnderThePointer) {
    GameRig rig("2");
    rig.p.player->set_input_service(pennon_display_input::make_display_input_service());
    // With an identity view matrix the event coordinates are stage coordinates, unscaled. The
    // movie places nothing, so 300, 300 hits no object.
    rig.p.run([&](UpdateContext& ctx) { ctx.root.stage_settings.view_matrix = pennon_render::Matrix::identity(); });
    namespace pe = pennon_core::player_event;
    rig.p.player->handle_event(pe::MouseDown{300, 300, pennon_core::MouseButton::Left, std::nullopt});
    rig.p.player->handle_event(pe::MouseUp{300, 300, pennon_core::MouseButton::Left});
    rig.p.run([&](UpdateContext& ctx) {
        const auto& events = ctx.qe->record()->events;
        // The count is asserted before the entries are indexed.
        ASSERT_EQ(events.count, 2u);
        EXPECT_EQ(events.at(0).kind, pennon_core::qe_stick::Kind::Down);
        EXPECT_EQ(events.at(0).text_view(), "stage") << "nothing under the pointer";
        EXPECT_EQ(events.at(1).kind, pennon_core::qe_stick::Kind::Up);
        EXPECT_EQ(pennon_core::qe_stick::event_text(events.at(1)), "up stage");
    });
}

TEST(QeStickGame, ALongPathKeepsItsLast40Characters) {
    GameRig rig("2");
    rig.p.run([&](UpdateContext& ctx) {
        auto movie = rig.p.root().base().movie;
        DisplayObject cur = rig.p.root();
        // Each level named "level_nn" (8 characters): 7 levels give _level0 and 63 more.
        for (int i = 0; i < 7; ++i) {
            auto next = new_movie_clip(ctx, movie);
            pennon_display::replace_at_depth(ctx, cur, next, 1);
            pennon_display::set_name(ctx, next, fmt::format("level_{:02}", i));
            cur = next;
        }
        const std::string full = qe::path_of(cur);
        ASSERT_EQ(full, "_level0.level_00.level_01.level_02.level_03.level_04.level_05.level_06");
        auto* e = ctx.qe->note(pennon_core::qe_stick::Kind::Down, 0, 0);
        qe::put_path(*e, cur);
        // The full path has 7 + 7 * 9 = 70 characters, so the kept part starts at offset 30, in
        // the middle of a name: "l_02.level_03.level_04.level_05.level_06".
        EXPECT_EQ(e->text_view(), full.substr(full.size() - 40));
    });
}

// The game's movie with two more frames: the second names the root as the
// active clip, the third runs an action block of it.
swfbuild::MovieBuilder active_clip_movie() {
    auto mb = game_movie("2");
    // In a block on the main timeline "this" is the root clip, and s is the same object as
    // game.script, so objActive becomes visible through the game object.
    auto active =
        avm1asm::assemble_block("Push \"s\"\nGetVariable\nPush \"objActive\", \"this\"\nGetVariable\nSetMember\n");
    auto other = avm1asm::assemble_block("Push \"x\", 1\nSetVariable\n");
    EXPECT_TRUE(active && other);
    mb.do_action(*active).show_frame().do_action(*other).show_frame();
    return mb;
}

TEST(QeStickGame, ActionBlocksOfTheActiveClipAndGotosInTimersAreRecorded) {
    TimelinePlayer p(active_clip_movie(), std::nullopt, std::make_unique<pennon_core::avm1::PlayerAvm1Side>());
    p.tick();
    p.run([&](UpdateContext& ctx) {
        // Armed for the root movie itself from the game's host: the ticks keep the record.
        const std::string url = "https://play.emberglade.example/battle.swf";
        ctx.root.root_movie.gc().write(ctx.mc).url = url;
        ctx.qe->follow_movie(&*ctx.root.root_movie, url, kHosts);
    });
    // These two ticks run frame 2, which sets objActive, and frame 3, whose block is the one
    // expected in the record.
    p.tick();
    p.tick();
    p.run([&](UpdateContext& ctx) {
        using pennon_core::qe_stick::Kind;
        std::vector<std::string> scripts;
        const auto& events = ctx.qe->record()->events;
        for (std::size_t i = 0; i < events.count; ++i)
            if (events.at(i).kind == Kind::ActiveClipScript)
                scripts.push_back(pennon_core::qe_stick::event_text(events.at(i)));
        // Frame 2's block ran before the root was the active clip.
        EXPECT_EQ(scripts, std::vector<std::string>{"active clip script _level0 f3"});

        auto kid = new_movie_clip(ctx, p.root().base().movie);
        pennon_display::replace_at_depth(ctx, p.root(), kid, 5);
        pennon_display::set_name(ctx, kid, "kid");
        // events is a reference to the live record, so its count moves on with each note; this
        // copy holds the old value.
        const std::size_t before = events.count;
        goto_frame(ctx, kid, 1, false);
        EXPECT_EQ(events.count, before) << "a goto outside timers is not recorded";
        // The flag is set by hand in place of a running timer, and cleared again after the two
        // gotos.
        ctx.qe->in_timer = true;
        goto_frame(ctx, kid, 1, true);
        // The last argument reads as play when true and stop when false. Frame 0 is recorded as
        // f1, because frame numbers start at 1.
        goto_frame(ctx, kid, 0, false);
        ctx.qe->in_timer = false;
        ASSERT_EQ(events.count, before + 2);
        EXPECT_EQ(pennon_core::qe_stick::event_text(events.at(before)), "goto in timer _level0.kid f1 play");
        EXPECT_EQ(pennon_core::qe_stick::event_text(events.at(before + 1)), "goto in timer _level0.kid f1 stop");
    });
}

}  // namespace
}  // namespace pennon_timeline::testing::qe_stick_game_test
