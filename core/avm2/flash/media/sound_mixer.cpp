// flash.media.SoundMixer: the player's global sound transform, its buffer
// time, stopping every sound, and the spectrum of the mixer's recent output.
#include "core/audio/backend.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/flash/media/frequency_bands.hpp"
#include "core/avm2/flash/media/sound_play.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"
#include "core/services/audio_manager.hpp"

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
    update_context(cx).set_global_sound_transform({v[0], v[1], v[2], v[3], v[4]});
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

Result<Value> mixer_sounds_inaccessible(Context& cx, Value, Args) {
    update_context(cx).stubs.encounter(
        pennon_core::Stub::avm2_getter("flash.media.SoundMixer", "areSoundsInaccessible"));
    return Value::boolean(false);
}

Result<Value> mixer_compute_spectrum(Context& cx, Value, Args args) {
    const ParametersExt p(args);
    auto output = PENNON_TRY(p.get_object(0, "sound"));
    if (output.kind != avm2::ObjectKind::ByteArrayObject) return Value::undefined();
    const bool fft_mode = p.get_bool(1);
    const std::int32_t stretch = p.get_i32(2);
    auto storage = avm2::byte_array_data_mut(cx.mc(), output).storage.borrow_mut();
    const auto values = frequency_bands::compute(update_context(cx).audio.get_sample_history(), fft_mode, stretch);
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
