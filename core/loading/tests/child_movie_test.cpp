// Child movies loaded into a clip, a level and _level0 draw what the same
// movie draws as the root in the harness: ffmpeg's SWF muxer movie (a JPEG
// per frame) and a writer movie of moving shapes, frame by frame.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>

#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/loading/movie_load.hpp"
#include "core/loading/player_loads.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/loading/tests/test_navigator.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/movie_clip.hpp"
#include "swfbuild/swf_builder.hpp"

namespace child_movie_test {

namespace {

namespace fs = std::filesystem;
using pennon_core::UpdateContext;
using pennon_display::DisplayObject;
using pennon_loading::testing::Headless;
using pennon_loading::testing::HeadlessOptions;
using pennon_loading::testing::TestNavigator;
using Bytes = std::vector<std::uint8_t>;
const fs::path kFixtures = LOADING_FIXTURES;

struct TempDir {
    fs::path dir;
    // mkdtemp writes the final name over the X's, so the template has to be a writable array and
    // not a literal.
    TempDir() {
        char tmpl[] = "/tmp/pennon-child-XXXXXX";
        dir = ::mkdtemp(tmpl);
    }
    ~TempDir() { fs::remove_all(dir); }
};

void write(const fs::path& p, const Bytes& b) {
    // The stream is flushed and closed on return, so the harness and the player can read the file
    // straight away.
    std::ofstream out(p, std::ios::binary);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

// The paths are quoted for the shell and the harness's output is dropped, so the result, 0 on
// success, is all that a caller learns.
int run_harness(const fs::path& movie, const fs::path& out, int frames) {
    const std::string cmd = std::string(HARNESS_EXE) + " '" + movie.string() + "' " + std::to_string(frames) + " '" +
                            out.string() + "' >/dev/null 2>&1";
    return std::system(cmd.c_str());
}

// Four frames of two shapes: a red box walking right, a blue one growing.
Bytes writer_child() {
    swfbuild::MovieBuilder m(8);
    m.stage(160, 120).frame_rate(5).background({255, 255, 255, 255});
    const std::pair<std::uint16_t, swfbuild::Rgba> shapes[] = {{1, {220, 30, 30, 255}}, {2, {30, 60, 220, 200}}};
    for (const auto& [id, colour] : shapes) {
        swfbuild::ShapeBuilder s(3, id);
        s.bounds({0, 600, 0, 600});
        const auto fill = s.fill(swfbuild::Fill::solid(colour));
        // The lines are relative steps that close a square of 600 twips, or 30 pixels, a side.
        s.move_to(0, 0).fill1(fill).line_to(600, 0).line_to(0, 600).line_to(-600, 0).line_to(0, -600);
        m.define_shape(s);
    }
    for (int f = 0; f < 4; ++f) {
        swfbuild::Place red;
        red.depth = 1;
        // Only the first frame names the shape. Later ones leave the id out and set move, which
        // changes what already stands at that depth instead of placing a new object.
        red.id = f == 0 ? std::optional<std::uint16_t>(1) : std::nullopt;
        red.move = f != 0;
        red.matrix = swfbuild::Matrix::translate(200 + f * 500, 300);
        swfbuild::Place blue;
        blue.depth = 2;
        blue.id = f == 0 ? std::optional<std::uint16_t>(2) : std::nullopt;
        blue.move = f != 0;
        swfbuild::Matrix grow = swfbuild::Matrix::translate(1200, 1000 - f * 150);
        // The scale is 16.16 fixed point, with 65536 as 1.0. In the last frame it is 125536, about
        // 1.92, so the box is some 57 pixels wide and still inside the stage.
        grow.a = grow.d = 65536 + f * 20000;
        blue.matrix = grow;
        m.place(red).place(blue).show_frame();
    }
    m.end();
    return m.build();
}

// A white stage of the child's size and rate with nothing on it.
Bytes host() {
    // Whole frames are compared, so anything the host drew itself would count as a difference.
    swfbuild::MovieBuilder m(8);
    m.stage(160, 120).frame_rate(5).background({255, 255, 255, 255});
    m.show_frame().end();
    return m.build();
}

// Clip and Level both make a new clip at depth 1, under the root clip or directly under the stage;
// Level0 loads over the root clip itself.
enum class Into { Clip, Level, Level0 };

// The harness first renders the child as the root movie into PNG files, then a headless player
// loads it into the chosen place and each frame is held against the PNG of the same number. It
// returns void because the ASSERT macros need that; a failed one ends this call only, and the next
// place is still tried.
void compare(const char* child_name, int child_frames, Into into) {
    TempDir t;
    write(t.dir / "host.swf", host());
    fs::copy_file(kFixtures / "testsrc.swf", t.dir / "testsrc.swf");
    write(t.dir / "writer.swf", writer_child());
    ASSERT_EQ(run_harness(t.dir / child_name, t.dir / "root", child_frames), 0);

    // Filled in when the factory below runs. The unique_ptr is handed on, so this is a borrowed
    // pointer for driving the navigator and reading its results.
    TestNavigator* nav = nullptr;
    HeadlessOptions o;
    o.url = "http://pennon.test/host.swf";
    o.navigator = [&] {
        auto n = std::make_unique<TestNavigator>(t.dir);
        nav = n.get();
        return n;
    };
    auto opened = Headless::open(o);
    ASSERT_TRUE(opened) << opened.error();
    auto& h = **opened;
    auto& shared = *h.shared();
    std::optional<DisplayObject> target;
    {
        // The lock covers only this block; the loop below takes it anew at each step, and runs the
        // navigator and the player outside it.
        std::lock_guard lock(shared.mutex);
        std::optional<pennon::Future<pennon_core::LoadResult>> f;
        shared.player->mutate_with_update_context([&](UpdateContext& ctx) {
            auto root = *pennon_display::root_clip_timeline(ctx);
            if (into == Into::Level0) {
                target = root;
            } else {
                // The new clip starts out with the host's movie, so its URL ends in the child's
                // name only once the load has replaced it.
                target = pennon_timeline::new_movie_clip(ctx, root.base().movie);
                const auto parent = into == Into::Level ? *pennon_display::stage_of(ctx) : root;
                pennon_display::replace_at_depth(ctx, parent, *target, 1);
                pennon_timeline::post_instantiation(ctx, *target, true, false);
            }
            f = pennon_loading::load_movie_into_clip(
                ctx, *target, pennon_core::Request::get(child_name), std::nullopt,
                pennon_loading::LoaderVmData(pennon_loading::Avm1LoaderData{root, std::nullopt}));
        });
        nav->spawn_future(std::move(*f));
    }
    std::set<int> compared;
    // Leaves room for steps that pass before the child appears: 19 steps for five frames, 16 for
    // four.
    for (int step = 0; step < 3 * child_frames + 4; ++step) {
        nav->run();
        h.step();
        std::optional<DisplayObject> shown = target;
        int frame = 0;
        {
            std::lock_guard lock(shared.mutex);
            shared.player->mutate_with_update_context([&](UpdateContext& ctx) {
                // _level0 is a new root clip once replaced.
                if (into == Into::Level0) shown = pennon_display::root_clip_timeline(ctx);
                if (shown && shown->base().movie->url.ends_with(child_name))
                    frame = pennon_timeline::current_frame(*shown);
            });
        }
        // Frame 0 means that the child isn't there yet, and a number past child_frames has no PNG
        // to compare with.
        if (frame < 1 || frame > child_frames) continue;
        const auto ours = h.render();
        std::uint32_t w = 0, hh = 0;
        char name[32];
        // Numbering starts at 1 on both sides, so frame 3 is held against frame_0003.png.
        std::snprintf(name, sizeof name, "frame_%04d.png", frame);
        const auto root = pennon_loading::testing::read_png(t.dir / "root" / name, w, hh);
        ASSERT_TRUE(root);
        ASSERT_EQ(w, h.width());
        ASSERT_EQ(hh, h.height());
        EXPECT_EQ(ours, *root) << child_name << " frame " << frame;
        // A set, so a frame seen again when the movie loops counts once.
        compared.insert(frame);
    }
    // Without this the test would pass if the child never appeared and nothing was compared. Both
    // movies need three different frames.
    EXPECT_GE(compared.size(), static_cast<std::size_t>(std::min(child_frames, 3)))
        << child_name << ": the child played";
    // One load was started, so exactly one result is expected, and it must be a success.
    ASSERT_EQ(nav->results().size(), 1u);
    EXPECT_TRUE(nav->results()[0]);
}

TEST(ChildMovies, FfmpegsMovieDrawsAsItsRootDoes) {
    for (Into into : {Into::Clip, Into::Level, Into::Level0}) compare("testsrc.swf", 5, into);
}

TEST(ChildMovies, AWriterMovieDrawsAsItsRootDoes) {
    for (Into into : {Into::Clip, Into::Level, Into::Level0}) compare("writer.swf", 4, into);
}

}  // namespace

}  // namespace child_movie_test
