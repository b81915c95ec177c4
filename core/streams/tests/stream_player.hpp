#pragma once
// A player for NetStream tests: the test navigator over the fixtures folder,
// script sides that record the status events and script-data calls they
// hear, an audio backend that keeps the substreams it is asked to play, a
// renderer that keeps the last picture, and the software and H.264 video
// decoders.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "core/audio/mixer.hpp"
#include "core/audio/null_backend.hpp"
#include "core/backend/ui.hpp"
#include "core/loading/tests/test_navigator.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/null_script_seams.hpp"
#include "core/streams/net_stream.hpp"
#include "gc/dynamic_roots.hpp"
#include "platform/clock.hpp"
#include "render/backend.hpp"

namespace pennon_streams::testing {

using Bytes = std::vector<std::uint8_t>;
namespace fs = std::filesystem;
inline const fs::path kFixtures = STREAMS_FIXTURES;

Bytes read_fixture(const std::string& name);
std::string read_text(const std::string& name);
// The integers that begin the lines of a fixture (ffprobe's csv lists).
std::vector<long> read_numbers(const std::string& name);

// One call a script side heard: the method, and each argument as text (an
// info object as "{key=value,...}" in its order).
struct Heard {
    std::string name;
    std::string args;
    bool operator==(const Heard&) const = default;
};
std::ostream& operator<<(std::ostream& o, const Heard& h);
using Heards = std::vector<Heard>;

class RecordingAvm1 final : public pennon_core::NullAvm1Side {
public:
    explicit RecordingAvm1(std::shared_ptr<Heards> heard) : heard_(std::move(heard)) {}
    std::optional<pennon_gc::GcErased> new_object(pennon_core::UpdateContext& ctx, bool array) override;
    std::optional<std::expected<pennon_core::ScriptValue, pennon_core::ScriptError>> call_method(
        pennon_core::UpdateContext& ctx, pennon_gc::GcErased object, std::string_view name,
        std::span<const pennon_core::ScriptValue> args) override;
    // Heard as "timer".
    bool run_timer(pennon_core::UpdateContext& ctx, const pennon_core::Avm1FunctionCallback* function,
                   const pennon_core::Avm1MethodCallback* method) override;
    // Methods that throw when called.
    std::vector<std::string> throwing;
    // Called inside a heard method, after it is recorded.
    std::function<void(pennon_core::UpdateContext&, std::string_view)> on_call;
    // The last argument each method was given.
    std::vector<std::pair<std::string, pennon_core::ScriptValue>> last_args;

private:
    std::shared_ptr<Heards> heard_;
};

class RecordingAvm2 final : public pennon_core::NullAvm2Side {
public:
    explicit RecordingAvm2(std::shared_ptr<Heards> heard) : heard_(std::move(heard)) {}
    bool is_set_up() const override { return true; }
    bool set_up_globals(pennon_core::UpdateContext&) override { return true; }
    pennon_core::ScriptEventResult dispatch_event(pennon_core::UpdateContext& ctx, pennon_gc::GcErased script_object,
                                                  pennon_gc::GcErased target,
                                                  const pennon_core::ScriptEvent& event) override;
    std::optional<std::expected<pennon_core::ScriptValue, pennon_core::ScriptError>> call_method(
        pennon_core::UpdateContext& ctx, pennon_gc::GcErased object, std::string_view name,
        std::span<const pennon_core::ScriptValue> args) override;
    std::optional<std::expected<pennon_core::ScriptValue, pennon_core::ScriptError>> construct(
        pennon_core::UpdateContext& ctx, std::string_view name, std::span<const pennon_core::ScriptValue>) override;
    std::expected<void, pennon_core::ScriptError> set_public_property(pennon_core::UpdateContext& ctx,
                                                                      pennon_gc::GcErased object, std::string_view name,
                                                                      const pennon_core::ScriptValue& v) override;

private:
    std::shared_ptr<Heards> heard_;
};

// Substreams the stream asked to play, kept with their descriptions; their
// sounds play until the test says otherwise.
class SubstreamAudio final : public pennon_core::backend::audio::NullAudioBackend {
public:
    struct Started {
        pennon_common::Substream substream;
        pennon_core::backend::audio::SoundStreamInfo info;
    };
    std::expected<pennon_core::backend::audio::SoundInstanceHandle, pennon_core::backend::audio::decoders::Error>
    start_substream(const pennon_common::Substream& substream,
                    const pennon_core::backend::audio::SoundStreamInfo& info) override;
    bool is_sound_playing(pennon_core::backend::audio::SoundInstanceHandle h) override;
    void stop_sound(pennon_core::backend::audio::SoundInstanceHandle h) override;

    std::vector<Started> started;
    std::vector<pennon_core::backend::audio::SoundInstanceHandle> stopped;
    bool sounds_end = false;

private:
    pennon_core::backend::audio::SlotMap<pennon_core::backend::audio::SoundInstanceHandle, int> handles_;
};

// Keeps the last picture registered or updated.
class PictureRenderer final : public pennon_render::NullRenderer {
public:
    PictureRenderer() : NullRenderer(pennon_render::ViewportSize{}) {}
    std::expected<pennon_render::BitmapHandle, pennon_render::Error> register_bitmap(
        pennon_render::Bitmap bitmap) override;
    std::expected<void, pennon_render::Error> update_texture(const pennon_render::BitmapHandle& handle,
                                                             pennon_render::Bitmap bitmap,
                                                             pennon_render::PixelRegion region) override;
    pennon_render::Bitmap last;
    int pictures = 0;
    // Hears every picture, also those a later one replaces in the same tick.
    std::function<void(const pennon_render::Bitmap&)> on_picture;
};

class StreamUi final : public pennon_core::NullUiBackend {
public:
    void display_unsupported_video(std::string url) override { unsupported.push_back(std::move(url)); }
    std::vector<std::string> unsupported;
};

class StreamPlayer {
public:
    struct Options {
        std::function<void(pennon_loading::testing::TestNavigator&)> routes{};
        bool h264 = true;
    };
    StreamPlayer() : StreamPlayer(Options{}) {}
    explicit StreamPlayer(Options options);
    // Loads still running hold the player (a cycle through the navigator's
    // executor): they are run to their ends first.
    ~StreamPlayer();

    template <class F>
    void update(F&& f) {
        std::lock_guard lock(shared->mutex);
        shared->player->mutate_with_update_context([&](pennon_core::UpdateContext& ctx) { f(ctx); });
    }
    // A stream of an ActionScript 1/2 or 3 object.
    NetStream avm1_stream();
    NetStream avm2_stream();
    // Runs the loads (chunks whose delay has passed).
    void run_loads();
    // One player tick of `ms`, after the loads that can move.
    void tick(double ms);
    // The stream's playing state, read in an update.
    template <class T>
    T read(NetStream s, const std::function<T(const NetStreamData&, const NetStreamSource&)>& f) {
        T out{};
        update([&](pennon_core::UpdateContext&) { out = f(*s, *s->source); });
        return out;
    }
    // The status codes heard so far, in order, and forgets them.
    std::vector<std::string> take_codes();

    pennon_platform::ManualClock clock;
    std::shared_ptr<Heards> heard = std::make_shared<Heards>();
    RecordingAvm1* avm1 = nullptr;
    RecordingAvm2* avm2 = nullptr;
    SubstreamAudio* audio = nullptr;
    PictureRenderer* renderer = nullptr;
    StreamUi* ui = nullptr;
    pennon_loading::testing::TestNavigator* navigator = nullptr;
    std::shared_ptr<pennon_core::SharedPlayer> shared;
    // Streams kept alive across collections.
    std::vector<pennon_gc::DynamicRoot<NetStreamData>> kept;
};

// The stream's object in the recording side's form.
std::string info_text(pennon_core::UpdateContext& ctx, const pennon_core::ScriptValue& v);

}  // namespace pennon_streams::testing
