/*
 * Builds a whole player around a scripted navigator and keeps one shared log, so a test can
 * compare what a load told the scripts, and in what order, with a list of events. LoadPlayer
 * creates the log, hands it to the script sides, the log backend and the UI backend, and loads a
 * root movie before its constructor returns. A test then starts a load inside an update, passes
 * the future to the navigator, and lets settle() alternate network work with player frames. The
 * player owns the backends; the test reaches them through raw pointers to set answers or failures
 * beforehand and to inspect what they gathered.
 */
#pragma once
// A player over the test navigator for load tests, with script sides that
// record what they are told: ActionScript 1/2 method calls (a broadcast by
// its event name) and ActionScript 3 events.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <mutex>
#include <set>

#include "core/audio/backend.hpp"
#include "core/audio/id3.hpp"
#include "core/backend/file_dialog.hpp"
#include "core/backend/log.hpp"
#include "core/backend/ui.hpp"
#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "core/loading/movie_load.hpp"
#include "core/loading/player_loads.hpp"
#include "core/loading/root_load.hpp"
#include "core/loading/tests/test_navigator.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/render_display/render_frame.hpp"
#include "core/seams/null_script_seams.hpp"
#include "core/seams/stage_renderer.hpp"
#include "core/timeline/movie_clip.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "platform/clock.hpp"

namespace pennon_loading::testing {

namespace fs = std::filesystem;
using pennon_core::ScriptValue;
using pennon_core::UpdateContext;
using pennon_loading::testing::Route;
using pennon_loading::testing::TestNavigator;
using Bytes = std::vector<std::uint8_t>;
inline const fs::path kFixtures = LOADING_FIXTURES;

// A file that can't be opened gives empty bytes and no error, so a misspelt name shows up later as
// an empty load.
inline Bytes read_file(const char* name) {
    std::ifstream in(kFixtures / name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// One heard event: its name and its arguments as text (objects as "obj").
struct Heard {
    std::string name;
    std::vector<std::string> args;
    // Name and arguments must all match, in order, which lets tests compare whole logs or search
    // one with std::find.
    bool operator==(const Heard&) const = default;
};
// Lets GoogleTest print an event when a comparison fails. Each argument is followed by a comma,
// the last too: progress with 0 and 12 prints as "progress(0,12,)".
inline std::ostream& operator<<(std::ostream& o, const Heard& h) {
    o << h.name << "(";
    for (const auto& a : h.args) o << a << ",";
    return o << ")";
}
using Log = std::vector<Heard>;

// Numbers lose their fraction toward zero, so 12.9 reads "12"; tests of exact fractions can't use
// the log. A value of a kind not handled here reads "?".
inline std::string text(const ScriptValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return *s;
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (const auto* d = std::get_if<double>(&v)) return std::to_string(static_cast<long long>(*d));
    if (std::holds_alternative<pennon_core::Undefined>(v)) return "undefined";
    if (std::holds_alternative<pennon_gc::GcErased>(v)) return "obj";
    return "?";
}

// Trace lines and closed file dialogs, heard as "trace" and "close_dialog".
class RecordingLog final : public pennon_core::LogBackend {
public:
    // The log is shared and not borrowed, so it stays good whichever of the player and the test
    // lets go first.
    explicit RecordingLog(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    void avm_trace(std::string_view t) override { log_->push_back({"trace", {std::string(t)}}); }
    // Warnings stay out of the log, so they can't upset a test that compares it entry by entry.
    void avm_warning(std::string_view) override {}

private:
    std::shared_ptr<Log> log_;
};
class RecordingUi final : public pennon_core::NullUiBackend {
public:
    explicit RecordingUi(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    void close_file_dialog() override { log_->push_back({"close_dialog", {}}); }

private:
    std::shared_ptr<Log> log_;
};

// A chosen file kept in memory; a write can be made to fail.
class MemoryFile final : public pennon_core::FileDialogSelection {
public:
    // Absent contents and empty contents differ: the first gives no size, the second a size of 0.
    MemoryFile(std::string name, std::optional<Bytes> contents, bool writable = true)
        : name_(std::move(name)), contents_(std::move(contents)), writable_(writable) {}
    std::optional<std::chrono::system_clock::time_point> creation_time() const override { return std::nullopt; }
    std::optional<std::chrono::system_clock::time_point> modification_time() const override { return std::nullopt; }
    std::string file_name() const override { return name_; }
    std::optional<std::uint64_t> size() const override {
        if (!contents_) return std::nullopt;
        return contents_->size();
    }
    std::optional<std::string> file_type() const override { return std::nullopt; }
    // Gives empty bytes for absent contents as well, so a caller has to ask size() to tell the two
    // apart.
    Bytes contents() const override { return contents_.value_or(Bytes{}); }
    // A refused write reports a full disk and leaves the old contents in place. One that succeeds
    // replaces them whole, and size() then gives the new length.
    std::expected<void, pennon_core::FileWriteError> write_and_refresh(std::span<const std::uint8_t> bytes) override {
        if (!writable_)
            return std::unexpected(pennon_core::FileWriteError{pennon_core::FileWriteError::Kind::System, ENOSPC});
        contents_ = Bytes(bytes.begin(), bytes.end());
        return {};
    }

private:
    std::string name_;
    std::optional<Bytes> contents_;
    bool writable_;
};

// What a script method answers, when the test gives it one; an error is a throw.
using Answers = std::map<std::string, std::expected<ScriptValue, pennon_core::ScriptError>, std::less<>>;

class RecordingAvm1 final : public pennon_core::NullAvm1Side {
public:
    explicit RecordingAvm1(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    // Looked up by the method's own name, so an answer for a broadcast goes under
    // "broadcastMessage" and not under the event's name.
    Answers answers;
    // Broadcast events whose listener throws.
    std::vector<std::string> throwing_events;
    // Objects that are no FileReference; how many FileReference constructions fail.
    std::vector<pennon_gc::GcErased> not_file_references;
    // Counts down with each failure: at 2, the next two FileReference constructions fail and the
    // third works.
    int failing_constructions = 0;
    // Sound objects loading from URLs, each with its state.
    std::vector<std::pair<pennon_gc::GcErased, pennon_core::Avm1SoundLoad>> sounds;

    std::optional<pennon_gc::GcErased> new_object(UpdateContext& ctx, bool array) override {
        auto o = ctx.mc.alloc<pennon_core::PropertyBag>().erase();
        // Arrays start with a length of 0, so code that reads the length finds a number there.
        if (array) define_value(ctx, o, "length", 0.0);
        return o;
    }
    // The flags are logged but not applied to the property.
    void set_property_flags(UpdateContext&, pennon_gc::GcErased, std::string_view name, std::uint8_t bits) override {
        log_->push_back({"flags", {std::string(name), std::to_string(bits)}});
    }
    // The pointer leads into the sounds vector, so it goes bad when the test adds or removes
    // entries. An object not listed gives null.
    pennon_core::Avm1SoundLoad* sound_load(UpdateContext&, pennon_gc::GcErased sound) override {
        for (auto& [o, state] : sounds)
            if (o == sound) return &state;
        return nullptr;
    }
    void set_sound(UpdateContext&, pennon_gc::GcErased, pennon_core::SoundHandleRef) override {
        log_->push_back({"set_sound", {}});
    }
    std::expected<void, pennon_core::ScriptError> start_sound(UpdateContext&, pennon_gc::GcErased) override {
        log_->push_back({"start", {}});
        return {};
    }

    // A FileReference takes the file's name and size as properties.
    bool init_from_file_selection(UpdateContext& ctx, pennon_gc::GcErased o,
                                  const pennon_core::FileDialogSelection& s) override {
        // A refused object is turned away before anything is defined or logged, so the log has no
        // "init" for it.
        if (std::find(not_file_references.begin(), not_file_references.end(), o) != not_file_references.end())
            return false;
        const auto size = s.size();
        define_value(ctx, o, "name", s.file_name());
        // An unknown size is still defined, as undefined, and is logged with that word.
        define_value(ctx, o, "size",
                     size ? ScriptValue(static_cast<double>(*size)) : ScriptValue(pennon_core::Undefined{}));
        log_->push_back({"init", {s.file_name(), size ? std::to_string(*size) : "undefined"}});
        return true;
    }
    std::optional<std::expected<ScriptValue, pennon_core::ScriptError>> construct(
        UpdateContext& ctx, std::string_view path, std::span<const ScriptValue>) override {
        // Another class gives an empty optional, which differs from an error: the error is a
        // constructor that threw.
        if (path != "flash.net.FileReference") return std::nullopt;
        if (failing_constructions > 0) {
            --failing_constructions;
            return std::unexpected(pennon_core::ScriptError{"construction failed"});
        }
        return ScriptValue(ctx.mc.alloc<pennon_core::PropertyBag>().erase());
    }

    std::optional<std::expected<ScriptValue, pennon_core::ScriptError>> call_method(
        UpdateContext&, pennon_gc::GcErased, std::string_view name, std::span<const ScriptValue> args) override {
        // A broadcast is logged under its event, with the event name taken off the arguments:
        // broadcastMessage("onLoadStart", clip) becomes onLoadStart with the one argument "obj".
        // Other methods keep their own name and their whole argument list. The object called on is
        // not logged.
        Heard h{std::string(name), {}};
        std::size_t first = 0;
        if (name == "broadcastMessage" && !args.empty()) {
            h.name = text(args[0]);
            first = 1;
        }
        for (std::size_t i = first; i < args.size(); ++i) h.args.push_back(text(args[i]));
        // Worked out before the move below, which empties h.name.
        const bool throws = name == "broadcastMessage" &&
                            std::find(throwing_events.begin(), throwing_events.end(), h.name) != throwing_events.end();
        log_->push_back(std::move(h));
        // The event is already in the log at this point, so a throwing listener still counts as
        // having heard it. This comes before the lookup in answers, so a listed event throws even
        // if "broadcastMessage" has an answer.
        if (throws) return std::unexpected(pennon_core::ScriptError{"listener threw"});
        if (auto it = answers.find(name); it != answers.end()) return it->second;
        return ScriptValue(pennon_core::Undefined{});
    }

private:
    std::shared_ptr<Log> log_;
};

class RecordingAvm2 final : public pennon_core::NullAvm2Side {
public:
    explicit RecordingAvm2(std::shared_ptr<Log> log) : log_(std::move(log)) {}
    // Slots of script objects; a write is heard as "slotN" with its value.
    std::vector<std::pair<std::pair<pennon_gc::GcErased, std::uint32_t>, ScriptValue>> slots;
    // Byte arrays made, by the object that stands for each.
    std::vector<std::pair<pennon_gc::GcErased, Bytes>> byte_arrays;
    // set_sound() adds to this list, and a test can add a sound itself to make it count as loaded
    // from the start.
    std::vector<pennon_gc::GcErased> loaded_sounds;

    bool set_up_globals(UpdateContext&) override { return true; }
    // A slot that was never written or preset gives an empty optional, not undefined.
    std::optional<ScriptValue> get_slot(UpdateContext&, pennon_gc::GcErased o, std::uint32_t index) override {
        for (auto& [key, v] : slots)
            if (key.first == o && key.second == index) return v;
        return std::nullopt;
    }
    void set_slot(UpdateContext&, pennon_gc::GcErased o, std::uint32_t index, ScriptValue v) override {
        // Logged before the value is moved into place. Writes to different objects look alike in
        // the log; the slots vector tells them apart.
        log_->push_back({"slot" + std::to_string(index), {text(v)}});
        for (auto& [key, old] : slots)
            if (key.first == o && key.second == index) {
                old = std::move(v);
                // Returning here keeps one entry per object and index; falling through would
                // append a second one that get_slot never reaches.
                return;
            }
        slots.push_back({{o, index}, std::move(v)});
    }
    std::optional<pennon_gc::GcErased> make_byte_array(UpdateContext& ctx, pennon_core::Body bytes) override {
        auto o = ctx.mc.alloc<pennon_core::PropertyBag>().erase();
        // The object returned is a bare property bag without the bytes, so a test finds them by
        // looking the object up in this list.
        byte_arrays.push_back({o, std::move(bytes).take()});
        return o;
    }
    // URLVariables of text without "=" throw, as a malformed text does.
    std::optional<std::expected<ScriptValue, pennon_core::ScriptError>> construct(
        UpdateContext& ctx, std::string_view name, std::span<const ScriptValue> args) override {
        // The attempt is logged even when it then throws. The check that follows applies to any
        // class name: "a=1" gives an object, while "a", an empty text or no argument gives the
        // error.
        log_->push_back({"new " + std::string(name), {args.empty() ? "" : text(args[0])}});
        if (args.empty() || text(args[0]).find('=') == std::string::npos)
            return std::unexpected(pennon_core::ScriptError{"Error #2101"});
        return ScriptValue(ctx.mc.alloc<pennon_core::PropertyBag>().erase());
    }
    bool sound_is_loaded(UpdateContext&, pennon_gc::GcErased sound) override {
        return std::find(loaded_sounds.begin(), loaded_sounds.end(), sound) != loaded_sounds.end();
    }
    // From here on sound_is_loaded() answers true for this sound.
    void set_sound(UpdateContext&, pennon_gc::GcErased sound, pennon_core::SoundHandleRef) override {
        loaded_sounds.push_back(sound);
        log_->push_back({"set_sound", {}});
    }
    void set_file_selection(UpdateContext&, pennon_gc::GcErased,
                            std::unique_ptr<pennon_core::FileDialogSelection> s) override {
        // The size and name are read before the selection is moved into the member, which leaves s
        // null. A later call replaces the selection held.
        const auto size = s->size();
        log_->push_back({"file", {s->file_name(), size ? std::to_string(*size) : "undefined"}});
        selection = std::move(s);
    }
    std::unique_ptr<pennon_core::FileDialogSelection> selection;
    std::expected<void, pennon_core::ScriptError> set_sound_id3(
        UpdateContext&, pennon_gc::GcErased, const pennon_core::backend::audio::Id3Tag& tag) override {
        Heard h{"id3", {}};
        // Frames of the kind Other are left out, so a test lists just the recognised ones, each as
        // its id, "=" and its text, in the tag's order.
        for (const auto& f : tag.frames)
            if (f.kind != pennon_core::backend::audio::Id3Frame::Kind::Other) h.args.push_back(f.id + "=" + f.text);
        log_->push_back(std::move(h));
        return {};
    }
    // Both events are logged in the first call and the answer is true, so a load is retired then
    // and the pair is heard once for it.
    bool fire_init_and_complete_events(UpdateContext&, pennon_gc::GcErased) override {
        log_->push_back({"init", {}});
        log_->push_back({"complete", {}});
        return true;
    }
    // The event types objects listen to; none given: every object listens to
    // every event, and the log shows all a load sends.
    std::optional<std::set<std::string, std::less<>>> listening;
    // The object isn't looked at, so a listed type counts as listened to on all objects. An empty
    // set means no listeners at all, unlike an absent one.
    bool has_listener(pennon_gc::GcErased, std::string_view type) override {
        return !listening || listening->contains(type);
    }
    pennon_core::ScriptEventResult dispatch_event(UpdateContext&, pennon_gc::GcErased, pennon_gc::GcErased,
                                                  const pennon_core::ScriptEvent& e) override {
        using F = pennon_core::ScriptEvent::Family;
        // Events of families not named below are logged by type alone. A progress event of 5 bytes
        // out of 10 reads progress(5,10,), and an error carries its text and then its number. The
        // objects the event is sent to are not logged.
        Heard h{std::string(e.type), {}};
        if (e.family == F::Progress) h.args = {text(e.bytes_loaded), text(e.bytes_total)};
        if (e.family == F::HttpStatus) h.args = {std::to_string(e.status)};
        if (e.family == F::IoError || e.family == F::SecurityError) h.args = {e.text, std::to_string(e.error_id)};
        log_->push_back(std::move(h));
        return {true, false};
    }

private:
    std::shared_ptr<Log> log_;
};

// A player over the test navigator with an ffmpeg movie (or the given one)
// as its root; the test may script the navigator before the root loads.
class LoadPlayer {
public:
    struct Options {
        std::string root = "testsrc.swf";
        std::function<void(TestNavigator&)> routes{};
        std::unique_ptr<pennon_core::backend::audio::AudioBackend> audio{};
    };
    LoadPlayer() : LoadPlayer(Options{}) {}
    explicit LoadPlayer(Options options) : log(std::make_shared<Log>()) {
        auto nav = std::make_unique<TestNavigator>(kFixtures);
        // The pointer is taken before the navigator is moved into the builder, as the unique_ptr
        // is null afterwards.
        navigator = nav.get();
        // Routes are set before the root is requested below, so they can also change how the root
        // movie itself loads.
        if (options.routes) options.routes(*navigator);
        pennon_core::PlayerBuilder builder;
        pennon_timeline::install_timelines(builder);
        builder.with_navigator(std::move(nav));
        auto a1 = std::make_unique<RecordingAvm1>(log);
        auto a2 = std::make_unique<RecordingAvm2>(log);
        // Same pattern as the navigator: the player becomes the owner, and these pointers hold as
        // long as it lives.
        avm1 = a1.get();
        avm2 = a2.get();
        builder.with_avm1(std::move(a1));
        builder.with_avm2(std::move(a2));
        if (options.audio) builder.with_audio(std::move(options.audio));
        builder.with_log(std::make_unique<RecordingLog>(log));
        builder.with_ui(std::make_unique<RecordingUi>(log));
        shared = builder.build();
        // The display list and the renderer are set on the built player, ahead of the root load
        // that follows.
        shared->player->set_display_list(pennon_display::make_display_list_service());
        shared->player->set_stage_renderer(pennon_render_display::make_stage_renderer());
        auto root = pennon_loading::load_root_movie(shared, pennon_core::Request::get(options.root), {}, {});
        // The root is polled a single time with a waker that wakes nothing, so its load must
        // finish without waiting. A route that holds back the root's answer fails the check below,
        // and the constructor still returns.
        auto polled = root.poll(pennon::Waker{});
        EXPECT_TRUE(polled.is_ready() && polled.value());
    }

    // A bare script object of the test's own.
    pennon_gc::GcErased object() {
        pennon_gc::GcErased o;
        update([&](UpdateContext& ctx) { o = ctx.mc.alloc<pennon_core::PropertyBag>().erase(); });
        return o;
    }
    // Spawns the load a step makes inside an update.
    void spawn(const std::function<pennon::Future<pennon_core::LoadResult>(UpdateContext&)>& start) {
        // The optional carries the future out of the callback. It is spawned after update() has
        // returned, when the player's mutex is free again for the load to use.
        std::optional<pennon::Future<pennon_core::LoadResult>> f;
        update([&](UpdateContext& ctx) { f = start(ctx); });
        navigator->spawn_future(std::move(*f));
    }

    template <class F>
    void update(F&& f) {
        // Holds the player's mutex for the whole callback. Code already inside an update should
        // work with its context, as level0(ctx) does, and not call the helpers here that start
        // another.
        std::lock_guard lock(shared->mutex);
        shared->player->mutate_with_update_context([&](UpdateContext& ctx) { f(ctx); });
    }

    // A clip at this depth of the stage (a level), with its script object.
    pennon_display::DisplayObject level(int depth) {
        std::optional<pennon_display::DisplayObject> clip;
        update([&](UpdateContext& ctx) {
            // The new clip shares the root's movie, so the root must have loaded.
            auto root = *pennon_display::root_clip_timeline(ctx);
            clip = pennon_timeline::new_movie_clip(ctx, root.base().movie);
            // The clip is put on the stage before its post-instantiation runs, and takes the place
            // of anything already at that depth.
            pennon_display::replace_at_depth(ctx, *pennon_display::stage_of(ctx), *clip, depth);
            pennon_timeline::post_instantiation(ctx, *clip, true, false);
        });
        return *clip;
    }

    // For use outside an update. The overload that takes a context serves code already inside one.
    pennon_display::DisplayObject level0() {
        std::optional<pennon_display::DisplayObject> clip;
        update([&](UpdateContext& ctx) { clip = pennon_display::root_clip_timeline(ctx); });
        return *clip;
    }

    // Starts an ActionScript 1/2 MovieClipLoader load (or a loadMovie without one).
    void load_avm1(pennon_display::DisplayObject target, const std::string& url, bool with_broadcaster = true) {
        std::optional<pennon::Future<pennon_core::LoadResult>> f;
        update([&](UpdateContext& ctx) {
            // The root clip fills the first field of the loader data, whichever clip is the
            // target.
            pennon_loading::Avm1LoaderData data{level0(ctx), std::nullopt};
            // Without this object the load has no MovieClipLoader to broadcast to, so a test can
            // check which events then stay away.
            if (with_broadcaster) data.broadcaster = ctx.mc.alloc<pennon_core::PropertyBag>().erase();
            f = pennon_loading::load_movie_into_clip(ctx, target, pennon_core::Request::get(url), std::nullopt,
                                                     pennon_loading::LoaderVmData(std::move(data)));
        });
        // Nothing runs the load until the navigator does, normally in settle(), so a test can
        // start several loads or change answers first.
        navigator->spawn_future(std::move(*f));
    }
    void load_avm2(pennon_display::DisplayObject target, const std::string& url) {
        std::optional<pennon::Future<pennon_core::LoadResult>> f;
        update([&](UpdateContext& ctx) {
            // The loader info and the domain are fresh bare objects made for this one load, so two
            // loads never share them.
            auto info = ctx.mc.alloc<pennon_core::PropertyBag>().erase();
            auto domain = ctx.mc.alloc<pennon_core::PropertyBag>().erase();
            f = pennon_loading::load_movie_into_clip(
                ctx, target, pennon_core::Request::get(url), std::nullopt,
                pennon_loading::LoaderVmData(pennon_loading::Avm2LoaderData{std::nullopt, info, domain, std::nullopt}));
        });
        navigator->spawn_future(std::move(*f));
    }

    // Runs the loads, then frames until nothing more is heard.
    void settle(int frames = 30) {
        // The number of passes is fixed and doesn't depend on the log: the default 30 cover 3000
        // ms of player time. A load with longer delays needs a higher count.
        for (int i = 0; i < frames; ++i) {
            // The navigator runs before the mutex is taken, since loads lock the player themselves
            // to deliver their data. What arrives here is seen by the tick at the end of the same
            // pass.
            navigator->run();
            clock.advance(std::chrono::milliseconds(100));
            // Wakes waits that have come due after the clock moved on.
            navigator->wake_due();
            std::lock_guard lock(shared->mutex);
            // The same 100 ms as the clock's step, which keeps player time and clock time
            // together.
            shared->player->tick(100);
        }
    }

    static pennon_display::DisplayObject level0(UpdateContext& ctx) { return *pennon_display::root_clip_timeline(ctx); }

    // Declared first, so it exists before the player is built and is destroyed after it.
    pennon_platform::ManualClock clock;
    std::shared_ptr<Log> log;
    // This pointer and the two below are borrowed from the player and must not be used once shared
    // has let it go.
    RecordingAvm1* avm1 = nullptr;
    RecordingAvm2* avm2 = nullptr;
    TestNavigator* navigator = nullptr;
    std::shared_ptr<pennon_core::SharedPlayer> shared;
};

}  // namespace pennon_loading::testing
