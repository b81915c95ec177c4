// flash.media.Sound: a Sound of an embedded class takes its library sound at
// construction; `load` fetches an MP3 through the player's sound loader;
// loadCompressedDataFromByteArray registers bytes at once. Plays asked for
// before the sound arrives wait in the Sound (at most 32) and start in order
// when it does. Also the seam's calls of the sound loader.
#include <cmath>
#include <vector>

#include "base/log.hpp"
#include "core/audio/backend.hpp"
#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/builtin_layout.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/flash/avm2_side.hpp"
#include "core/avm2/flash/class_lookup.hpp"
#include "core/avm2/flash/media/sound_play.hpp"
#include "core/avm2/flash/native_call.hpp"
#include "core/avm2/flash/net/net_support.hpp"
#include "core/avm2/flash/net/url_request.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/run/events.hpp"
#include "core/avm2/run/object_calls.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/display/character.hpp"
#include "core/fetch/policy_files.hpp"
#include "core/library/library.hpp"
#include "core/library/movie_library.hpp"
#include "core/loading/sound_load.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"

namespace pennon_avm2_flash {
namespace {

constexpr const char* kSoundClass = "flash.media.Sound";
constexpr std::size_t kMaxQueuedPlays = 32;

using State = avm2::SoundPayload::State;

// Notes the call with the player's stub records, under the class name above; the caller still goes
// on to give its answer.
void sound_stub_method(Context& cx, std::string_view name, std::optional<std::string_view> specifics = {}) {
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_method(kSoundClass, name, specifics));
}
void sound_stub_getter(Context& cx, std::string_view name) {
    update_context(cx).stubs.encounter(pennon_core::Stub::avm2_getter(kSoundClass, name));
}

// A byte count as an int, or a Number from 2^31.
Value sound_count(std::uint32_t n) {
    // 2147483647 is the last count that stays an int; 2147483648 would turn negative in 32 signed
    // bits, so it goes out as a Number.
    return n <= 0x7fffffffu ? Value::integer(static_cast<std::int32_t>(n)) : Value::number(n);
}

// Follows the instance's class to its symbol, the symbol's movie to that movie's library, and the
// symbol's id to a character. A class with no symbol, as with a plain `new Sound()`, ends the walk
// early and leaves the Sound empty, so a later load can still fill it.
Result<Value> sound_init(Context& cx, Value self, Args) {
    if (!is_sound(self)) return Value::undefined();
    const avm2::Object sound = self.as_object();
    const avm2::Class cls = sound.ptr->instance_class;
    if (!cls) return Value::undefined();
    pennon_core::UpdateContext& ctx = update_context(cx);
    pennon_library::Library library(ctx);
    const auto symbol = library.class_symbol(cls.erase());
    if (!symbol) return Value::undefined();
    const auto movie_library = library.library_for_movie(symbol->movie);
    const auto* character = movie_library ? (*movie_library)->character_by_id(symbol->id) : nullptr;
    const auto* embedded = character ? std::get_if<pennon_display::character::Sound>(character) : nullptr;
    if (!embedded) {
        PENNON_WARN("pennon_core::avm2",
                    "Attempted to construct subclass of Sound, {}, which is associated with non-Sound character {}",
                    utf8(cls->name.to_qualified_name(cx.mc())), symbol->id);
        return Value::undefined();
    }
    // Goes through the same set_sound as the loaders, so an embedded Sound counts as Loaded from
    // here on: `load` on it throws 2037 and loadCompressedDataFromByteArray returns without doing
    // anything.
    set_sound(cx, sound, embedded->handle);
    return Value::undefined();
}

// Reads the same backend size as bytesTotal. Both are 0 until the Sound has a handle and equal
// afterwards, so a script sees no partial count here, even while a load is running.
Result<Value> sound_bytes_loaded(Context& cx, Value self, Args) {
    sound_stub_getter(cx, "bytesLoaded");
    if (!is_sound(self)) return Value::integer(0);
    const auto handle = sound_handle(self.as_object());
    if (!handle) return Value::integer(0);
    return sound_count(update_context(cx).audio.get_sound_size(*handle).value_or(0));
}

Result<Value> sound_bytes_total(Context& cx, Value self, Args) {
    if (!is_sound(self)) return Value::integer(0);
    const auto handle = sound_handle(self.as_object());
    if (!handle) return Value::integer(0);
    return sound_count(update_context(cx).audio.get_sound_size(*handle).value_or(0));
}

Result<Value> sound_is_buffering(Context& cx, Value, Args) {
    sound_stub_getter(cx, "isBuffering");
    return Value::boolean(false);
}

Result<Value> sound_is_url_inaccessible(Context& cx, Value, Args) {
    sound_stub_getter(cx, "isURLInaccessible");
    return Value::boolean(false);
}

Result<Value> sound_url(Context& cx, Value, Args) {
    sound_stub_getter(cx, "url");
    return Value::null();
}

// In milliseconds, as the backend reports it. A Sound still waiting for its data and a sound whose
// duration the backend can't tell both give 0.
Result<Value> sound_length(Context& cx, Value self, Args) {
    if (!is_sound(self)) return Value::integer(0);
    const auto handle = sound_handle(self.as_object());
    if (!handle) return Value::integer(0);
    const auto ms = update_context(cx).audio.get_sound_duration(*handle);
    return ms ? Value::number(*ms) : Value::integer(0);
}

// Null until set_id3 has stored an ID3Info. That can come before the sound itself is set:
// loadCompressedDataFromByteArray reads the tag first.
Result<Value> sound_id3(Context&, Value self, Args) {
    if (!is_sound(self)) return Value::null();
    const auto& id3 = sound_payload(self.as_object()).id3;
    return id3 ? Value::object(*id3) : Value::null();
}

// Ends in one of three ways: a channel bound to a running instance, an unbound channel whose play
// waits in the queue, or null. The arguments are read into a QueuedSoundPlay first, so a play that
// starts now and one that starts later carry the same values and go through the same play_queued.
Result<Value> sound_play(Context& cx, Value self, Args args) {
    if (!is_sound(self)) return Value::null();
    const avm2::Object sound = self.as_object();
    const ParametersExt p(args);
    avm2::QueuedSoundPlay play;
    play.position_ms = p.get_f64(0);
    // Zero, negative and NaN positions all fail this test and leave start_sample at its default.
    if (play.position_ms > 0) {
        // Milliseconds to samples at 44100 a second: 1500 ms gives 66150. The clamp comes before
        // the cast because converting a double beyond the range of uint32 is undefined behaviour.
        const double sample = std::trunc(play.position_ms / 1000.0 * 44100.0);
        play.start_sample = sample >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(sample);
    }
    const std::int32_t loops = p.get_i32(1);
    // 0, 1 and negative counts all mean a single pass; 3 stays 3.
    play.loops = static_cast<std::uint16_t>(loops >= 2 ? static_cast<std::uint32_t>(loops) : 1u);
    // The transform is taken as numbers now. A script that changes its SoundTransform object after
    // this call doesn't alter the play, even one that is still waiting.
    if (const auto transform = p.try_get_object(2)) {
        auto percents = PENNON_TRY(percents_of_transform(cx, *transform));
        play.transform = percents;
    }
    // Made before it is known whether the sound has arrived, because the script gets a channel to
    // hold in both cases.
    auto channel = construct_system(cx, avm2::SystemClass::flash_media_SoundChannel, {});
    if (!channel) return channel;
    if (!is_sound_channel(*channel)) return Value::null();
    play.channel = channel->as_object();
    if (const auto handle = sound_handle(sound)) {
        const std::string source = sound_payload(sound).url;
        if (!play_queued(cx, play, *handle, source)) {
            // Past the end the play fails; a refused instance leaves the
            // channel silent.
            const auto duration = update_context(cx).audio.get_sound_duration(*handle);
            // play_queued answers false for a late position and for a refused instance alike, so
            // the position is tested again here to tell them apart. With a duration of 2000 ms,
            // play(2500) returns null.
            if (duration && play.position_ms > *duration) return Value::null();
        }
        return *channel;
    }
    auto& payload = sound_payload_mut(cx, sound);
    // With 32 plays waiting, the next one is turned away with null; the channel just made for it
    // is simply let go.
    if (payload.queue.size() >= kMaxQueuedPlays) {
        PENNON_WARN("pennon_core::avm2", "Sound.play: too many unloaded sounds queued");
        return Value::null();
    }
    // The queued play holds the same channel the script receives. A soundTransform or stop() set
    // on it in the meantime is therefore found by play_queued once the sound is there.
    payload.queue.push_back(std::move(play));
    return *channel;
}

Result<Value> sound_extract(Context& cx, Value, Args args) {
    sound_stub_method(cx, "extract");
    const ParametersExt p(args);
    const auto target = p.try_get_object(0);
    if (!target || target->kind != avm2::ObjectKind::ByteArrayObject) return Value::undefined();
    const Value length = p.get_value(1);
    double n = 0;
    // Negative ints count as 0, a fraction is rounded up (2.5 asks for 3), and NaN fails the
    // comparison and leaves 0.
    if (length.kind() == Value::Kind::Integer) n = std::max(0, length.as_integer());
    else if (const double d = p.get_f64(1); d > 0) n = std::ceil(d);
    auto storage = avm2::byte_array_data_mut(cx.mc(), *target).storage.borrow_mut();
    // Added as doubles so that the sum can't wrap before it is compared with the 32-bit limit; an
    // end past 4294967295 is a RangeError and the array stays as it was.
    const double end = static_cast<double>(storage->position()) + n;
    if (end > 4294967295.0) return avm2::fail(avm2::Error::make(avm2::ErrorClass::RangeError, 2006, {}));
    const std::uint64_t start = storage->position(), stop = static_cast<std::uint64_t>(end);
    // Only ever grows the array. If the range ends inside the existing bytes, those beyond it are
    // kept.
    if (stop > storage->length()) PENNON_TRY_VOID(storage->set_length(stop));
    // Taken after set_length so that the view covers the grown length; the fill below runs up to
    // `stop`.
    const auto bytes = storage->bytes_mut();
    std::fill(bytes.begin() + static_cast<std::ptrdiff_t>(start), bytes.begin() + static_cast<std::ptrdiff_t>(stop),
              std::uint8_t{0});
    storage->set_position(stop);
    return Value::undefined();
}

Result<Value> sound_close(Context& cx, Value, Args) {
    sound_stub_method(cx, "close");
    return Value::undefined();
}

Result<Value> sound_load(Context& cx, Value self, Args args) {
    if (!is_sound(self)) return Value::undefined();
    const avm2::Object sound = self.as_object();
    // Both Loading and Loaded are refused, so `load` works once per Sound. The state changes only
    // at the end of this method, which means a call that fails on the way there can be tried
    // again.
    if (sound_payload(sound).state != State::NotLoaded)
        return avm2::fail(avm2::Error::make(avm2::ErrorClass::Error, 2037, {}));
    const ParametersExt p(args);
    const auto stream = p.try_get_object(0);
    if (!stream) return Value::undefined();
    // Asked before the request's url is read, so a refused call runs no property getter of the
    // script's object.
    if (auto refused = networking_refused(cx, "Sound.load")) return avm2::fail(std::move(*refused));
    auto url_value = avm2::get_property_value(*cx.machine, Value::object(*stream), dotted_name(cx, "url"));
    if (!url_value) return url_value;
    auto url = PENNON_TRY(url_request_text(cx, *url_value));
    pennon_core::UpdateContext& ctx = update_context(cx);
    if (const auto context = p.try_get_object(1)) {
        sound_stub_method(cx, "load", "with context");
        // SoundLoaderContext.checkPolicyFile: the policy file decides whether
        // a remote movie may read the samples of another origin's sound.
        auto check = avm2::get_property_value(*cx.machine, Value::object(*context), dotted_name(cx, "checkPolicyFile"));
        if (!check) return check;
        // Only a real Boolean true counts; a 1 or a non-empty string asks for no policy file.
        if (check->kind() == avm2::Value::Kind::Bool && check->as_bool()) pennon_core::check_pixel_policy(ctx, url);
    }
    const auto resolved = ctx.navigator.resolve_url(url);
    // Must come before the move of `url` below. The Sound keeps the resolved address, or the raw
    // text if it doesn't resolve; play_queued later copies it to the playing instance as
    // source_url, which is what SoundMixer checks for access.
    sound_payload_mut(cx, sound).url = resolved ? resolved->href() : url;
    // The loader roots the Sound until its answer comes.
    ctx.navigator.spawn_future(
        pennon_loading::load_sound_avm2(ctx, sound.ptr.erase(), pennon_core::Request::get(std::move(url))));
    sound_payload_mut(cx, sound).state = State::Loading;
    return Value::undefined();
}

// Copies the bytes, registers them, dispatches progress, then handles the ID3 tag, and only at the
// end gives the sound to the Sound. Script listeners run in the middle of this, while the Sound
// may still be without a handle.
Result<Value> sound_load_compressed(Context& cx, Value self, Args args) {
    if (!is_sound(self)) return Value::undefined();
    const avm2::Object sound = self.as_object();
    // Only a finished Sound is left alone. One that is still Loading is let through, and whichever
    // sound reaches set_sound first is the one it keeps.
    if (sound_payload(sound).state == State::Loaded) return Value::undefined();
    const ParametersExt p(args);
    auto bytes = PENNON_TRY(p.get_object(0, "bytes"));
    if (bytes.kind != avm2::ObjectKind::ByteArrayObject) return Value::undefined();
    const std::uint32_t count = p.get_u32(1);
    // The bytes are copied inside their own block so that the mutable borrow of the ByteArray ends
    // before any event goes out; a listener may well use the same ByteArray.
    std::vector<std::uint8_t> data;
    {
        auto storage = avm2::byte_array_data_mut(cx.mc(), bytes).storage.borrow_mut();
        const std::uint64_t pos = storage->position();
        // The position is compared first because the subtraction is unsigned and would wrap. With
        // 10 bytes and position 4, a count of 6 passes and 7 is an ArgumentError.
        if (pos > storage->length() || storage->length() - pos < count)
            return avm2::fail(avm2::Error::make(avm2::ErrorClass::ArgumentError, 2084, {}));
        const auto all = storage->bytes();
        data.assign(all.begin() + static_cast<std::ptrdiff_t>(pos),
                    all.begin() + static_cast<std::ptrdiff_t>(pos + count));
        // The position moves past the bytes read here, before decoding, so it stays moved if
        // registering them fails.
        storage->set_position(pos + count);
    }
    pennon_core::UpdateContext& ctx = update_context(cx);
    auto handle = ctx.audio.register_mp3(data);
    if (!handle)
        return avm2::fail(
            avm2::Error::host(fmt::format("Failed to register sound from bytearray: {}", handle.error().to_string())));
    // Loaded and total are both `count`: the listener hears of a single step that is already
    // complete.
    const Value progress_args[] = {string_value(cx, "progress"), Value::boolean(false), Value::boolean(false),
                                   Value::number(count), Value::number(count)};
    auto progress = construct_system(cx, avm2::SystemClass::flash_events_ProgressEvent, progress_args);
    if (!progress) return progress;
    // Comes before set_sound: on a Sound without a handle, a listener that reads `length` gets 0,
    // and one that calls play() joins the queue, which starts a few lines further down.
    if (progress->is_object()) avm2::dispatch_event(*cx.machine, sound, progress->as_object(), false);
    // No Sound owns the handle yet, so on this error it has to be unregistered here.
    if (auto id3 = read_and_call_id3_event(cx, sound, data); !id3) {
        ctx.audio.unregister_sound(*handle);
        return avm2::fail(std::move(id3.error()));
    }
    // The collector hears of the sound's bytes: a sixty-fourth of them.
    cx.mc().core().add_artificial_debt(static_cast<double>(count) / 64.0);
    set_sound(cx, sound, *handle);
    return Value::undefined();
}

Result<Value> sound_load_pcm(Context& cx, Value self, Args) {
    if (!is_sound(self)) return Value::undefined();
    sound_stub_method(cx, "loadPCMFromByteArray");
    sound_payload_mut(cx, self.as_object()).state = State::Loaded;
    return Value::undefined();
}

// Turns the loader's untyped reference back into a Sound. Null and objects of another kind give
// nullopt, on which the calls below do nothing or answer false.
std::optional<avm2::Object> erased_sound(pennon_gc::GcErased e) {
    if (!e) return std::nullopt;
    const avm2::Object o = object_from_erased(e);
    if (o.kind != avm2::ObjectKind::SoundObject) return std::nullopt;
    return o;
}

}  // namespace

bool PlayerAvm2Side::sound_is_loaded(pennon_core::UpdateContext&, pennon_gc::GcErased sound) {
    const auto o = erased_sound(sound);
    return o && sound_payload(*o).state == State::Loaded;
}

void PlayerAvm2Side::set_sound(pennon_core::UpdateContext& ctx, pennon_gc::GcErased sound,
                               pennon_core::SoundHandleRef handle) {
    const auto o = erased_sound(sound);
    if (!machine_ || !o) return;
    // Ties the caller's context to the machine before cx() is used; the set_sound below reaches
    // the audio backend through it and may start the waiting plays.
    PlayerMachine::Entered entered(*machine_, ctx);
    // The namespace has to be spelled out: inside this member the bare name would find the member
    // itself.
    pennon_avm2_flash::set_sound(machine_->cx(), *o, handle);
}

std::expected<void, pennon_core::ScriptError> PlayerAvm2Side::set_sound_id3(
    pennon_core::UpdateContext& ctx, pennon_gc::GcErased sound, const pennon_core::backend::audio::Id3Tag& tag) {
    const auto o = erased_sound(sound);
    if (!machine_ || !o) return {};
    PlayerMachine::Entered entered(*machine_, ctx);
    // A major version of 0 stands for "no tag". The Sound then gets an empty ID3Info and no id3
    // event.
    if (auto r = set_id3(machine_->cx(), *o, tag.major_version == 0 ? nullptr : &tag); !r)
        return std::unexpected(pennon_core::ScriptError{avm2::describe_error(machine_->machine(), r.error())});
    return {};
}

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
// These definitions have to stay in this file, because the functions they point to sit in an
// unnamed namespace and can't be named from elsewhere.
const InstanceAllocator flash_media_Sound::allocator = &sound_allocator;
const NativeMethod flash_media_Sound::init = &sound_init;
const NativeMethod flash_media_Sound::get_bytesLoaded = &sound_bytes_loaded;
const NativeMethod flash_media_Sound::get_bytesTotal = &sound_bytes_total;
const NativeMethod flash_media_Sound::get_isBuffering = &sound_is_buffering;
const NativeMethod flash_media_Sound::get_isURLInaccessible = &sound_is_url_inaccessible;
const NativeMethod flash_media_Sound::get_url = &sound_url;
const NativeMethod flash_media_Sound::get_length = &sound_length;
const NativeMethod flash_media_Sound::get_id3 = &sound_id3;
const NativeMethod flash_media_Sound::play = &sound_play;
const NativeMethod flash_media_Sound::extract = &sound_extract;
const NativeMethod flash_media_Sound::close = &sound_close;
const NativeMethod flash_media_Sound::load = &sound_load;
const NativeMethod flash_media_Sound::loadCompressedDataFromByteArray = &sound_load_compressed;
const NativeMethod flash_media_Sound::loadPCMFromByteArray = &sound_load_pcm;
}  // namespace pennon_core::avm2::natives
