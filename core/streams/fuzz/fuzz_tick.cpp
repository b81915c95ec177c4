// A NetStream's tick and seeks over an arbitrary buffer. The last two bytes
// steer: the first of them the seek targets and whether the download still
// runs, the second the ticks' lengths; the rest is the file, half of it
// there from the start and the rest after ten ticks. Audio goes to a real
// mixer, pulled after every tick; video to the software decoders.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/audio/mixer.hpp"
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

namespace audio = pennon_core::backend::audio;

class FuzzMixerAudio final : public audio::NullAudioBackend {
public:
    std::expected<audio::SoundInstanceHandle, audio::decoders::Error> start_substream(
        const pennon_common::Substream& substream, const audio::SoundStreamInfo& info) override {
        return mixer.start_substream(substream, info);
    }
    bool is_sound_playing(audio::SoundInstanceHandle h) override { return mixer.is_sound_playing(h); }
    void stop_sound(audio::SoundInstanceHandle h) override { mixer.stop_sound(h); }
    audio::AudioMixer mixer{2, 44100};
};

// Objects for status events and script data, kept as bags.
class BagAvm1 final : public pennon_core::NullAvm1Side {
public:
    std::optional<pennon_gc::GcErased> new_object(pennon_core::UpdateContext& ctx, bool) override {
        return ctx.mc.alloc<pennon_core::PropertyBag>().erase();
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t seeks = data[size - 2];
    const std::uint8_t lengths = data[size - 1];
    const std::size_t file = size - 2;

    pennon_platform::ManualClock clock;
    auto mixer_audio = std::make_unique<FuzzMixerAudio>();
    auto* mixer = &mixer_audio->mixer;
    pennon_core::PlayerBuilder builder;
    builder.with_audio(std::move(mixer_audio));
    builder.with_video(std::make_unique<pennon_video_software::SoftwareVideoBackend>());
    builder.with_avm1(std::make_unique<BagAvm1>());
    auto shared = builder.build();
    auto& player = *shared->player;

    std::optional<pennon_gc::DynamicRoot<pennon_streams::NetStreamData>> root;
    player.mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
        const auto object = ctx.mc.alloc<pennon_core::PropertyBag>().erase();
        auto s = pennon_streams::new_net_stream(ctx, pennon_streams::StreamScriptObject{object, false});
        root = ctx.root.dynamic_roots.stash(ctx.mc, s);
        s->source->buffer.append(std::span(data, file / 2));
        if (!(seeks & 1)) s->source->expected_length.reset();
        pennon_streams::play(ctx, s, std::nullopt);
    });
    std::vector<std::int16_t> block(2 * 256);
    for (int i = 0; i < 40; ++i) {
        if (i == 10)
            player.mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
                auto s = ctx.root.dynamic_roots.fetch(*root);
                s->source->buffer.append(std::span(data + file / 2, file - file / 2));
                s->source->expected_length.reset();
            });
        if (i % 7 == 3)
            player.mutate_with_update_context([&](pennon_core::UpdateContext& ctx) {
                auto s = ctx.root.dynamic_roots.fetch(*root);
                pennon_streams::seek(ctx, s, double((seeks >> 1) * (i + 1) % 97) / 10.0);
                if ((seeks & 0x80) && i > 20) pennon_streams::play(ctx, s, std::nullopt);
            });
        const double ms = (lengths >> (i % 8)) & 1 ? 33.0 : 270.0;
        clock.advance(std::chrono::milliseconds(static_cast<int>(ms)));
        player.tick(ms);
        mixer->proxy().mix(block);
    }
    return 0;
}
