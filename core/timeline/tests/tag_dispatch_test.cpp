// The per-tag step of preload: which tags are charged, what a damaged tag or
// tag stream does, and a timeline waiting for an import.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "core/common/swf_movie.hpp"
#include "core/library/library.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/preload.hpp"
#include "core/timeline/preload_env.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "gc/arena.hpp"
#include "platform/clock.hpp"
#include "swfbuild/swf_builder.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_timeline::tag_dispatch_test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

// Wraps a tag stream in a version 10 movie and makes the root timeline's shared data from it. The
// movie also goes out through `keep`, because preload_with_library needs that same movie to select
// the library that receives the definitions.
std::shared_ptr<MovieClipShared> root_of(const Bytes& tags, pennon_common::tag_utils::SwfMovieData& keep) {
    swf::SwfBuf buf;
    buf.header.header.version = 10;
    buf.data = tags;
    keep = pennon_common::tag_utils::SwfMovieData::from_swf_buf(std::move(buf), 0, "file:///t.swf", std::nullopt);
    return make_shared_for_movie(keep);
}

// One slice with the movie's library in a headless player.
bool preload_with_library(MovieClipShared& root, const pennon_common::tag_utils::SwfMovieData& movie,
                          ExecutionBudget& budget) {
    // `done` lives outside the lambda to carry the preload's result out of the update context. A
    // new player is built per call, so what one case defines isn't there for the next.
    bool done = false;
    auto player = pennon_timeline::install_timelines(pennon_core::PlayerBuilder()).build();
    player->player->mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        ctx.root.root_movie = pennon_common::tag_utils::SwfMovie::make(ctx.mc, movie);
        DefineTarget target{ctx, ctx.root.root_movie,
                            pennon_library::Library(ctx).library_for_movie_mut(ctx.root.root_movie)};
        // The env is passed by address, so it and `target` have to outlive the preload call.
        done = [&] {
            auto env = env_for(target);
            return preload_timeline(root, budget, 0, &env);
        }();
    });
    return done;
}

// Tag 92 is named in the log and 93 isn't, which tells the unknown code from the known one. The
// false result means that the budget ran out before the end of the tags.
TEST(TagDispatch, UnknownCodesAreSkippedUnchargedAndKnownOnesCharged) {
    pennon::testing::LogLines log("pennon_core::tag_utils");
    swfbuild::TagStream tags;
    tags.raw(92, Bytes(100, 1)).raw(93, Bytes(100, 1)).show_frame().end();
    pennon_common::tag_utils::SwfMovieData movie;
    auto root = root_of(tags.data(), movie);
    pennon_platform::ManualClock clock;
    auto start = clock.now();
    clock.advance(1s);
    // 100 bytes of budget: the unknown tag would spend it; EnableTelemetry does.
    auto budget = ExecutionBudget::limited(100, 10ms, start);
    EXPECT_FALSE(preload_timeline(*root, budget));
    // A 100-byte body needs the long header, two bytes and then four of length, so each tag takes
    // 106 bytes and two take 212. Had the first one been charged, preload would have stopped at
    // 106.
    EXPECT_EQ(root->preload_offset, 2u * (6 + 100)) << "stopped after the second tag";
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Unknown tag code: 92"});
}

// Preload returns true in each case: damage inside one tag costs only that tag, and damage to the
// stream itself counts as its end. The frame count shows how far reading got.
TEST(TagDispatch, DamagedTagsAndStreams) {
    struct Case {
        const char* what;
        Bytes tags;
        std::uint16_t frames_loaded;
        std::vector<std::string> logged;
    };
    // The shape's body is three bytes long and the reader runs out inside it. The two ShowFrames
    // behind it still count, so 2 frames load.
    swfbuild::TagStream bad_shape;
    bad_shape.raw(2, Bytes{1, 0, 0x80}).show_frame().show_frame().end();
    swfbuild::TagStream overlong;
    overlong.show_frame();
    Bytes tail = overlong.data();
    // A long-form ShowFrame header that claims 11 bytes.
    Bytes header{static_cast<std::uint8_t>((1 << 6) | 0x3F), 0x00, 11, 0, 0, 0};
    tail.insert(tail.end(), header.begin(), header.end());
    tail.insert(tail.end(), 10, 0);  // one byte short
    swfbuild::TagStream half_header;
    half_header.show_frame().show_frame();
    Bytes odd = half_header.data();
    // A tag header is at least two bytes, so this single byte can't be read as one. The end is
    // silent here, unlike that of the overlong tag.
    odd.push_back(0x40);
    const Case cases[] = {
        {"a truncated shape fails alone",
         bad_shape.data(),
         2,
         {"Error running definition tag: DefineShape, got Couldn't read SWF: unexpected end of file"}},
        {"a tag longer than the data ends the timeline", tail, 1, {"Unexpected EOF when reading tag"}},
        {"half a header ends the timeline", odd, 2, {}},
    };
    for (const auto& c : cases) {
        // A log for each case keeps one case's messages out of the next comparison.
        pennon::testing::LogLines log("pennon_core::tag_utils");
        pennon_common::tag_utils::SwfMovieData movie;
        auto root = root_of(c.tags, movie);
        auto budget = ExecutionBudget::unlimited();
        EXPECT_TRUE(preload_with_library(*root, movie, budget)) << c.what;
        EXPECT_EQ(root->frames_loaded(), c.frames_loaded) << c.what;
        EXPECT_EQ(log.lines(), c.logged) << c.what;
    }
}

// The budget is unlimited, so only the pending import can hold preload back. Once the flag is
// cleared, the same call starts at offset 0 and loads the one frame.
TEST(TagDispatch, WaitingForAnImportReadsNothing) {
    swfbuild::TagStream tags;
    tags.show_frame().end();
    pennon_common::tag_utils::SwfMovieData movie;
    auto root = root_of(tags.data(), movie);
    root->import_pending = true;
    auto budget = ExecutionBudget::unlimited();
    EXPECT_FALSE(preload_timeline(*root, budget));
    EXPECT_EQ(root->preload_offset, 0u);
    root->import_pending = false;
    EXPECT_TRUE(preload_timeline(*root, budget));
    EXPECT_EQ(root->frames_loaded(), 1);
}

}  // namespace
}  // namespace pennon_timeline::tag_dispatch_test
