/*
 * Builds players whose script sides turn each call and event that reaches them into a line of
 * text, so a test can compare a run with a list of strings. NetPlayer gives both recorders to the
 * builder; when the player calls a method or dispatches an event, the recorder looks up the
 * object's name, adds the line to Shared and then runs the test's hook, if there is one. Players
 * built with the same Shared write in one order. Script objects should come from
 * NetPlayer::object, which roots and names them; others show as "?".
 */
#pragma once
// Players for the networking tests: a small movie as root, script sides that
// record every call and event into one log shared by all players (each
// entry names its object), and a navigator of the test's choice.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "core/local_connection/bus.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/timers.hpp"
#include "core/seams/null_script_seams.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "lso/value.hpp"
#include "swfbuild/swf_builder.hpp"

namespace pennon_core::net_testing {

using Log = std::vector<std::string>;

// Names objects by payload address, so an entry holds only while its object is alive: a freed
// address could be given to another object. NetPlayer::object roots what it names for this reason.
struct Names {
    std::map<const void*, std::string> by_address;
    std::string of(pennon_gc::GcErased o) const {
        auto it = by_address.find(o.payload());
        return it == by_address.end() ? "?" : it->second;
    }
};

inline std::string text_of(UpdateContext& ctx, const ScriptValue& v);

// The downcast is unchecked, so the object must be a PropertyBag, as those made by this header
// are. Strings stand without quotes here, unlike in text_of: a status object reads {level=status}.
// Values other than strings and numbers show as "?", so nested objects aren't followed.
inline std::string bag_text(UpdateContext&, pennon_gc::GcErased o) {
    std::string out = "{";
    for (const auto& [k, v] : o.downcast_unchecked<PropertyBag>()->properties) {
        // The opening brace is one character, so a longer text means a property has been written
        // and a comma is due.
        if (out.size() > 1) out += ",";
        out += k + "=";
        if (const auto* s = std::get_if<std::string>(&v)) out += *s;
        else if (const auto* d = std::get_if<double>(&v)) out += fmt::format("{}", *d);
        else out += "?";
    }
    return out + "}";
}

// Strings get quotes so that the text '3' and the number 3 differ in the log. What is left after
// the tests must be an object, or std::get throws.
inline std::string text_of(UpdateContext& ctx, const ScriptValue& v) {
    if (const auto* s = std::get_if<std::string>(&v)) return "'" + *s + "'";
    if (const auto* b = std::get_if<bool>(&v)) return *b ? "true" : "false";
    if (const auto* d = std::get_if<double>(&v)) return fmt::format("{}", *d);
    if (std::holds_alternative<Undefined>(v)) return "undefined";
    if (std::holds_alternative<Null>(v)) return "null";
    return bag_text(ctx, std::get<pennon_gc::GcErased>(v));
}

// One instance serves all players of a test and outlives each of them, so lines of a destroyed
// player can still be read. The mutex covers the log alone, not the names.
struct Shared {
    Log log;
    Names names;
    std::mutex mutex;
    void add(std::string line) {
        std::lock_guard lock(mutex);
        log.push_back(std::move(line));
    }
    // Empties the log as it returns it, so each check in a test sees just the lines since the one
    // before.
    Log take() {
        std::lock_guard lock(mutex);
        return std::exchange(log, {});
    }
};

class RecordingAvm1 final : public NullAvm1Side {
public:
    explicit RecordingAvm1(std::shared_ptr<net_testing::Shared> s) : s_(std::move(s)) {}
    std::set<std::string> throwing;
    // AMF strict arrays arrive as a text of their elements.
    std::optional<ScriptValue> from_amf(UpdateContext& ctx, const lso_codec::Value& v) override {
        // The array becomes a string, not an object, so as an argument it is logged in quotes: the
        // numbers 1 and 2 give '[1,2]'. Elements that are absent or can't be converted show as
        // "?", which keeps the others in their places.
        if (const auto* a = v.get<lso_codec::val::StrictArray>()) {
            std::string out = "[";
            for (const auto& e : a->values) {
                if (out.size() > 1) out += ",";
                auto x = e ? from_amf(ctx, *e) : std::nullopt;
                out += x ? text_of(ctx, *x) : "?";
            }
            return ScriptValue(out + "]");
        }
        if (const auto* o = v.get<lso_codec::val::Object>()) {
            auto bag = ctx.mc.alloc<PropertyBag>().erase();
            // Properties go through the base class's conversion, so an array inside an object
            // doesn't get the text form above. A property without a converted value is left out.
            for (const auto& e : o->elements)
                if (auto x = e.value ? NullAvm1Side::from_amf(ctx, *e.value) : std::nullopt)
                    define_value(ctx, bag, e.name.view(), *x);
            return ScriptValue(bag);
        }
        return NullAvm1Side::from_amf(ctx, v);
    }
    // A plain bag, which bag_text can print; this is how a status object made by the player shows
    // its level in the log.
    std::optional<pennon_gc::GcErased> new_object(UpdateContext& ctx, bool) override {
        return ctx.mc.alloc<PropertyBag>().erase();
    }
    std::optional<std::expected<ScriptValue, ScriptError>> call_method(UpdateContext& ctx, pennon_gc::GcErased o,
                                                                       std::string_view name,
                                                                       std::span<const ScriptValue> args) override {
        std::string line = s_->names.of(o) + "." + std::string(name) + "(";
        for (std::size_t i = 0; i < args.size(); ++i) line += (i ? "," : "") + text_of(ctx, args[i]);
        // Logged before the hook and the throw, so a failing call still leaves its line, and
        // whatever the hook causes comes after it.
        s_->add(line + ")");
        if (auto hook = hooks.find(std::string(name)); hook != hooks.end()) hook->second(ctx, o);
        // Checked after the hook, so one method can do both. The error text is empty for a method
        // named "x" and "thrown" for others.
        if (throwing.contains(std::string(name))) return std::unexpected(ScriptError{name == "x" ? "" : "thrown"});
        return ScriptValue(Undefined{});
    }
    bool run_timer(UpdateContext& ctx, const Avm1FunctionCallback*, const Avm1MethodCallback* method) override {
        // Only a method timer is run, through call_method so that it is logged and can have a
        // hook; its result, an error included, is dropped. A function timer leaves no line.
        if (method) (void)call_method(ctx, method->this_object, method->method, method->args);
        return true;
    }
    std::map<std::string, std::function<void(UpdateContext&, pennon_gc::GcErased)>> hooks;

private:
    std::shared_ptr<net_testing::Shared> s_;
};

// Works as the AVM1 recorder does, and also records events. A test sets the method names and hooks
// through NetPlayer::avm2 before it runs the frame.
class RecordingAvm2 final : public NullAvm2Side {
public:
    explicit RecordingAvm2(std::shared_ptr<net_testing::Shared> s) : s_(std::move(s)) {}
    // Methods the client lacks; methods that throw.
    std::set<std::string> missing, throwing;
    bool set_up_globals(UpdateContext&) override { return true; }
    std::optional<std::expected<ScriptValue, ScriptError>> call_method(UpdateContext& ctx, pennon_gc::GcErased o,
                                                                       std::string_view name,
                                                                       std::span<const ScriptValue> args) override {
        // No value means there is no such method, which differs from an error thrown by one. It
        // comes before the logging, so a missing method leaves no call line.
        if (missing.contains(std::string(name))) return std::nullopt;
        std::string line = s_->names.of(o) + "." + std::string(name) + "(";
        for (std::size_t i = 0; i < args.size(); ++i) line += (i ? "," : "") + text_of(ctx, args[i]);
        s_->add(line + ")");
        if (throwing.contains(std::string(name))) return std::unexpected(ScriptError{"TypeError"});
        return ScriptValue(Undefined{});
    }
    ScriptEventResult dispatch_event(UpdateContext& ctx, pennon_gc::GcErased o, pennon_gc::GcErased,
                                     const ScriptEvent& e) override {
        using F = ScriptEvent::Family;
        // The line starts with the object and the event type, and the family decides which fields
        // follow, as in "tx event status level=status". Other families add nothing.
        std::string line = s_->names.of(o) + " event " + std::string(e.type);
        if (e.family == F::Progress) line += fmt::format(" {} {}", e.bytes_loaded, e.bytes_total);
        if (e.family == F::IoError || e.family == F::AsyncError || e.family == F::SecurityError) line += " " + e.text;
        if (e.family == F::AsyncError && e.error) line += " error=" + text_of(ctx, *e.error);
        if (e.family == F::Status) line += " level=" + e.level;
        if (e.family == F::NetStatus)
            for (const auto& [k, v] : e.info) line += " " + k + "=" + v;
        s_->add(line);
        // Hooks are found by event type here, and by method name in the AVM1 recorder. The line is
        // already in the log, so what the hook sets off follows it.
        if (auto hook = hooks.find(std::string(e.type)); hook != hooks.end()) hook->second(ctx, o);
        return {true, false};
    }
    std::map<std::string, std::function<void(UpdateContext&, pennon_gc::GcErased)>> hooks;

private:
    std::shared_ptr<net_testing::Shared> s_;
};

// The navigator is a unique_ptr, so options can be moved but not copied, and each set builds one
// player. The url is used only with a movie. Without a bus or navigator the builder isn't given
// one.
struct PlayerOptions {
    std::string url = "file:///games/m.swf";
    std::shared_ptr<BusState> bus{};
    std::unique_ptr<NavigatorBackend> navigator{};
    bool with_movie = true;
};

class NetPlayer {
public:
    NetPlayer(std::shared_ptr<net_testing::Shared> s, PlayerOptions o) : s_(std::move(s)) {
        PlayerBuilder builder;
        pennon_timeline::install_timelines(builder);
        if (o.with_movie) {
            swfbuild::MovieBuilder mb(10);
            mb.stage_rect({0, 2000, 0, 2000}).frame_rate(10);
            mb.show_frame();
            auto movie = pennon_common::tag_utils::SwfMovieData::from_data(mb.build(), o.url, std::nullopt);
            builder.with_movie(std::move(*movie));
        }
        auto a1 = std::make_unique<RecordingAvm1>(s_);
        auto a2 = std::make_unique<RecordingAvm2>(s_);
        // Taken before the recorders move into the builder, so that tests can still reach their
        // hooks and sets. They don't own anything and are good only as long as the player keeps
        // its script sides.
        avm1 = a1.get();
        avm2 = a2.get();
        builder.with_avm1(std::move(a1)).with_avm2(std::move(a2));
        if (o.navigator) builder.with_navigator(std::move(o.navigator));
        if (o.bus) builder.with_local_connection_bus(o.bus);
        shared = builder.build();
    }
    template <class F>
    void update(F&& f) {
        // Held for the whole of f, as it is for a whole frame or tick, so code in f should work
        // through its ctx and not call back into this object.
        std::lock_guard lock(shared->mutex);
        shared->player->mutate_with_update_context([&](UpdateContext& ctx) { f(ctx); });
    }
    // A script object named in the log.
    pennon_gc::GcErased object(const std::string& name) {
        pennon_gc::GcErased o;
        update([&](UpdateContext& ctx) {
            o = ctx.mc.alloc<PropertyBag>().erase();
            // Kept alive by the test as an AVM1 clip would keep it.
            roots.push_back(ctx.root.dynamic_roots.stash(ctx.mc, o.downcast_unchecked<PropertyBag>()));
        });
        s_->names.by_address[o.payload()] = name;
        return o;
    }
    void run_frame() {
        std::lock_guard lock(shared->mutex);
        shared->player->run_frame();
    }
    // The default is one frame of the test movie: 10 frames a second gives 100 ms each.
    void tick(double ms = 100) {
        std::lock_guard lock(shared->mutex);
        shared->player->tick(ms);
    }

    RecordingAvm1* avm1 = nullptr;
    RecordingAvm2* avm2 = nullptr;
    std::shared_ptr<SharedPlayer> shared;
    // Declared after the player, so the roots are let go before this object's hold on the player
    // is.
    std::vector<pennon_gc::DynamicRoot<PropertyBag>> roots;

private:
    std::shared_ptr<net_testing::Shared> s_;
};

inline lso_codec::Shared amf_string(std::string s) { return lso_codec::make(lso_codec::val::String{std::move(s)}); }
inline lso_codec::Shared amf_number(double d) { return lso_codec::make(lso_codec::val::Number{d}); }

}  // namespace pennon_core::net_testing
