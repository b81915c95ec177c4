// Frame labels and scenes: case rules of each machine, duplicates, scenes of
// one tag, frame ranges, and clamped scene offsets.
#include "core/timeline/tests/harness.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_timeline::testing::labels_test {
namespace {

// Makes a temporary WString that lives to the end of the full expression, so as_wstr() on it can
// be used for the length of one call but must not be stored.
WString w(std::string_view s) { return WString::from_utf8(s); }

// Asks the root clip for the frame carrying the label; frames count from 1, and nullopt means that
// no frame answers to it.
std::optional<std::uint16_t> label(TimelinePlayer& p, std::string_view s) {
    return frame_label_to_number(p.root(), w(s).as_wstr());
}

TEST(Labels, Avm1LabelsIgnoreAsciiCaseAndTheFirstOfADuplicateWins) {
    // Set up before the player, so that it is already listening when the movie's tags are read;
    // the labels below are asked for without a single tick.
    pennon::testing::LogLines log("pennon_timeline::preload");
    swfbuild::MovieBuilder mb(8);
    mb.frame_label("Intro").show_frame();
    // Equal to "Intro" once A to Z are folded, so frame 1 stays the answer and the one log line
    // expected below comes from here.
    mb.frame_label("INTRO").show_frame();
    mb.frame_label("\xC3\x84pfel").show_frame();  // a capital A with diaeresis
    TimelinePlayer p(mb);
    EXPECT_EQ(label(p, "iNtRo"), 1);
    // The first two bytes equal those of the stored label; only "pfel" against "PFEL" needs
    // folding.
    EXPECT_EQ(label(p, "\xC3\x84PFEL"), 3);
    EXPECT_EQ(label(p, "\xC3\xA4pfel"), std::nullopt) << "only A to Z fold";
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Movie clip 0: Duplicated frame label"});
}

TEST(Labels, As3LabelsMatchExactly) {
    swfbuild::MovieBuilder mb(10);
    // The 0x08 bit marks the movie as ActionScript 3, which turns on the exact matching checked
    // here.
    mb.file_attributes(0x08);
    mb.frame_label("Intro").show_frame();
    TimelinePlayer p(mb);
    EXPECT_EQ(label(p, "Intro"), 1);
    EXPECT_EQ(label(p, "intro"), std::nullopt);
}

swfbuild::MovieBuilder scened() {
    swfbuild::MovieBuilder mb(10);
    mb.file_attributes(0x08);
    // Offsets in the tag count from 0 and frames from 1, so offset 2 is frame 3. "Two" is listed
    // first on purpose, and "c" and "d" share a frame.
    mb.scenes({{2, "Two"}, {0, "Scene 1"}}, {{0, "a"}, {1, "b"}, {2, "c"}, {2, "d"}});
    mb.show_frame().show_frame().show_frame().show_frame();
    return mb;
}

TEST(Scenes, ScenesOfOneTagWithTheirLabels) {
    TimelinePlayer p(scened());
    // The list comes back ordered by start frame, not in the order of the tag. "Scene 1" runs from
    // 1 up to the next start at 3, so its length is 2; "Two" holds frames 3 and 4.
    auto list = scenes(p.root());
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].name, w("Scene 1"));
    EXPECT_EQ(list[0].start, 1);
    EXPECT_EQ(list[0].length, 2);
    EXPECT_EQ(list[1].name, w("Two"));
    EXPECT_EQ(list[1].start, 3);
    EXPECT_EQ(list[1].length, 2);
    EXPECT_EQ(scene_label_to_number(p.root(), w("Two")), 3);
    EXPECT_EQ(scene_label_to_number(p.root(), w("two")), std::nullopt) << "scene names keep their case";

    struct Case {
        const char* label;
        const char* scene;
        bool inside;
    };
    // A scene covers its start up to, but not including, start plus length. An unknown label such
    // as "zz" answers false.
    const Case cases[] = {
        {"a", "Scene 1", true},                           // the scene's own first frame
        {"b", "Scene 1", true}, {"c", "Scene 1", false},  // the first frame of the next scene
        {"c", "Two", true},     {"d", "Two", true},       // the last scene runs to the last frame
        {"a", "Two", false},    {"zz", "Two", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frame_exists_within_scene(p.root(), w(c.label).as_wstr(), w(c.scene).as_wstr()), c.inside)
            << c.label << " in " << c.scene;

    // The end of the range is exclusive: 1 to 3 takes frames 1 and 2 and leaves out "c" on frame
    // 3.
    auto range = labels_in_range(p.root(), 1, 3);
    ASSERT_EQ(range.size(), 2u);
    EXPECT_EQ(range[0], (std::pair<WString, std::uint16_t>{w("a"), 1}));
    EXPECT_EQ(range[1], (std::pair<WString, std::uint16_t>{w("b"), 2}));
    EXPECT_EQ(labels_in_range(p.root(), 3, 4).size(), 2u) << "two labels on one frame";
}

TEST(Scenes, AMovieWithoutScenesHasNone) {
    swfbuild::MovieBuilder mb(10);
    mb.file_attributes(0x08);
    mb.show_frame();
    TimelinePlayer p(mb);
    // No default scene is made up for a movie that brings no scene list.
    EXPECT_TRUE(scenes(p.root()).empty());
    EXPECT_EQ(scene_label_to_number(p.root(), w("Scene 1")), std::nullopt);
}

TEST(Scenes, OffsetsPastTheFrameCounterClampAndLengthsStopAtZero) {
    swfbuild::MovieBuilder mb(10);
    mb.file_attributes(0x08);
    // Offset 70000 would be frame 70001 and 100000 frame 100001; both are beyond a 16-bit frame
    // number and stop at 65535.
    mb.scenes({{0, "A"}, {70000, "Far"}}, {{100000, "late"}});
    mb.show_frame().show_frame();
    TimelinePlayer p(mb);
    auto list = scenes(p.root());
    ASSERT_EQ(list.size(), 2u);
    // The unclamped distance is 70000, which saturates to 65535. Subtracting the clamped starts
    // would give 65534 instead.
    EXPECT_EQ(list[0].length, 65535) << "A runs to the far scene, saturated";
    EXPECT_EQ(list[1].start, 65535);
    EXPECT_EQ(list[1].length, 0) << "past the last frame: no frames";
    EXPECT_EQ(label(p, "late"), 65535);
}

}  // namespace
}  // namespace pennon_timeline::testing::labels_test
