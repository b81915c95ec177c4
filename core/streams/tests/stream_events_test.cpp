// NetStream state, loading and the playback tick: the status events of
// ffmpeg's files loaded whole and throttled, recognition, the end of the
// data, and the load's failures.
#include <algorithm>

#include "core/frame/action_queue.hpp"
#include "core/player/gc_root.hpp"
#include "core/scripting/timers.hpp"
#include "core/streams/stream_load.hpp"
#include "core/streams/tests/stream_player.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/memory_ceiling.hpp"
#include "testlib/logs/log_lines.hpp"

namespace pennon_streams::testing::stream_events_test {
namespace {

using pennon_core::UpdateContext;
using pennon_loading::testing::Route;
using Codes = std::vector<std::string>;

// Drives NetStreams inside a test player and compares the status codes their handlers hear, in
// order. The navigator serves fixture bytes along routes, cut into chunks that may come with
// delays; the load appends them to the source's buffer, and ticks then move the stream time and
// parse the tags that are due. Taking the codes also empties the list, so a test takes them before
// the phase it wants to look at alone. The log target here is the one the tick writes its errors
// under.
constexpr const char* kLog = "pennon_core::streams";
const char* const kFiles[] = {"flv1_mp3.flv", "h264_aac.flv", "flashsv_nellymoser.flv", "flv1_adpcm.flv"};

// No name becomes an empty optional, which is how play tells a resume from the start of a file.
// The view handed over points into this function's own copy of the name, which lives until the
// update returns.
void play_name(StreamPlayer& p, NetStream s, std::optional<std::string> name) {
    p.update([&](UpdateContext& ctx) { play(ctx, s, name ? std::optional<std::string_view>(*name) : std::nullopt); });
}

bool listed(StreamPlayer& p, NetStream s) {
    bool on = false;
    p.update([&](UpdateContext& ctx) { on = is_playing_stream(ctx, s); });
    return on;
}

// Ticks of `ms` until the stream leaves the list (at most `limit` ticks);
// the codes heard, and the stream time when "NetStream.Play.Stop" came.
struct Played {
    // Codes still untaken when play_out begins are included, since its first tick takes them along
    // with its own.
    Codes codes;
    // Stays at -1 when no Stop is heard. When a stream ends more than once in a run, the latest
    // Stop overwrites the earlier one.
    double stop_ms = -1;
    int ticks = 0;
};
// The tick that reports the end only clears the playing flag; the next one takes the stream off
// the list. A run to the end therefore has one more tick after the Stop, and a seek queued by a
// handler is picked up in that tick before the removal is decided. The limit keeps a stream that
// never ends from hanging the test.
Played play_out(StreamPlayer& p, NetStream s, double ms, int limit = 2000) {
    Played out;
    for (; out.ticks < limit && listed(p, s); ++out.ticks) {
        p.tick(ms);
        for (auto& c : p.take_codes()) {
            // Read after the tick has returned, when the stream time already holds that tick's end
            // time. A seek asked for by a handler does not disturb it, because the seek is carried
            // out only in the next tick.
            if (c == "NetStream.Play.Stop")
                out.stop_ms = p.read<double>(s, [](auto&, auto& src) { return src.stream_time; });
            out.codes.push_back(std::move(c));
        }
    }
    return out;
}

// The last tag's timestamp of an FLV file.
double last_tag_ms(const Bytes& flv) {
    // An FLV file closes with a four-byte big-endian size of the tag before it. In a file of 1000
    // bytes whose last size reads 100, the size stands at 996 and the tag begins at 896. The file
    // must be whole and hold at least one tag.
    const std::size_t at = flv.size() - 4;
    const std::uint32_t size = (flv[at] << 24) | (flv[at + 1] << 16) | (flv[at + 2] << 8) | flv[at + 3];
    const std::size_t tag = at - size;
    // The timestamp's low 24 bits come first, high byte leading, and the fourth byte carries bits
    // 24 to 31.
    return double((flv[tag + 4] << 16) | (flv[tag + 5] << 8) | flv[tag + 6] | (flv[tag + 7] << 24));
}

// The one chunk is as large as the file, so a single Full is due. Start is sent from play itself,
// before any byte is loaded, which is why it is heard ahead of run_loads.
TEST(NetStreamEvents, AWholeFileStartsFillsOnceThenEndsWithFlushStopEmpty) {
    for (const char* file : kFiles) {
        StreamPlayer p;
        const Bytes flv = read_fixture(file);
        p.navigator->route(file, Route{.file = file, .chunks = {flv.size()}});
        const auto s = p.avm1_stream();
        play_name(p, s, "/" + std::string(file));
        EXPECT_EQ(p.take_codes(), Codes{"NetStream.Play.Start"}) << file;
        p.run_loads();
        EXPECT_EQ(p.take_codes(), Codes{"NetStream.Buffer.Full"}) << file;
        EXPECT_EQ(bytes_loaded(s), flv.size());
        EXPECT_EQ(bytes_total(s), flv.size());
        // Grown once to the announced length before the bytes came.
        EXPECT_EQ(p.read<std::size_t>(s, [](auto&, auto& src) { return src.buffer.capacity(); }), flv.size());
        const auto played = play_out(p, s, 40);
        EXPECT_EQ(played.codes, (Codes{"NetStream.Buffer.Flush", "NetStream.Play.Stop", "NetStream.Buffer.Empty"}))
            << file;
        // The end comes with the first tick past the last tag.
        EXPECT_GT(played.stop_ms, last_tag_ms(flv)) << file;
        // A tag is due only when its time is below the tick's end time. With the last tag at 1000
        // ms and ticks of 40 ms, the 25th tick ends at 1000 and leaves it waiting; the 26th ends
        // at 1040, plays it and finds the end. The stop thus lies above the last timestamp and at
        // most one tick beyond it.
        EXPECT_LE(played.stop_ms, last_tag_ms(flv) + 40) << file;
        EXPECT_FALSE(p.read<bool>(s, [](auto& d, auto&) { return d.playing; }));
    }
}

// While the load has an expected length, running out of tags means waiting: Flush and Empty go out
// and the stream keeps playing. Once the load has cleared that length, the same condition is the
// end and adds the Stop.
TEST(NetStreamEvents, AThrottledDownloadReportsEachChunkAndEveryStallUntilTheEnd) {
    for (const char* file : kFiles) {
        StreamPlayer p;
        const Bytes flv = read_fixture(file);
        // 2000 bytes every 100 ms: slower than the files play.
        p.navigator->route(file, Route{.file = file, .chunks = {2000}, .delay = std::chrono::milliseconds(100)});
        const auto s = p.avm2_stream();
        play_name(p, s, "/" + std::string(file));
        // Twenty thousand ticks of 20 ms allow 400 seconds of playback, since the download and not
        // the file's duration sets the pace.
        const auto played = play_out(p, s, 20, 20000);
        Codes codes = p.take_codes();
        codes.insert(codes.begin(), played.codes.begin(), played.codes.end());
        const auto full = std::count(played.codes.begin(), played.codes.end(), "NetStream.Buffer.Full");
        // The chunk count rounds up, as the last chunk may be short: 4001 bytes would make three
        // chunks.
        EXPECT_EQ(std::size_t(full), (flv.size() + 1999) / 2000) << file;
        // Every stall before the end is a Flush and an Empty; the end adds the Stop.
        ASSERT_GE(played.codes.size(), 3u);
        const Codes tail(played.codes.end() - 3, played.codes.end());
        EXPECT_EQ(tail, (Codes{"NetStream.Buffer.Flush", "NetStream.Play.Stop", "NetStream.Buffer.Empty"})) << file;
        std::size_t stalls = 0;
        // The bound leaves out the final three codes checked above and also keeps the look at i +
        // 1 inside the list.
        for (std::size_t i = 0; i + 3 < played.codes.size(); ++i) {
            const auto& c = played.codes[i];
            EXPECT_NE(c, "NetStream.Play.Stop") << file;
            if (c == "NetStream.Buffer.Flush") {
                ++stalls;
                EXPECT_EQ(played.codes[i + 1], "NetStream.Buffer.Empty") << file << " at " << i;
            }
        }
        // The tick does not remember that it was already stalled: each one that runs out of tags
        // reports again, so several of the 20 ms ticks between two chunks can count.
        EXPECT_GT(stalls, 10u) << file;
        EXPECT_EQ(bytes_loaded(s), flv.size());
    }
}

// With fewer than three bytes in the buffer the file cannot be recognised, and the tick returns
// before it moves the stream time or looks for the end. The stream stays listed and silent.
TEST(NetStreamEvents, PlayWithoutANameResumesAndNothingAdvancesWithoutData) {
    StreamPlayer p;
    const auto s = p.avm1_stream();
    play_name(p, s, std::nullopt);
    EXPECT_EQ(p.take_codes(), Codes{"NetStream.Play.Start"});
    EXPECT_TRUE(listed(p, s));
    for (int i = 0; i < 5; ++i) p.tick(100);
    EXPECT_EQ(p.take_codes(), Codes{});
    EXPECT_EQ(time_seconds(s), 0.0);
    EXPECT_TRUE(p.navigator->requests().empty());
}

// A relative name is resolved from the movie's directory, a name with a leading slash from the
// host's root. The second play replaces the first, yet both requests are recorded, and the stream
// keeps the later URL.
TEST(NetStreamEvents, NamesResolveAgainstTheRootMoviesUrl) {
    StreamPlayer p;
    const auto s = p.avm1_stream();
    play_name(p, s, std::string("clips/a.flv"));
    play_name(p, s, std::string("/flv1_mp3.flv"));
    p.run_loads();
    ASSERT_EQ(p.navigator->requests().size(), 2u);
    EXPECT_EQ(p.navigator->requests()[0].request.url, "http://pennon.test/movies/clips/a.flv");
    EXPECT_EQ(p.navigator->requests()[1].request.url, "http://pennon.test/flv1_mp3.flv");
    EXPECT_EQ(p.read<std::string>(s, [](auto& d, auto&) { return *d.url; }), "http://pennon.test/flv1_mp3.flv");
}

// The first look at the signature sets the scanned offset to 3, and recognition gives up at once
// whenever that offset is not zero. The other ticks therefore neither log nor call the user
// interface again.
TEST(NetStreamEvents, AnMp4IsReportedOnceAsAnUnsupportedVideo) {
    pennon::testing::LogLines lines(kLog);
    StreamPlayer p;
    const auto s = p.avm1_stream();
    play_name(p, s, std::string("../movie.mp4"));
    for (int i = 0; i < 10; ++i) p.tick(50);
    EXPECT_EQ(p.ui->unsupported, std::vector<std::string>{"http://pennon.test/movie.mp4"});
    const auto mp4 = read_fixture("movie.mp4");
    EXPECT_EQ(
        lines.starting("Unrecognized file signature"),
        std::vector<std::string>{fmt::format("Unrecognized file signature: [{}, {}, {}]", mp4[0], mp4[1], mp4[2])});
    EXPECT_EQ(time_seconds(s), 0.0);
    EXPECT_FALSE(p.read<bool>(s, [](auto&, auto& src) { return src.stream_type.has_value(); }));
}

// Three bytes are enough to check the signature, but the header takes nine. A header cut short
// leaves the scanned offset at zero, so the next tick tries again from the beginning.
TEST(NetStreamEvents, RecognitionWaitsForAWholeHeaderAndAnEmptyBodySendsNothing) {
    StreamPlayer p;
    // The running totals are 5, 8 and then more than 9 bytes: the signature alone, one byte short
    // of a header, and a whole header.
    p.navigator->route("five.flv",
                       Route{.file = "flv1_mp3.flv", .chunks = {5, 3, 4096}, .delay = std::chrono::milliseconds(10)});
    const auto s = p.avm1_stream();
    play_name(p, s, std::string("/five.flv"));
    p.run_loads();
    const auto recognised = [&] {
        return p.read<bool>(s, [](auto&, auto& src) { return src.stream_type.has_value(); });
    };
    p.tick(10);
    EXPECT_EQ(bytes_loaded(s), 5u);
    EXPECT_FALSE(recognised());
    p.tick(10);
    EXPECT_EQ(bytes_loaded(s), 8u);
    EXPECT_FALSE(recognised());
    p.tick(10);
    EXPECT_TRUE(recognised());
    // The first tag data begins at offset 9 at the earliest; the tick that recognises the file may
    // already have read tags past it.
    EXPECT_GE(p.read<std::size_t>(s, [](auto&, auto& src) { return src.read_offset; }), 9u);

    StreamPlayer q;
    q.navigator->route("empty.flv", Route{.bytes = {}});
    const auto e = q.avm1_stream();
    play_name(q, e, std::string("/empty.flv"));
    for (int i = 0; i < 3; ++i) q.tick(10);
    EXPECT_EQ(q.take_codes(), Codes{"NetStream.Play.Start"});
    EXPECT_EQ(bytes_loaded(e), 0u);
    EXPECT_FALSE(q.read<bool>(e, [](auto&, auto& src) { return src.stream_type.has_value(); }));
    // The load is over, but without a recognised file the tick never reaches its end-of-data step,
    // so neither Flush nor Stop follows.
    EXPECT_FALSE(q.read<bool>(e, [](auto&, auto& src) { return src.expected_length.has_value(); }));
}

// The tick holds on to the source it began with and compares it with the stream's source after the
// handlers have run. A play from the Flush handler installs another source, so the old one's end
// must not clear the playing flag of the new playback.
TEST(NetStreamEvents, AFlushHandlerThatPlaysAgainKeepsTheStreamPlaying) {
    StreamPlayer p;
    const Bytes flv = read_fixture("flv1_adpcm.flv");
    p.navigator->route("a.flv", Route{.file = "flv1_adpcm.flv", .chunks = {flv.size()}});
    const auto s = p.avm1_stream();
    bool again = true;
    p.avm1->on_call = [&](UpdateContext& ctx, std::string_view) {
        const auto& last = *p.heard->rbegin();
        if (again && last.args.find("NetStream.Buffer.Flush") != std::string::npos) {
            // Cleared before play, whose own Start event calls this handler again while it is
            // still running. It also ends the loop below.
            again = false;
            play(ctx, s, std::string_view("/a.flv"));
        }
    };
    play_name(p, s, std::string("/a.flv"));
    p.run_loads();
    p.take_codes();
    Codes codes;
    for (int i = 0; i < 400 && again; ++i) {
        p.tick(40);
        for (auto& c : p.take_codes()) codes.push_back(c);
    }
    // The Stop decided before the handler ran still goes out; Empty and the
    // stop do not.
    EXPECT_EQ(codes, (Codes{"NetStream.Buffer.Flush", "NetStream.Play.Start", "NetStream.Play.Stop"}));
    EXPECT_TRUE(p.read<bool>(s, [](auto& d, auto&) { return d.playing; }));
    EXPECT_TRUE(listed(p, s));
}

// A looping video seeks back to the start when it hears the end, from the
// handler of the flush, the stop or the empty buffer: it plays through again.
TEST(NetStreamEvents, ASeekAskedWhileTheEndIsReportedPlaysOnFromThere) {
    for (const char* code : {"NetStream.Buffer.Flush", "NetStream.Play.Stop", "NetStream.Buffer.Empty"}) {
        StreamPlayer p;
        const Bytes flv = read_fixture("flv1_adpcm.flv");
        p.navigator->route("a.flv", Route{.file = "flv1_adpcm.flv", .chunks = {flv.size()}});
        const auto s = p.avm1_stream();
        int loops = 0;
        p.avm1->on_call = [&](UpdateContext& ctx, std::string_view) {
            if (loops < 1 && p.heard->rbegin()->args.find(code) != std::string::npos) {
                ++loops;
                seek(ctx, s, 0);
            }
        };
        play_name(p, s, std::string("/a.flv"));
        p.run_loads();
        p.take_codes();
        const auto played = play_out(p, s, 40);
        const Codes end{"NetStream.Buffer.Flush", "NetStream.Play.Stop", "NetStream.Buffer.Empty"};
        Codes twice = end;
        // Full comes from the landing: the first tick after the seek holds the time where it
        // landed, plays the tags due there and reports the buffer full. Seek.Complete is sent only
        // to AVM2 objects, so this AVM1 stream does not hear it.
        twice.insert(twice.end(), {"NetStream.Seek.Notify", "NetStream.Buffer.Full"});
        twice.insert(twice.end(), end.begin(), end.end());
        EXPECT_EQ(played.codes, twice) << code;
        // The second pass played the whole file again before its end.
        EXPECT_GT(played.stop_ms, last_tag_ms(flv)) << code;
        EXPECT_FALSE(p.read<bool>(s, [](auto& d, auto&) { return d.playing; })) << code;
        // A replay button's seek, long after the end, plays it once more.
        p.update([&](UpdateContext& ctx) { seek(ctx, s, 0); });
        const auto replay = play_out(p, s, 40);
        Codes once{"NetStream.Seek.Notify", "NetStream.Buffer.Full"};
        once.insert(once.end(), end.begin(), end.end());
        EXPECT_EQ(replay.codes, once) << code;
    }
}

// Both files go through the same stream, so a late chunk of the slow one would show up as foreign
// bytes in the buffer or as extra length.
TEST(NetStreamEvents, ANewPlayEndsTheLoadBeforeItWhoseChunksNeverReachTheNewFile) {
    StreamPlayer p;
    p.navigator->route("slow.flv",
                       Route{.file = "flv1_mp3.flv", .chunks = {2000}, .delay = std::chrono::milliseconds(100)});
    const Bytes adpcm = read_fixture("flv1_adpcm.flv");
    p.navigator->route("fast.flv", Route{.file = "flv1_adpcm.flv", .chunks = {adpcm.size()}});
    const auto s = p.avm1_stream();
    play_name(p, s, std::string("/slow.flv"));
    for (int i = 0; i < 3; ++i) p.tick(100);
    // The loads were not run beforehand, so three ticks of 100 ms bring only two chunks of 2000
    // bytes. The slow load is still under way when the next play comes.
    EXPECT_EQ(bytes_loaded(s), 4000u);
    play_name(p, s, std::string("/fast.flv"));
    for (int i = 0; i < 5; ++i) p.tick(100);
    EXPECT_EQ(p.navigator->live_loads(), 0u);
    // The bytes are copied out while the slice and its data are held, because the view must not
    // outlive them.
    const auto bytes = p.read<Bytes>(s, [](auto&, auto& src) {
        const auto slice = src.buffer.to_full_slice();
        const auto data = slice.data();
        return Bytes(data.bytes().begin(), data.bytes().end());
    });
    EXPECT_TRUE(bytes == adpcm);
}

// The events are still recorded although their handler throws, and the error is logged once for
// each of the two, so one failure does not stop the next dispatch.
TEST(NetStreamEvents, AThrowingOnStatusIsLoggedPerEventAndLaterEventsStillGo) {
    pennon::testing::LogLines lines(kLog);
    StreamPlayer p;
    p.avm1->throwing = {"onStatus"};
    const auto s = p.avm1_stream();
    play_name(p, s, std::nullopt);
    play_name(p, s, std::nullopt);
    EXPECT_EQ(p.take_codes(), (Codes{"NetStream.Play.Start", "NetStream.Play.Start"}));
    EXPECT_EQ(lines.starting("Got error when dispatching AVM1 onStatus event from NetStream: the handler threw").size(),
              2u);
}

// A fetch that fails leaves the expected length set, so the stream still counts as downloading.
// Its buffer is empty, so the ticks return at recognition and report neither a stall nor an end.
TEST(NetStreamEvents, AFailedFetchLogsItsLineAndSendsNothing) {
    pennon::testing::LogLines lines(kLog);
    StreamPlayer p;
    p.navigator->route("gone.flv", Route{.refuse = true});
    const auto s = p.avm1_stream();
    play_name(p, s, std::string("/gone.flv"));
    p.take_codes();
    p.run_loads();
    for (int i = 0; i < 3; ++i) p.tick(40);
    EXPECT_EQ(p.take_codes(), Codes{});
    EXPECT_EQ(lines.starting("Error during netstream load of \"http://pennon.test/gone.flv\"").size(), 1u);
    EXPECT_TRUE(p.read<bool>(s, [](auto&, auto& src) { return src.expected_length.has_value(); }));
    EXPECT_EQ(p.navigator->live_loads(), 0u);
}

// Three chunks of 10000 bytes arrive before the cut at 30000. Unlike a refused fetch, this failure
// leaves no expected length behind, which lets the playback finish with a Stop.
TEST(NetStreamEvents, AFailedChunkEndsTheLoadWithItsLine) {
    pennon::testing::LogLines lines(kLog);
    StreamPlayer p;
    const Bytes flv = read_fixture("flv1_mp3.flv");
    p.navigator->route("cut.flv", Route{.file = "flv1_mp3.flv", .chunks = {10000}, .cut_after = 30000});
    const auto s = p.avm1_stream();
    play_name(p, s, std::string("/cut.flv"));
    p.run_loads();
    EXPECT_EQ(p.navigator->live_loads(), 0u);
    EXPECT_EQ(bytes_loaded(s), 30000u);
    EXPECT_EQ(lines.starting("Error during netstream load of \"http://pennon.test/cut.flv\"").size(), 1u);
    // The load is over: the stream ends at its last whole tag.
    const auto played = play_out(p, s, 40);
    // Start and the chunks' Full codes were not taken before playing out, so they open this list.
    // Only its last code and the number of Stops are checked.
    EXPECT_EQ(played.codes.back(), "NetStream.Buffer.Empty");
    EXPECT_EQ(std::count(played.codes.begin(), played.codes.end(), "NetStream.Play.Stop"), 1);
}

// The header-only file gives exactly three onStatus calls in one tick: Flush, Stop and Empty. They
// must fall between the timer and the action that the first of them queues, and that action must
// run within the same tick.
TEST(NetStreamEvents, OneTickRunsTheTimersThenTheStreamsThenTheQueuedActions) {
    StreamPlayer p;
    // A file of its header alone, whole: its first tick reaches the end.
    p.navigator->route("empty.flv", Route{.bytes = {'F', 'L', 'V', 1, 5, 0, 0, 0, 9, 0, 0, 0, 0}});
    const auto s = p.avm1_stream();
    play_name(p, s, std::string("/empty.flv"));
    p.run_loads();
    p.update([&](UpdateContext& ctx) {
        const auto object = ctx.mc.alloc<pennon_core::PropertyBag>().erase();
        ctx.root.timers.add_timer(pennon_core::Avm1MethodCallback{object, "tick", {}}, 10, true,
                                  pennon_core::TimerKind::Script);
    });
    bool queued = false;
    p.avm1->on_call = [&](UpdateContext& ctx, std::string_view name) {
        // Without the flag each of the three status calls would queue an action, and the order
        // below would end with three of them.
        if (name != "onStatus" || queued) return;
        queued = true;
        const auto object = ctx.mc.alloc<pennon_core::PropertyBag>().erase();
        ctx.root.actions.queue(1, pennon_core::QueuedAction{pennon_core::MethodAction{object, "queued", {}}, object});
    };
    // Drops what was heard during play and the load, so that the order covers this tick alone.
    p.heard->clear();
    p.tick(50);
    std::vector<std::string> order;
    for (const auto& h : *p.heard) order.push_back(h.name);
    EXPECT_EQ(order, (std::vector<std::string>{"timer", "onStatus", "onStatus", "onStatus", "queued"}));
}

// The memory limit is set through free functions and not through the player, so it would outlast a
// test. It is put in place before and taken back after each one.
class StreamCeiling : public ::testing::Test {
protected:
    static constexpr std::uint64_t kMiB = std::uint64_t{1} << 20;
    void SetUp() override {
        pennon_memory::alloc_admission::testing::reset();
        pennon_memory::memory_ceiling::set_limit(96 * kMiB);
        pennon_memory::memory_ceiling::set_used(0);
    }
    void TearDown() override {
        pennon_memory::memory_ceiling::set_limit(0);
        pennon_memory::alloc_admission::testing::reset();
    }
};

// The announced 100 GiB is far above the 96 MiB limit, so reserving it whole would fail before any
// byte came. A first piece of at most 64 MiB fits; doubling that to 128 MiB does not, and the
// refusal ends a body that has no end of its own.
TEST_F(StreamCeiling, AHugeAnnouncedLengthReservesABoundedPieceAndRefusedGrowthEndsTheLoad) {
    pennon::testing::LogLines lines(kLog);
    StreamPlayer p;
    p.navigator->route(
        "endless.flv",
        Route{.chunks = {kMiB}, .announced = std::optional<std::uint64_t>(100ull << 30), .endless = true});
    const auto s = p.avm1_stream();
    play_name(p, s, std::string("/endless.flv"));
    // The fetch and the announced length, then the first chunk.
    p.navigator->run();
    const auto capacity = p.read<std::size_t>(s, [](auto&, auto& src) { return src.buffer.capacity(); });
    // The allowance is the largest reservation plus one chunk, 65 MiB in all.
    EXPECT_LE(capacity, kMaxStreamReservation + kMiB);
    EXPECT_EQ(p.navigator->live_loads(), 0u);
    // Proves that data was really taken in before the refusal, and that the load did not fail at
    // the announcement.
    EXPECT_GE(bytes_loaded(s), 32 * kMiB);
    EXPECT_LE(p.read<std::size_t>(s, [](auto&, auto& src) { return src.buffer.capacity(); }), 160 * kMiB);
    const auto refused = lines.starting("Error during netstream load of \"http://pennon.test/endless.flv\"");
    // Must hold before the line is indexed below, so this check stops the test instead of letting
    // it go on.
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_NE(refused[0].find("out of memory"), std::string::npos) << refused[0];
}

}  // namespace
}  // namespace pennon_streams::testing::stream_events_test
