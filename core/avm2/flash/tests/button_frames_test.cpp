// Timeline buttons of movies around a haxe program, run through the
// harness: the first frame a movie-clip up state gets while its button is
// constructed (SWF 10 and later only), a button bound to a SimpleButton
// subclass by SymbolClass, and a state set by script finishing its small
// frame with the load manager's exit step.
#include <gtest/gtest.h>

#include <algorithm>

#include "built_movie.hpp"

namespace button_frames_test {

namespace {

swfbuild::ShapeBuilder square(std::uint16_t id) {
    swfbuild::ShapeBuilder s(1, id);
    s.bounds({0, 200, 0, 200});
    auto f = s.fill(swfbuild::Fill::solid({0, 0, 255, 255}));
    s.move_to(0, 0).fill1(f).line_to(200, 0).line_to(0, 200).line_to(-200, 0).line_to(0, -200);
    return s;
}

// The program's movie in the given SWF version: an UpClip sprite (id 2), a
// button (id 10) whose up state is `up_records`, placed on frame 2 of three.
swfbuild::MovieBuilder movie(std::uint8_t version, const std::vector<swfbuild::ButtonRecordSpec>& up_records,
                             const std::vector<std::pair<std::uint16_t, std::string>>& links) {
    const avm2_run::Movie haxe = avm2_run::read_movie(flash_test::program("ButtonFrames"));
    swfbuild::MovieBuilder mb(version);
    mb.stage(100, 80).frame_rate(24).file_attributes(0x08);
    for (std::size_t i = 0; i < haxe.abc.size(); ++i) mb.do_abc2(haxe.abc_flags[i], "", haxe.abc[i]);
    mb.symbol_class({{0, haxe.document_class}});
    mb.define_shape(square(1));
    swfbuild::TagStream clip;
    clip.place(swfbuild::Place{.depth = 1, .id = 1}).show_frame().show_frame().end();
    mb.define_sprite(2, clip);
    auto records = up_records;
    records.push_back({0x02 | 0x04 | 0x08, 1, 5});
    mb.define_button_2(10, records);
    mb.symbol_class(links);
    mb.show_frame();
    swfbuild::Place p;
    p.depth = 1;
    p.id = 10;
    p.name = "btn";
    mb.place(p).show_frame().show_frame().end();
    return mb;
}

std::string last_errors;

std::vector<std::string> run(swfbuild::MovieBuilder& mb, const char* name) {
    testlib::TempFolder dir(name);
    const auto path = dir.path / "buttons.swf";
    flash_test::write_movie(mb, path);
    const auto r = flash_test::run_harness(path.string(), 3);
    EXPECT_EQ(r.status, 0) << r.errors;
    last_errors = r.errors;
    return r.traces;
}

std::ptrdiff_t index_of(const std::vector<std::string>& lines, const std::string& line) {
    const auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : it - lines.begin();
}

TEST(FlashButtonFrames, AMovieClipUpStateRunsItsFirstFrameInsideConstruction) {
    struct Case {
        const char* what;
        std::uint8_t version;
        std::vector<swfbuild::ButtonRecordSpec> up;
        bool inner;
    };
    const Case cases[] = {
        {"one clip record, SWF 10", 10, {{0x01, 2, 1}}, true},
        {"a clip among two records, SWF 10", 10, {{0x01, 1, 1}, {0x01, 2, 2}}, true},
        {"one clip record, SWF 9", 9, {{0x01, 2, 1}}, false},
        {"a shape only, SWF 10", 10, {{0x01, 1, 1}}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto mb = movie(c.version, c.up, {{2, "UpClip"}});
        const auto lines = run(mb, "button-frames");
        const auto enter = index_of(lines, "enterFrame 2");
        const auto constructed = index_of(lines, "frameConstructed 2");
        const auto exit = index_of(lines, "exitFrame 2");
        ASSERT_GE(enter, 0);
        const auto frame2 =
            std::vector<std::string>(lines.begin() + enter, lines.begin() + std::max(exit, constructed) + 1);
        const auto inner_exits = std::count(lines.begin() + enter, lines.end(), std::string("exitFrame 2"));
        EXPECT_EQ(inner_exits, c.inner ? 2 : 1) << testing::PrintToString(lines);
        const auto up = index_of(lines, "up script");
        if (c.up.back().id == 2) {
            ASSERT_GE(up, 0) << testing::PrintToString(lines);
            // Inside the construction the up clip's script runs before the
            // frame's own frameConstructed broadcast is over.
            if (c.inner) EXPECT_LT(up, exit) << testing::PrintToString(lines);
            else EXPECT_GT(up, constructed) << testing::PrintToString(lines);
        } else {
            EXPECT_EQ(up, -1);
        }
    }
}

TEST(FlashButtonFrames, ASymbolClassMakesTheButtonOfItsClass) {
    auto mb = movie(10, {{0x01, 1, 1}}, {{2, "UpClip"}, {10, "LinkedButton"}});
    const auto lines = run(mb, "button-class");
    EXPECT_GE(index_of(lines, "LinkedButton constructed, up true"), 0) << testing::PrintToString(lines);
    EXPECT_GE(index_of(lines, "btn LinkedButton"), 0) << testing::PrintToString(lines) << last_errors;

    auto plain = movie(10, {{0x01, 1, 1}}, {{2, "UpClip"}});
    const auto plain_lines = run(plain, "button-class");
    EXPECT_GE(index_of(plain_lines, "btn SimpleButton"), 0) << testing::PrintToString(plain_lines);
    EXPECT_EQ(index_of(plain_lines, "LinkedButton constructed, up true"), -1);
}

TEST(FlashButtonFrames, AShownStateSetByScriptEndsWithTheLoadManagersExitStep) {
    auto mb = movie(10, {{0x01, 1, 1}}, {});
    const auto lines = run(mb, "button-exit");
    // The root's complete event comes from the load manager's exit step: a
    // button made with its shown state in frameConstructed runs it before
    // the frame's own exit.
    const std::vector<std::string> want = {"frameConstructed 1", "frameConstructed 1", "exitFrame 1",
                                           "complete",           "made true",          "exitFrame 1"};
    ASSERT_GE(lines.size(), want.size());
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6), want) << testing::PrintToString(lines);
}

}  // namespace

}  // namespace button_frames_test
