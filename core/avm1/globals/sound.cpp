// Sound: library sounds and loaded MP3 files played through the audio
// manager, and volume and pan in one of three scopes: the loaded sound's own
// transform, the owner clip's, or the player's global one.
#include "core/avm1/globals/sound.hpp"

#include <cmath>

#include "base/log.hpp"
#include "core/audio/backend.hpp"
#include "core/avm1/display_access.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/common.hpp"
#include "core/avm1/object_data.hpp"
#include "core/display/character.hpp"
#include "core/display/ops.hpp"
#include "core/library/movie_library.hpp"
#include "core/loading/sound_load.hpp"
#include "core/player/update_context.hpp"
#include "core/rules/display_numbers.hpp"
#include "core/services/audio_manager.hpp"
#include "core/timeline/library_access.hpp"
#include "swf/types/button_sound.hpp"

namespace pennon_core::avm1::globals::sound {

namespace {

using backend::audio::SoundTransform;
using SoundRef = pennon_gc::Gc<SoundData>;
constexpr std::string_view kSoundTarget = "pennon_core::avm1::globals::sound";

AvmString sound_name(Activation& a, const char* n) { return AvmString::new_ascii_static(a.gc(), n); }

// The owner clip; none when the Sound has no owner. `missing` tells an owner
// whose path finds nothing (errors while resolving count as nothing).
std::optional<DisplayObject> resolve_sound_owner(Activation& a, const SoundData& d, bool& missing) {
    // Reset first, so a caller can reuse the flag. No owner gives none with missing false; an
    // owner that cannot be found gives none with missing true.
    missing = false;
    if (!d.owner) return std::nullopt;
    std::optional<DisplayObject> found;
    // The owner is kept as a path and resolved at each use. A Sound therefore follows whichever
    // clip is at that path now, and works again if a clip reappears there.
    if (const auto start = target_or_root(a)) {
        auto r = resolve_target_display_object(a, *start, Value::string(*d.owner), false);
        if (r) found = *r;
    }
    if (!found) missing = true;
    return found;
}

// The clip whose movie's library holds the Sound's linked sounds.
std::optional<DisplayObject> sound_movie_clip(Activation& a, const SoundData& d, bool& missing) {
    // Without an owner, the root of the running clip supplies the library. If there is no running
    // clip the result is none while missing stays false, so callers have to test both.
    if (d.owner) return resolve_sound_owner(a, d, missing);
    missing = false;
    if (auto b = base_clip(a)) return pennon_display::avm1_root(*b);
    return std::nullopt;
}

std::optional<backend::audio::SoundHandle> linked_sound(UpdateContext& ctx, const DisplayObject& clip, AvmString name) {
    const auto library = pennon_timeline::movie_library(ctx, clip);
    if (!library) return std::nullopt;
    const auto found = (*library)->character_by_export_name(pennon_wstr::WString::from_wstr(name.as_wstr()));
    if (!found) return std::nullopt;
    // An exported character of another type, such as a clip under the same name, counts as not
    // found.
    if (const auto* s = std::get_if<pennon_display::character::Sound>(found->second)) return s->handle;
    return std::nullopt;
}

// Stops and unlists every playing instance of the sound, the others keeping their order.
void stop_instances_of(UpdateContext& ctx, backend::audio::SoundHandle sound) {
    // The predicate has a side effect: it stops the instance in the backend just before its entry
    // is dropped from the list, so neither side keeps an instance the other has lost.
    std::erase_if(ctx.root.audio_manager.sounds, [&](const SoundInstance& s) {
        if (s.sound != sound) return false;
        ctx.audio.stop_sound(s.instance);
        return true;
    });
}

void reapply_sound_transforms(UpdateContext& ctx) {
    // The mark has to come before the update. Doing both here makes the change audible at once for
    // sounds that are already playing.
    ctx.root.audio_manager.set_sound_transforms_dirty();
    ctx.root.audio_manager.update_sound_transforms(ctx.audio, ctx.sound_owners());
}

// The external transform given to the playing instances of the Sound's sound.
void give_external_transform(UpdateContext& ctx, const SoundData& d) {
    if (!d.sound || !d.external) return;
    bool any = false;
    // Instances are matched by sound handle, so each playing copy of the sound changes, not just
    // the one started last. The backend is updated once after the loop, and only if something
    // matched.
    for (SoundInstance& s : ctx.root.audio_manager.sounds) {
        if (s.sound != d.sound) continue;
        s.transform = (*d.external)->transform;
        any = true;
    }
    if (any) reapply_sound_transforms(ctx);
}

// The scopes in order of precedence: a loaded sound uses its own transform even when the Sound has
// an owner, and the global one applies only with neither.
enum class SoundScope : uint8_t { External, Owner, Global };

// The scope's transform; none when the owner is missing.
struct ScopedTransform {
    // A working copy of the transform: changing it has no effect until store_scoped writes it
    // back. The owner is set for the Owner scope only.
    SoundScope scope = SoundScope::Global;
    SoundTransform transform{};
    std::optional<DisplayObject> owner;
};

std::optional<ScopedTransform> scoped_transform(Activation& a, UpdateContext& ctx, const SoundData& d) {
    if (d.external) return ScopedTransform{SoundScope::External, (*d.external)->transform, std::nullopt};
    if (d.owner) {
        bool missing = false;
        auto owner = resolve_sound_owner(a, d, missing);
        // A missing owner gives none instead of falling through to the global scope. Otherwise
        // setVolume on a Sound whose clip is gone would change the volume of the whole player.
        if (!owner) return std::nullopt;
        const auto* rare = owner->base().rare_or_null();
        // A clip without a record of rarely used values has never had its transform changed, so it
        // reads as the default.
        return ScopedTransform{SoundScope::Owner, rare ? rare->sound_transform : SoundTransform{}, owner};
    }
    return ScopedTransform{SoundScope::Global, ctx.root.audio_manager.global_transform, std::nullopt};
}

void store_scoped(UpdateContext& ctx, pennon_gc::Mutation& mc, SoundRef self, const ScopedTransform& s) {
    // The scope must come from scoped_transform for the same Sound, because the external record
    // and the owner are dereferenced here without a test.
    switch (s.scope) {
        case SoundScope::External:
            (*self->external).write(mc).transform = s.transform;
            // This reads the transform back from the record, so the write above has to come first.
            give_external_transform(ctx, *self);
            break;
        // The clip keeps a record only once it differs from the default; its sounds take it at once.
        case SoundScope::Owner: pennon_display::set_sound_transform(ctx, *s.owner, s.transform); break;
        case SoundScope::Global: ctx.set_global_sound_transform(s.transform); break;
    }
}

// setVolume's and setPan's level, by AVM1's sound-level rule.
Result<int32_t> sound_level(Activation& a, std::span<const Value> args) {
    // A missing argument counts as 0, so setVolume() silences the scope and setPan() centres it.
    const double n = args.empty() ? 0.0 : PENNON_TRY(args[0].coerce_to_f64(a));
    return pennon_rules::avm1_sound_level(n);
}

Result<Value> snd_get_volume(Activation& a, Object self, std::span<const Value>) {
    const auto d = payload(self);
    auto* ctx = update_of(a);
    if (!d || !ctx) return Value();
    // The volume belongs to the scope, not to this object: two Sounds without owner or loaded file
    // report and change the same global value.
    const auto s = scoped_transform(a, *ctx, **d);
    if (!s) return Value();
    return Value::number(s->transform.volume);
}

Result<Value> snd_get_pan(Activation& a, Object self, std::span<const Value>) {
    const auto d = payload(self);
    auto* ctx = update_of(a);
    if (!d || !ctx) return Value();
    const auto s = scoped_transform(a, *ctx, **d);
    if (!s) return Value();
    const int64_t ll = s->transform.left_to_left, rr = s->transform.right_to_right;
    // The pan is worked back from the two direct channels. After setPan(30) they are 70 and 100,
    // which gives 100 - 70 = 30; after setPan(-30) they are 100 and 70, which gives 70 - 100 =
    // -30. The 64-bit values keep the absolute value of the lowest 32-bit number in range.
    const int64_t pan = ll != 100 ? 100 - std::llabs(ll) : std::llabs(rr) - 100;
    return Value::number(static_cast<double>(pan));
}

Result<Value> snd_get_transform(Activation& a, Object self, std::span<const Value>) {
    const auto d = payload(self);
    auto* ctx = update_of(a);
    if (!d || !ctx) return Value();
    const auto s = scoped_transform(a, *ctx, **d);
    if (!s) return Value();
    std::optional<Value> proto;
    if (a.avm1) proto = Value::object(a.avm1->env_for(a.swf_version()).object_proto);
    const Object out = Object::new_plain(a.gc(), proto);
    const std::pair<const char*, int32_t> parts[] = {{"ll", s->transform.left_to_left},
                                                     {"lr", s->transform.left_to_right},
                                                     {"rr", s->transform.right_to_right},
                                                     {"rl", s->transform.right_to_left}};
    // The script gets a snapshot with plain, enumerable properties. Editing it changes no sound
    // until it is passed to setTransform.
    for (const auto& [n, v] : parts) out.define_value(a.gc(), sound_name(a, n), Value::number(v), 0);
    return Value::object(out);
}

// Changes the transform of the sound's scope and stores it back; nothing is
// stored when `change` fails or the scope's owner is missing.
template <class Change>
Result<Value> change_scoped_transform(Activation& a, SoundRef d, Change&& change) {
    auto* ctx = update_of(a);
    if (!ctx) return Value();
    auto s = scoped_transform(a, *ctx, *d);
    if (!s) return Value();
    // The change works on the copy and may run script code, so a failure halfway leaves the stored
    // transform whole. If setTransform has taken ll and reading rr then throws, the new ll is
    // dropped as well.
    PENNON_TRY_VOID(change(s->transform));
    store_scoped(*ctx, a.gc(), d, *s);
    return Value();
}

Result<Value> snd_set_volume(Activation& a, Object self, std::span<const Value> args) {
    const auto d = payload(self);
    if (!d) return Value();
    // The level is worked out before the scope is looked up, so the argument is coerced, and may
    // raise an error, even when the owner turns out to be missing.
    const int32_t level = PENNON_TRY(sound_level(a, args));
    return change_scoped_transform(a, *d, [&](SoundTransform& t) -> Result<void> {
        t.volume = level;
        return {};
    });
}

Result<Value> snd_set_pan(Activation& a, Object self, std::span<const Value> args) {
    const auto d = payload(self);
    if (!d) return Value();
    const int32_t p = PENNON_TRY(sound_level(a, args));
    return change_scoped_transform(a, *d, [&](SoundTransform& t) -> Result<void> {
        // 100 - p and 100 + p wrap as the 32-bit sums they are.
        const auto wrap = [](int64_t v) { return static_cast<int32_t>(static_cast<uint32_t>(v)); };
        // Panning only lowers the channel on the far side and leaves the other at 100: 30 gives
        // left 70 and right 100, and -30 gives left 100 and right 70.
        t.left_to_left = p >= 0 ? wrap(100 - int64_t{p}) : 100;
        t.right_to_right = p >= 0 ? 100 : wrap(100 + int64_t{p});
        // A pan replaces the whole stereo setting, so any cross-channel mix set through
        // setTransform is lost. The volume is kept.
        t.left_to_right = 0;
        t.right_to_left = 0;
        return {};
    });
}

Result<Value> snd_set_transform(Activation& a, Object self, std::span<const Value> args) {
    const auto d = payload(self);
    if (!d) return Value();
    const Object from = PENNON_TRY(arg(args, 0).coerce_to_object_or_bare(a));
    return change_scoped_transform(a, *d, [&](SoundTransform& t) -> Result<void> {
        // The order of this table is the order in which a script's getters run, and it differs
        // from the order snd_get_transform uses for its output.
        const std::pair<const char*, int32_t SoundTransform::*> parts[] = {{"ll", &SoundTransform::left_to_left},
                                                                           {"rl", &SoundTransform::right_to_left},
                                                                           {"lr", &SoundTransform::left_to_right},
                                                                           {"rr", &SoundTransform::right_to_right}};
        for (const auto& [n, field] : parts) {
            const AvmString key = sound_name(a, n);
            // Only the object's own properties count, and those it lacks keep their current value:
            // an object with just ll set to 50 changes the left channel alone.
            if (!from.has_own_property(a, key)) continue;
            const Value v = PENNON_TRY(from.get(key, a));
            t.*field = PENNON_TRY(v.coerce_to_i32(a));
        }
        return {};
    });
}

Result<Value> snd_attach_sound(Activation& a, Object self, std::span<const Value> args) {
    const auto d = payload(self);
    if (!d) {
        PENNON_WARN(kSoundTarget, "Sound.attachSound: this is not a Sound");
        return Value();
    }
    const AvmString name = PENNON_TRY(arg(args, 0).coerce_to_string(a));
    auto* ctx = update_of(a);
    // The name has been coerced by now, with any side effects. A Sound that has loaded a file
    // ignores attachSound from then on.
    if ((*d)->external || !ctx) return Value();
    bool missing = false;
    const auto clip = sound_movie_clip(a, **d, missing);
    if (missing || !clip) return Value();
    const auto handle = linked_sound(*ctx, *clip, name);
    if (!handle) {
        PENNON_WARN(kSoundTarget, "Sound.attachSound: Sound '{}' not found", text_utf8(name.as_wstr()));
        return Value();
    }
    // This only attaches the sound and resets its position and duration; nothing plays until
    // start().
    set_sound(a, self, *handle);
    return Value();
}

Result<Value> snd_start(Activation& a, Object self, std::span<const Value> args) {
    const auto d = payload(self);
    if (!d) {
        PENNON_WARN(kSoundTarget, "Sound.start: Invalid sound");
        return Value();
    }
    auto* ctx = update_of(a);
    if (!ctx) return Value();
    // Once a file has been loaded the owner no longer matters, neither for refusing the start nor
    // for the transform.
    const bool by_owner = (*d)->owner && !(*d)->external;
    bool missing = false;
    if (by_owner) {
        // Only the missing flag is wanted here: a lost owner ends the call before the arguments
        // are coerced.
        resolve_sound_owner(a, **d, missing);
        if (missing) return Value();
    }
    const bool streaming = (*d)->external && (*(*d)->external)->streaming;
    const double offset = args.empty() ? 0.0 : PENNON_TRY(args[0].coerce_to_f64(a));
    double loops = 1;
    // A streaming sound ignores the loop argument and does not even coerce it, so it plays once.
    if (args.size() >= 2 && !streaming) loops = PENNON_TRY(args[1].coerce_to_f64(a));
    if (!(*d)->sound) {
        PENNON_WARN(kSoundTarget, "Sound.start: No sound is attached");
        return Value();
    }
    uint16_t loop_count = 1;
    // The clamp must precede the cast, because converting an out-of-range double to a 16-bit
    // integer is undefined in C++. So 2.9 gives 2 and 70000 gives 65535, while NaN, 0 and negative
    // numbers all end as 1.
    if (!std::isnan(loops)) loop_count = static_cast<uint16_t>(std::clamp(loops, 0.0, 65535.0));
    if (loop_count == 0) loop_count = 1;
    // A streaming sound has one instance at a time, so a running one is stopped first. Other
    // sounds may overlap when started repeatedly.
    if (streaming && (*d)->instance) ctx->stop_sound(*(*d)->instance);
    std::optional<DisplayObject> owner;
    // The owner is resolved again because coercing the arguments may have run script code that
    // moved or removed the clip; a result from before would be out of date.
    if (by_owner) owner = resolve_sound_owner(a, **d, missing);
    swf::types::SoundInfo info;
    info.event = swf::types::SoundEvent::Start;
    // The offset is in seconds and becomes a position in 44100 Hz samples, so 1.5 gives 66150. The
    // upper bound keeps the cast within 32 bits. Negative offsets and NaN fail the comparison and
    // leave the start point unset.
    if (offset > 0) info.in_sample = static_cast<uint32_t>(std::min(offset * 44100.0, 4294967295.0));
    info.num_loops = loop_count;
    std::optional<SoundTransform> own;
    // Only a loaded sound hands over a transform of its own.
    if ((*d)->external) own = (*(*d)->external)->transform;
    std::optional<pennon_gc::GcErased> owner_erased;
    if (owner) owner_erased = owner->erase();
    const auto started = ctx->root.audio_manager.start_sound(ctx->audio, ctx->sound_owners(), *(*d)->sound, info, own,
                                                             owner_erased, self.ptr().erase());
    // If the sound could not be started, the instance noted earlier stays in place.
    if (started) (*d).write(a.gc()).instance = *started;
    return Value();
}

Result<Value> snd_stop(Activation& a, Object self, std::span<const Value> args) {
    const auto d = payload(self);
    if (!d) {
        PENNON_WARN(kSoundTarget, "Sound.stop: this is not a Sound");
        return Value();
    }
    // This clears the flag in the load record, even without a player or with a name given. The
    // separate streaming flag of the external sound stays set, so a later start() still treats it
    // as streaming.
    if ((*d)->external) (*(*d)->external).write(a.gc()).load.streaming = false;
    auto* ctx = update_of(a);
    if (!args.empty()) {
        const AvmString name = PENNON_TRY(args[0].coerce_to_string(a));
        // A loaded sound ignores stop with a name: no linked sound is looked up and its own
        // playback goes on.
        if ((*d)->external || !ctx) return Value();
        bool missing = false;
        const auto clip = sound_movie_clip(a, **d, missing);
        if (missing || !clip) return Value();
        const auto handle = linked_sound(*ctx, *clip, name);
        if (!handle) {
            PENNON_WARN(kSoundTarget, "Sound.stop: Sound '{}' not found", text_utf8(name.as_wstr()));
            return Value();
        }
        // Every playing instance of the named sound stops, whichever Sound object started it.
        stop_instances_of(*ctx, *handle);
        return Value();
    }
    if (!ctx) return Value();
    // Without a name the reach of stop depends on the Sound: a loaded one stops the instances of
    // its own sound, one with an owner stops the sounds tied to that clip, and one with neither
    // stops everything in the player.
    if ((*d)->external) {
        if ((*d)->sound) stop_instances_of(*ctx, *(*d)->sound);
        (*d).write(a.gc()).instance.reset();
    } else if ((*d)->owner) {
        bool missing = false;
        const auto owner = resolve_sound_owner(a, **d, missing);
        if (!owner) return Value();
        if (auto* owners = ctx->sound_owners())
            ctx->root.audio_manager.stop_sounds_with_display_object(ctx->audio, *owners, owner->erase());
        (*d).write(a.gc()).instance.reset();
    } else {
        // The list and the backend are emptied together; clearing only one would leave entries for
        // silent sounds, or sounds that nothing can address any more.
        ctx->root.audio_manager.sounds.clear();
        ctx->audio.stop_all_sounds();
    }
    return Value();
}

Result<Value> snd_load_sound(Activation& a, Object self, std::span<const Value> args) {
    const auto d = payload(self);
    auto* ctx = update_of(a);
    if (!d || !ctx) return Value();
    // The owner is checked only before the first load. After that the external record exists and
    // the owner is no longer consulted.
    if ((*d)->owner && !(*d)->external) {
        bool missing = false;
        resolve_sound_owner(a, **d, missing);
        if (missing) return Value();
    }
    if (args.empty()) return Value();
    const AvmString url = PENNON_TRY(args[0].coerce_to_string(a));
    const bool is_streaming = args.size() >= 2 && args[1].as_bool(a.swf_version());
    uint32_t load_id = 0;
    if ((*d)->external) {
        if ((*d)->sound) stop_instances_of(*ctx, *(*d)->sound);
        const ExternalSound old = **(*d)->external;
        // The first load gets 0 and each later one the next number. The same number goes into the
        // record and to the loader, which lets a load be matched with the record it belongs to.
        load_id = old.load.load_id + 1;
        // A load still under way is reported to the script as onLoad(false) before it is replaced.
        // If that handler raises an error, the call ends here and the new load does not begin.
        if (old.load.loading) {
            const Value no = Value::boolean(false);
            PENNON_TRY(self.call_method(sound_name(a, "onLoad"), std::span<const Value>(&no, 1), a, CallReason::Call));
        }
    }
    // A new record is made for each load, so volume and pan set on the previous loaded sound do
    // not carry over. From the moment it is stored, the Sound is in the External scope.
    ExternalSound fresh;
    fresh.load = Avm1SoundLoad{load_id, is_streaming, true, std::nullopt};
    fresh.streaming = is_streaming;
    (*d).write(a.gc()).external = pennon_gc::Gc<ExternalSound>::make(a.gc(), fresh);
    // The load starts only once the new record is in place, since load_state() reaches it through
    // this Sound object.
    pennon_loading::start_sound_load_avm1(*ctx, self.ptr().erase(), Request::get(text_utf8(url.as_wstr())), load_id);
    return Value();
}

Result<Value> snd_get_position(Activation& a, Object self, std::span<const Value>) {
    const auto d = payload(self);
    if (!d) {
        PENNON_WARN(kSoundTarget, "Sound.position: this is not a Sound");
        return Value();
    }
    // Without a sound the position is undefined, not 0. Once one is attached it is the figure last
    // given to set_position, starting from 0.
    if (!(*d)->sound) return Value();
    if (!(*d)->external && (*d)->owner) {
        bool missing = false;
        resolve_sound_owner(a, **d, missing);
        if (missing) return Value();
    }
    return Value::number((*d)->position);
}

Result<Value> snd_get_duration(Activation& a, Object self, std::span<const Value>) {
    const auto d = payload(self);
    if (!d) {
        PENNON_WARN(kSoundTarget, "Sound.duration: this is not a Sound");
        return Value();
    }
    if (!(*d)->external && (*d)->owner) {
        bool missing = false;
        resolve_sound_owner(a, **d, missing);
        if (missing) return Value();
    }
    // A finished load's figure replaces the one of the sound before it.
    std::optional<uint32_t> duration = (*d)->duration;
    if ((*d)->external && (*(*d)->external)->load.duration_ms) duration = (*(*d)->external)->load.duration_ms;
    // No figure from either the attached sound or the load gives undefined, so a script can tell
    // an unknown length from a length of 0.
    if (!duration) return Value();
    return Value::number(*duration);
}

Result<Value> snd_get_bytes_loaded(Activation& a, Object self, std::span<const Value>) {
    if (!payload(self)) return Value();
    stub_method(a, "Sound", "getBytesLoaded");
    // Together with getBytesTotal this gives 1 of 1, so a script that compares the two sees a
    // completed load from the start.
    return Value::number(1);
}

Result<Value> snd_get_bytes_total(Activation& a, Object self, std::span<const Value>) {
    if (!payload(self)) return Value();
    stub_method(a, "Sound", "getBytesTotal");
    return Value::number(1);
}

// Backs setDuration and setPosition, which exist for scripts to call but change nothing.
Result<Value> snd_nothing(Activation&, Object, std::span<const Value>) { return Value(); }

Result<Value> snd_constructor(Activation& a, Object self, std::span<const Value> args) {
    SoundData data;
    // Null and undefined both mean no owner. Any other value is turned into a path string, and if
    // that fails the object is left without a payload.
    if (!args.empty() && !args[0].is_nullish()) data.owner = PENNON_TRY(args[0].coerce_to_string(a));
    self.set_native(a.gc(), NativeObject::with_handle(NativeObject::Kind::Sound,
                                                      pennon_gc::Gc<SoundData>::make(a.gc(), std::move(data)).erase()));
    return Value::object(self);
}

}  // namespace

std::optional<pennon_gc::Gc<SoundData>> payload(Object o) {
    if (!o) return std::nullopt;
    const NativeObject& n = o.native();
    // The natives here find their data through this function, and its kind test is what makes the
    // unchecked downcast valid. None means that the object is not a Sound.
    if (n.kind != NativeObject::Kind::Sound || !n.handle) return std::nullopt;
    return n.handle.downcast_unchecked<SoundData>();
}

Avm1SoundLoad* load_state(Object o) {
    const auto d = payload(o);
    // The pointer leads into the current external record. loadSound puts a new record in its
    // place, so the state has to be fetched again for each use and not kept across script calls.
    if (!d || !(*d)->external) return nullptr;
    // The loader writes its state in place, as the load's own record.
    return &const_cast<ExternalSound&>(**(*d)->external).load;
}

void set_sound(Activation& a, Object o, backend::audio::SoundHandle handle) {
    const auto d = payload(o);
    if (!d) return;
    SoundData& w = (*d).write(a.gc());
    w.sound = handle;
    w.position = 0;
    // The old length is dropped before the backend is asked, so a sound of unknown length does not
    // inherit the one before it.
    w.duration.reset();
    if (auto* ctx = update_of(a))
        if (const auto ms = ctx->audio.get_sound_duration(handle)) w.duration = pennon_loading::sound_duration_ms(*ms);
    const AvmString position = sound_name(a, "position"), duration = sound_name(a, "duration");
    // The two properties are added when the first sound arrives, so a new Sound lacks them. Later
    // sounds find them present and stop here.
    if (o.has_property(a, position) && o.has_property(a, duration)) return;
    // The getters should inherit from the prototype of this movie version's Function. If a step of
    // the lookup fails they are built without a prototype.
    std::optional<Value> fn_proto;
    if (auto g = a.host().global_object(a.swf_version())) {
        if (auto f = g->get_data(WStr::from_latin1("Function"), a.swf_version()); f && f->is_object())
            if (auto p = f->get_object().get_data(WStr::from_latin1("prototype"), a.swf_version()); p && p->is_object())
                fn_proto = *p;
    }
    auto getter = [&](NativeFunction f) {
        return FunctionObject::build(a.gc(), FunctionData::of_native(f), fn_proto, std::nullopt);
    };
    constexpr uint16_t hidden = attr::DONT_ENUM | attr::DONT_DELETE;
    // The getters are the same natives that back getPosition and getDuration, so property and
    // method agree. No setter is given.
    o.add_property(a.gc(), position, getter(snd_get_position), std::nullopt, hidden);
    o.add_property(a.gc(), duration, getter(snd_get_duration), std::nullopt, hidden);
}

// Equal to a script calling start() with no arguments: from the beginning and played once.
Result<Value> start(Activation& a, Object o) { return snd_start(a, o, {}); }

// Takes only the mutation context, so the position can be updated when no script is running. An
// object that is not a Sound is ignored.
void set_position(pennon_gc::Mutation& mc, Object o, uint32_t ms) {
    if (const auto d = payload(o)) (*d).write(mc).position = ms;
}

namespace {

constexpr uint16_t kMethod = attr::DONT_ENUM | attr::DONT_DELETE | attr::READ_ONLY;
// For the members that only movies of version 6 and later can see.
constexpr uint16_t kMethod6 = kMethod | attr::VERSION_6;

constexpr Member kMembers[] = {
    method("getPan", snd_get_pan, kMethod),
    method("getTransform", snd_get_transform, kMethod),
    method("getVolume", snd_get_volume, kMethod),
    method("setPan", snd_set_pan, kMethod),
    method("setTransform", snd_set_transform, kMethod),
    method("setVolume", snd_set_volume, kMethod),
    method("stop", snd_stop, kMethod),
    method("attachSound", snd_attach_sound, kMethod),
    method("start", snd_start, kMethod),
    method("getDuration", snd_get_duration, kMethod6),
    method("setDuration", snd_nothing, kMethod6),
    method("getPosition", snd_get_position, kMethod6),
    method("setPosition", snd_nothing, kMethod6),
    method("loadSound", snd_load_sound, kMethod6),
    method("getBytesLoaded", snd_get_bytes_loaded, kMethod6),
    method("getBytesTotal", snd_get_bytes_total, kMethod6),
};

}  // namespace

// Calling and constructing share one native, so calling Sound on an existing object, as a subclass
// does through super(), gives that object a payload too.
constexpr ClassBinding binding{
    .name = "Sound", .call = snd_constructor, .construct = snd_constructor, .prototype = kMembers};

}  // namespace pennon_core::avm1::globals::sound
