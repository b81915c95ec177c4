// Preload in budgeted slices on a manual clock: where slices stop and resume,
// nested sprites left pending, refused ids and nesting, and the byte counts.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <variant>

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

namespace pennon_timeline::preload_test {
namespace {

using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint16_t kMetadata = 77;

// A movie whose tag data is exactly `tags`, nothing appended, preloaded into
// its library in a headless player.
struct Movie {
    pennon_common::tag_utils::SwfMovieData data;
    std::shared_ptr<MovieClipShared> root;
    std::shared_ptr<pennon_core::SharedPlayer> player =
        pennon_timeline::install_timelines(pennon_core::PlayerBuilder()).build();

    explicit Movie(const swfbuild::TagStream& tags, std::size_t compressed_len = 0) {
        swf::SwfBuf buf;
        buf.header.header.version = 10;
        buf.data = tags.data();
        buf.header.uncompressed_len = static_cast<std::int32_t>(buf.data.size() + 8);
        data = pennon_common::tag_utils::SwfMovieData::from_swf_buf(std::move(buf), compressed_len,
                                                                    "file:///preload.swf", std::nullopt);
        root = make_shared_for_movie(data);
        run([&](pennon_core::UpdateContext& ctx) {
            ctx.root.root_movie = pennon_common::tag_utils::SwfMovie::make(ctx.mc, data);
        });
    }
    template <class F>
    void run(F&& fn) {
        player->player->mutate_with_update_context([&](pennon_core::UpdateContext& ctx) { fn(ctx); });
    }
    bool preload(ExecutionBudget& budget) {
        bool done = false;
        run([&](pennon_core::UpdateContext& ctx) {
            auto movie = ctx.root.root_movie;
            DefineTarget target{ctx, movie, pennon_library::Library(ctx).library_for_movie_mut(movie)};
            done = [&] {
                auto env = env_for(target);
                return preload_timeline(*root, budget, 0, &env);
            }();
        });
        return done;
    }
    bool has(std::uint16_t id) {
        bool found = false;
        run([&](pennon_core::UpdateContext& ctx) {
            auto lib = pennon_library::Library(ctx).library_for_movie_mut(ctx.root.root_movie);
            found = lib->character_by_id(id) != nullptr;
        });
        return found;
    }
    std::shared_ptr<MovieClipShared> sprite(std::uint16_t id) {
        std::shared_ptr<MovieClipShared> out;
        run([&](pennon_core::UpdateContext& ctx) {
            auto lib = pennon_library::Library(ctx).library_for_movie_mut(ctx.root.root_movie);
            if (const auto* c = lib->character_by_id(id))
                if (const auto* clip = std::get_if<pennon_display::character::MovieClip>(c))
                    out = clip_data(clip->object)->shared;
        });
        return out;
    }
};

// Long-form tags, so that a body of n bytes takes n + 6 bytes of tag data.
swfbuild::TagStream& filler(swfbuild::TagStream& s, std::size_t body) {
    return s.raw(kMetadata, Bytes(body, 0x20), true);
}

// A budget whose time has run out by the first clock read.
struct SpentTime {
    pennon_platform::ManualClock clock;
    pennon_platform::Instant start = clock.now();
    ExecutionBudget budget(std::size_t ops) {
        clock.advance(1s);
        return ExecutionBudget::limited(ops, 750ms / 24, start);
    }
};

TEST(Preload, ClockIsReadOnlyWhenTheByteBudgetRunsOut) {
    swfbuild::TagStream tags;
    filler(tags, 9000);
    filler(tags, 2000);
    tags.show_frame().end();
    Movie m(tags);
    SpentTime t;
    auto budget = t.budget(10000);
    // The time is spent, but 9,000 bytes leave budget, so the clock is not
    // read until after the 2,000-byte tag.
    EXPECT_FALSE(m.preload(budget));
    EXPECT_EQ(m.root->preload_offset, 9006u + 2006u);
    EXPECT_EQ(m.root->frames_loaded(), 0);

    MovieLengths lengths{m.data.compressed_len, m.data.data->size() + 8, m.data.data->size()};
    EXPECT_EQ(loaded_bytes(*m.root, true, lengths), 8u + 9006u + 2006u);

    // Time left: the refilled budget carries the slice to the end.
    pennon_platform::ManualClock fresh;
    auto more = ExecutionBudget::limited(10000, 750ms / 24, fresh.now());
    EXPECT_TRUE(m.preload(more));
    EXPECT_EQ(m.root->frames_loaded(), 1);
    EXPECT_TRUE(m.root->end_reached);
    EXPECT_EQ(loaded_bytes(*m.root, true, lengths), lengths.declared);
}

TEST(Preload, RootByteCountsFollowTheDeclaredAndCompressedLengths) {
    swfbuild::TagStream tags;
    filler(tags, 1994);
    filler(tags, 1994);  // 4,000 bytes of tag data, no End tag
    Movie m(tags);
    ASSERT_EQ(m.root->swf.len(), 4000u);
    const MovieLengths lengths{1000, 4008, 4000};
    SpentTime t;
    auto budget = t.budget(1000);
    EXPECT_FALSE(m.preload(budget));
    EXPECT_EQ(m.root->preload_offset, 2000u);
    EXPECT_EQ(loaded_bytes(*m.root, true, lengths), 2008u);
    EXPECT_EQ(compressed_loaded_bytes(*m.root, true, lengths), 500u);
    EXPECT_EQ(compressed_total_bytes(*m.root, true, lengths), 1000u);

    // Headers that announce nothing, or less than the data holds: loaded stays
    // within 0 and the total, and nothing announced reads 0 of 0.
    struct Case {
        std::uint32_t declared, loaded, compressed_loaded;
    };
    for (const Case c : {Case{0, 0, 0}, Case{100, 0, 0}, Case{2100, 100, 47}}) {
        const MovieLengths odd{1000, c.declared, 4000};
        EXPECT_EQ(loaded_bytes(*m.root, true, odd), c.loaded) << c.declared;
        EXPECT_EQ(compressed_loaded_bytes(*m.root, true, odd), c.compressed_loaded) << c.declared;
        EXPECT_LE(loaded_bytes(*m.root, true, odd), c.declared);
    }

    // The data ends right after the last tag: complete without an End tag.
    auto rest = t.budget(1000);
    EXPECT_TRUE(m.preload(rest));
    EXPECT_FALSE(m.root->end_reached);
    EXPECT_EQ(m.root->frames_loaded(), 1) << "a timeline without ShowFrame has one frame";
    EXPECT_EQ(compressed_loaded_bytes(*m.root, true, lengths), 1000u);
    EXPECT_EQ(compressed_total_bytes(*m.root, true, lengths), 1000u);
}

TEST(Preload, UnfinishedSpriteIsResumedFirstOnTheNextCall) {
    swfbuild::TagStream sprite;
    filler(sprite, 194);
    filler(sprite, 192);  // with the End tag appended, 400 bytes of tag data
    swfbuild::TagStream tags;
    tags.define_sprite(5, sprite).show_frame().end();
    Movie m(tags);
    SpentTime t;

    // DefineSprite costs 4, the sprite's first tag spends the rest.
    auto budget = t.budget(100);
    EXPECT_FALSE(m.preload(budget));
    EXPECT_EQ(m.root->preload_pending_sprite, 5);
    auto s = m.sprite(5);
    ASSERT_TRUE(s);
    ASSERT_EQ(s->swf.len(), 400u);
    EXPECT_EQ(s->preload_offset, 200u);
    const MovieLengths lengths{1000, 4008, 4000};
    EXPECT_EQ(compressed_total_bytes(*s, false, lengths), 100u);
    EXPECT_EQ(compressed_loaded_bytes(*s, false, lengths), 50u);

    // The next slice finishes the sprite, then the parent reads on after
    // the DefineSprite tag.
    auto next = t.budget(300);
    EXPECT_TRUE(m.preload(next));
    EXPECT_TRUE(s->preload_done());
    EXPECT_TRUE(s->end_reached);
    EXPECT_EQ(m.root->preload_pending_sprite, std::nullopt);
    EXPECT_EQ(m.root->frames_loaded(), 1);
    EXPECT_TRUE(m.root->end_reached);
    EXPECT_EQ(compressed_loaded_bytes(*s, false, lengths), 100u);
}

TEST(Preload, SpriteIdDefinedTwiceIsDroppedAndTheSliceEnds) {
    pennon::testing::LogLines log("pennon_core::library");
    swfbuild::TagStream first, second;
    first.show_frame();
    second.show_frame().show_frame();
    swfbuild::TagStream tags;
    tags.define_sprite(7, first).define_sprite(7, second).show_frame().end();
    Movie m(tags);
    auto budget = ExecutionBudget::unlimited();
    EXPECT_FALSE(m.preload(budget));
    EXPECT_EQ(log.lines(), std::vector<std::string>{"Character ID collision: Tried to register ID 7 twice"});
    EXPECT_EQ(m.sprite(7)->total_frames, 1) << "the first definition stays";
    EXPECT_EQ(m.root->frames_loaded(), 0);

    EXPECT_TRUE(m.preload(budget));
    EXPECT_EQ(m.root->frames_loaded(), 1);
}

TEST(Preload, SpriteNestedDeeperThan32IsATagError) {
    pennon::testing::LogLines log("pennon_core::tag_utils");
    // Sprite i holds sprite i + 1; sprite 33 lies 33 levels below the root.
    swfbuild::TagStream inner;
    inner.show_frame();
    for (std::uint16_t id = 33; id >= 1; --id) {
        swfbuild::TagStream outer;
        outer.define_sprite(id, inner).show_frame();
        inner = outer;
    }
    Movie m(inner);
    auto budget = ExecutionBudget::unlimited();
    EXPECT_TRUE(m.preload(budget));
    for (std::uint16_t id = 1; id <= 32; ++id) {
        auto s = m.sprite(id);
        ASSERT_TRUE(s) << id;
        EXPECT_TRUE(s->preload_done()) << id;
    }
    EXPECT_EQ(m.sprite(33), nullptr);
    EXPECT_FALSE(m.has(33));
    ASSERT_EQ(log.lines().size(), 1u);
    EXPECT_EQ(log.lines()[0],
              "Error running definition tag: DefineSprite, got Couldn't read SWF: Invalid data: DefineSprite nested "
              "deeper than 32");
    EXPECT_EQ(m.sprite(32)->frames_loaded(), 1) << "the tags after the refused sprite are read";
}

}  // namespace
}  // namespace pennon_timeline::preload_test
