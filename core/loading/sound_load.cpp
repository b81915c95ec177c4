/*
 * Turns a fetched MP3 body into a registered sound and tells the script how it went, by one route
 * for each script machine. The public functions stash the Sound as a root and wrap a coroutine in
 * counted_load; the coroutine waits for the bytes first, then locks the player's mutex and works
 * inside player_update on the object it gets back from the root. The ActionScript 1/2 route ends
 * in load_sound_avm1_data, shared by the spawned future and the immediate local-file path, where
 * load_id tells a current load from a replaced one. The ActionScript 3 route has no such id and
 * asks whether the Sound is already loaded.
 */
#include "core/loading/sound_load.hpp"
#include "core/loading/loads_in_flight.hpp"

#include <cmath>
#include <mutex>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "base/quoted.hpp"
#include "core/audio/backend.hpp"
#include "core/audio/id3.hpp"
#include "core/fetch/policy_files.hpp"
#include "core/loading/load_roots.hpp"
#include "core/loading/movie_handoff.hpp"
#include "core/loading/movie_load.hpp"
#include "core/player/player.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"

namespace pennon_loading {

using pennon_core::LoadError;
using pennon_core::LoadResult;
using pennon_core::ScriptEvent;
using pennon_core::ScriptValue;
using pennon_core::UpdateContext;
using pennon_core::backend::audio::Id3Frame;

namespace {

constexpr const char* kSoundLoadTarget = "pennon_core::loader";

// Gives the readable name that fill_avm1_id3 sets beside a frame's own id. Null means no second
// name: the frame then appears under its id alone.
const char* alias_of(std::string_view id) {
    if (id == "COMM") return "comment";
    if (id == "TALB") return "album";
    if (id == "TCON") return "genre";
    if (id == "TIT2") return "songname";
    if (id == "TPE1") return "artist";
    if (id == "TRCK") return "track";
    if (id == "TYER") return "year";
    return nullptr;
}

// The id3 object of an ActionScript 1/2 Sound; false when an assignment threw.
bool fill_avm1_id3(UpdateContext& ctx, pennon_gc::GcErased sound, const pennon_core::backend::audio::Id3Tag& tag) {
    auto id3 = ctx.avm1.new_object(ctx, false);
    // Without an object nothing threw either, so the load still counts as good; id3 and onID3 are
    // skipped.
    if (!id3) return true;
    for (const auto& frame : tag.frames) {
        const char* alias = alias_of(frame.id);
        if (frame.kind == Id3Frame::Kind::Text) {
            // A failed assignment leaves at once. The object is attached to the Sound only after
            // the loop, so a half-filled one never gets there.
            if (alias && !ctx.avm1.set_property(ctx, *id3, alias, frame.text)) return false;
            if (!ctx.avm1.set_property(ctx, *id3, frame.id, frame.text)) return false;
        } else if (frame.kind == Id3Frame::Kind::Comment) {
            // Comments with one id gather in a list. The first finds nothing under COMM, so a list
            // is made, its text stored at "0" and length set to 1; the second finds that list,
            // reads length 1, stores at "1" and sets length to 2.
            auto held = ctx.avm1.get_property(ctx, *id3, frame.id);
            std::optional<pennon_gc::GcErased> list;
            if (held && std::holds_alternative<pennon_gc::GcErased>(*held)) list = std::get<pennon_gc::GcErased>(*held);
            else list = ctx.avm1.new_object(ctx, true);
            if (!list) continue;
            // Only a list made just now has to be stored; one that was found already hangs on id3.
            if (!held || !std::holds_alternative<pennon_gc::GcErased>(*held))
                if (!ctx.avm1.set_property(ctx, *id3, frame.id, *list)) return false;
            const auto length_value = ctx.avm1.get_property(ctx, *list, "length");
            const double length =
                length_value && std::holds_alternative<double>(*length_value) ? std::get<double>(*length_value) : 0.0;
            // Through an integer, because std::to_string of a double would make the key "1.000000"
            // instead of "1".
            const std::string index = std::to_string(static_cast<long long>(length));
            if (!ctx.avm1.set_property(ctx, *list, index, frame.text)) return false;
            if (!ctx.avm1.set_property(ctx, *list, "length", length + 1)) return false;
            // The alias holds plain text, so with several comments it ends up with the last one,
            // while COMM keeps the list of them.
            if (alias && !ctx.avm1.set_property(ctx, *id3, alias, frame.text)) return false;
        }
    }
    // A Sound that already answers to id3 keeps what it has and the new object is dropped; onID3
    // is called in both cases.
    if (!ctx.avm1.has_property(ctx, sound, "id3")) {
        if (!ctx.avm1.set_property(ctx, sound, "id3", *id3)) return false;
        ctx.avm1.set_property_flags(ctx, sound, "id3", 7);
    }
    const ScriptValue yes = true;
    (void)ctx.avm1.call_method(ctx, sound, "onID3", std::span<const ScriptValue>(&yes, 1));
    // The outcome of onID3 is ignored, so a handler that throws does not turn the load into a
    // failed one.
    return true;
}

// Takes a fetch already under way, so that start_sound_load_avm1 can hand over one it has polled.
// The Sound crosses the wait as a root and is looked up again inside the update.
pennon::Future<LoadResult> avm1_future(std::shared_ptr<pennon_core::SharedPlayer> shared, ObjectRoot root,
                                       pennon::Future<FullResult> fetching, std::uint32_t load_id) {
    FullResult full = co_await fetching;
    // Locked only after the wait: held across co_await, the mutex would shut everyone else out of
    // the player until the bytes are in.
    std::lock_guard lock(shared->mutex);
    LoadResult result;
    player_update(*shared->player, [&](UpdateContext& ctx) {
        result = load_sound_avm1_data(ctx, fetch_object(ctx, root), full, load_id);
    });
    co_return result;
}

pennon::Future<LoadResult> avm1_fetch_future(std::shared_ptr<pennon_core::SharedPlayer> shared, ObjectRoot root,
                                             pennon_core::Request request, std::uint32_t load_id) {
    pennon::Future<FullResult> fetching = fetch_whole(*shared, std::move(request), pennon_core::FetchKind::Other);
    pennon::Future<LoadResult> applying = avm1_future(shared, std::move(root), std::move(fetching), load_id);
    co_return co_await applying;
}

// Sends an event that carries nothing but its type. The dispatch's result is dropped, so the
// caller's next steps follow whatever a listener did.
void send_plain(UpdateContext& ctx, pennon_gc::GcErased sound, std::string_view type) {
    ScriptEvent e;
    e.family = ScriptEvent::Family::Plain;
    e.type = type;
    (void)ctx.avm2.dispatch_event(ctx, sound, sound, e);
}

pennon::Future<LoadResult> avm2_future(std::shared_ptr<pennon_core::SharedPlayer> shared, ObjectRoot root,
                                       pennon_core::Request request) {
    // Copied before the request is moved into the fetch; the policy lookup and the warning below
    // still need it.
    const std::string url = request.url;
    pennon::Future<FullResult> fetching = fetch_whole(*shared, std::move(request), pennon_core::FetchKind::Other);
    FullResult full = co_await fetching;
    // A sound whose load asked for its origin's policy file plays once the
    // answer is in, so that whether the movie may read its samples is known.
    pennon_core::PolicyAnswer answer;
    {
        // This lock ends with the block, before the wait for the policy answer, and the mutex is
        // taken anew afterwards. A URL that doesn't resolve leaves the entry empty, and nothing is
        // waited for.
        std::lock_guard lock(shared->mutex);
        if (const auto resolved = shared->player->navigator().resolve_url(url))
            answer.entry = pennon_core::pixel_policy_entry(*shared->player, resolved->href());
    }
    // Only the waiting matters here: the answer's value is dropped, and the sound goes on whatever
    // it says.
    if (answer.entry) (void)co_await answer;
    std::lock_guard lock(shared->mutex);
    // Starts as success, and only bytes that the backend refuses change it. A failed fetch is
    // logged and sent to the script as ioError, yet the future itself ends without an error.
    LoadResult result;
    player_update(*shared->player, [&](UpdateContext& ctx) {
        ctx.avm2.set_up_globals(ctx);
        const auto sound = fetch_object(ctx, root);
        // The sound came another way meanwhile (loadCompressedDataFromByteArray):
        // the Sound keeps that one.
        if (ctx.avm2.sound_is_loaded(ctx, sound)) {
            // Tested before the fetch's outcome, so a failed fetch also ends here, with this
            // warning and no ioError.
            PENNON_WARN(kSoundLoadTarget, "Sound load of {} ended after the Sound was loaded: its sound is dropped",
                        pennon::debug_quoted(url_for_log(url)));
            return;
        }
        if (!full) {
            PENNON_ERROR(kSoundLoadTarget, "Error during AVM2 sound load of {}: {}",
                         pennon::debug_quoted(url_for_log(full.error().url)), full.error().error.display());
            ScriptEvent io;
            io.family = ScriptEvent::Family::IoError;
            io.type = "ioError";
            io.text = "Error #2032: Stream Error";
            // The number also stands in the text above; the two have to change together.
            io.error_id = 2032;
            (void)ctx.avm2.dispatch_event(ctx, sound, sound, io);
            return;
        }
        auto handle = ctx.audio.register_mp3(full->body);
        if (!handle) {
            // The script hears no event in this case: the load ends before open, and the error
            // goes to whoever runs the future.
            result = std::unexpected(LoadError(LoadError::Kind::InvalidSound, {}));
            return;
        }
        // Attached before the first event, so that a listener to open already finds the sound in
        // place.
        ctx.avm2.set_sound(ctx, sound, *handle);
        send_plain(ctx, sound, "open");
        ScriptEvent progress;
        progress.family = ScriptEvent::Family::Progress;
        progress.type = "progress";
        // The body is whole by now, so a single progress event reports everything: 48000 bytes
        // give 48000 of 48000.
        progress.bytes_loaded = progress.bytes_total = static_cast<double>(full->body.size());
        (void)ctx.avm2.dispatch_event(ctx, sound, sound, progress);
        // A file without a tag still gets its empty ID3 information.
        const auto tag = pennon_core::backend::audio::read_id3(full->body);
        // A failure here is only logged; complete still follows.
        if (auto made = ctx.avm2.set_sound_id3(ctx, sound, tag ? *tag : pennon_core::backend::audio::Id3Tag{}); !made)
            PENNON_ERROR(kSoundLoadTarget, "Sound's ID3 tag not read: {}", made.error().message);
        send_plain(ctx, sound, "complete");
    });
    co_return result;
}

}  // namespace

std::uint32_t sound_duration_ms(double ms) {
    // Written as a negation so that NaN, which compares false with everything, gives 0 just as
    // zero and negative values do.
    if (!(ms > 0)) return 0;
    const double r = std::round(ms);
    // Compared as a double before the cast, since casting a value outside the target's range is
    // undefined. 2.5 gives 3, 0.4 gives 0 and 5e9 gives 4294967295.
    return r >= 4294967295.0 ? 4294967295u : static_cast<std::uint32_t>(r);
}

// Needs a Sound whose load state is set up, and panics without one. Failed fetches and refused
// bytes reach the script as onLoad(false) and still return success; an error comes back only when
// a streaming sound cannot be started.
LoadResult load_sound_avm1_data(UpdateContext& ctx, pennon_gc::GcErased sound, const FullResult& result,
                                std::uint32_t load_id) {
    auto* state = ctx.avm1.sound_load(ctx, sound);
    if (!state) pennon::panic("Loaded sound should have external sound data");
    // A newer loadSound replaced this one.
    if (state->load_id != load_id) return {};
    bool succeeded = false;
    if (result) {
        if (auto handle = ctx.audio.register_mp3(result->body)) {
            ctx.avm1.set_sound(ctx, sound, *handle);
            // Reset before any script can run, so an onID3 handler reads 0 and not the previous
            // sound's duration.
            state->duration_ms = 0;
            bool assigned = true;
            // Without a tag there is no id3 object and no onID3, and the load can still succeed.
            if (auto tag = pennon_core::backend::audio::read_id3(result->body))
                assigned = fill_avm1_id3(ctx, sound, *tag);
            // The script may have replaced the state while it ran.
            state = ctx.avm1.sound_load(ctx, sound);
            if (!state) pennon::panic("Loaded sound should have external sound data");
            // If an assignment threw, the sound stays attached with duration 0 and onLoad hears
            // false.
            if (assigned) {
                const auto ms = ctx.audio.get_sound_duration(*handle);
                // A length the backend cannot tell is stored as none, and the load succeeds all
                // the same.
                state->duration_ms = ms ? std::optional(sound_duration_ms(*ms)) : std::nullopt;
                succeeded = true;
            }
        }
    }
    // Everything needed from the state is written or copied before onLoad, whose script may
    // replace it; the pointer must not be used after that call.
    state->loading = false;
    const bool streaming = state->streaming;
    const ScriptValue ok = succeeded;
    (void)ctx.avm1.call_method(ctx, sound, "onLoad", std::span<const ScriptValue>(&ok, 1));
    // Depends on streaming alone, not on success, and comes after onLoad has returned.
    if (streaming) {
        if (auto started = ctx.avm1.start_sound(ctx, sound); !started)
            return std::unexpected(LoadError(LoadError::Kind::Avm1Error, started.error().message));
    }
    return {};
}

pennon::Future<LoadResult> load_sound_avm1(UpdateContext& ctx, pennon_gc::GcErased sound, pennon_core::Request request,
                                           std::uint32_t load_id) {
    // ctx is used only during this call. The coroutine gets the shared player and a root instead,
    // as it can go on after the caller's update has ended.
    return counted_load(ctx,
                        avm1_fetch_future(ctx.player_handle(), stash_object(ctx, sound), std::move(request), load_id));
}

void start_sound_load_avm1(UpdateContext& ctx, pennon_gc::GcErased sound, pennon_core::Request request,
                           std::uint32_t load_id) {
    // Resolved only to learn the scheme; the request keeps its URL as given. One that doesn't
    // resolve takes the spawned path.
    auto resolved = ctx.navigator.resolve_url(request.url);
    if (!resolved || resolved->scheme() != "file") {
        ctx.navigator.spawn_future(load_sound_avm1(ctx, sound, std::move(request), load_id));
        return;
    }
    auto fetching = wait_for_full_response(ctx.navigator.fetch(std::move(request)));
    // A single poll with an empty waker just asks whether the answer is there. If not, the same
    // future goes to avm1_future below, which awaits it with a real waker.
    auto first = fetching.poll(pennon::Waker{});
    if (first.is_ready()) {
        const FullResult full = first.take();
        // Runs in the caller's own update, without taking the mutex. No future carries the error
        // away, so it is logged here.
        if (auto applied = load_sound_avm1_data(ctx, sound, full, load_id); !applied)
            PENNON_ERROR(kSoundLoadTarget, "Error during AVM1 sound load: {}", applied.error().display());
        return;
    }
    // Waiting here could hang the player: the file's reading may need this thread.
    ctx.navigator.spawn_future(
        counted_load(ctx, avm1_future(ctx.player_handle(), stash_object(ctx, sound), std::move(fetching), load_id)));
}

pennon::Future<LoadResult> load_sound_avm2(UpdateContext& ctx, pennon_gc::GcErased sound,
                                           pennon_core::Request request) {
    return counted_load(ctx, avm2_future(ctx.player_handle(), stash_object(ctx, sound), std::move(request)));
}

}  // namespace pennon_loading
