/*
 * Checks how raw file bytes become movie data and how that data is shared. small_movie builds a
 * SWF file whose version, compression and attributes each test picks; from_data turns it into a
 * SwfMovieData with header, parameters, sandbox type, encoding and tag stream. Other tests cover
 * movies made without a file, slices that view the shared data, and the garbage-collected handle
 * with the debt it adds to its arena.
 */
#include <gtest/gtest.h>

#include "core/common/phase_timer.hpp"
#include "core/common/swf_movie.hpp"
#include "gc/arena.hpp"
#include "swfbuild/swf_builder.hpp"

namespace swf_movie_test {

using namespace pennon_common::tag_utils;
using pennon_common::sandbox::infer;
using P = std::vector<std::pair<std::string, std::string>>;

namespace {

swfbuild::Bytes small_movie(std::uint8_t version, swfbuild::Compression c = swfbuild::Compression::None,
                            std::uint32_t attributes = 0) {
    swfbuild::MovieBuilder m(version);
    // The stage is given in pixels and stored in twips, 20 to a pixel, so a width of 100 reads
    // back as an x_max of 2000.
    m.compression(c).stage(100, 50).file_attributes(attributes).background({1, 2, 3, 255});
    m.define_shape(swfbuild::ShapeBuilder(1, 1).bounds({0, 200, 0, 200}).move_to(0, 0).line_to(100, 100));
    m.show_frame();
    return m.build();
}

TEST(SwfMovie, QueryParametersInOrder) {
    // Parameters are a list of pairs because order and duplicates count: a=1&a=2 keeps both. A
    // plus sign becomes a space, the empty piece in && is skipped, a name without = gets an empty
    // value, and the fragment is left out.
    struct C {
        std::string url;
        P params;
    } cases[] = {
        {"http://h/m.swf?x=1&y=a+b&&z", {{"x", "1"}, {"y", "a b"}, {"z", ""}}},
        {"http://h/m.swf?a=1&a=2#frag=3", {{"a", "1"}, {"a", "2"}}},
        {"https://h/m.swf?n%C3%A9=%E2%82%AC", {{"n\xC3\xA9", "\xE2\x82\xAC"}}},
        {"file:///tmp/m.swf", {}},
        {"m.swf?x=1", {}},  // no scheme: the URL does not parse
    };
    for (const auto& c : cases) {
        auto m = SwfMovieData::from_data(small_movie(10), c.url, std::nullopt);
        ASSERT_TRUE(m) << c.url;
        EXPECT_EQ(m->parameters, c.params) << c.url;
        EXPECT_EQ(m->url, c.url);
    }
}

TEST(SwfMovie, SandboxInference) {
    using S = pennon_common::sandbox::SandboxType;
    // Attribute bit 0x01 tells the two local types apart and matters only for a file URL, whose
    // scheme is matched without regard to case. A URL that does not parse counts as LocalWithFile
    // even with the bit set; the other schemes here are Remote.
    struct C {
        const char* url;
        std::uint8_t attrs;
        S expect;
    } cases[] = {
        {"file:///m.swf", 0x01, S::LocalWithNetwork},
        {"file:///m.swf", 0x00, S::LocalWithFile},
        {"FILE:///m.swf", 0x09, S::LocalWithNetwork},
        {"https://example.com/m.swf", 0x01, S::Remote},
        {"foo:bar", 0x00, S::Remote},
        {"m.swf", 0x01, S::LocalWithFile},
    };
    for (const auto& c : cases) EXPECT_EQ(infer(c.url, swf::FileAttributes{c.attrs}), c.expect) << c.url;

    auto m = SwfMovieData::from_data(small_movie(10, swfbuild::Compression::None, 0x01), "file:///a.swf", std::nullopt);
    ASSERT_TRUE(m);
    EXPECT_EQ(m->sandbox_type, S::LocalWithNetwork);
    // An http URL would be inferred as Remote, so Application shows that a type passed in wins
    // over inference.
    auto given = SwfMovieData::from_data(small_movie(10), "http://h/a.swf", std::nullopt, S::Application);
    ASSERT_TRUE(given);
    EXPECT_EQ(given->sandbox_type, S::Application);
    EXPECT_EQ(fmt::format("{}", S::LocalTrusted), "LocalTrusted");
}

TEST(SwfMovie, FromDataHeaderEncodingAndLength) {
    for (auto c : {swfbuild::Compression::None, swfbuild::Compression::Zlib, swfbuild::Compression::Lzma}) {
        // LZMA compression belongs to SWF version 13 and later. Both 6 and 13 give UTF-8, while
        // version 5 below gives Windows-1252.
        std::uint8_t version = c == swfbuild::Compression::Lzma ? 13 : 6;
        auto file = small_movie(version, c);
        auto m = SwfMovieData::from_data(file, "http://h/m.swf", std::string("http://h/loader.swf"));
        ASSERT_TRUE(m);
        EXPECT_EQ(m->version(), version);
        EXPECT_EQ(m->encoding, Encoding::Utf8);
        EXPECT_EQ(m->compressed_len, file.size());
        EXPECT_EQ(m->loader_url, "http://h/loader.swf");
        EXPECT_EQ(m->header.header.stage_size.x_max.value, 2000);
        EXPECT_EQ(m->header.background_color, (swf::Color{1, 2, 3, 255}));
        // The data is the tag stream: it starts with the first tag.
        auto direct = swf::read::decompress_swf(file);
        ASSERT_TRUE(direct);
        EXPECT_EQ(*m->data, direct->data);
        // Loading alone starts no parsing ahead; that takes a call to parse_ahead.
        EXPECT_FALSE(m->preparse);
    }
    auto v5 = SwfMovieData::from_data(small_movie(5), "http://h/m.swf", std::nullopt);
    ASSERT_TRUE(v5);
    EXPECT_EQ(v5->encoding, Encoding::Windows1252);
}

TEST(SwfMovie, FromDataErrorsAndTiming) {
    // Totals run on from earlier work on this thread, so they are cleared first. Both failed loads
    // must then count, giving 2.
    pennon_common::phase_timer::reset();
    std::vector<std::uint8_t> bad = {'X', 'W', 'S', 10, 20, 0, 0, 0};
    auto r = SwfMovieData::from_data(bad, "http://h/", std::nullopt);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), swf::Error::Kind::InvalidData);
    EXPECT_NE(r.error().to_string().find("Invalid SWF"), std::string::npos);
    // The signature is valid here, but a SWF header has a four-byte length after the version and
    // only one byte of it is present, so this is a read error and not invalid data.
    std::vector<std::uint8_t> cut = {'F', 'W', 'S', 10, 20};
    auto r2 = SwfMovieData::from_data(cut, "http://h/", std::nullopt);
    ASSERT_FALSE(r2);
    EXPECT_EQ(r2.error().kind(), swf::Error::Kind::IoError);
    EXPECT_EQ(pennon_common::phase_timer::total(pennon_common::phase_timer::Phase::SwfDecompress).count, 2u);
}

TEST(SwfMovie, ActionScript3Rule) {
    auto m = SwfMovieData::from_data(small_movie(10, swfbuild::Compression::None, 0x08), "http://h/", std::nullopt);
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->is_action_script_3());
    m->treat_as_avm1 = true;
    EXPECT_FALSE(m->is_action_script_3());
}

TEST(SwfMovie, Placeholders) {
    using S = pennon_common::sandbox::SandboxType;
    auto e = SwfMovieData::empty(9, std::string("http://l/"));
    EXPECT_EQ(e.url, "file:///");
    EXPECT_EQ(e.version(), 9);
    EXPECT_EQ(e.header.header.stage_size.x_min.value, 0x7FFFFFF);
    EXPECT_EQ(e.header.header.stage_size.y_max.value, 0x7FFFFFF);
    // The rate is 8.8 fixed point, so raw 0x0100 is one frame per second.
    EXPECT_EQ(e.header.header.frame_rate.get(), 0x0100);
    EXPECT_EQ(e.header.uncompressed_len, 0);
    EXPECT_EQ(e.sandbox_type, S::LocalWithFile);
    EXPECT_TRUE(e.data->empty());
    EXPECT_EQ(e.loader_url, "http://l/");

    auto err = SwfMovieData::error_movie("https://h/missing.swf");
    EXPECT_EQ(err.url, "https://h/missing.swf");
    EXPECT_EQ(err.version(), 0);
    // A length of -1 tells an error movie from an empty one, which has 0.
    EXPECT_EQ(err.header.uncompressed_len, -1);
    EXPECT_EQ(err.sandbox_type, S::Remote);
    EXPECT_FALSE(err.loader_url);

    EXPECT_EQ(SwfMovieData::fake_with_compressed_len(8, std::nullopt, 1234).compressed_len, 1234u);
    auto fake = SwfMovieData::fake_with_compressed_data(8, std::nullopt, {1, 2, 3});
    EXPECT_EQ(fake.compressed_len, 3u);
    EXPECT_EQ(*fake.data, (std::vector<std::uint8_t>{1, 2, 3}));
    EXPECT_EQ(fake.encoding, Encoding::Utf8);
}

TEST(SwfMovie, SlicesShareTheData) {
    std::vector<std::uint8_t> bytes(100);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<std::uint8_t>(i);
    auto movie = SwfMovieData::fake_with_compressed_data(7, std::nullopt, bytes);
    SwfSlice whole = SwfSlice::from(movie);
    EXPECT_EQ(whole.entire_data.get(), movie.data.get());
    EXPECT_EQ(whole.swf_version, 7);
    EXPECT_EQ(whole.len(), 100u);

    // to_subslice places the bytes by their address, so they have to be a view into the slice, not
    // a copy. Offsets count from the start of the entire data: 10 in the whole, then 5 further is
    // 15, and a length of 3 ends it at 18.
    auto part = whole.to_subslice(whole.data().subspan(10, 20));
    EXPECT_EQ(part.start, 10u);
    EXPECT_EQ(part.end, 30u);
    auto inner = part.to_subslice(part.data().subspan(5, 3));
    EXPECT_EQ(inner.start, 15u);
    EXPECT_EQ(inner.data()[0], 15);
    // Bytes that do not start inside the slice give the empty slice.
    auto outside = part.to_subslice(whole.data().subspan(50, 2));
    EXPECT_EQ(outside.start, 0u);
    EXPECT_EQ(outside.end, 0u);
    std::vector<std::uint8_t> other(4);
    EXPECT_TRUE(whole.to_subslice(other).is_empty());
    EXPECT_EQ(fmt::format("{}", inner), "SwfSlice { entire_data: [100 bytes], swf_version: 7, start: 15, end: 18 }");
}

struct MovieRoot {
    SwfMovie movie;
    // Passes the tracer on to the movie, which is how the collector learns that the root still
    // holds it.
    void trace(pennon_gc::Tracer& t) const { movie.trace(t); }
};

TEST(SwfMovie, ArenaIsChargedA64thOfTheData) {
    pennon_gc::Arena<MovieRoot> arena;
    arena.mutate([](pennon_gc::Mutation& mc, MovieRoot& root) {
        // The arena may already carry debt, so the charge is measured as a difference: 6400 bytes
        // / 64 = 100.
        double before = mc.core().artificial_debt();
        root.movie = SwfMovie::make(
            mc, SwfMovieData::fake_with_compressed_data(10, std::nullopt, std::vector<std::uint8_t>(6400)));
        EXPECT_DOUBLE_EQ(mc.core().artificial_debt() - before, 100.0);
        SwfMovie copy = root.movie;
        EXPECT_TRUE(copy == root.movie);
        EXPECT_EQ(copy->data->size(), 6400u);
    });
}

}  // namespace

}  // namespace swf_movie_test
