/*
 * Carries a URLLoader load from request to script events. load_data_into_url_loader stashes the
 * loader and starts url_loader_future, which fetches the whole body without holding the player's
 * lock. It then takes the lock for one update in which send_events stores the result through
 * set_url_loader_data and runs the listeners. Garbage collection follows a poll later, under a
 * lock of its own.
 */
#include "core/loading/url_loader.hpp"
#include "core/loading/loads_in_flight.hpp"

#include <mutex>
#include <utility>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "base/quoted.hpp"
#include "core/loading/load_roots.hpp"
#include "core/loading/loaded_text.hpp"
#include "core/loading/movie_handoff.hpp"
#include "core/loading/movie_load.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"

namespace pennon_loading {

using pennon_core::LoadError;
using pennon_core::LoadResult;
using pennon_core::ScriptEvent;
using pennon_core::ScriptValue;
using pennon_core::UpdateContext;

namespace {

void send(UpdateContext& ctx, pennon_gc::GcErased loader, const ScriptEvent& e) {
    // A loader is no display object, so only its own listeners hear it: with
    // none of the type (most loads listen to complete alone) the event isn't
    // made at all.
    if (!ctx.avm2.has_listener(loader, e.type)) return;
    // What listeners do does not change the sequence.
    (void)ctx.avm2.dispatch_event(ctx, loader, loader, e);
}
void send_plain(UpdateContext& ctx, pennon_gc::GcErased loader, std::string_view type) {
    ScriptEvent e;
    e.family = ScriptEvent::Family::Plain;
    e.type = type;
    send(ctx, loader, e);
}
void send_http_status(UpdateContext& ctx, pennon_gc::GcErased loader, std::uint16_t status, bool redirected) {
    ScriptEvent e;
    e.family = ScriptEvent::Family::HttpStatus;
    e.type = "httpStatus";
    e.status = status;
    e.redirected = redirected;
    send(ctx, loader, e);
}

// The order is visible to scripts. On success, open listeners still see the old data, because the
// body is stored after that event, and progress, httpStatus and complete listeners see the new. A
// security violation sends securityError alone; any other failure sends httpStatus, then ioError.
// Neither failure sends open or complete.
void send_events(UpdateContext& ctx, const ObjectRoot& root, FullResult& full) {
    const auto loader = fetch_object(ctx, root);
    ctx.avm2.set_up_globals(ctx);
    if (full) {
        send_plain(ctx, loader, "open");
        // Taken before the body is moved away on the next line.
        const double size = static_cast<double>(full->body.size());
        set_url_loader_data(ctx, loader, std::move(full->body));
        ScriptEvent progress;
        progress.family = ScriptEvent::Family::Progress;
        progress.type = "progress";
        // The body is already whole, so a single event reports loaded equal to total.
        progress.bytes_loaded = progress.bytes_total = size;
        send(ctx, loader, progress);
        send_http_status(ctx, loader, full->status, full->redirected);
        send_plain(ctx, loader, "complete");
        return;
    }
    const auto& error = full.error();
    PENNON_ERROR("pennon_core::loader", "Error during URLLoader load of {}: {}",
                 pennon::debug_quoted(url_for_log(error.url)), error.error.display());
    // The empty body resets both byte counts before the error listeners run. What happens to the
    // data slot depends on the format: "variables", for one, leaves it alone.
    set_url_loader_data(ctx, loader, {});
    if (error.error.kind() == LoadError::Kind::SecurityViolation) {
        ScriptEvent refused;
        refused.family = ScriptEvent::Family::SecurityError;
        refused.type = "securityError";
        refused.text = "Error #2048: " + error.error.display();
        refused.error_id = 2048;
        send(ctx, loader, refused);
        return;
    }
    const auto http = error.error.http();
    send_http_status(ctx, loader, http.status, http.redirected);
    ScriptEvent io;
    io.family = ScriptEvent::Family::IoError;
    io.type = "ioError";
    io.text = "Error #2032: Stream Error";
    io.error_id = 2032;
    send(ctx, loader, io);
}

// Ready at its second poll, which it asks for at its first: what was woken
// or spawned meanwhile is polled before.
struct NextPoll {
    bool asked = false;
    pennon::Poll<void> poll(const pennon::Waker& waker) {
        // exchange returns the old value: false on the first poll, which wakes and stays pending,
        // and true on the second. Without the wake this future would ask for no second poll.
        if (std::exchange(asked, true)) return pennon::Poll<void>::ready();
        waker.wake();
        return pennon::pending;
    }
};

// The parameters are values because they live on in the coroutine across its suspensions. No
// UpdateContext is carried along; a fresh one comes with the update below.
pennon::Future<LoadResult> url_loader_future(std::shared_ptr<pennon_core::SharedPlayer> shared, ObjectRoot root,
                                             pennon_core::Request request, pennon_core::Requester who) {
    pennon::Future<FullResult> fetching =
        fetch_data_whole(shared, std::move(request), pennon_core::FetchKind::UrlLoaderData, who);
    FullResult full = co_await fetching;
    {
        // The lock ends with this block, before the next co_await: a coroutine suspended with it
        // held would keep everyone else from the player.
        std::lock_guard lock(shared->mutex);
        player_update_uncollected(*shared->player, [&](UpdateContext& ctx) { send_events(ctx, root, full); });
    }
    // The collector's step waits for the next poll: a load the events started
    // (a string of loads, each from the last one's complete) goes out first.
    NextPoll after_what_they_started;
    co_await after_what_they_started;
    std::lock_guard lock(shared->mutex);
    shared->player->collect_garbage();
    // A failed fetch ends with this same result, since the script has already been told through
    // the events.
    co_return LoadResult{};
}

}  // namespace

void set_url_loader_data(UpdateContext& ctx, pennon_gc::GcErased loader, pennon_core::Body body) {
    // The machine stores an integer when the number fits one.
    const double n = static_cast<double>(body.size());
    // The counts are written before the format is looked at, so they change even where the data
    // slot does not.
    ctx.avm2.set_slot(ctx, loader, kUrlLoaderBytesLoadedSlot, n);
    ctx.avm2.set_slot(ctx, loader, kUrlLoaderBytesTotalSlot, n);
    const auto format_value = ctx.avm2.get_slot(ctx, loader, kUrlLoaderFormatSlot);
    // Points into format_value, which has to stay alive while the format is compared. An absent
    // slot or a value that is no string is fatal.
    const auto* format = format_value ? std::get_if<std::string>(&*format_value) : nullptr;
    if (!format) pennon::panic("The dataFormat field is typed String");
    if (*format == "binary") {
        // If no byte array can be made, the data slot keeps its earlier value.
        if (auto bytes = ctx.avm2.make_byte_array(ctx, std::move(body)))
            ctx.avm2.set_slot(ctx, loader, kUrlLoaderDataSlot, *bytes);
        return;
    }
    if (*format == "variables") {
        // No URLVariables object is made for an empty body, and the data slot stays as it was.
        if (body.empty()) return;
        const ScriptValue text = strip_bom(body);
        auto made = ctx.avm2.construct(ctx, "flash.net.URLVariables", std::span<const ScriptValue>(&text, 1));
        // Malformed variables throw; `data` keeps what it had.
        if (made && *made) ctx.avm2.set_slot(ctx, loader, kUrlLoaderDataSlot, **made);
        return;
    }
    // An unknown format is only logged and then treated as text.
    if (*format != "text") PENNON_WARN("pennon_core::loader", "Invalid URLLoaderDataFormat: {}", *format);
    ctx.avm2.set_slot(ctx, loader, kUrlLoaderDataSlot, strip_bom(body));
}

pennon::Future<LoadResult> load_data_into_url_loader(UpdateContext& ctx, pennon_gc::GcErased loader,
                                                     pennon_core::Request request) {
    // The load outlives this call, so the loader goes in as a stashed root, which send_events
    // turns back into the object.
    return counted_load(ctx, url_loader_future(ctx.player_handle(), stash_object(ctx, loader), std::move(request),
                                               pennon_core::requester_of(ctx)));
}

}  // namespace pennon_loading
