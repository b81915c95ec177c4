// A 10-minute FLV (Sorenson H.263 with MP3, made by ffmpeg at the start)
// played to its end by a NetStream on the fake clock, 60 ticks a second:
// the stream's own time (tag reading, script data, the substream's appends)
// with the video decoding left out (a backend that hands back one picture),
// against `ffmpeg -i f.flv -c copy -f null -` over the same file in the same
// run. The decoding is measured apart (the software decoders) and printed
// beside. Prints the medians of 5 alternating rounds and their ratio (goal
// <= 2).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/audio/null_backend.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/null_script_seams.hpp"
#include "core/streams/net_stream.hpp"
#include "platform/clock.hpp"
#include "video/software/backend.hpp"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double seconds_since(Clock::time_point t0) { return std::chrono::duration<double>(Clock::now() - t0).count(); }

// Decoding left out: every frame is the same picture.
class OnePictureVideo final : public pennon_video::VideoBackend {
public:
    pennon_video::Result<pennon_video::VideoStreamHandle> register_video_stream(
        std::uint32_t, std::uint16_t, std::uint16_t, pennon_video::VideoCodec, pennon_video::VideoDeblocking) override {
        // The arguments of the caller are ignored: a small fixed stream is registered with the
        // null backend, which supplies the handle. The frame calls below never look at that
        // handle.
        return null_.register_video_stream(1, 8, 8, pennon_video::VideoCodec::H263,
                                           pennon_video::VideoDeblocking::UseVideoPacketValue);
    }
    pennon_video::Result<void> configure_video_stream_decoder(pennon_video::VideoStreamHandle,
                                                              std::span<const std::uint8_t>) override {
        return {};
    }
    pennon_video::Result<pennon_video::FrameDependency> preload_video_stream_frame(
        pennon_video::VideoStreamHandle, const pennon_video::EncodedFrame&) override {
        return pennon_video::FrameDependency::None;
    }
    pennon_video::Result<pennon_render::BitmapInfo> decode_video_stream_frame(pennon_video::VideoStreamHandle,
                                                                              const pennon_video::EncodedFrame&,
                                                                              pennon_render::RenderBackend&) override {
        // No bitmap is attached, but the size matches the 160x120 test picture that main has
        // ffmpeg encode.
        return pennon_render::BitmapInfo{nullptr, 160, 120};
    }

private:
    pennon_video::NullVideoBackend null_;
};

class BagAvm1 final : public pennon_core::NullAvm1Side {
public:
    // Allocates an empty property bag in the collector's arena for each request, whatever the flag
    // says.
    std::optional<pennon_gc::GcErased> new_object(pennon_core::UpdateContext& ctx, bool) override {
        return ctx.mc.alloc<pennon_core::PropertyBag>().erase();
    }
};

// seconds covers the tick loop alone, without building the player or loading the buffer. chunks
// stays 0 if the stream ends without a sound stream.
struct Run {
    double seconds = 0;
    std::size_t chunks = 0;
    double end_ms = 0;
};

// The whole file in the buffer, then ticks of 1/60 s until the stream stops.
Run play_through(const std::vector<std::uint8_t>& file, std::unique_ptr<pennon_video::VideoBackend> video) {
    pennon_platform::ManualClock clock;
    pennon_core::PlayerBuilder builder;
    builder.with_video(std::move(video));
    builder.with_avm1(std::make_unique<BagAvm1>());
    auto shared = builder.build();
    auto& player = *shared->player;
    // Keeps the stream reachable for the collector between mutations. It is optional because it
    // can be filled only inside the first one, where a context exists.
    std::optional<pennon_gc::DynamicRoot<pennon_streams::NetStreamData>> root;
    player.mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        const auto object = ctx.mc.alloc<pennon_core::PropertyBag>().erase();
        auto s = pennon_streams::new_net_stream(ctx, pennon_streams::StreamScriptObject{object, false});
        root = ctx.root.dynamic_roots.stash(ctx.mc, s);
        // The complete file is in the buffer before play is called, so no tick waits for data to
        // arrive.
        s->source->buffer.append(file);
        s->source->expected_length.reset();
        pennon_streams::play(ctx, s, std::nullopt);
    });
    Run run;
    // About 16.67 ms of stream time per tick, so 600,000 ms take around 36,000 ticks. They run
    // back to back without sleeping, which makes the measured time pure work.
    const double step = 1000.0 / 60.0;
    const auto t0 = Clock::now();
    bool playing = true;
    while (playing) {
        player.mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
            // The stream is fetched from its root anew in each mutation instead of being carried
            // over from the last.
            auto s = ctx.root.dynamic_roots.fetch(*root);
            pennon_streams::tick(ctx, s, step);
            // Written through the captured reference; this is what ends the loop, which has no
            // tick limit.
            playing = s->playing;
            // The results are copied out within the last mutation, while the stream is at hand.
            if (!playing) {
                run.end_ms = s->source->stream_time;
                if (s->source->sound_stream) run.chunks = s->source->sound_stream->substream.num_chunks();
            }
        });
    }
    run.seconds = seconds_since(t0);
    return run;
}

// std::system waits for the command to finish, so the time includes starting the shell and ffmpeg
// as well as opening and reading the file.
double ffmpeg_copy(const fs::path& flv) {
    const std::string cmd = "ffmpeg -hide_banner -loglevel error -nostdin -i '" + flv.string() + "' -c copy -f null -";
    const auto t0 = Clock::now();
    if (std::system(cmd.c_str()) != 0) std::fprintf(stderr, "ffmpeg failed\n");
    return seconds_since(t0);
}

// Takes a copy, so sorting leaves the caller's list in order. With 5 values the result is index 2,
// with 3 it is index 1; the list must not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

}  // namespace

int main() {
    // The process id in the name keeps benchmarks running at the same time out of each other's
    // files.
    const fs::path dir = fs::temp_directory_path() / ("pennon_netstream_bench_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path flv = dir / "ten_minutes.flv";
    // Both generated sources are endless, so -t 600 sets the length. At 25 pictures a second that
    // makes 15,000 frames, with a keyframe at least once a second through -g 25.
    const std::string make =
        "ffmpeg -hide_banner -loglevel error -nostdin -y -f lavfi -i testsrc=size=160x120:rate=25 "
        "-f lavfi -i sine=frequency=440:sample_rate=22050 -t 600 -c:v flv1 -g 25 "
        "-c:a libmp3lame -b:a 32k '" +
        flv.string() + "'";
    if (std::system(make.c_str()) != 0) {
        std::fprintf(stderr, "ffmpeg could not make the file\n");
        return 1;
    }
    std::ifstream in(flv, std::ios::binary);
    // Stream buffer iterators copy raw bytes; formatted reading would skip those that look like
    // white space.
    const std::vector<std::uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    std::printf("file: %zu bytes\n", file.size());

    std::vector<double> ours, anchor, decoding;
    Run last;
    // The two sides take turns, so a slow spell of the machine tends to hit both instead of
    // tilting the ratio.
    for (int round = 0; round < 5; ++round) {
        last = play_through(file, std::make_unique<OnePictureVideo>());
        ours.push_back(last.seconds);
        anchor.push_back(ffmpeg_copy(flv));
    }
    for (int round = 0; round < 3; ++round)
        decoding.push_back(play_through(file, std::make_unique<pennon_video_software::SoftwareVideoBackend>()).seconds);
    const double o = median(ours), a = median(anchor), d = median(decoding);
    std::printf("played to %.0f ms, %zu audio ranges\n", last.end_ms, last.chunks);
    std::printf("NetStream's own time, median of 5: %.4f s; ffmpeg -c copy -f null: %.4f s; ratio %.2f (goal <= 2)\n",
                o, a, o / a);
    // Decoding is found by subtraction: with medians of 0.90 s with decoders and 0.20 s without,
    // it would be printed as 0.70 s.
    std::printf("with the software decoders (median of 3): %.4f s, so decoding %.4f s\n", d, d - o);
    fs::remove_all(dir);
    return 0;
}
