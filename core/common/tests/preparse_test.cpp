/*
 * Checks that tags parsed ahead on worker threads give the same results as parsing them on the
 * main thread. The tests build or load a movie, call parse_ahead, then ask take for the tags that
 * walk finds by its own reading of the data. Latches inside a claim hook hold a worker right after
 * it claims a tag, which fixes the order of worker and main thread. The processor count is not
 * tied to one movie, so tests that start workers set it first and wait until none is running.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <latch>
#include <thread>

#include "core/common/preparse.hpp"
#include "core/common/swf_movie.hpp"
#include "movie_test_support.hpp"
#include "swf/avm2/read.hpp"
#include "swf/read.hpp"
#include "testlib/wait/eventually.hpp"

namespace preparse_test {

using namespace pennon_common::preparse;
namespace pp = pennon_common::preparse;
using pennon_common::tag_utils::SwfMovieData;

namespace {

using namespace std::chrono_literals;

// The bytes view the movie's data and own nothing, so a Listed must not outlive the movie it was
// walked from. For code 82 they start at the ABC itself.
struct Listed {
    std::uint16_t code;
    std::span<const std::uint8_t> bytes;  // ABC bytes or tag body
};

// The top-level tags a timeline would hand to take, found independently of
// the code under test.
std::vector<Listed> walk(std::span<const std::uint8_t> data) {
    std::vector<Listed> out;
    std::size_t pos = 0;
    while (pos + 2 <= data.size()) {
        // A tag header is a little-endian 16-bit word: the code in the upper ten bits, the length
        // in the lower six. The bytes 0xBF 0x00 make 0x00BF, which is code 2 with length 0x3F, and
        // that length means a 32-bit one follows.
        std::uint16_t word = data[pos] | (data[pos + 1] << 8);
        std::uint32_t len = word & 0x3F;
        pos += 2;
        if (len == 0x3F) {
            std::memcpy(&len, data.data() + pos, 4);
            pos += 4;
        }
        std::uint16_t code = word >> 6;
        if (code == 0) break;
        auto body = data.subspan(pos, len);
        // A DoAbc2 body opens with four bytes of flags and a NUL-ended name. Only body is trimmed;
        // len keeps the full size, or the step to the next tag would land inside this one.
        if (code == 82) {
            std::size_t i = 4;
            while (body[i] != 0) ++i;
            body = body.subspan(i + 1);
        }
        out.push_back({code, body});
        pos += len;
    }
    return out;
}

std::vector<Listed> shape_tags(std::span<const std::uint8_t> data) {
    std::vector<Listed> out;
    for (const auto& t : walk(data))
        if (t.code == 2 || t.code == 22 || t.code == 32 || t.code == 83) out.push_back(t);
    return out;
}

std::vector<std::uint8_t> read_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

using pennon_testlib::eventually;

// ASSERT_TRUE leaves only this function, so after a timeout the calling test still runs on with
// the failure recorded.
void wait_idle() {
    ASSERT_TRUE(eventually([] { return running_threads() == 0; }));
}

// Keeps the claim hook installed for one scope. The tests declare it after the latches and flags
// its lambda refers to, so the hook is removed before they are destroyed.
struct Hook {
    explicit Hook(std::function<void(std::uint8_t)> f) { pp::testing::set_claim_hook(std::move(f)); }
    ~Hook() { pp::testing::set_claim_hook(nullptr); }
};

// Compares a taken result with the main thread's own parse of the same bytes.
void expect_same_as_main_thread(const Listed& t, const Preparsed& got, std::uint8_t version) {
    swf::read::Reader r(t.bytes, version);
    switch (t.code) {
        case 2:
        case 22:
        case 32:
        case 83: {
            // Codes 2, 22, 32 and 83 are versions 1 to 4 of DefineShape, and the reader needs the
            // version to know the layout.
            std::uint8_t v = t.code == 2 ? 1 : t.code == 22 ? 2 : t.code == 32 ? 3 : 4;
            auto s = r.read_define_shape(v);
            ASSERT_TRUE(s);
            ASSERT_TRUE(std::holds_alternative<ShapeSummary>(got));
            EXPECT_EQ(std::get<ShapeSummary>(got),
                      (ShapeSummary{s->id, s->shape_bounds, s->edge_bounds, !s->shape.empty()}));
            break;
        }
        case 48:
        case 75: {
            auto own = CompactFont::read(t.bytes, version, t.code == 48 ? 2 : 3);
            ASSERT_TRUE(own);
            ASSERT_TRUE(std::holds_alternative<OffsetFont>(got));
            // An OffsetFont becomes a CompactFont only once with_body is given the tag bytes. Both
            // fonts then view the same bytes, so name and glyph data are compared by address as
            // well as size: a copy with equal content would fail.
            CompactFont back = std::get<OffsetFont>(got).with_body(t.bytes);
            EXPECT_EQ(back.has_glyph_data, own->has_glyph_data);
            EXPECT_EQ(back.font.id, own->font.id);
            EXPECT_EQ(back.font.flags, own->font.flags);
            EXPECT_EQ(back.font.glyphs, own->font.glyphs);
            EXPECT_EQ(back.font.layout, own->font.layout);
            EXPECT_EQ(back.font.name.data(), own->font.name.data());
            EXPECT_EQ(back.font.name.size(), own->font.name.size());
            ASSERT_EQ(back.font.glyph_data.size(), own->font.glyph_data.size());
            for (std::size_t i = 0; i < own->font.glyph_data.size(); ++i) {
                EXPECT_EQ(back.font.glyph_data[i].data(), own->font.glyph_data[i].data());
                EXPECT_EQ(back.font.glyph_data[i].size(), own->font.glyph_data[i].size());
            }
            break;
        }
        case 72:
        case 82: {
            auto own = swf::avm2::read::Reader(t.bytes).read();
            ASSERT_TRUE(own);
            ASSERT_TRUE(std::holds_alternative<swf::avm2::types::AbcFile>(got));
            const auto& abc = std::get<swf::avm2::types::AbcFile>(got);
            EXPECT_EQ(abc.constant_pool.strings, own->constant_pool.strings);
            EXPECT_EQ(abc.constant_pool.multinames, own->constant_pool.multinames);
            EXPECT_EQ(abc.methods.size(), own->methods.size());
            EXPECT_EQ(abc.instances.size(), own->instances.size());
            EXPECT_EQ(abc.scripts.size(), own->scripts.size());
            ASSERT_EQ(abc.method_bodies.size(), own->method_bodies.size());
            for (std::size_t i = 0; i < abc.method_bodies.size(); ++i)
                EXPECT_EQ(abc.method_bodies[i].code, own->method_bodies[i].code);
            break;
        }
        default: FAIL() << "unexpected tag " << t.code;
    }
}

// Every listed tag of the movie, taken after the workers finished: each gives
// the main thread's result once, and nothing the second time.
void check_movie(SwfMovieData& movie, std::size_t expect_listed) {
    movie.parse_ahead();
    ASSERT_TRUE(movie.preparse);
    // With no worker left running, the takes below do not depend on timing.
    wait_idle();
    auto& p = *movie.preparse;
    ASSERT_TRUE(p.tag_list());
    EXPECT_EQ(p.tag_list()->size, expect_listed);
    std::size_t taken = 0;
    for (const auto& t : walk(*movie.data)) {
        auto got = p.take(*movie.data, t.bytes);
        bool listed = t.code == 2 || t.code == 22 || t.code == 32 || t.code == 83 || t.code == 48 || t.code == 75 ||
                      ((t.code == 72 || t.code == 82) && movie.is_action_script_3());
        if (!listed) {
            EXPECT_FALSE(got) << t.code;
            continue;
        }
        ASSERT_TRUE(got) << t.code;
        ++taken;
        expect_same_as_main_thread(t, *got, movie.version());
        EXPECT_FALSE(p.take(*movie.data, t.bytes)) << "taken twice: " << t.code;
    }
    EXPECT_EQ(taken, expect_listed);
    EXPECT_EQ(p.stored(), 0u);
}

TEST(Preparse, HaxeMovieAbcAndFontsMatchTheMainThread) {
    pp::testing::set_processor_count(8);
    for (const char* name : {"assets_cws.swf", "assets_fws.swf"}) {
        auto file = read_file(std::string(COMMON_FIXTURES) + "/" + name);
        // read_file returns an empty vector when the file cannot be opened, so a missing fixture
        // stops here with its name.
        ASSERT_FALSE(file.empty()) << name;
        auto movie = SwfMovieData::from_data(file, "file:///assets.swf", std::nullopt);
        ASSERT_TRUE(movie);
        ASSERT_TRUE(movie->is_action_script_3());
        std::size_t abc = 0, fonts = 0;
        for (const auto& t : walk(*movie->data)) {
            abc += t.code == 72 || t.code == 82;
            fonts += t.code == 48 || t.code == 75;
        }
        // At least one of each keeps the comparison from passing on nothing. The sum abc + fonts
        // must be the whole list, so a fixture that also held shape tags would fail in
        // check_movie.
        ASSERT_GE(abc, 1u);
        ASSERT_GE(fonts, 1u);
        check_movie(*movie, abc + fonts);
    }
}

TEST(Preparse, ShapesAcrossWorkersMatchTheMainThread) {
    pp::testing::set_processor_count(8);
    auto file = movie_test::shapes_movie(300, swfbuild::Compression::Zlib);
    auto movie = SwfMovieData::from_data(file, "http://h/m.swf", std::nullopt);
    ASSERT_TRUE(movie);
    check_movie(*movie, 300);
}

// One thread per 64 listed tags, rounded up, with at most three for a movie: 65 shapes get 2,
// while 200 would need 4 and get 3. Eight processors allow six threads, so that limit does not
// show here.
TEST(Preparse, ThreadsPerListedTags) {
    pp::testing::set_processor_count(8);
    struct C {
        std::size_t shapes;
        std::uint64_t threads;
    } cases[] = {{64, 1}, {65, 2}, {128, 2}, {129, 3}, {200, 3}, {1000, 3}};
    for (const auto& c : cases) {
        auto movie = SwfMovieData::from_data(movie_test::shapes_movie(c.shapes, swfbuild::Compression::None),
                                             "http://h/", std::nullopt);
        ASSERT_TRUE(movie);
        std::uint64_t before = threads_started();
        movie->parse_ahead();
        wait_idle();
        EXPECT_EQ(threads_started() - before, c.threads) << c.shapes;
    }
}

// The expected limits follow n - 1 held between 1 and 6: 4 gives 3, while 8 would give 7 and gets
// 6. For 0, unsigned n - 1 would wrap to a huge number, and the answer must still be 1.
TEST(Preparse, ThreadLimit) {
    struct C {
        unsigned n, limit;
    } cases[] = {{0, 1}, {1, 1}, {2, 1}, {3, 2}, {4, 3}, {7, 6}, {8, 6}, {64, 6}};
    for (const auto& c : cases) EXPECT_EQ(thread_limit_for(c.n), c.limit) << c.n;
}

TEST(Preparse, SecondMovieOverTheLimitGetsNoThreads) {
    // Two processors allow a single worker, and the hook holds the first movie's worker at its
    // first claim, so the limit is used up when the second movie asks.
    pp::testing::set_processor_count(2);
    std::latch claimed(1), release(1);
    std::atomic<bool> first{true};
    Hook hook([&](std::uint8_t) {
        if (first.exchange(false)) {
            claimed.count_down();
            release.wait();
        }
    });
    auto a =
        SwfMovieData::from_data(movie_test::shapes_movie(5, swfbuild::Compression::None), "http://h/a", std::nullopt);
    auto b =
        SwfMovieData::from_data(movie_test::shapes_movie(5, swfbuild::Compression::None), "http://h/b", std::nullopt);
    a->parse_ahead();
    claimed.wait();
    b->parse_ahead();
    ASSERT_TRUE(b->preparse);
    // A refused movie still has its preparse object, but with no tag list, and its takes return
    // nothing instead of waiting for a worker that will not come.
    EXPECT_FALSE(b->preparse->tag_list());
    for (const auto& t : walk(*b->data)) EXPECT_FALSE(b->preparse->take(*b->data, t.bytes));
    release.count_down();
    wait_idle();
    pp::testing::set_processor_count(8);
}

TEST(Preparse, TakeWaitsForTheWorkerThenGivesOnce) {
    pp::testing::set_processor_count(8);
    std::latch claimed(1), release(1);
    std::atomic<bool> first{true};
    Hook hook([&](std::uint8_t) {
        // exchange returns true just once, so only the first claim is held; later claims run
        // straight through.
        if (first.exchange(false)) {
            claimed.count_down();
            release.wait();
        }
    });
    auto movie =
        SwfMovieData::from_data(movie_test::shapes_movie(3, swfbuild::Compression::None), "http://h/", std::nullopt);
    movie->parse_ahead();
    claimed.wait();
    auto tags = shape_tags(*movie->data);
    auto& p = *movie->preparse;
    // Read before the take starts, so that its wait cannot be missed.
    const std::uint64_t waits = pp::testing::take_waits();
    // The take needs its own thread, because this one has to open release. launch::async ensures
    // that; a deferred call would not start before get.
    auto pending = std::async(std::launch::async, [&] { return p.take(*movie->data, tags[0].bytes); });
    EXPECT_TRUE(eventually([&] { return pp::testing::take_waits() > waits; }));  // the take waits for the worker
    EXPECT_EQ(pending.wait_for(0s), std::future_status::timeout);
    release.count_down();
    auto got = pending.get();
    ASSERT_TRUE(got);
    expect_same_as_main_thread(tags[0], *got, movie->version());
    EXPECT_FALSE(p.take(*movie->data, tags[0].bytes));
    wait_idle();
}

// Once the main thread has passed tags (parsing them itself), the workers do
// not parse them after it: they go on from where it is.
TEST(Preparse, WorkersSkipTheTagsTheMainThreadPassed) {
    pp::testing::set_processor_count(8);
    std::latch claimed(1), release(1);
    std::atomic<bool> first{true};
    Hook hook([&](std::uint8_t) {
        if (first.exchange(false)) claimed.count_down();
        release.wait();  // every worker stops at its first claim until released
    });
    auto movie =
        SwfMovieData::from_data(movie_test::shapes_movie(200, swfbuild::Compression::None), "http://h/", std::nullopt);
    movie->parse_ahead();
    claimed.wait();
    auto tags = shape_tags(*movie->data);
    ASSERT_EQ(tags.size(), 200u);
    auto& p = *movie->preparse;
    // At most one claim per worker (three) happened; the main thread is at 150.
    EXPECT_FALSE(p.take(*movie->data, tags[150].bytes));
    release.count_down();
    wait_idle();
    // Tags 0 to 2 are left out, because up to three workers may have claimed them before the take
    // of 150. Tag 150 itself went to the main thread, so the check resumes at 151.
    for (std::size_t i = 3; i < 150; ++i) EXPECT_FALSE(p.take(*movie->data, tags[i].bytes)) << i;
    for (std::size_t i = 151; i < 200; ++i) {
        auto got = p.take(*movie->data, tags[i].bytes);
        ASSERT_TRUE(got) << i;
        expect_same_as_main_thread(tags[i], *got, movie->version());
    }
}

// A worker that fails after claiming a tag settles it as failed and wakes the
// waiting take, which then yields nothing; the main thread parses the tag.
TEST(Preparse, WorkerFailureAfterClaimDoesNotStrandTake) {
    pp::testing::set_processor_count(8);
    std::latch claimed(1), release(1);
    std::atomic<bool> first{true};
    Hook hook([&](std::uint8_t) {
        if (first.exchange(false)) {
            claimed.count_down();
            release.wait();
            throw std::bad_alloc();
        }
    });
    auto movie =
        SwfMovieData::from_data(movie_test::shapes_movie(3, swfbuild::Compression::None), "http://h/", std::nullopt);
    movie->parse_ahead();
    claimed.wait();
    auto tags = shape_tags(*movie->data);
    auto& p = *movie->preparse;
    // The take may arrive before or after the worker fails, as nothing here waits for it to block;
    // it must come back empty in both orders.
    auto pending = std::async(std::launch::async, [&] { return p.take(*movie->data, tags[0].bytes); });
    release.count_down();
    ASSERT_EQ(pending.wait_for(60s), std::future_status::ready) << "take stranded";
    EXPECT_FALSE(pending.get());
    EXPECT_TRUE(parse_tag(static_cast<std::uint8_t>(tags[0].code), tags[0].bytes, movie->version()));
    // The other tags were parsed by the same worker afterwards.
    wait_idle();
    EXPECT_TRUE(p.take(*movie->data, tags[1].bytes));
}

TEST(Preparse, MalformedShapeIsLeftToTheMainThread) {
    pp::testing::set_processor_count(8);
    swfbuild::MovieBuilder m(10);
    // The first five bits of 0xFF give a field width of 31, so the rectangle needs 4 * 31 = 124
    // bits and only three are left.
    std::vector<std::uint8_t> broken = {1, 0, 0xFF};  // id, then a rectangle cut short
    m.raw(2, broken);
    m.define_shape(swfbuild::ShapeBuilder(1, 2).bounds({0, 20, 0, 20}).move_to(0, 0).line_to(5, 5));
    m.show_frame();
    auto movie = SwfMovieData::from_data(m.build(), "http://h/", std::nullopt);
    movie->parse_ahead();
    wait_idle();
    auto tags = shape_tags(*movie->data);
    EXPECT_FALSE(movie->preparse->take(*movie->data, tags[0].bytes));
    // The main thread's own parse fails too, so the empty take hides no result. The broken tag
    // must not keep the next one from being parsed.
    swf::read::Reader r(tags[0].bytes, movie->version());
    EXPECT_FALSE(r.read_define_shape(1));
    EXPECT_TRUE(movie->preparse->take(*movie->data, tags[1].bytes));
}

TEST(Preparse, WhichTagsAreListed) {
    auto abc_bytes = std::vector<std::uint8_t>{0x10, 0, 0x2E, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    swfbuild::TagStream sprite;
    sprite.define_shape(swfbuild::ShapeBuilder(1, 9).bounds({0, 20, 0, 20}).move_to(0, 0).line_to(5, 5));
    sprite.show_frame().end();
    swfbuild::MovieBuilder m(10);
    m.file_attributes(0x08);
    m.define_sprite(5, sprite);
    m.do_abc(abc_bytes);
    m.do_abc2(1, "named", abc_bytes);
    std::vector<std::uint8_t> no_name = {1, 0, 0, 0, 'x', 'y'};  // no NUL after the flags
    m.raw(82, no_name);
    m.show_frame();
    auto buf = swf::read::decompress_swf(m.build());
    ASSERT_TRUE(buf);
    auto with_abc = build_tag_list(buf->data, true);
    ASSERT_EQ(with_abc.size, 2u);  // DoAbc and the named DoAbc2; nothing inside the sprite
    EXPECT_EQ(with_abc.tags[0].code, 72);
    EXPECT_EQ(with_abc.tags[1].code, 82);
    // The listed range is the ABC alone: the 4 bytes of flags and the 6 of the name with its NUL,
    // ten in all, are skipped.
    EXPECT_EQ(with_abc.tags[1].len, abc_bytes.size());
    EXPECT_EQ(std::memcmp(buf->data.data() + with_abc.tags[1].offset, abc_bytes.data(), abc_bytes.size()), 0);
    EXPECT_EQ(build_tag_list(buf->data, false).size, 0u);

    // A tag running past the data ends the list; so does End.
    std::vector<std::uint8_t> cut = {0xBF, 0x00, 0xFF, 0xFF, 0x00, 0x00};  // DefineShape, long form, huge length
    // The length reads as 0xFFFF, 65535 bytes, with none left after the six header bytes.
    EXPECT_EQ(build_tag_list(cut, false).size, 0u);
}

TEST(Preparse, AbcOnlyForActionScript3Movies) {
    pp::testing::set_processor_count(8);
    auto file = read_file(std::string(COMMON_FIXTURES) + "/assets_fws.swf");
    for (int mode = 0; mode < 2; ++mode) {
        auto movie = SwfMovieData::from_data(file, "file:///a.swf", std::nullopt);
        ASSERT_TRUE(movie);
        // Either change alone makes the movie count as not ActionScript 3: mode 0 clears the
        // header's bit, mode 1 sets the override. Both come before parse_ahead, which starts the
        // listing.
        if (mode == 1) movie->treat_as_avm1 = true;
        else movie->header.file_attributes.bits &= static_cast<std::uint8_t>(~swf::FileAttributes::IS_ACTION_SCRIPT_3);
        movie->parse_ahead();
        wait_idle();
        for (const auto& t : walk(*movie->data))
            if (t.code == 72 || t.code == 82) {
                EXPECT_FALSE(movie->preparse->take(*movie->data, t.bytes));
            }
    }
}

TEST(Preparse, ThreadsStopWhenTheMovieIsDropped) {
    pp::testing::set_processor_count(8);
    {
        // The movie is dropped at the end of this scope, possibly while workers are still busy
        // with its 3000 shapes, and no take is made. The running count must still fall to zero.
        auto movie = SwfMovieData::from_data(movie_test::shapes_movie(3000, swfbuild::Compression::None), "http://h/",
                                             std::nullopt);
        movie->parse_ahead();
    }
    wait_idle();
}

}  // namespace

}  // namespace preparse_test
