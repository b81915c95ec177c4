// flash.media.SoundMixer: the player's global sound transform, its buffer
// time, stopping every sound, and the spectrum of the mixer's recent output
// (refused to a remote movie while another origin's sound plays unless that
// origin's policy lets it in).
#include "core/audio/backend.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/flash/media/frequency_bands.hpp"
#include "core/avm2/flash/media/sound_play.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/fetch/policy_files.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"
#include "core/services/audio_manager.hpp"
#include "core/streams/net_stream.hpp"

namespace pennon_avm2_flash {
namespace {

Result<Value> mixer_get_transform(Context& cx, Value, Args) {
    const auto& t = update_context(cx).root.audio_manager.global_transform;
    return transform_of_percents(cx, {t.volume, t.left_to_left, t.left_to_right, t.right_to_left, t.right_to_right});
}

Result<Value> mixer_set_transform(Context& cx, Value, Args args) {
    auto transform = PENNON_TRY(ParametersExt(args).get_object(0, "sndTransform"));
    auto p = PENNON_TRY(percents_of_transform(cx, transform));
    const SoundPercents& v = p;
    pennon_core::UpdateContext& ctx = update_context(cx);
    ctx.set_global_sound_transform({v[0], v[1], v[2], v[3], v[4]});
    // The streams' own sounds are not listed with the manager.
    for (const auto& stream : ctx.root.playing_streams) pennon_streams::mix_stream_sound(ctx, stream);
    return Value::undefined();
}

Result<Value> mixer_get_buffer_time(Context& cx, Value, Args) {
    return Value::integer(update_context(cx).root.audio_manager.buffer_time);
}

Result<Value> mixer_set_buffer_time(Context& cx, Value, Args args) {
    update_context(cx).root.audio_manager.buffer_time = ParametersExt(args).get_i32(0);
    return Value::undefined();
}

Result<Value> mixer_stop_all(Context& cx, Value, Args) {
    pennon_core::UpdateContext& ctx = update_context(cx);
    ctx.root.audio_manager.stop_all_sounds(ctx.audio);
    return Value::undefined();
}

// The URL of the first playing sound a remote movie may not hear the samples
// of: one from another origin whose load asked for no policy file, or whose
// policy did not let the movie in. A NetStream's own audio counts as well.
std::optional<std::string> inaccessible_sound(pennon_core::UpdateContext& ctx) {
    if (!pennon_core::requester_of(ctx).remote) return std::nullopt;
    auto refused = [&](const std::string& url) {
        return !url.empty() && pennon_core::pixel_access(ctx, url) != pennon_core::PixelAccess::Readable;
    };
    for (const pennon_core::SoundInstance& s : ctx.root.audio_manager.sounds)
        if (refused(s.source_url)) return s.source_url;
    for (const auto& stream : ctx.root.playing_streams) {
        const auto& handle = stream->source ? stream->source->sound_handle : std::nullopt;
        if (handle && stream->url && ctx.audio.is_sound_playing(*handle) && refused(*stream->url)) return *stream->url;
    }
    return std::nullopt;
}

Result<Value> mixer_sounds_inaccessible(Context& cx, Value, Args) {
    return Value::boolean(inaccessible_sound(update_context(cx)).has_value());
}

Result<Value> mixer_compute_spectrum(Context& cx, Value, Args args) {
    const ParametersExt p(args);
    auto output = PENNON_TRY(p.get_object(0, "sound"));
    if (output.kind != avm2::ObjectKind::ByteArrayObject) return Value::undefined();
    pennon_core::UpdateContext& ctx = update_context(cx);
    if (const auto foreign = inaccessible_sound(ctx)) {
        const auto& root = ctx.root.root_movie;
        return avm2::fail(
            avm2::Error::make(avm2::ErrorClass::SecurityError, 2121,
                              {pennon_wstr::WStr::from_latin1("SoundMixer.computeSpectrum"),
                               pennon_wstr::WString::from_utf8(root.gc() ? root->url : std::string()).as_wstr(),
                               pennon_wstr::WString::from_utf8(*foreign).as_wstr()}));
    }
    const bool fft_mode = p.get_bool(1);
    const std::int32_t stretch = p.get_i32(2);
    auto storage = avm2::byte_array_data_mut(cx.mc(), output).storage.borrow_mut();
    const auto values = frequency_bands::compute(ctx.audio.get_sample_history(), fft_mode, stretch);
    PENNON_TRY_VOID(storage->set_length(2048));
    storage->set_position(0);
    for (const float v : values) PENNON_TRY_VOID(storage->write_f32(v));
    storage->set_position(0);
    return Value::undefined();
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const NativeMethod flash_media_SoundMixer::get_soundTransform = &mixer_get_transform;
const NativeMethod flash_media_SoundMixer::set_soundTransform = &mixer_set_transform;
const NativeMethod flash_media_SoundMixer::get_bufferTime = &mixer_get_buffer_time;
const NativeMethod flash_media_SoundMixer::set_bufferTime = &mixer_set_buffer_time;
const NativeMethod flash_media_SoundMixer::stopAll = &mixer_stop_all;
const NativeMethod flash_media_SoundMixer::areSoundsInaccessible = &mixer_sounds_inaccessible;
const NativeMethod flash_media_SoundMixer::computeSpectrum = &mixer_compute_spectrum;
}  // namespace pennon_core::avm2::natives
