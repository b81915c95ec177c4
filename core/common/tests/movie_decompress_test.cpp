/*
 * Compares decompression on a background thread, fed while the file arrives, with the regular path
 * that has the whole file. The thread's tests start it on the first bytes, send the rest, call
 * finish and wait; the outer layer of the result says whether an answer came, the inner one
 * whether there is a body. Other tests leave the thread out: they fill and close a ChunkChannel,
 * then run decompress_swf_stream on it with their own admission callback. The last one reads a
 * channel directly while another thread still sends.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>

#include "core/common/movie_decompress.hpp"
#include "core/common/swf_movie.hpp"
#include "movie_test_support.hpp"

namespace movie_decompress_test {

using namespace pennon_common::tag_utils;
using movie_test::shapes_movie;

namespace {

// Offers the file as the loader does: `first` bytes (copied, or the chunk
// itself taken), then chunks of `step`.
std::optional<swf::SwfBuf> stream(const swfbuild::Bytes& file, std::size_t first, std::size_t step,
                                  bool taken = false) {
    // A file shorter than `first` goes whole into the start, and the loop below then sends
    // nothing.
    first = std::min(first, file.size());
    std::span<const std::uint8_t> all(file);
    auto bg = taken ? BackgroundDecompress::start_taking(swfbuild::Bytes(file.begin(), file.begin() + first))
                    : BackgroundDecompress::start(all.first(first));
    EXPECT_TRUE(bg);
    if (!bg) return std::nullopt;
    for (std::size_t pos = first; pos < file.size(); pos += step)
        bg->send_chunk(all.subspan(pos, std::min(step, file.size() - pos)));
    // Ends the input before the wait, so that the decoder doesn't go on expecting chunks.
    bg->finish();
    auto r = movie_test::wait(bg->result());
    EXPECT_TRUE(r);
    // Empty stands for a declined start, a lost answer or a body that didn't decode; the
    // expectations above fail for the first two, so a caller can read it as the third.
    return r ? std::move(*r) : std::nullopt;
}

// Overwrites only the length field at bytes 4 to 7; the body stays, so the declared length no
// longer tells its true size.
void set_declared(swfbuild::Bytes& file, std::uint32_t len) { std::memcpy(file.data() + 4, &len, 4); }

TEST(BackgroundDecompress, GivesTheBytesOfTheRegularPath) {
    struct C {
        swfbuild::Compression c;
        std::uint8_t version;
        std::size_t first, step;
        bool taken = false;
    } cases[] = {
        {swfbuild::Compression::Zlib, 10, 8, 1000},        {swfbuild::Compression::Zlib, 10, 4096, 1},
        {swfbuild::Compression::Zlib, 10, 20000, 3, true}, {swfbuild::Compression::Lzma, 13, 100, 777},
        {swfbuild::Compression::Lzma, 13, 9, 65536, true},
    };
    // The sizes cut the file in awkward places: with 9 bytes first, the 17-byte LZMA header (8
    // bytes, the packed size, 5 of properties) is split between the start and the next chunk.
    for (const auto& c : cases) {
        auto file = shapes_movie(1500, c.c, c.version, 0x08);
        // The file must be this long, since a start that declares only 65535 bytes is declined.
        ASSERT_GE(swf::read::decompress_swf(file)->data.size(), 0x10000u);
        auto regular = SwfMovieData::from_data(file, "http://h/big.swf", std::nullopt);
        ASSERT_TRUE(regular);
        auto buf = stream(file, c.first, c.step, c.taken);
        ASSERT_TRUE(buf);
        auto movie = SwfMovieData::from_swf_buf(std::move(*buf), file.size(), "http://h/big.swf", std::nullopt);
        EXPECT_EQ(*movie.data, *regular->data);
        EXPECT_EQ(movie.header.header.stage_size, regular->header.header.stage_size);
        EXPECT_EQ(movie.header.header.num_frames, regular->header.header.num_frames);
        EXPECT_EQ(movie.header.header.frame_rate.get(), regular->header.header.frame_rate.get());
        EXPECT_EQ(movie.header.header.compression, regular->header.header.compression);
        EXPECT_EQ(movie.header.file_attributes, regular->header.file_attributes);
        EXPECT_EQ(movie.header.uncompressed_len, regular->header.uncompressed_len);
        EXPECT_EQ(movie.compressed_len, regular->compressed_len);
    }
}

TEST(BackgroundDecompress, DeclinesWhatTheRegularPathDoes) {
    auto cws = shapes_movie(10, swfbuild::Compression::Zlib);
    // Only the declared length counts here: 70000 is taken although ten shapes come to far less,
    // and 65535 is declined.
    set_declared(cws, 70000);
    auto taken = BackgroundDecompress::start(cws);
    EXPECT_TRUE(taken);
    taken.reset();
    set_declared(cws, 65535);
    EXPECT_FALSE(BackgroundDecompress::start(cws));

    // With 2000 shapes the file is long enough, so it is declined for being stored and not for its
    // length.
    auto fws = shapes_movie(2000, swfbuild::Compression::None);
    EXPECT_FALSE(BackgroundDecompress::start(fws));
    auto gfx = fws;
    std::memcpy(gfx.data(), "GFX", 3);
    EXPECT_FALSE(BackgroundDecompress::start(gfx));
    auto other = cws;
    std::memcpy(other.data(), "QWS", 3);
    // Declares 1 MiB, so that only the unknown signature can be the reason to decline.
    set_declared(other, 1 << 20);
    EXPECT_FALSE(BackgroundDecompress::start(other));

    // Five bytes defer the decision; eight decide it.
    auto big = shapes_movie(1500, swfbuild::Compression::Zlib);
    // The length field ends with the eighth byte; five bytes hold just the first of its four.
    EXPECT_FALSE(BackgroundDecompress::start(std::span<const std::uint8_t>(big).first(5)));
    auto later = BackgroundDecompress::start(std::span<const std::uint8_t>(big).first(8));
    EXPECT_TRUE(later);
}

TEST(BackgroundDecompress, AtMostThreeThreads) {
    auto big = shapes_movie(1500, swfbuild::Compression::Zlib);
    // Signature and length are enough to start a thread but hold no body, so each one started
    // stays waiting for data and keeps its place.
    std::span<const std::uint8_t> head(big.data(), 8);
    std::vector<BackgroundDecompress> running;
    for (int i = 0; i < 3; ++i) {
        auto bg = BackgroundDecompress::start(head);
        ASSERT_TRUE(bg);
        running.push_back(std::move(*bg));
    }
    EXPECT_EQ(BackgroundDecompress::running(), 3u);
    EXPECT_FALSE(BackgroundDecompress::start(head));
    // One finishes (its data ends early: the result is absent), and a slot is free again.
    running.front().finish();
    auto r = movie_test::wait(running.front().result());
    ASSERT_TRUE(r);
    EXPECT_FALSE(*r);
    // A thread gives its place back before it sends its result.
    EXPECT_EQ(BackgroundDecompress::running(), 2u);
    auto fourth = BackgroundDecompress::start(head);
    ASSERT_TRUE(fourth);
    running.push_back(std::move(*fourth));
    // The first was finished and its result taken above, so the loop begins at 1.
    for (std::size_t i = 1; i < running.size(); ++i) {
        running[i].finish();
        auto done = movie_test::wait(running[i].result());
        ASSERT_TRUE(done);
    }
    EXPECT_EQ(BackgroundDecompress::running(), 0u);
}

TEST(BackgroundDecompress, UndecodableLzmaFallsBackWithTheSameError) {
    auto zws = shapes_movie(1500, swfbuild::Compression::Lzma, 13);
    // Bytes 0 to 16 stay whole, so the start still accepts the file and the failure comes from
    // decoding.
    for (std::size_t i = 17; i < 200; ++i) zws[i] = 0xFF;  // the range-coded stream after the properties
    auto buf = stream(zws, 64, 4096);
    EXPECT_FALSE(buf);
    auto regular = SwfMovieData::from_data(zws, "http://h/", std::nullopt);
    ASSERT_FALSE(regular);
    // The background result carries no error, only absence, so the stream decoder is run directly
    // to compare its message with the regular one.
    auto direct = decompress_swf_stream(std::make_unique<swf::read::SliceSource>(std::span<const std::uint8_t>(zws)),
                                        swf::read::admission());
    ASSERT_FALSE(direct);
    EXPECT_EQ(direct.error().to_string(), regular.error().to_string());
}

TEST(BackgroundDecompress, RefusedBodyIsAbsent) {
    auto cws = shapes_movie(1500, swfbuild::Compression::Zlib);
    auto chunks = std::make_shared<ChunkChannel>();
    chunks->send(cws);
    chunks->close();
    // The data is whole and valid and the channel already closed, so the refusing callback is the
    // only cause of the failure.
    auto r = decompress_swf_stream(std::make_unique<ChunkReader>(chunks), [](std::uint64_t) { return false; });
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().kind(), swf::Error::Kind::IoError);
}

// A download can't say how much is still to come: admission is asked and room
// reserved by what arrived, doubling (at most twice the body, at least 64 KiB
// at first), however much the header declares; a body as long as it declares
// ends with room for exactly that.
TEST(BackgroundDecompress, ADownloadReservesByWhatArrived) {
    // Five of the nine bytes are rectangle, rate and frame count, which leaves a body of 4.
    const swfbuild::Bytes tiny = {0x00, 0x00, 0x18, 0x01, 0x00, 0x40, 0x00, 0x00, 0x00};  // rect, rate, frames, End
    struct Case {
        const char* name;
        swfbuild::Bytes file;
        std::size_t body;  // the body's bytes after the stage, rate and count
        bool exact;        // declared as long as it is
    };
    const auto shapes = shapes_movie(1500, swfbuild::Compression::Zlib);
    const std::size_t shapes_body = swf::read::decompress_swf(shapes)->data.size();
    ASSERT_GE(shapes_body, 0x10000u);
    auto huge = shapes;
    huge[4] = huge[5] = huge[6] = huge[7] = 0xFF;  // declares 4 GiB - 1
    const Case cases[] = {
        {"stored", swfbuild::wrap_file(13, swfbuild::Compression::None, tiny, 0xFFFFFFFFu), tiny.size() - 5, false},
        {"zlib", swfbuild::wrap_file(13, swfbuild::Compression::Zlib, tiny, 0xFFFFFFFFu), tiny.size() - 5, false},
        {"zlib, some shapes, declaring 4 GiB", huge, shapes_body, false},
        {"zlib, some shapes", shapes, shapes_body, true},
    };
    for (const Case& c : cases) {
        auto chunks = std::make_shared<ChunkChannel>();
        // The last chunk is cut to what is left: 2500 bytes go as 1000, 1000 and 500.
        for (std::size_t pos = 0; pos < c.file.size(); pos += 1000)
            chunks->send(
                swfbuild::Bytes(c.file.begin() + static_cast<std::ptrdiff_t>(pos),
                                c.file.begin() + static_cast<std::ptrdiff_t>(std::min(pos + 1000, c.file.size()))));
        chunks->close();
        std::vector<std::uint64_t> asked;
        auto buf = decompress_swf_stream(std::make_unique<ChunkReader>(chunks), [&](std::uint64_t n) {
            asked.push_back(n);
            return true;
        });
        ASSERT_TRUE(buf) << c.name << ": " << buf.error().to_string();
        EXPECT_EQ(buf->data.size(), c.body) << c.name;
        // Each ask is at most what had arrived before it (64 KiB at first).
        std::uint64_t before = 0;
        // Asks of 64, 64 and 128 KiB pass, as the limits are then 64, 64 and 128 KiB; one ask for
        // the declared 4 GiB would fail at once.
        for (std::uint64_t n : asked) {
            EXPECT_LE(n, std::max<std::uint64_t>(before, 64 * 1024)) << c.name;
            before += n;
        }
        // The 4-byte bodies fall under the 128 KiB floor; a body of 100 KiB could hold up to 200
        // KiB.
        EXPECT_LE(buf->data.capacity(), std::max<std::size_t>(2 * c.body, 128 * 1024)) << c.name;
        if (c.exact) {
            EXPECT_EQ(buf->data.capacity(), c.body) << c.name;
        }
    }
}

TEST(ChunkReader, SkipsEmptyChunksAndEndsForGood) {
    auto ch = std::make_shared<ChunkChannel>();
    ChunkReader reader(ch);
    ch->send({1, 2, 3});
    // An empty chunk must not come out as a read of 0, which means the end and would stop the loop
    // before the 4.
    ch->send({});
    ch->send({4});
    std::atomic<std::size_t> read_so_far{0};
    std::thread late([ch, &read_so_far] {
        // Once the reader has had what was sent, it waits for more.
        while (read_so_far.load() < 4) std::this_thread::yield();
        ch->send({5, 6});
        ch->close();
    });
    std::vector<std::uint8_t> got;
    // Smaller than the first chunk, so the reader has to keep the third byte for a later read.
    std::uint8_t buf[2];
    for (;;) {
        auto n = reader.read(buf);
        ASSERT_TRUE(n);
        if (*n == 0) break;
        got.insert(got.end(), buf, buf + *n);
        // Publishing the count lets the other thread send once four bytes are read; before that it
        // only yields.
        read_so_far = got.size();
    }
    late.join();
    EXPECT_EQ(got, (std::vector<std::uint8_t>{1, 2, 3, 4, 5, 6}));
    // The end is lasting: further reads give 0 again and don't wait.
    EXPECT_EQ(*reader.read(buf), 0u);
    EXPECT_EQ(*reader.read(buf), 0u);
}

}  // namespace

}  // namespace movie_decompress_test
