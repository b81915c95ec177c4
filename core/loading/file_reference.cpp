/*
 * Carries file dialogs, downloads and uploads from a pending future to the events a script hears.
 * The public functions root the target object and start a coroutine, which awaits without the
 * player's lock, then locks and reports inside one player update. The three select functions and
 * the save share run_file_dialog and differ in their handler, while download and upload have
 * coroutines of their own because they also wait for a fetch. ActionScript 1/2 targets hear
 * broadcasts through Broadcaster, where an error ends the sequence and becomes the load's result.
 * ActionScript 3 targets get dispatched events whose outcome is dropped.
 */
#include "core/loading/file_reference.hpp"

#include <functional>
#include <mutex>
#include <type_traits>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "base/quoted.hpp"
#include "core/backend/ui.hpp"
#include "core/loading/load_roots.hpp"
#include "core/loading/loaded_text.hpp"
#include "core/loading/movie_handoff.hpp"
#include "core/loading/movie_load.hpp"
#include "core/loading/upload_form.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/script_seams.hpp"

namespace pennon_loading {

using pennon_core::FileDialogResult;
using pennon_core::FileDialogSelection;
using pennon_core::LoadError;
using pennon_core::LoadResult;
using pennon_core::MultiFileDialogResult;
using pennon_core::ScriptEvent;
using pennon_core::ScriptValue;
using pennon_core::UpdateContext;
using Shared = std::shared_ptr<pennon_core::SharedPlayer>;
using Selection = std::unique_ptr<FileDialogSelection>;

namespace {

constexpr const char* kFileReferenceTarget = "pennon_core::loader";

// Keeps the script error's message alone.
LoadError avm1_error(const pennon_core::ScriptError& e) { return LoadError(LoadError::Kind::Avm1Error, e.message); }

// Broadcasts to the target's listeners with the target first; an error stops
// the sequence that called it.
struct Broadcaster {
    // Both belong to the running update, so a Broadcaster must not outlive the player_update call
    // it is made in.
    UpdateContext& ctx;
    pennon_gc::GcErased target;
    // Once set it stays set: later sends do nothing and return false, and result() reports this
    // first error.
    std::optional<LoadError> failed;
    // True only when this broadcast and those before it went through, which lets callers chain
    // sends with && and stop at the first failure.
    bool send(std::string_view event, std::vector<ScriptValue> extra = {}) {
        if (failed) return false;
        // send("onProgress", {n, n}) reaches the listeners as (target, n, n).
        extra.insert(extra.begin(), ScriptValue(target));
        if (auto sent = ctx.avm1.broadcast(ctx, target, event, extra); !sent) failed = avm1_error(sent.error());
        return !failed;
    }
    LoadResult result() const {
        if (failed) return std::unexpected(*failed);
        return {};
    }
};

// Panics when the target doesn't accept a selection, so callers must pass a FileReference. The
// multi-file handler calls init_from_file_selection itself because there a refusal only skips an
// element.
void fill_avm1(UpdateContext& ctx, pennon_gc::GcErased target, const FileDialogSelection& selection) {
    if (!ctx.avm1.init_from_file_selection(ctx, target, selection)) pennon::panic("NativeObject must be FileReference");
}

// The outcome is ignored, so unlike a Broadcaster sequence the events after this one are still
// sent.
void send_as3(UpdateContext& ctx, pennon_gc::GcErased target, ScriptEvent e) {
    (void)ctx.avm2.dispatch_event(ctx, target, target, e);
}
void send_as3(UpdateContext& ctx, pennon_gc::GcErased target, std::string_view type) {
    ScriptEvent e;
    e.family = ScriptEvent::Family::Plain;
    e.type = type;
    send_as3(ctx, target, e);
}

// Awaits the dialog without the lock, closes it, and runs `handle` once
// inside an update with the target back from its root. The handler is a
// std::function: a coroutine frame holding a lambda's own type has no linkage.
template <class Outcome>
pennon::Future<LoadResult> run_file_dialog(
    Shared shared, ObjectRoot root, pennon::Future<Outcome> dialog,
    std::type_identity_t<std::function<LoadResult(UpdateContext&, pennon_gc::GcErased, Outcome)>> handle) {
    // Held in an optional so that the finished future can be destroyed before the lock is taken,
    // not at the end of the coroutine. type_identity_t on `handle` leaves Outcome to be deduced
    // from `dialog` alone; a lambda would not match std::function in deduction.
    std::optional<pennon::Future<Outcome>> waiting(std::move(dialog));
    Outcome outcome = co_await *waiting;
    waiting.reset();
    std::lock_guard lock(shared->mutex);
    // Done for errors and cancels too, and before `handle`, so scripts hear their events with the
    // dialog already closed.
    shared->player->ui().close_file_dialog();
    // Declared outside the update because the handler's answer has to leave the lambda.
    LoadResult result;
    player_update(*shared->player,
                  [&](UpdateContext& ctx) { result = handle(ctx, fetch_object(ctx, root), std::move(outcome)); });
    co_return result;
}

using SingleOutcome = std::expected<FileDialogResult, LoadError>;
using MultiOutcome = std::expected<MultiFileDialogResult, LoadError>;

}  // namespace

// The outcome has three layers: an error, then an empty value for a cancel, then the owned
// selection, hence the three stars when it is read.
FileFuture select_file_dialog_avm1(UpdateContext& ctx, pennon_gc::GcErased target,
                                   pennon_core::FileDialogFuture dialog) {
    return run_file_dialog(ctx.player_handle(), stash_object(ctx, target), std::move(dialog),
                           [](UpdateContext& ctx, pennon_gc::GcErased target, SingleOutcome outcome) -> LoadResult {
                               // A dialog error is only logged: no event goes out, not even
                               // onCancel, and the load counts as done.
                               if (!outcome) {
                                   PENNON_WARN(kFileReferenceTarget, "Error on file dialog: {}",
                                               outcome.error().display());
                                   return {};
                               }
                               Broadcaster b{ctx, target, std::nullopt};
                               if (*outcome) {
                                   // Filled before the broadcast, so that onSelect listeners
                                   // already see the chosen file on the target.
                                   fill_avm1(ctx, target, ***outcome);
                                   b.send("onSelect");
                               } else {
                                   b.send("onCancel");
                               }
                               return b.result();
                           });
}

// Builds one new FileReference for each chosen file and hangs the list on the target. The target
// itself isn't filled with a selection, as it is in the single-file dialog.
FileFuture select_multi_file_dialog_avm1(UpdateContext& ctx, pennon_gc::GcErased target,
                                         pennon_core::MultiFileDialogFuture dialog) {
    return run_file_dialog(
        ctx.player_handle(), stash_object(ctx, target), std::move(dialog),
        [](UpdateContext& ctx, pennon_gc::GcErased target, MultiOutcome outcome) -> LoadResult {
            if (!outcome) {
                PENNON_WARN(kFileReferenceTarget, "Error on file dialog: {}", outcome.error().display());
                return {};
            }
            Broadcaster b{ctx, target, std::nullopt};
            if (!*outcome) {
                b.send("onCancel");
                return b.result();
            }
            auto list = ctx.avm1.new_object(ctx, true);
            // Counts the elements added, not the selections seen, and is the next index too. With
            // three selections of which the second is refused, the others land at 0 and 1 and the
            // length ends at 2, with no gap. It is a double because it is also stored as a script
            // number.
            double length = 0;
            for (const auto& selection : **outcome) {
                auto made = ctx.avm1.construct(ctx, "flash.net.FileReference", {});
                // Skips this file alone when the constructor fails, gives nothing or gives a value
                // that is no object; the std::get below relies on the last test.
                if (!made || !*made || !std::holds_alternative<pennon_gc::GcErased>(**made)) continue;
                const auto reference = std::get<pennon_gc::GcErased>(**made);
                // Anything but a FileReference adds no element.
                if (!ctx.avm1.init_from_file_selection(ctx, reference, *selection)) continue;
                if (list) {
                    (void)ctx.avm1.set_property(ctx, *list, std::to_string(static_cast<long long>(length)), reference);
                    length += 1;
                    (void)ctx.avm1.set_property(ctx, *list, "length", length);
                }
            }
            // The list must be on the target before onSelect goes out, since that is when
            // listeners look for it. Without a list object, onSelect is still sent and fileList is
            // left as it was.
            if (list) {
                ctx.avm1.define_value(ctx, target, "fileList", *list);
                ctx.avm1.set_property_flags(ctx, target, "fileList", 7);
            }
            b.send("onSelect");
            return b.result();
        });
}

// Same course as the single-file dialog for ActionScript 1/2, but the selection's ownership moves
// into the target, and a failing listener doesn't turn into a load error.
FileFuture select_file_dialog_avm2(UpdateContext& ctx, pennon_gc::GcErased target,
                                   pennon_core::FileDialogFuture dialog) {
    return run_file_dialog(ctx.player_handle(), stash_object(ctx, target), std::move(dialog),
                           [](UpdateContext& ctx, pennon_gc::GcErased target, SingleOutcome outcome) -> LoadResult {
                               if (!outcome) {
                                   PENNON_WARN(kFileReferenceTarget, "Error on file dialog: {}",
                                               outcome.error().display());
                                   return {};
                               }
                               if (*outcome) {
                                   // `outcome` gives up its selection here and must not be read
                                   // for it afterwards.
                                   ctx.avm2.set_file_selection(ctx, target, std::move(**outcome));
                                   send_as3(ctx, target, "select");
                               } else {
                                   send_as3(ctx, target, "cancel");
                               }
                               return {};
                           });
}

// `bytes` moves into the handler, since the dialog ends long after the caller's own buffer may be
// gone. The handler is stored in a std::function, so whatever it captures must be copyable.
FileFuture save_file_dialog(UpdateContext& ctx, pennon_gc::GcErased target, pennon_core::FileDialogFuture dialog,
                            std::vector<std::uint8_t> bytes) {
    return run_file_dialog(ctx.player_handle(), stash_object(ctx, target), std::move(dialog),
                           [bytes = std::move(bytes)](UpdateContext& ctx, pennon_gc::GcErased target,
                                                      SingleOutcome outcome) -> LoadResult {
                               if (!outcome) {
                                   PENNON_WARN(kFileReferenceTarget, "Save dialog had an error {}",
                                               outcome.error().display());
                                   return {};
                               }
                               // On a cancel nothing is written and the target keeps the selection
                               // it had.
                               if (!*outcome) {
                                   send_as3(ctx, target, "cancel");
                                   return {};
                               }
                               Selection selection = std::move(**outcome);
                               // Copied out now: the selection is moved into the target before the
                               // error message below needs the name.
                               const std::string name = selection->file_name();
                               // Written and refreshed before the hand-over, so the target
                               // receives the selection as it is after the write. The result is
                               // kept and looked at only after "select", which is sent either way.
                               auto written = selection->write_and_refresh(bytes);
                               ctx.avm2.set_file_selection(ctx, target, std::move(selection));
                               send_as3(ctx, target, "select");
                               if (!written) {
                                   // A save that did not happen must not report one.
                                   PENNON_ERROR(kFileReferenceTarget, "Could not save {}: {}", name, written.error());
                                   ScriptEvent io;
                                   io.family = ScriptEvent::Family::IoError;
                                   io.type = "ioError";
                                   io.text = "Error #2038: File I/O Error.";
                                   io.error_id = 2038;
                                   send_as3(ctx, target, io);
                                   return {};
                               }
                               // The write is already finished here, so the whole series goes out
                               // in one update: "select", "open", "progress", "complete". A failed
                               // write gives "select", then "ioError".
                               send_as3(ctx, target, "open");
                               ScriptEvent progress;
                               progress.family = ScriptEvent::Family::Progress;
                               progress.type = "progress";
                               // A single step covers the whole file: 500 bytes are reported as
                               // 500 loaded of 500.
                               progress.bytes_loaded = progress.bytes_total = static_cast<double>(bytes.size());
                               send_as3(ctx, target, progress);
                               send_as3(ctx, target, "complete");
                               return {};
                           });
}

namespace {

// Waits twice, first for the dialog and then for the fetch, and locks separately after each. The
// dialog's answer stays in `chosen` across the second wait, and the root keeps the target alive
// through both.
pennon::Future<LoadResult> download_future(Shared shared, ObjectRoot root, pennon_core::FileDialogFuture dialog,
                                           std::string url) {
    std::optional<pennon_core::FileDialogFuture> waiting(std::move(dialog));
    SingleOutcome chosen = co_await *waiting;
    waiting.reset();
    {
        // The inner scope releases the lock before the fetch is awaited; held on, it would block
        // the player for the whole download.
        std::lock_guard lock(shared->mutex);
        shared->player->ui().close_file_dialog();
    }
    // Fetched whatever the dialog said; a cancel drops the answer.
    pennon::Future<FullResult> fetching =
        fetch_whole(*shared, pennon_core::Request::get(url), pennon_core::FetchKind::Other);
    FullResult full = co_await fetching;
    std::lock_guard lock(shared->mutex);
    LoadResult result;
    player_update(*shared->player, [&](UpdateContext& ctx) {
        const auto target = fetch_object(ctx, root);
        Broadcaster b{ctx, target, std::nullopt};
        // The dialog's answer is judged before the fetch's, so after a dialog error or a cancel
        // even a failed fetch goes unreported.
        if (!chosen) {
            PENNON_WARN(kFileReferenceTarget, "Download dialog had an error {}", chosen.error().display());
            return;
        }
        if (!*chosen) {
            b.send("onCancel");
            result = b.result();
            return;
        }
        Selection selection = std::move(**chosen);
        // The target describes the chosen file from onSelect on, before anything has been written
        // to it.
        fill_avm1(ctx, target, *selection);
        if (!b.send("onSelect")) {
            result = b.result();
            return;
        }
        // Called just before onIOError in the fetch failures below; a failed write is logged
        // instead.
        const auto trace = [&] { ctx.avm_trace(fmt::format("Error opening URL '{}'", url)); };
        if (full) {
            if (!b.send("onOpen")) {
                result = b.result();
                return;
            }
            // Writes the whole body while the player is locked, after onOpen and before any
            // progress is told.
            if (auto written = selection->write_and_refresh(full->body); !written) {
                // A download that was not stored must not report completion.
                PENNON_ERROR(kFileReferenceTarget, "Could not save the download of {} to {}: {}",
                             pennon::debug_quoted(url_for_log(url)), selection->file_name(), written.error());
                b.send("onIOError");
                result = b.result();
                return;
            }
            // Filled a second time because the write refreshed the selection: onProgress and
            // onComplete listeners see the stored file, not the state from before the download.
            fill_avm1(ctx, target, *selection);
            const double n = static_cast<double>(full->body.size());
            // The && is used for its short circuit: onComplete is left out when onProgress fails.
            // A 500-byte body gives onProgress(target, 500, 500).
            b.send("onProgress", {n, n}) && b.send("onComplete");
            result = b.result();
            return;
        }
        const auto& error = full.error().error;
        switch (error.kind()) {
            // The server did answer, so the sequence opens first. With an error length of 120 the
            // target hears onOpen, onIOError, then onProgress(120, 120), and no onComplete.
            case LoadError::Kind::HttpNotOk: {
                const double n = static_cast<double>(error.http().length);
                if (b.send("onOpen")) {
                    trace();
                    b.send("onIOError") && b.send("onProgress", {n, n});
                }
                break;
            }
            // No onOpen here, unlike the two cases around it: the target goes straight from
            // onSelect to onIOError.
            case LoadError::Kind::InvalidDomain:
                trace();
                b.send("onIOError");
                break;
            case LoadError::Kind::FetchError:
                if (b.send("onOpen")) {
                    trace();
                    b.send("onIOError");
                }
                break;
            // Other kinds are only logged; the target hears nothing after onSelect.
            default: PENNON_WARN(kFileReferenceTarget, "Unhandled non-fetch error on download: {}", error.display());
        }
        // Picks up an error from any send in the switch, whose return values aren't checked there
        // one by one.
        result = b.result();
    });
    co_return result;
}

// `bytes` stays in the coroutine after the form is built, because its size is needed for the
// progress event.
pennon::Future<LoadResult> upload_future(Shared shared, ObjectRoot root, std::string url,
                                         std::vector<std::uint8_t> bytes, std::string file_name, std::string field_name,
                                         std::optional<std::string> post_data) {
    UploadForm form = build_upload_form(file_name, field_name, bytes, post_data);
    // A boundary inside the data would end a form part early at the receiver, so no request is
    // made. The load ends as Cancelled and the target hears no event.
    if (form.boundary_seen) {
        PENNON_ERROR(kFileReferenceTarget, "File upload data contains boundary separator, request cannot be sent");
        co_return std::unexpected(LoadError(LoadError::Kind::Cancelled, {}));
    }
    // `url` is copied into the request, while the form's body is moved to spare a second copy of
    // the file.
    pennon_core::Request request{
        url, pennon_core::NavigationMethod::Post, {}, std::pair{std::move(form.body), upload_content_type()}};
    pennon::Future<FullResult> fetching = fetch_whole(*shared, std::move(request), pennon_core::FetchKind::Other);
    FullResult full = co_await fetching;
    std::lock_guard lock(shared->mutex);
    LoadResult result;
    player_update(*shared->player, [&](UpdateContext& ctx) {
        const auto target = fetch_object(ctx, root);
        Broadcaster b{ctx, target, std::nullopt};
        // The file's own size, not the larger form body that was posted.
        const double n = static_cast<double>(bytes.size());
        // Sent before the answer is looked at, so a refused domain also gives onOpen here, which
        // it doesn't in a download.
        if (!b.send("onOpen")) {
            result = b.result();
            return;
        }
        if (full) {
            // The response text is a last, separate event: an empty body ends the sequence at
            // onComplete, and so does a failed broadcast before it.
            if (b.send("onProgress", {n, n}) && b.send("onComplete") && !full->body.empty()) {
                b.send("onUploadCompleteData", {utf8_lossy(full->body)});
            }
        } else {
            const auto& error = full.error().error;
            switch (error.kind()) {
                // The file went out and the server refused it, so progress still reports the full
                // size. 500 bytes answered with 404 give onOpen, onProgress(500, 500), then
                // onHTTPError(404).
                case LoadError::Kind::HttpNotOk:
                    b.send("onProgress", {n, n}) && b.send("onHTTPError", {static_cast<double>(error.http().status)});
                    break;
                case LoadError::Kind::InvalidDomain: b.send("onIOError"); break;
                case LoadError::Kind::FetchError:
                    PENNON_WARN(kFileReferenceTarget, "Unhandled fetch error: {}",
                                pennon::debug_quoted(error.payload()));
                    b.send("onIOError");
                    break;
                // Logged only, so onOpen stays the last event the target hears.
                default: PENNON_WARN(kFileReferenceTarget, "Unhandled non-fetch error on upload: {}", error.display());
            }
        }
        result = b.result();
    });
    co_return result;
}

}  // namespace

FileFuture download_file_dialog(UpdateContext& ctx, pennon_gc::GcErased target, pennon_core::FileDialogFuture dialog,
                                std::string url) {
    // `ctx` is used up here: the coroutine gets the player handle and a root in its place, since
    // it resumes when this update may be over.
    return download_future(ctx.player_handle(), stash_object(ctx, target), std::move(dialog), std::move(url));
}

FileFuture upload_file(UpdateContext& ctx, pennon_gc::GcErased target, std::string url, std::vector<std::uint8_t> bytes,
                       std::string file_name, std::string field_name, std::optional<std::string> post_data) {
    // The strings and bytes are moved into the coroutine's parameters, so it owns them for as long
    // as the upload runs.
    return upload_future(ctx.player_handle(), stash_object(ctx, target), std::move(url), std::move(bytes),
                         std::move(file_name), std::move(field_name), std::move(post_data));
}

}  // namespace pennon_loading
