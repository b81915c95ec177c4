// Bodies arriving through the test navigator: whole answers for data loads,
// failures kept apart by where they happened, bodies that would not end held
// to the memory ceiling, and movies decompressed in the background while they
// download.
#include <gtest/gtest.h>
#include <zlib.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <optional>

#include "base/executor.hpp"
#include "core/common/movie_decompress.hpp"
#include "core/common/swf_movie.hpp"
#include "core/loading/body_buffer.hpp"
#include "core/loading/full_response.hpp"
#include "core/loading/swf_download.hpp"
#include "core/loading/tests/test_navigator.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/memory_ceiling.hpp"
#include "platform/clock.hpp"

namespace download_test {

namespace {

using pennon_core::LoadError;
using pennon_core::Request;
using pennon_loading::testing::Route;
using pennon_loading::testing::TestNavigator;
using Bytes = std::vector<std::uint8_t>;
// Held in 64 bits so that 4096 * kMiB, used below for a 4 GiB length, does not overflow.
constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;

Bytes bytes(std::string_view s) { return Bytes(s.begin(), s.end()); }

// Runs a future on the navigator's executor and keeps its value.
template <typename T>
struct Outcome {
    // The optional stays empty until the future has finished, so a test can tell "not done yet"
    // from "done and failed". It is shared because the coroutine that fills it keeps its own hold
    // on it.
    std::shared_ptr<std::optional<T>> value = std::make_shared<std::optional<T>>();
};
// Both parameters are taken by value so that they live in the coroutine's frame for as long as it
// is suspended.
template <typename T>
pennon::Future<pennon_core::LoadResult> keep(pennon::Future<T> future, std::shared_ptr<std::optional<T>> into) {
    T v = co_await future;
    into->emplace(std::move(v));
    // The navigator is told of success whatever the awaited value was. A failure is kept in that
    // value, where the test looks for it.
    co_return pennon_core::LoadResult{};
}

pennon::Future<pennon_loading::FullResult> full(TestNavigator& nav, const std::string& url) {
    return pennon_loading::wait_for_full_response(nav.fetch(Request::get(url)));
}

// All six loads are spawned before the navigator runs, so they share one run. In the checks, the
// first star goes through the shared pointer, the second through the optional, and what is left is
// the result, which is true when the load succeeded.
TEST(FullResponse, ChunksStatusesCutsAndRefusals) {
    TestNavigator nav("/nonexistent");
    const Bytes body = bytes("a=1&b=2&c=3&d=4");
    nav.route("ok", Route{.bytes = body, .status = 200, .chunks = {1, 2, 3}});
    nav.route("moved", Route{.bytes = body, .status = 203, .redirected = true});
    // Five of the fifteen bytes arrive before the body breaks off, so this failure comes after a
    // good status.
    nav.route("cut", Route{.bytes = body, .cut_after = 5});
    nav.route("missing", Route{.bytes = bytes("gone"), .status = 404});
    nav.route("refused", Route{.refuse = true});
    nav.route("empty", Route{.bytes = {}});

    std::map<std::string, Outcome<pennon_loading::FullResult>> got;
    for (const char* url : {"ok", "moved", "cut", "missing", "refused", "empty"})
        nav.spawn_future(keep(full(nav, url), got[url].value));
    nav.run();

    ASSERT_TRUE(**got["ok"].value);
    EXPECT_EQ((**got["ok"].value)->body, body);
    EXPECT_EQ((**got["ok"].value)->status, 200);
    EXPECT_EQ((**got["ok"].value)->url, "http://pennon.test/ok");
    EXPECT_EQ((**got["moved"].value)->status, 203);
    EXPECT_TRUE((**got["moved"].value)->redirected);
    ASSERT_TRUE(**got["empty"].value);
    EXPECT_TRUE((**got["empty"].value)->body.empty());

    // A cut body fails after its headers, at the answer's URL.
    ASSERT_FALSE(**got["cut"].value);
    EXPECT_EQ((**got["cut"].value).error().url, "http://pennon.test/cut");
    EXPECT_EQ((**got["cut"].value).error().error.kind(), LoadError::Kind::FetchError);
    // The status of an answer that was not OK is passed on.
    ASSERT_FALSE(**got["missing"].value);
    const auto& missing = (**got["missing"].value).error().error;
    EXPECT_EQ(missing.kind(), LoadError::Kind::HttpNotOk);
    EXPECT_EQ(missing.http().status, 404);
    // The length in the message is that of the answer's body, the four bytes of "gone".
    EXPECT_EQ(missing.display(),
              "HTTP Status is not OK: http://pennon.test/missing status: 404 redirected: false length: 4");
    ASSERT_FALSE(**got["refused"].value);
    EXPECT_EQ((**got["refused"].value).error().error.kind(), LoadError::Kind::FetchError);

    ASSERT_EQ(nav.requests().size(), 6u);
    // The log keeps both the resolved address and the request as it was written. The requests
    // stand in the order of spawning, so "ok" is first.
    EXPECT_EQ(nav.requests()[0].url, "http://pennon.test/ok");
    EXPECT_EQ(nav.requests()[0].request.url, "ok");
}

TEST(FullResponse, DelayedChunksComeOnTheFakeClock) {
    pennon_platform::ManualClock clock;
    TestNavigator nav("/nonexistent");
    // Six bytes in chunks of two make three chunks, one every 100 ms, which is why the loop below
    // runs three times.
    nav.route("slow", Route{.bytes = bytes("abcdef"), .chunks = {2}, .delay = std::chrono::milliseconds(100)});
    Outcome<pennon_loading::FullResult> got;
    nav.spawn_future(keep(full(nav, "slow"), got.value));
    nav.run();
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(*got.value) << i;
        // Stopping at 99 ms and then adding the last one shows that nothing finishes early. Moving
        // the clock does not wake anything by itself, so wake_due follows each step.
        clock.advance(std::chrono::milliseconds(99));
        nav.wake_due();
        EXPECT_FALSE(*got.value) << i;
        clock.advance(std::chrono::milliseconds(1));
        nav.wake_due();
    }
    // The end of the body is one more chunk away.
    clock.advance(std::chrono::milliseconds(100));
    // The body ends at 400 ms: three chunks and then the end, which takes a delay of its own.
    nav.wake_due();
    ASSERT_TRUE(*got.value);
    EXPECT_EQ((**got.value)->body, bytes("abcdef"));
}

// A body whose announced length memory admits, and one without a length,
// are read whole, in one read the navigator fills straight into its room.
// Both arrive the same.
TEST(FullBody, AnnouncedAndUnannouncedBodiesAreReadWhole) {
    TestNavigator nav("/nonexistent");
    // 300000 is not a multiple of 4096: after 73 full chunks, 299008 bytes, the last one is a
    // short 992.
    std::vector<std::uint8_t> data(300000);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i * 7);
    auto announced = std::make_shared<int>(0), unannounced = std::make_shared<int>(0);
    nav.route("announced", Route{.bytes = data, .chunks = {4096}, .whole_reads = announced});
    // The outer optional says that the route overrides the announced length, and the empty inner
    // one that the answer gives no length at all. The route above leaves the outer one unset.
    nav.route("unannounced",
              Route{.bytes = data,
                    .chunks = {4096},
                    .announced = std::optional<std::optional<std::uint64_t>>(std::in_place, std::nullopt),
                    .whole_reads = unannounced});
    for (const char* url : {"announced", "unannounced"}) {
        Outcome<pennon_loading::FullResult> got;
        nav.spawn_future(keep(full(nav, url), got.value));
        nav.run();
        ASSERT_TRUE(*got.value) << url;
        ASSERT_TRUE(**got.value) << url;
        EXPECT_EQ((**got.value)->body, data) << url;
    }
    // The counters are shared with the routes. One whole read for each shows that the body was not
    // collected piece by piece.
    EXPECT_EQ(*announced, 1);
    EXPECT_EQ(*unannounced, 1);
}

// The ceiling and the admission state belong to the whole process, not to a test. They are set
// before each test here and put back after it, so that other tests do not run under the 256 MiB
// limit.
class BodyCeiling : public ::testing::Test {
protected:
    void SetUp() override {
        pennon_memory::alloc_admission::testing::reset();
        pennon_memory::memory_ceiling::set_limit(256 * kMiB);
        pennon_memory::memory_ceiling::set_used(0);
    }
    void TearDown() override {
        pennon_memory::memory_ceiling::set_limit(0);
        pennon_memory::alloc_admission::testing::reset();
    }
};

TEST_F(BodyCeiling, EndlessAndHugeAnnouncedBodiesEndAsBodyFailuresInBoundedMemory) {
    TestNavigator nav("/nonexistent");
    // This body has no end of its own, so the load can finish only by being refused more memory.
    nav.route("endless", Route{.chunks = {kMiB}, .endless = true});
    // The announced 4 GiB is sixteen times the ceiling, so a loader that reserved what it was told
    // would ask for far more than it may have.
    nav.route("announced",
              Route{.chunks = {kMiB}, .announced = std::optional<std::uint64_t>(4096 * kMiB), .endless = true});
    for (const char* url : {"endless", "announced"}) {
        Outcome<pennon_loading::FullResult> got;
        nav.spawn_future(keep(full(nav, url), got.value));
        nav.run();
        // The first check shows that the load ended, the second that it ended as a failure.
        ASSERT_TRUE(*got.value) << url;
        ASSERT_FALSE(**got.value) << url;
        const auto& error = (**got.value).error().error;
        EXPECT_EQ(error.kind(), LoadError::Kind::FetchError) << url;
        // Running out of memory has the same kind as a network failure, so the payload is what
        // tells them apart.
        EXPECT_NE(error.payload().find("out of memory"), std::string::npos) << error.display();
    }
}

TEST_F(BodyCeiling, TheBufferGrowsNoFurtherThanTheCeiling) {
    pennon_loading::BodyBuffer buffer;
    // An announced length is a hint from the sender. The buffer caps what it reserves for it, and
    // room beyond that has to be earned by bytes that arrive.
    buffer.reserve_announced(4096 * kMiB);
    EXPECT_LE(buffer.capacity(), pennon_loading::kMaxBodyReservation);
    const Bytes chunk(kMiB);
    std::optional<LoadError> failed;
    // Up to 1 GiB is offered, four times the ceiling. The loop stops at the first chunk that is
    // refused.
    for (int i = 0; i < 1024 && !failed; ++i)
        if (auto r = buffer.append(chunk); !r) failed = r.error();
    ASSERT_TRUE(failed);
    EXPECT_LE(buffer.capacity(), 256 * kMiB);
    // The lower bound keeps the buffer from passing by giving up too soon: 64 MiB or more must
    // have been taken in, and must still be held after the refusal.
    EXPECT_GE(buffer.size(), 64 * kMiB);
}

// A compressed movie whose header announces `declared` bytes and whose body
// holds exactly that many once inflated (a metadata tag fills it up).
Bytes compressed_movie(std::uint32_t declared) {
    Bytes plain = {0x00, 0x00, 0x0c, 0x01, 0x00};  // empty rectangle, 12 fps, 1 frame
    // The fill is what remains after the 8-byte file header, the 5 bytes above, the tag's 6-byte
    // header and the 2-byte end tag. For 65536 that is 65536 - 8 - 5 - 6 - 2 = 65515.
    const std::uint32_t fill = declared - 8 - static_cast<std::uint32_t>(plain.size()) - 6 - 2;
    // A tag header has the code in its upper ten bits and the length in its lower six. All six set
    // means that the length follows in 32 bits, which the loop below writes low byte first.
    const std::uint16_t code = 77 << 6 | 0x3f;
    plain.push_back(code & 0xff);
    plain.push_back(code >> 8);
    for (int i = 0; i < 4; ++i) plain.push_back(static_cast<std::uint8_t>(fill >> (8 * i)));
    plain.insert(plain.end(), fill, 'x');
    plain.push_back(0);
    plain.push_back(0);
    // compressBound gives the most room the stream could need. compress then puts the real size
    // into n, and the buffer is cut to it.
    uLongf n = compressBound(plain.size());
    Bytes out(8 + n);
    compress(out.data() + 8, &n, plain.data(), plain.size());
    out.resize(8 + n);
    // The first eight bytes stay uncompressed: the signature, the version byte 10, and the length,
    // which counts these eight bytes as well.
    std::memcpy(out.data(), "CWS\x0a", 4);
    std::memcpy(out.data() + 4, &declared, 4);
    return out;
}

// The url is taken by value so that it lives in the coroutine's frame. The navigator is a
// reference and must outlive the future.
pennon::Future<pennon_loading::SwfDownloadResult> swf(TestNavigator& nav, std::string url,
                                                      pennon_core::LoadBehavior behavior) {
    pennon::Future<pennon_core::FetchResult> fetching = nav.fetch(Request::get(url));
    pennon_core::FetchResult fetched = co_await fetching;
    // A fetch that fails becomes the download's own error, and no body is read.
    if (!fetched) co_return std::unexpected(std::move(fetched.error()));
    pennon::Future<pennon_loading::SwfDownloadResult> reading =
        pennon_loading::wait_for_full_swf_response(std::move(*fetched), behavior);
    co_return co_await reading;
}

TEST(SwfDownload, BackgroundDecompressionFromSixtyFourKibAnnounced) {
    using pennon_core::LoadBehavior;
    struct Case {
        std::uint32_t declared;
        LoadBehavior behavior;
        std::size_t chunk;
        bool background;
    };
    // The first two cases stand on either side of the limit. It applies to the length in the
    // header, since these bodies are one repeated letter and compress to far less than 64 KiB.
    // Chunks of 7 bytes split the 8-byte header over two arrivals.
    const Case cases[] = {
        {65535, LoadBehavior::Streaming, 100, false}, {65536, LoadBehavior::Streaming, 100, true},
        {65536, LoadBehavior::Delayed, 100, true},    {65536, LoadBehavior::Blocking, 1 << 20, true},
        {1 << 20, LoadBehavior::Delayed, 7, true},
    };
    for (const auto& c : cases) {
        TestNavigator nav("/nonexistent");
        const Bytes movie = compressed_movie(c.declared);
        nav.route("m.swf", Route{.bytes = movie, .chunks = {c.chunk}});
        Outcome<pennon_loading::SwfDownloadResult> got;
        nav.spawn_future(keep(swf(nav, "m.swf", c.behavior), got.value));
        // A delayed load whose body was all there waits for the thread
        // without blocking, and is woken by its answer.
        ASSERT_TRUE(nav.run_until([&] { return got.value->has_value(); }));
        ASSERT_TRUE(**got.value);
        const auto& d = **got.value;
        // The body stays compressed as it was sent. The inflated movie comes beside it, in
        // swf_buf.
        EXPECT_EQ(d->body, movie);
        EXPECT_EQ(d->swf_buf.has_value(), c.background) << c.declared;
        if (d->swf_buf) {
            EXPECT_EQ(d->swf_buf->data, swf::read::decompress_swf(movie)->data);
        }
    }
}

TEST(SwfDownload, AFourthDownloadDeclinesAndIsDecompressedAtTheHandOff) {
    pennon_platform::ManualClock clock;
    TestNavigator nav("/nonexistent");
    const Bytes movie = compressed_movie(200000);
    // Each movie's first chunk starts its thread; the rest waits on the clock.
    nav.route("slow.swf", Route{.bytes = movie, .chunks = {64}, .delay = std::chrono::milliseconds(10)});
    nav.route("fast.swf", Route{.bytes = movie});
    std::vector<Outcome<pennon_loading::SwfDownloadResult>> slow(3);
    for (auto& s : slow) nav.spawn_future(keep(swf(nav, "slow.swf", pennon_core::LoadBehavior::Streaming), s.value));
    nav.run();
    clock.advance(std::chrono::milliseconds(10));
    nav.wake_due();
    ASSERT_EQ(pennon_common::tag_utils::BackgroundDecompress::running(), 3u);

    Outcome<pennon_loading::SwfDownloadResult> fourth;
    nav.spawn_future(keep(swf(nav, "fast.swf", pennon_core::LoadBehavior::Streaming), fourth.value));
    nav.run();
    ASSERT_TRUE(*fourth.value);
    ASSERT_TRUE(**fourth.value);
    // With three already running, the fourth is not an error: it succeeds without an inflated
    // copy, and from_data inflates its body when the movie is made.
    EXPECT_FALSE((**fourth.value)->swf_buf);
    EXPECT_EQ((**fourth.value)->body, movie);
    auto handed = pennon_common::tag_utils::SwfMovieData::from_data((**fourth.value)->body,
                                                                    "http://pennon.test/fast.swf", std::nullopt);
    ASSERT_TRUE(handed);
    EXPECT_EQ(Bytes(handed->bytes().begin(), handed->bytes().end()), swf::read::decompress_swf(movie)->data);

    // The slow downloads move on only when the clock does, so it is stepped until all three have a
    // value.
    while (std::any_of(slow.begin(), slow.end(), [](auto& s) { return !*s.value; })) {
        clock.advance(std::chrono::milliseconds(10));
        nav.wake_due();
    }
    for (auto& s : slow) {
        ASSERT_TRUE(**s.value);
        EXPECT_TRUE((**s.value)->swf_buf);
    }
}

TEST(SwfDownload, ACorruptBodyDownloadsWithoutADecompressedMovieAndFailsAtTheHandOff) {
    TestNavigator nav("/nonexistent");
    Bytes movie = compressed_movie(100000);
    // The damage starts at byte 12 and hits every seventh byte. The 8-byte header is left whole,
    // so the announced 100000 bytes still qualify for background work and the fault lies in the
    // compressed data.
    for (std::size_t i = 12; i < movie.size(); i += 7) movie[i] ^= 0x5a;
    nav.route("bad.swf", Route{.bytes = movie, .chunks = {1000}});
    Outcome<pennon_loading::SwfDownloadResult> got;
    nav.spawn_future(keep(swf(nav, "bad.swf", pennon_core::LoadBehavior::Streaming), got.value));
    nav.run();
    ASSERT_TRUE(*got.value);
    // The download itself still succeeds with the damaged bytes. The failure shows when a movie is
    // made from them.
    ASSERT_TRUE(**got.value);
    EXPECT_FALSE((**got.value)->swf_buf);
    EXPECT_FALSE(pennon_common::tag_utils::SwfMovieData::from_data((**got.value)->body, "http://pennon.test/bad.swf",
                                                                   std::nullopt));
}

}  // namespace

}  // namespace download_test
