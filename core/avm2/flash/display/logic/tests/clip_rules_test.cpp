// gotoAndStop and gotoAndPlay by number, numeric text, label and scene in
// movies of SWF 10 and 11; frames and labels counted from the current scene;
// scenes as scripts see them; the scene jumps; isPlaying; addFrameScript.
#include "core/avm2/flash/display/logic/clip_rules.hpp"
#include "core/avm2/flash/display/logic/tests/common.hpp"
#include "core/timeline/frame_execution.hpp"

namespace pennon_core::avm2::flash::display::testing::clip_rules_test {
namespace {

using F = FrameArgument;

// Drives the script-facing goto, scene, label and frame-script rules on a real timeline and reads
// the result back from the player. The tests work inside p.run, which supplies the context, and
// use the low-level goto_frame to put the root on a starting frame before they call the rule under
// test. Absolute frames come from frame_of, while the script functions count from the current
// scene, so in the scened movie frame 7 is frame 3 of "Main". Where one player serves several
// cases, the opening goto_frame is what keeps a case independent of the one before.
std::uint16_t frame_of(TimelinePlayer& p) { return pennon_timeline::current_frame(p.root()); }

// One row is run twice, once for each SWF version. An int in swf10 or swf11 means the goto must
// succeed and land on that absolute frame; a text means it must fail with exactly that message.
struct GotoCase {
    const char* what;
    std::uint16_t from;  // the frame the clip is on first
    F frame;
    std::optional<WString> scene;
    // The frame reached, or the error's message, in SWF 10 and in SWF 11.
    std::variant<int, const char*> swf10, swf11;
};

// A number counts from the first frame of the named scene, or else of the current one: "Main"
// starts at 5, so frame 3 there is 5 + 3 - 1 = 7. A label already stands for an absolute frame, so
// "end" with "Main" is 9 and no offset is added.
TEST(ClipGoto, FramesLabelsAndScenesAcrossSwf10And11) {
    // Text that is neither a number nor a known label is where the versions part: SWF 10 treats it
    // as frame 0 and lands on 1, SWF 11 raises #2109 and repeats the text as the scene name. A
    // label missing from a scene that was named fails in both. Numbers are clamped to the movie,
    // so -7 gives 1 and 50 gives 10.
    const GotoCase cases[] = {
        {"number in the first scene", 1, F::of_int(3), std::nullopt, 3, 3},
        {"number with a scene", 1, F::of_int(3), w("Main"), 7, 7},
        {"number counted from the current scene", 6, F::of_int(3), std::nullopt, 7, 7},
        {"whole Number", 1, F::of_number(4.0), std::nullopt, 4, 4},
        {"numeric text", 1, F::of_text(w("5")), std::nullopt, 5, 5},
        {"numeric text with spaces", 1, F::of_text(w(" 5 ")), std::nullopt, 5, 5},
        {"numeric text with a scene", 1, F::of_text(w("2")), w("Main"), 6, 6},
        {"label", 1, F::of_text(w("loop")), std::nullopt, 3, 3},
        {"label with its scene ignores the offset", 1, F::of_text(w("end")), w("Main"), 9, 9},
        {"label of another scene without one", 1, F::of_text(w("main")), std::nullopt, 5, 5},
        {"text that is no number is a label", 1, F::of_text(w("5a")), std::nullopt, 1,
         "Error #2109: Frame label 5a not found in scene 5a."},
        {"a fraction is looked up as a label", 4, F::of_number(2.5), std::nullopt, 1,
         "Error #2109: Frame label 2.5 not found in scene 2.5."},
        {"frame 0", 4, F::of_int(0), std::nullopt, 1, 1},
        {"negative frame", 4, F::of_int(-7), std::nullopt, 1, 1},
        {"scene not found", 1, F::of_text(w("end")), w("Outro"), "Error #2108: Scene Outro was not found.",
         "Error #2108: Scene Outro was not found."},
        {"label outside its scene", 1, F::of_text(w("start")), w("Main"),
         "Error #2109: Frame label start not found in scene Main.",
         "Error #2109: Frame label start not found in scene Main."},
        {"past the last frame", 1, F::of_int(50), std::nullopt, 10, 10},
    };
    for (std::uint8_t version : {10, 11}) {
        for (const auto& c : cases) {
            // A new player for each row, so neither the frame nor the playing state of one goto
            // reaches the next.
            TimelinePlayer p(scened_movie(version));
            const auto& want = version == 10 ? c.swf10 : c.swf11;
            p.run([&](UpdateContext& ctx) {
                pennon_timeline::goto_frame(ctx, p.root(), c.from, false);
                auto r = goto_and_stop(ctx, p.root(), c.frame, c.scene, version);
                if (auto* frame = std::get_if<int>(&want)) {
                    // ASSERT leaves only the lambda, so the remaining rows still run. The version
                    // is cast to int because a uint8_t would be streamed as a character.
                    ASSERT_TRUE(r.has_value())
                        << c.what << " in SWF " << int(version) << ": " << r.error().message_utf8();
                    EXPECT_EQ(frame_of(p), *frame) << c.what << " in SWF " << int(version);
                } else {
                    ASSERT_FALSE(r.has_value()) << c.what << " in SWF " << int(version);
                    EXPECT_EQ(r.error().message_utf8(), std::get<const char*>(want)) << c.what;
                    EXPECT_EQ(frame_of(p), c.from) << "a failed goto leaves the frame";
                }
                // Checked after failures too: there the clip is still stopped from the goto_frame
                // above, so a failed goto must not start it.
                EXPECT_FALSE(pennon_timeline::playing(p.root())) << c.what;
            });
        }
    }
}

// Two states are kept apart here: whether the timeline advances, and whether a script asked for
// it. The root advances from the start, yet reads as not playing to a script until goto_and_play
// or play_for_script is called, and stop_for_script takes that back.
TEST(ClipGoto, GotoAndPlayPlaysAndIsPlayingNeedsAScriptRequest) {
    TimelinePlayer p(scened_movie(11));
    p.run([&](UpdateContext& ctx) {
        EXPECT_TRUE(pennon_timeline::playing(p.root()));
        EXPECT_FALSE(is_playing_for_script(p.root())) << "playing by itself is not asked for by a script";
        ASSERT_TRUE(goto_and_play(ctx, p.root(), F::of_text(w("main")), std::nullopt, 11));
        EXPECT_EQ(frame_of(p), 5);
        EXPECT_TRUE(is_playing_for_script(p.root()));
        stop_for_script(ctx, p.root());
        EXPECT_FALSE(is_playing_for_script(p.root()));
        play_for_script(ctx, p.root());
        EXPECT_TRUE(is_playing_for_script(p.root()));

        // A one-frame clip plays but never reads as playing.
        auto one = sprite(ctx, p.root());
        play_for_script(ctx, one);
        EXPECT_TRUE(pennon_timeline::playing(one));
        EXPECT_FALSE(is_playing_for_script(one));
    });
}

TEST(ClipGoto, FramesAndLabelsCountFromTheCurrentScene) {
    TimelinePlayer p(scened_movie(10));
    struct Case {
        std::uint16_t frame;
        std::int32_t in_scene;
        const char* scene;
        // label is the latest one at or before the frame, frame_label the one exactly on it. Frame
        // 4 is still under "loop" from frame 3 but has no label of its own, hence nullopt.
        std::optional<const char*> label, frame_label;
    };
    const Case cases[] = {
        {1, 1, "Intro", "start", "start"},    {2, 2, "Intro", "start", std::nullopt},
        {3, 3, "Intro", "loop", "loop"},      {4, 4, "Intro", "loop", std::nullopt},
        {7, 3, "Main", "main", std::nullopt}, {10, 6, "Main", "end", std::nullopt},
    };
    for (const auto& c : cases) {
        p.run([&](UpdateContext& ctx) {
            pennon_timeline::goto_frame(ctx, p.root(), c.frame, false);
            EXPECT_EQ(current_frame_in_scene(p.root()), c.in_scene) << c.frame;
            EXPECT_EQ(current_scene_for_script(p.root()).name, w(c.scene)) << c.frame;
            auto label = current_label(p.root());
            // Both sides are turned into optionals, so a clip that reports no label is compared as
            // such and not dereferenced.
            EXPECT_EQ(label ? std::optional<WString>(label->first) : std::nullopt,
                      c.label ? std::optional<WString>(w(*c.label)) : std::nullopt)
                << c.frame;
            auto frame_label = current_frame_label(p.root());
            EXPECT_EQ(frame_label, c.frame_label ? std::optional<WString>(w(*c.frame_label)) : std::nullopt) << c.frame;
        });
    }
    // The scene list does not depend on the current frame; the loop above has left the clip on
    // frame 10, in "Main".
    p.run([&](UpdateContext&) {
        auto scenes = scenes_for_script(p.root());
        ASSERT_EQ(scenes.size(), 2u);
        EXPECT_EQ(scenes[0].name, w("Intro"));
        EXPECT_EQ(scenes[0].num_frames, 4);
        ASSERT_EQ(scenes[0].labels.size(), 2u);
        EXPECT_EQ(scenes[0].labels[1], (std::pair<WString, std::uint16_t>{w("loop"), 3}));
        EXPECT_EQ(scenes[1].name, w("Main"));
        EXPECT_EQ(scenes[1].num_frames, 6);
        ASSERT_EQ(scenes[1].labels.size(), 2u);
        // Label frames are relative to their scene: "main" at 5 becomes 5 - 5 + 1 = 1, and "end"
        // at 9 becomes 5.
        EXPECT_EQ(scenes[1].labels[0], (std::pair<WString, std::uint16_t>{w("main"), 1})) << "counted from the scene";
        EXPECT_EQ(scenes[1].labels[1], (std::pair<WString, std::uint16_t>{w("end"), 5}));
        // Unlike the scene's own counts, this one covers the whole movie: 4 + 6 = 10.
        EXPECT_EQ(frames_loaded_for_script(p.root()), 10);
    });
}

TEST(ClipGoto, AClipWithoutScenesHasOneUnnamedSceneOfAllItsFrames) {
    swfbuild::MovieBuilder mb(10);
    mb.file_attributes(0x08);
    // A label belongs to the frame closed by the next show_frame, so "a" is on frame 1 and "b",
    // after two closed frames, on frame 3.
    mb.frame_label("a").show_frame().show_frame().frame_label("b").show_frame();
    TimelinePlayer p(mb);
    p.run([&](UpdateContext& ctx) {
        auto scenes = scenes_for_script(p.root());
        ASSERT_EQ(scenes.size(), 1u);
        EXPECT_EQ(scenes[0].name, w(""));
        EXPECT_EQ(scenes[0].num_frames, 3);
        ASSERT_EQ(scenes[0].labels.size(), 2u);
        EXPECT_EQ(scenes[0].labels[1], (std::pair<WString, std::uint16_t>{w("b"), 3}));
        pennon_timeline::goto_frame(ctx, p.root(), 3, false);
        EXPECT_EQ(current_frame_in_scene(p.root()), 3);
        EXPECT_EQ(current_scene_for_script(p.root()).num_frames, 3);
    });
}

// A jump past either end stays in the scene and restarts it: from 7 there is no scene after
// "Main", so next gives 5, and from 3 there is none before "Intro", so previous gives 1.
TEST(ClipGoto, SceneJumpsGoToAScenesFirstFrameAndPlay) {
    struct Case {
        std::uint16_t from;
        bool next;
        std::uint16_t to;
    };
    const Case cases[] = {
        {2, true, 5},   // into the next scene
        {7, true, 5},   // the last scene restarts
        {7, false, 1},  // back to the previous scene
        {3, false, 1},  // the first scene restarts
    };
    for (const auto& c : cases) {
        TimelinePlayer p(scened_movie(10));
        p.run([&](UpdateContext& ctx) {
            // Leaves the clip stopped, so that playing afterwards can only come from the jump.
            pennon_timeline::goto_frame(ctx, p.root(), c.from, false);
            if (c.next) next_scene(ctx, p.root());
            else prev_scene(ctx, p.root());
            EXPECT_EQ(frame_of(p), c.to) << c.from << (c.next ? " next" : " previous");
            EXPECT_TRUE(pennon_timeline::playing(p.root()));
        });
    }
}

TEST(ClipFrameScripts, AScriptForTheCurrentFrameIsDueWithoutAFrameChange) {
    TimelinePlayer p(scened_movie(10));
    p.run([&](UpdateContext& ctx) {
        pennon_timeline::goto_frame(ctx, p.root(), 3, false);
        auto script = pennon_gc::GcErased(p.root().erase());  // any object stands for a function here
        // Script indices count from 0 and the slots from 1, so index 2 fills frame_scripts[3], the
        // frame the clip is on.
        add_frame_script(ctx, p.root(), 2, script);
        const auto& d = *pennon_timeline::clip_data(p.root());
        // Must hold before slot 3 is read below; slot 0 exists but belongs to no frame.
        ASSERT_GE(d.frame_scripts.size(), 4u);
        EXPECT_TRUE(d.frame_scripts[3].has_value()) << "index 2 is frame 3";
        EXPECT_TRUE(d.owes_frame_script) << "due at the next frame-script pass";
        EXPECT_FALSE(d.last_script_frame.has_value());
        EXPECT_TRUE(p.root().base().has(pennon_display::flag::FRAME_WORK));

        add_frame_script(ctx, p.root(), 2, std::nullopt);
        EXPECT_FALSE(pennon_timeline::clip_data(p.root())->frame_scripts[3].has_value()) << "null removes it";

        // Inside the frame-script pass the clip joins the stage's queue instead.
        pennon_timeline::set_frame_phase(ctx, pennon_core::FramePhase::FrameScripts);
        // Index 2 is again the current frame, and its slot was emptied above, so this registers
        // the script afresh during the pass.
        add_frame_script(ctx, p.root(), 2, script);
        EXPECT_TRUE(p.root().as<pennon_display::MovieClipRecord>()->frame_script_queued);
        // The phase is put back so that the last registration is made outside the pass.
        pennon_timeline::set_frame_phase(ctx, pennon_core::FramePhase::Idle);

        // Another frame's script is only registered.
        add_frame_script(ctx, p.root(), 0xFFFF, script);
        // The index is raised by one in 16 bits: 65535 + 1 = 65536, which leaves 0.
        EXPECT_FALSE(pennon_timeline::clip_data(p.root())->frame_scripts[0].has_value())
            << "index 65535 wraps to frame 0, which stays empty";
    });
}

// resolve_goto has two layers: the outer result tells an error from success, and the optional
// within tells a frame to go to from no goto at all. Frame 0 normally becomes frame 1, but while
// the clip runs its own frame script it resolves to nothing.
TEST(ClipGoto, FrameZeroFromTheClipsOwnFrameScriptDoesNothing) {
    TimelinePlayer p(scened_movie(10));
    p.run([&](UpdateContext& ctx) {
        pennon_timeline::goto_frame(ctx, p.root(), 4, false);
        auto& d = pennon_timeline::clip_data_mut(p.root());
        // Set by hand, since no script runs here; resolve_goto looks only at the clip's state.
        d.set(pennon_timeline::clip_flag::IN_FRAME_SCRIPT, true);
        auto r = resolve_goto(p.root(), F::of_int(0), std::nullopt, 10);
        ASSERT_TRUE(r.has_value());
        EXPECT_EQ(*r, std::nullopt);
        auto missing = resolve_goto(p.root(), F::of_text(w("gone")), std::nullopt, 10);
        ASSERT_TRUE(missing.has_value());
        EXPECT_EQ(*missing, std::nullopt) << "a missing label in SWF 10 is frame 0 too";
        d.set(pennon_timeline::clip_flag::IN_FRAME_SCRIPT, false);
        // With the flag cleared the same call gives frame 1, which shows that the flag alone made
        // the difference.
        EXPECT_EQ(resolve_goto(p.root(), F::of_int(0), std::nullopt, 10).value(), std::optional<std::uint16_t>(1));
    });
}

}  // namespace
}  // namespace pennon_core::avm2::flash::display::testing::clip_rules_test
