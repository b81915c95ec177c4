// A writer movie's sound tags reach the sound manager from the timeline (null
// audio backend): StartSound starts and stops an event sound of the library,
// SoundStreamBlock starts the timeline's stream once, and the loop back
// stops the stream and starts it again from frame 1.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "core/display/ops.hpp"
#include "core/loading/tests/headless.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/services/audio_manager.hpp"
#include "swfbuild/swf_builder.hpp"

namespace timeline_sound_test {

namespace {

namespace fs = std::filesystem;
using pennon_loading::testing::Headless;
using pennon_loading::testing::HeadlessOptions;

constexpr std::uint16_t kSound = 7;
// Uncompressed little-endian PCM, 5.5 kHz, 16-bit, mono.
constexpr std::uint8_t kPcm = 0x32;

std::vector<std::uint8_t> define_sound() {
    swfbuild::ByteWriter w;
    w.u16(kSound).u8(kPcm).u32(100).bytes(std::vector<std::uint8_t>(200, 0));
    return w.take();
}

std::vector<std::uint8_t> start_sound(std::uint8_t flags) {
    swfbuild::ByteWriter w;
    w.u16(kSound).u8(flags);
    return w.take();
}

std::vector<std::uint8_t> stream_head() {
    swfbuild::ByteWriter w;
    w.u8(kPcm & 0x0F).u8(kPcm).u16(550);
    return w.take();
}

struct Listed {
    std::size_t events = 0, streams = 0;
    std::vector<std::uint16_t> stream_frames;
    bool owned_by_root = true;
};

Listed listed(Headless& h) {
    Listed out;
    h.player().mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        auto root = *pennon_display::container_of(*pennon_display::stage_of(ctx))->child_at_depth(0);
        for (const auto& s : ctx.root.audio_manager.sounds) {
            if (s.is_stream) {
                ++out.streams;
                out.stream_frames.push_back(s.stream_start_frame);
            } else {
                ++out.events;
            }
            if (s.display_object != root.erase()) out.owned_by_root = false;
        }
    });
    return out;
}

TEST(TimelineSounds, SoundTagsReachTheSoundManager) {
    constexpr std::uint8_t kEvent = 0x00, kStop = 0x20;
    swfbuild::MovieBuilder mb(8);
    mb.stage(20, 20).frame_rate(10);
    mb.raw(18, stream_head());
    mb.raw(14, define_sound(), true);
    mb.raw(15, start_sound(kEvent));
    mb.raw(19, std::vector<std::uint8_t>(1100, 0), true);
    mb.show_frame();
    mb.raw(15, start_sound(kStop));
    mb.raw(19, std::vector<std::uint8_t>(1100, 0), true);
    mb.show_frame();
    mb.raw(19, std::vector<std::uint8_t>(1100, 0), true);
    mb.show_frame();
    mb.end();
    const auto bytes = mb.build();
    const fs::path path = fs::temp_directory_path() / ("pennon_timeline_sound_" + std::to_string(::getpid()) + ".swf");
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());

    HeadlessOptions o;
    o.movie = path;
    auto h = Headless::open(o);
    ASSERT_TRUE(h) << h.error();
    struct Want {
        std::size_t events, streams;
        std::uint16_t stream_from;
    };
    // Frame 1: the event and the stream; 2: the event stopped, the stream on;
    // 3: unchanged; the loop to 1: the stream again from frame 1, the event again.
    const Want wants[] = {{1, 1, 1}, {0, 1, 1}, {0, 1, 1}, {1, 1, 1}};
    for (std::size_t i = 0; i < std::size(wants); ++i) {
        (*h)->step();
        const auto got = listed(**h);
        EXPECT_EQ(got.events, wants[i].events) << "step " << i + 1;
        ASSERT_EQ(got.streams, wants[i].streams) << "step " << i + 1;
        EXPECT_EQ(got.stream_frames[0], wants[i].stream_from) << "step " << i + 1;
        EXPECT_TRUE(got.owned_by_root) << "step " << i + 1;
    }
    fs::remove(path);
}

}  // namespace

}  // namespace timeline_sound_test
