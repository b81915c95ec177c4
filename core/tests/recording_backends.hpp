#pragma once
// Null backends and seams that also write down what the player asked of them.
#include <memory>
#include <string>
#include <vector>

#include "core/audio/null_backend.hpp"
#include "core/backend/log.hpp"
#include "core/backend/ui.hpp"
#include "core/seams/null_script_seams.hpp"

namespace pennon_core::testing {

// Recorders dereference their pointer to this without a check, so it must not be null by the time
// a recorded call arrives.
struct Record {
    std::vector<std::string> calls;
};

class RecordingUi final : public NullUiBackend {
public:
    explicit RecordingUi(std::shared_ptr<Record> r, bool allow_fullscreen = true)
        : r_(std::move(r)), allow_(allow_fullscreen) {}
    std::expected<void, FullscreenRefused> set_fullscreen(bool on) override {
        r_->calls.push_back(on ? "set_fullscreen(true)" : "set_fullscreen(false)");
        // The request is already in the list at this point, so refused ones show up too. The
        // refusal ignores `on`: with allow_ false, leaving fullscreen fails as well.
        if (!allow_) return std::unexpected(FullscreenRefused{});
        return {};
    }
    void set_mouse_visible(bool v) override { r_->calls.push_back(v ? "mouse_visible" : "mouse_hidden"); }

private:
    std::shared_ptr<Record> r_;
    bool allow_;
};

class RecordingAudio final : public backend::audio::NullAudioBackend {
public:
    explicit RecordingAudio(std::shared_ptr<Record> r) : r_(std::move(r)) {}
    void set_frame_rate(double rate) override { r_->calls.push_back(fmt::format("frame_rate({})", rate)); }
    void stop_sound(backend::audio::SoundInstanceHandle h) override { r_->calls.push_back("stop " + h.debug()); }
    void set_sound_transform(backend::audio::SoundInstanceHandle h, const backend::audio::MixTransform& m) override {
        // Just one field of the transform is written, so two transforms that differ elsewhere give
        // the same line.
        r_->calls.push_back(fmt::format("transform {} {}", h.debug(), m.left_to_left));
    }

private:
    std::shared_ptr<Record> r_;
};

class RecordingLog final : public LogBackend {
public:
    explicit RecordingLog(std::shared_ptr<Record> r) : r_(std::move(r)) {}
    // The view is copied into the stored line, so the text need not outlive the call.
    void avm_trace(std::string_view text) override { r_->calls.push_back("trace:" + std::string(text)); }
    void avm_warning(std::string_view text) override { r_->calls.push_back("warning:" + std::string(text)); }

private:
    std::shared_ptr<Record> r_;
};

// The null AVM1 side that also notes listener broadcasts.
class RecordingAvm1 final : public Avm1Side {
public:
    explicit RecordingAvm1(std::shared_ptr<Record> r) : r_(std::move(r)) {}
    pennon_gc::GcErased construct_script_object(UpdateContext& ctx, pennon_gc::GcErased d) override {
        return null_.construct_script_object(ctx, d);
    }
    std::optional<ScriptValue> get_property(UpdateContext& ctx, pennon_gc::GcErased o, std::string_view n) override {
        return null_.get_property(ctx, o, n);
    }
    bool has_property(UpdateContext& ctx, pennon_gc::GcErased o, std::string_view n) override {
        return null_.has_property(ctx, o, n);
    }
    std::optional<ScriptValue> get_stored_property(UpdateContext& ctx, pennon_gc::GcErased o,
                                                   std::string_view n) override {
        return null_.get_stored_property(ctx, o, n);
    }
    std::optional<std::expected<ScriptValue, ScriptError>> call_method(UpdateContext& ctx, pennon_gc::GcErased o,
                                                                       std::string_view n,
                                                                       std::span<const ScriptValue> a) override {
        return null_.call_method(ctx, o, n, a);
    }
    void define_value(UpdateContext& ctx, pennon_gc::GcErased o, std::string_view n, ScriptValue v) override {
        null_.define_value(ctx, o, n, std::move(v));
    }
    std::optional<std::expected<ScriptValue, ScriptError>> call_function(UpdateContext& ctx, pennon_gc::GcErased f,
                                                                         std::span<const ScriptValue> a) override {
        return null_.call_function(ctx, f, a);
    }
    void notify_listeners(UpdateContext&, std::string_view broadcaster, std::string_view method,
                          std::span<const ScriptValue> args) override {
        // Builds a line such as Stage.onFullScreen(true). Arguments that are not bool appear as
        // "?", and nothing separates them, so true followed by false reads "truefalse". The
        // broadcast is not passed on to null_.
        std::string line = fmt::format("{}.{}(", broadcaster, method);
        for (const auto& a : args)
            line += std::holds_alternative<bool>(a) ? (std::get<bool>(a) ? "true" : "false") : "?";
        r_->calls.push_back(line + ")");
    }
    void queue_unload(UpdateContext& ctx, pennon_gc::GcErased d) override { null_.queue_unload(ctx, d); }
    bool is_set_up() const override { return true; }
    // Leaves a line and does nothing else; null_ is not asked to run the movie.
    void run_library_movie(UpdateContext&) override { r_->calls.push_back("library movie"); }

private:
    std::shared_ptr<Record> r_;
    // A member and not a base, so the calls above reach it only where they are forwarded by hand.
    // A pure virtual method added to Avm1Side needs an override here too, or this class can no
    // longer be instantiated.
    NullAvm1Side null_;
};

}  // namespace pennon_core::testing
