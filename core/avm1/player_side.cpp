/*
 * Lets the player core enter the AVM1 run-time: it makes script objects for display objects, runs
 * frame, event, timer and constructor code, and reads or writes properties on behalf of the core.
 * The run-time is made on first need by record() and lives in the player's root from then on. An
 * entry that may run script opens a Session, which points the run-time at the current update, then
 * takes an Activation from it; the Session must outlive that Activation. Arguments go in through
 * from_script and results come out through to_script, so callers handle ScriptValue and erased
 * handles. Errors are passed to handle_error, returned, logged or dropped depending on the entry,
 * and several entries copy the run-time's halted flag into halted_ afterwards.
 */
#include "core/avm1/player_side.hpp"

#include "base/log.hpp"

#include "core/avm1/globals/object.hpp"

#include <memory>
#include <string>

#include "core/avm1/actions.hpp"
#include "core/avm1/amf.hpp"
#include "core/avm1/error.hpp"
#include "core/avm1/function.hpp"
#include "core/avm1/globals/class_bindings.hpp"
#include "core/avm1/globals/file_reference.hpp"
#include "core/avm1/globals/lazy_members.hpp"
#include "core/avm1/globals/services.hpp"
#include "core/avm1/globals/shared_object.hpp"
#include "core/avm1/globals/sound.hpp"
#include "core/avm1/globals/text_classes.hpp"
#include "core/avm1/globals/timers.hpp"
#include "core/avm1/object_data.hpp"
#include "core/avm1/property_name.hpp"
#include "core/avm1/runtime.hpp"
#include "core/avm1/scope.hpp"
#include "core/avm1/script_values.hpp"
#include "core/avm1/text_binding.hpp"
#include "core/backend/storage.hpp"
#include "core/backend/ui.hpp"
#include "core/common/string_context.hpp"
#include "core/common/swf_movie.hpp"
#include "core/display/display_object.hpp"
#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player_settings.hpp"
#include "core/player/root_clip.hpp"
#include "core/player/system_info.hpp"
#include "core/player/update_context.hpp"
#include "render/backend.hpp"

namespace pennon_core::avm1 {

using pennon_common::avm_string::AvmStringInterner;
using pennon_common::avm_string::StringContext;

// The run-time record and its strings, in the player's arena (the root names
// it by declaration).
struct Avm1Runtime {
    // Declared before avm1, so it is destroyed after it: members go in reverse order of
    // declaration.
    AvmStringInterner interner;
    // Null between the arena allocation in record() and the assignment that follows it, which is
    // why trace() tests it.
    std::unique_ptr<Avm1> avm1;
    // The action count goes on across the script runs of one update, so that
    // an update of endless short scripts still reads the clock.
    pennon_platform::Instant counted_update{};
    // Means something only while counted_update equals the start of the running update; a Session
    // starting in another update ignores it.
    uint32_t action_counter = 0;
    // Must reach everything collectable that the record holds: the interner's strings and, once it
    // exists, the whole run-time.
    void trace(pennon_gc::Tracer& t) const {
        interner.trace(t);
        if (avm1) avm1->trace(t);
    }
};

namespace {

// The player's services for the library natives of one update.
class UpdateServices final : public PlayerServices {
public:
    // Keeps a reference to the update context, so it may be used only while that update lasts;
    // each Session makes its own.
    explicit UpdateServices(UpdateContext& ctx) : ctx_(ctx) {}
    Timers* timers() override { return &ctx_.root.timers; }
    LocaleBackend* locale() override { return &ctx_.locale; }
    SystemInfo* system_info() override { return &ctx_.system; }
    void set_clipboard(std::string text) override { ctx_.ui.set_clipboard_content(std::move(text)); }
    Viewport viewport() override {
        const auto v = ctx_.renderer.viewport_dimensions();
        return {v.width, v.height, v.scale_factor};
    }
    UpdateContext* update_context() override { return &ctx_; }
    std::string sandbox_type() override {
        // Before a root movie is loaded there is no sandbox type to read, so the answer is the
        // same as for a local movie with file access.
        if (!ctx_.root.root_movie.gc()) return "localWithFile";
        switch (ctx_.root.root_movie->sandbox_type) {
            case pennon_common::sandbox::SandboxType::Remote: return "remote";
            case pennon_common::sandbox::SandboxType::LocalWithFile: return "localWithFile";
            case pennon_common::sandbox::SandboxType::LocalWithNetwork: return "localWithNetwork";
            default: return "localTrusted";
        }
    }

private:
    UpdateContext& ctx_;
};

// One entry of the core into the run-time: the record, its strings and the
// script clock of this update.
struct Session {
    // The order of these members matters: context is built from strings and rt, and outer_update
    // must be read from rt.host before the constructor's body overwrites it.
    Avm1& rt;
    StringContext strings;
    Context context;
    UpdateServices services;

    // The update the host pointed at when this entry began. Entries can nest, when script calls
    // the core and the core enters script again, so the destructor puts this value back rather
    // than clearing it.
    pennon_core::UpdateContext* outer_update;
    Avm1Runtime& record;
    pennon_platform::Instant update_start;

    Session(UpdateContext& ctx, Avm1Runtime& runtime_record, std::uint16_t max_recursion_depth)
        : rt(*runtime_record.avm1),
          strings(ctx.mc, runtime_record.interner),
          context(strings, rt.host, &rt.index_names),
          services(ctx),
          outer_update(rt.host.update),
          record(runtime_record),
          update_start(ctx.update_start) {
        rt.host.update = &ctx;
        // The context now points at a member of this Session. A copied Session would leave its
        // context pointing into the first one, so copying is deleted.
        context.services = &services;
        context.stubs = &ctx.stubs;
        context.use_codepage = ctx.system.use_codepage;
        context.player_version = ctx.player_version;
        context.run_start = ctx.script_start;
        // Carries the count over from the last Session of the same update. If that one ended at
        // 1500 actions, this one starts at 1500 and not afresh; when the update start differs, the
        // context keeps the count it was made with.
        if (record.counted_update == ctx.update_start) context.action_counter = record.action_counter;
        context.max_execution_duration = ctx.script_time_limit();
        rt.max_recursion_depth = max_recursion_depth;
        // Set anew at each entry because the lambda holds this update's context by reference.
        rt.trace_output = [&ctx](std::string_view line) { ctx.avm_trace(line); };
    }
    // Saves the count together with the update it belongs to, so that the next Session can tell
    // whether to go on from it. Activations are declared after their Session and so are gone by
    // now.
    ~Session() {
        rt.host.update = outer_update;
        record.counted_update = update_start;
        record.action_counter = context.action_counter;
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The root movie's SWF version, for entries that have no clip of their own to take one from;
    // 10 while no root movie is loaded.
    uint8_t version(UpdateContext& ctx) const {
        return ctx.root.root_movie.gc() ? ctx.root.root_movie->header.header.version : 10;
    }
    // An activation on the global scope, as the core's own requests run.
    Activation activation(uint8_t swf_version, const char* name) {
        // The version picks the global environment: scope and `this` both come from
        // env_for(swf_version), so they agree with each other. The activation is tied to this
        // Session's context and must not be kept beyond it, and the name is kept as a bare
        // pointer, so its text must last as long.
        Activation act(context, swf_version);
        act.avm1 = &rt;
        act.id.name = name;
        act.scope = rt.env_for(swf_version).global_scope;
        act.constant_pool = rt.constant_pool;
        act.this_value = Value::object(rt.env_for(swf_version).global);
        return act;
    }
};

Avm1Runtime& record(UpdateContext& ctx) {
    if (!ctx.root.avm1_runtime) {
        auto made = ctx.mc.alloc<Avm1Runtime>(Avm1Runtime{AvmStringInterner::make(ctx.mc), nullptr});
        auto& r = made.write(ctx.mc);
        // The interner has to sit in its final place in the arena before Avm1 is built, because
        // the string context used for that refers to it.
        StringContext strings(ctx.mc, r.interner);
        r.avm1 = std::make_unique<Avm1>(ctx.mc, strings);
        // Stored in the root before the library movie runs, so a nested call to record() finds
        // this run-time and doesn't make a second one.
        ctx.root.avm1_runtime = made;
        Context context(strings, r.avm1->host, &r.avm1->index_names);
        context.player_version = ctx.player_version;
        r.avm1->trace_output = [&ctx](std::string_view line) { ctx.avm_trace(line); };
        r.avm1->run_library_movie(context);
    }
    return ctx.root.avm1_runtime.write(ctx.mc);
}

std::vector<Value> from_script_args(pennon_gc::Mutation& mc, std::span<const ScriptValue> args) {
    std::vector<Value> out;
    out.reserve(args.size());
    for (const auto& a : args) out.push_back(from_script(mc, a));
    return out;
}

}  // namespace

// Makes the script object that stands for a display object. The display kind chooses both the
// native kind and the prototype; any kind not named in the switch is treated as a movie clip. Text
// fields also run a constructor on the new object before it is returned.
pennon_gc::GcErased PlayerAvm1Side::construct_script_object(UpdateContext& ctx, pennon_gc::GcErased display_object) {
    Session s(ctx, record(ctx), max_recursion_depth_);
    // The core's stand-in for the root clip is no display object yet.
    if (display_object.header()->type == &pennon_gc::type_info_of<pennon_core::RootClip>) {
        // This object gets the movie clip prototype but native kind None and an empty handle, so
        // display_object_of() finds no display object behind it.
        const GlobalEnv& env = s.rt.env_for(s.version(ctx));
        return Object::new_impl(ctx.mc, Value::object(env.movie_clip_proto),
                                NativeObject::with_handle(NativeObject::Kind::None, {}))
            .ptr()
            .erase();
    }
    const auto d = pennon_display::DisplayObject::from_erased(display_object);
    // The prototypes belong to the version of the clip's own movie, not the root's: a version 6
    // movie loaded into a version 8 one gets the version 6 environment.
    const GlobalEnv& env = s.rt.env_for(d.base().swf_version());
    NativeObject::Kind kind = NativeObject::Kind::MovieClip;
    Object proto = env.movie_clip_proto;
    switch (d.kind()) {
        case pennon_display::Kind::Avm1Button:
            kind = NativeObject::Kind::Button;
            proto = env.button_proto;
            break;
        case pennon_display::Kind::EditText:
            kind = NativeObject::Kind::EditText;
            proto = env.text_field_proto;
            break;
        case pennon_display::Kind::Video:
            kind = NativeObject::Kind::Video;
            proto = env.video_proto;
            {
                // Registers the video members on the class prototype before an object with that
                // prototype is handed out. The braces end this activation as soon as that is done.
                Activation act = s.activation(d.base().swf_version(), "[Display Object]");
                globals::put_lazy_members_on_class_prototype(act, globals::video::binding);
            }
            break;
        default: break;
    }
    // An environment whose prototype for this kind is null falls back to the plain object
    // prototype.
    if (!proto) proto = env.object_proto;
    // The handle kept here is the way back from script object to display object, which
    // display_object_of() reads.
    const Object made = Object::new_impl(ctx.mc, Value::object(proto), NativeObject::with_handle(kind, display_object));
    // The constructor is whatever the global TextField holds now, so a function that script has
    // put there runs on the new object. Where the name is gone or holds no function, the built-in
    // construction runs instead. An error in the constructor is reported, yet the object is still
    // returned.
    if (kind == NativeObject::Kind::EditText) {
        Activation act = s.activation(d.base().swf_version(), "[Display Object]");
        const auto cls = env.global.get_data(pennon_wstr::WStr::from_latin1("TextField"), act.swf_version());
        if (cls && cls->is_object() && cls->get_object().is_function()) {
            if (auto r = FunctionObject::construct_on_existing(cls->get_object(), act, made); !r)
                s.rt.handle_error(act, r.error());
        } else {
            globals::text_field::construct_on(act, made);
        }
    }
    return made.ptr().erase();
}

// Binds a newly placed text field to its variable. There is nothing to do when the field names no
// variable and no other field is waiting in the unbound list, and that test comes before the
// Session so that the common case costs little.
void PlayerAvm1Side::text_field_placed(UpdateContext& ctx, pennon_gc::GcErased field) {
    const auto d = pennon_display::DisplayObject::from_erased(field);
    Avm1Runtime& r = record(ctx);
    const auto* data = globals::text_field_data(d);
    if ((!data || data->variable().len() == 0) && r.avm1->text_fields.unbound.empty()) return;
    Session s(ctx, r, max_recursion_depth_);
    Activation act = s.activation(d.base().swf_version(), "[Display Object]");
    avm1::text_field_placed(act, d);
}

// A new clip may be the very target an unbound text field was waiting for, so the waiting fields
// are tried again. With no run-time or no waiting field it returns without opening a Session.
void PlayerAvm1Side::clip_placed(UpdateContext& ctx) {
    if (!ctx.root.avm1_runtime) return;
    Avm1Runtime& r = record(ctx);
    if (r.avm1->text_fields.unbound.empty()) return;
    Session s(ctx, r, max_recursion_depth_);
    Activation act = s.activation(s.version(ctx), "[Display Object]");
    retry_unbound_text_fields(act);
}

// Called when an object that may take part in a text binding goes away. The epoch is bumped ahead
// of the early returns, so cached lookups are dropped even for objects that have no binding.
void PlayerAvm1Side::text_binding_unloaded(UpdateContext& ctx, pennon_gc::GcErased object) {
    // Its scope no longer answers its variables: cached lookups ending there go.
    bump_lookup_epoch();
    if (!ctx.root.avm1_runtime) return;
    const auto d = pennon_display::DisplayObject::from_erased(object);
    // Two sorts of object matter here: a text field, which may be bound to a variable, and any
    // object that carries bindings of fields to its own variables.
    if (d.kind() != pennon_display::Kind::EditText && !pennon_display::avm1_text_field_bindings(d)) return;
    Session s(ctx, record(ctx), max_recursion_depth_);
    Activation act = s.activation(s.version(ctx), "[Unload]");
    avm1::text_binding_unloaded(act, d);
}

// Runs the call named by an asfunction link as if from the clip that holds the text. Failures are
// logged with the link's text and go no further.
void PlayerAvm1Side::follow_asfunction_link(UpdateContext& ctx, pennon_gc::GcErased parent,
                                            std::span<const std::uint16_t> call, std::string_view url) {
    const auto clip = pennon_display::DisplayObject::from_erased(parent);
    Session s(ctx, record(ctx), max_recursion_depth_);
    const uint8_t version = clip.base().swf_version();
    const GlobalEnv& env = s.rt.env_for(version);
    Activation act(s.context, version);
    act.avm1 = &s.rt;
    act.id.name = "[EditText URL]";
    act.constant_pool = s.rt.constant_pool;
    Value default_this = Value::undefined();
    act.scope = env.global_scope;
    act.this_value = Value::object(env.global);
    // With a script object, the clip's scope is laid over the global one, so names are looked up
    // in the clip first. Without one, the activation stays on the global scope and default_this
    // stays undefined.
    if (const auto o = pennon_display::avm1_object(clip)) {
        const Object object = object_of(o);
        act.scope = Scope::make(ctx.mc, env.global_scope, ScopeKind::Target, object);
        act.this_value = Value::object(object);
        act.base_object = object;
        default_this = Value::object(object);
    }
    // "f,a,b" calls f with the one argument "a,b"; "f" calls it with none.
    const WStr text = WStr::from_wide(call);
    std::optional<std::uint32_t> comma;
    for (std::uint32_t i = 0; i < text.len(); ++i)
        if (text.at(i) == u',') {
            // Stopping at the first comma is what keeps later ones inside the argument. For
            // "go,1,2" the comma is at index 2, so the path is "go" and the argument is "1,2".
            comma = i;
            break;
        }
    const WStr path = comma ? text.slice(0, *comma) : text;
    std::vector<Value> args;
    // A comma with nothing after it still counts: "f," calls f with one empty string, unlike "f",
    // which passes no argument.
    if (comma) args.push_back(Value::string(AvmString::make(ctx.mc, text.slice_from(*comma + 1))));
    auto fail = [&](const Error& e) {
        PENNON_ERROR("pennon_avm1::text", "Couldn't execute URL \"{}\": {}", url, e.to_string());
    };
    // The lookup result remembers where the function was found, so call_with_default_this can
    // choose `this` from it; default_this is there for when the lookup gives none.
    auto found = detail::get_variable(act, AvmString::make(ctx.mc, path));
    if (!found) return fail(found.error());
    // A name that resolves to something other than an object is passed over without a log entry.
    if (!found->value.is_object()) return;
    if (auto r = found->call_with_default_this(default_this, act, args); !r) fail(r.error());
}

// Runs a C++ body inside an activation on the given clip, for core code that needs script access
// outside a running script. The activation and its Session end when body returns, so body must not
// keep a reference to either.
void PlayerAvm1Side::with_outside_activation(UpdateContext& ctx, const char* name, pennon_gc::GcErased base_clip,
                                             const std::function<void(Activation&)>& body) {
    const auto clip = pennon_display::DisplayObject::from_erased(base_clip);
    Session s(ctx, record(ctx), max_recursion_depth_);
    Activation act = s.activation(clip.base().swf_version(), name);
    // A clip without a script object leaves the activation as the Session made it, with the global
    // object as `this`.
    if (const auto o = pennon_display::avm1_object(clip)) {
        const Object object = object_of(o);
        act.scope = Scope::make(ctx.mc, act.scope, ScopeKind::Target, object);
        act.this_value = Value::object(object);
        act.base_object = object;
    }
    body(act);
}

void PlayerAvm1Side::propagate_text_binding(UpdateContext& ctx, pennon_gc::GcErased field) {
    Session s(ctx, record(ctx), max_recursion_depth_);
    const auto d = pennon_display::DisplayObject::from_erased(field);
    Activation act = s.activation(d.base().swf_version(), "[Propagate Text Binding]");
    avm1::propagate_text_binding(act, d);
}

// Gives nothing both when the property is absent and when its getter throws; the error is dropped.
// A property that exists and holds undefined still gives a value, which is why has_property is
// asked first.
std::optional<ScriptValue> PlayerAvm1Side::get_property(UpdateContext& ctx, pennon_gc::GcErased object,
                                                        std::string_view name) {
    Session s(ctx, record(ctx), max_recursion_depth_);
    Activation act = s.activation(s.version(ctx), "[Property]");
    const Object o = object_of(object);
    const AvmString key = AvmString::new_utf8(ctx.mc, name);
    if (!o.has_property(act, key)) return std::nullopt;
    auto v = o.get(key, act);
    if (!v) return std::nullopt;
    return to_script(*v);
}

bool PlayerAvm1Side::has_property(UpdateContext& ctx, pennon_gc::GcErased object, std::string_view name) {
    Session s(ctx, record(ctx), max_recursion_depth_);
    Activation act = s.activation(s.version(ctx), "[Property]");
    return object_of(object).has_property(act, AvmString::new_utf8(ctx.mc, name));
}

// Unlike get_property(), this goes through get_stored_property and has no separate test for
// presence: an empty result from that call becomes nullopt.
std::optional<ScriptValue> PlayerAvm1Side::get_stored_property(UpdateContext& ctx, pennon_gc::GcErased object,
                                                               std::string_view name) {
    Session s(ctx, record(ctx), max_recursion_depth_);
    Activation act = s.activation(s.version(ctx), "[Property]");
    auto v = object_of(object).get_stored_property(act, AvmString::new_utf8(ctx.mc, name));
    if (!v) return std::nullopt;
    return to_script(*v);
}

// There are three outcomes: nullopt when nothing was called (the run-time is halted or the object
// has no such property), an error when the call failed, and otherwise the converted result.
std::optional<std::expected<ScriptValue, ScriptError>> PlayerAvm1Side::call_method(UpdateContext& ctx,
                                                                                   pennon_gc::GcErased object,
                                                                                   std::string_view name,
                                                                                   std::span<const ScriptValue> args) {
    Session s(ctx, record(ctx), max_recursion_depth_);
    // A halted run-time calls nothing.
    if (s.rt.halted) return std::nullopt;
    Activation act = s.activation(s.version(ctx), "[Method]");
    const Object o = object_of(object);
    const AvmString key = AvmString::new_utf8(ctx.mc, name);
    if (!o.has_property(act, key)) return std::nullopt;
    const auto values = from_script_args(ctx.mc, args);
    // A queued method (a clip event's handler) run at the top of its update
    // may collect inside its body: the queue keeps the action (the object,
    // the arguments) traced, and nothing here is used after the call.
    const bool collectable = ctx.actions_may_collect && !s.rt.running;
    // Off whenever the run-time was already running as this call began, even if the update itself
    // allows collection. The same flag goes to the activation and to call_method, so both agree.
    act.collectable.on = collectable;
    auto r = o.call_method(key, values, act, CallReason::Special, collectable);
    if (!r) {
        // A handler that loops every frame must not time out silently for ever.
        s.rt.handle_error(act, r.error());
        // Copied after handle_error, since handling the error can be what halts the run-time.
        halted_ = s.rt.halted;
        return std::unexpected(ScriptError{r.error().to_string()});
    }
    return to_script(*r);
}

// Opens no Session because no step takes an activation: the value is converted and defined
// straight on the object, with no attributes set.
void PlayerAvm1Side::define_value(UpdateContext& ctx, pennon_gc::GcErased object, std::string_view name,
                                  ScriptValue value) {
    object_of(object).define_value(ctx.mc, AvmString::new_utf8(ctx.mc, name), from_script(ctx.mc, value), 0);
}

// The outcomes match those of call_method(), with nullopt also given for an object that is no
// function. The callee gets a default-made Value as `this`.
std::optional<std::expected<ScriptValue, ScriptError>> PlayerAvm1Side::call_function(
    UpdateContext& ctx, pennon_gc::GcErased function, std::span<const ScriptValue> args) {
    Session s(ctx, record(ctx), max_recursion_depth_);
    if (s.rt.halted) return std::nullopt;
    const Object f = object_of(function);
    if (!f.is_function()) return std::nullopt;
    Activation act = s.activation(s.version(ctx), "[Function]");
    const auto values = from_script_args(ctx.mc, args);
    auto r = f.call(act, Value(), values);
    if (!r) {
        s.rt.handle_error(act, r.error());
        halted_ = s.rt.halted;
        return std::unexpected(ScriptError{r.error().to_string()});
    }
    return to_script(*r);
}

// The listeners of a global broadcaster (Key, Mouse, Stage, Selection) hear
// the method; no halted check: broadcasts still run after a halt. Errors are
// dropped.
void PlayerAvm1Side::notify_listeners(UpdateContext& ctx, std::string_view broadcaster, std::string_view method,
                                      std::span<const ScriptValue> args) {
    Session s(ctx, record(ctx), max_recursion_depth_);
    Activation act = s.activation(s.version(ctx), "[System Listeners]");
    const GlobalEnv& env = s.rt.env_for(s.version(ctx));
    // An ordinary property read at each broadcast, so if script has put another object under the
    // broadcaster's name, that object's listeners are the ones told.
    auto value = env.global.get(AvmString::new_utf8(ctx.mc, broadcaster), act);
    if (!value) return;
    auto object = value->coerce_to_object_or_bare(act);
    if (!object) return;
    std::vector<Value> values;
    values.reserve(args.size());
    for (const auto& a : args) values.push_back(from_script(ctx.mc, a));
    (void)globals::object::broadcast_internal(act, *object, values, AvmString::new_utf8(ctx.mc, method));
}

// Finds the class that script has registered for an exported symbol, in the environment of the
// given version.
std::optional<pennon_gc::GcErased> PlayerAvm1Side::registered_constructor(UpdateContext& ctx,
                                                                          std::string_view export_name,
                                                                          std::uint8_t swf_version) {
    Session s(ctx, record(ctx), max_recursion_depth_);
    const auto name = pennon_wstr::WString::from_utf8(export_name);
    // The flag is true from SWF 7 on, where AVM1 names became case-sensitive: version 6 passes
    // false, version 7 true.
    if (auto ctor = s.rt.env_for(swf_version).constructor_for(name.as_wstr(), swf_version > 6))
        return ctor->ptr().erase();
    return std::nullopt;
}

std::optional<pennon_gc::GcErased> PlayerAvm1Side::clip_script_object(UpdateContext&, pennon_gc::GcErased clip) {
    // The null handle of a clip that has no script object is turned into nullopt, so callers need
    // only one test.
    if (const auto o = pennon_display::avm1_object(pennon_display::DisplayObject::from_erased(clip))) return o;
    return std::nullopt;
}

std::uint8_t PlayerAvm1Side::clip_swf_version(UpdateContext&, pennon_gc::GcErased clip) {
    return pennon_display::DisplayObject::from_erased(clip).base().swf_version();
}

void PlayerAvm1Side::define_with_attributes(UpdateContext& ctx, pennon_gc::GcErased object, std::string_view name,
                                            ScriptValue value, std::uint8_t attributes) {
    // The construct action's names as the common strings, as new objects'
    // entries are named: the slot caches compare them by identity.
    const auto& c = record(ctx).interner.common();
    const AvmString key = name == "__constructor__" ? c.str___constructor__
                          : name == "constructor"   ? c.str_constructor
                          : name == "__proto__"     ? c.str___proto__
                                                    : AvmString::new_utf8(ctx.mc, name);
    object_of(object).define_value(ctx.mc, key, from_script(ctx.mc, value), attributes);
}

// Runs a constructor on an object that already exists, with that object as `this` and as the
// activation's base object. The caller must have made the object and defined its construct entries
// beforehand.
void PlayerAvm1Side::construct_on(UpdateContext& ctx, pennon_gc::GcErased constructor, pennon_gc::GcErased object) {
    Session s(ctx, record(ctx), max_recursion_depth_);
    if (s.rt.halted) return;
    const Object obj = object_of(object);
    const uint8_t version = s.version(ctx);
    Activation act = s.activation(version, "[Construct]");
    act.this_value = Value::object(obj);
    act.base_object = obj;
    // The construct action has defined __proto__ and __constructor__.
    auto r = FunctionObject::exec_constructor(object_of(constructor), act, Value::object(obj), 1, {});
    if (!r) s.rt.handle_error(act, r.error());
    // Copied whether or not the constructor failed, because script it ran may have halted the
    // run-time by another path.
    halted_ = s.rt.halted;
}

// Makes the script object of a clip whose symbol may have a registered class. Only the prototype
// is taken from the class here; its constructor isn't called.
pennon_gc::GcErased PlayerAvm1Side::construct_clip_object(UpdateContext& ctx, pennon_gc::GcErased clip,
                                                          std::optional<pennon_gc::GcErased> constructor) {
    if (!constructor) return construct_script_object(ctx, clip);
    // The class's own "prototype" as stored (no getter runs); a value that
    // is no object leaves the clip's object without a prototype.
    std::optional<Value> proto;
    const auto stored = object_of(*constructor)
                            .get_data(pennon_wstr::WStr::from_latin1("prototype"),
                                      pennon_display::DisplayObject::from_erased(clip).base().swf_version());
    if (stored && stored->is_object()) proto = *stored;
    return Object::new_impl(ctx.mc, proto, NativeObject::with_handle(NativeObject::Kind::MovieClip, clip))
        .ptr()
        .erase();
}

// Finishes a clip made by script, in a fixed order: its construct events, then the init object's
// properties, then its class constructor. The constructor can therefore rely on the properties
// already being there. The clip must already have its script object, or nothing happens.
void PlayerAvm1Side::construct_script_made_clip(UpdateContext& ctx, pennon_gc::GcErased clip,
                                                std::optional<pennon_gc::GcErased> init,
                                                std::optional<pennon_gc::GcErased> constructor,
                                                std::span<const pennon_common::tag_utils::SwfSlice> events) {
    const auto d = pennon_display::DisplayObject::from_erased(clip);
    const auto erased = pennon_display::avm1_object(d);
    if (!erased) return;
    Session s(ctx, record(ctx), max_recursion_depth_);
    if (s.rt.halted) return;
    const Object obj = object_of(erased);
    const uint8_t version = d.base().swf_version();
    for (const auto& code : events) {
        // Each handler runs with the SWF version of the code it came from, which need not be the
        // clip's. A halt ends the loop and also stops the steps after it.
        s.rt.run_frame_script(s.context, code.swf_version, code.entire_data, code.start, code.end, obj, "[Construct]");
        if (s.rt.halted) break;
    }
    Activation act = s.activation(version, "[Construct]");
    act.this_value = Value::object(obj);
    act.base_object = obj;
    // Wrapped in a lambda so that PENNON_TRY can leave at the first error, with a single place
    // below to report it. An error while copying skips the remaining properties and the
    // constructor as well.
    auto run = [&]() -> Result<void> {
        if (s.rt.halted) return {};
        if (init) {
            const Object from = object_of(*init);
            // The key list is taken before copying starts, so properties that a getter or setter
            // adds to the init object meanwhile are not copied.
            const std::vector<AvmString> keys = from.get_keys(act, false);
            // Walked from last to first, which setters can observe: if get_keys gives a, b, c,
            // then c is set first and a last.
            for (auto key = keys.rbegin(); key != keys.rend(); ++key) {
                const Value v = PENNON_TRY(from.get(*key, act));
                PENNON_TRY_VOID(obj.set_internal(*key, v, act));
            }
        }
        if (!constructor) return {};
        const Object ctor = object_of(*constructor);
        // A registered value that isn't a function is passed over; the clip keeps the properties
        // copied from the init object.
        if (!ctor.is_function()) return {};
        const Value c = Value::object(ctor);
        // The common names, as new objects' entries are named: the slot
        // caches of the super call compare them by identity.
        obj.define_value(ctx.mc, act.common().str___constructor__, c, attr::DONT_ENUM);
        // Up to SWF 6 the object also gets its own `constructor` entry, hidden from enumeration;
        // from version 7 on only `__constructor__` is defined here.
        if (version <= 6) obj.define_value(ctx.mc, act.common().str_constructor, c, attr::DONT_ENUM);
        PENNON_TRY(FunctionObject::exec_constructor(ctor, act, Value::object(obj), 1, {}));
        return {};
    };
    if (auto r = run(); !r) s.rt.handle_error(act, r.error());
    halted_ = s.rt.halted;
}

// Fires one timer callback and hands back fire_timer's answer. A caller passes one of the two
// pointers; if both were set, the function would win. The answer is false when the run-time is
// halted or both are null.
bool PlayerAvm1Side::run_timer(UpdateContext& ctx, const Avm1FunctionCallback* function,
                               const Avm1MethodCallback* method) {
    Session s(ctx, record(ctx), max_recursion_depth_);
    if (s.rt.halted) return false;
    Activation act = s.activation(s.version(ctx), "[Timer]");
    if (function) return fire_timer(act, *function);
    if (method) return fire_timer(act, *method);
    return false;
}

void PlayerAvm1Side::clear_properties(UpdateContext& ctx, pennon_gc::GcErased object, std::uint8_t swf_version) {
    Session s(ctx, record(ctx), max_recursion_depth_);
    Activation act = s.activation(swf_version, "unknown");
    const Object o = object_of(object);
    // The keys are collected in full before the first delete, so removing entries can't disturb
    // the walk. The result of each delete is ignored.
    for (const AvmString& key : o.get_keys(act, true)) o.delete_property(act, key.as_wstr());
}

std::optional<pennon_gc::GcErased> PlayerAvm1Side::display_object_of(UpdateContext&, const ScriptValue& value) {
    const auto* e = std::get_if<pennon_gc::GcErased>(&value);
    if (!e || !*e) return std::nullopt;
    const auto& native = object_of(*e).native();
    if (!native.is_display_object() || !native.handle) return std::nullopt;
    return native.handle;
}

bool PlayerAvm1Side::is_function(UpdateContext&, pennon_gc::GcErased object) {
    return object && object_of(object).is_function();
}

// Only queues the object; no script runs at this point.
void PlayerAvm1Side::queue_unload(UpdateContext& ctx, pennon_gc::GcErased display_object) {
    ctx.root.avm1_unload_queue.push_back(display_object);
}

// Making the record is what runs the library movie, so this does its work once and later calls
// change nothing.
void PlayerAvm1Side::run_library_movie(UpdateContext& ctx) { record(ctx); }

std::optional<ScriptValue> PlayerAvm1Side::from_amf(UpdateContext& ctx, const lso_codec::Value& value) {
    Session s(ctx, record(ctx), max_recursion_depth_);
    Activation act = s.activation(s.version(ctx), "[AMF]");
    // A fresh reference table for each call: references inside the data resolve within this one
    // value and never to an earlier one.
    amf::ReadReferences refs;
    return to_script(amf::deserialize_value(act, std::make_shared<lso_codec::Value>(value), refs));
}

// Finds a class by its dotted path and constructs an instance. Nullopt means the path leads to no
// function; an error means the construction itself failed.
std::optional<std::expected<ScriptValue, ScriptError>> PlayerAvm1Side::construct(UpdateContext& ctx,
                                                                                 std::string_view class_path,
                                                                                 std::span<const ScriptValue> args) {
    Session s(ctx, record(ctx), max_recursion_depth_);
    const uint8_t version = s.version(ctx);
    Activation act = s.activation(version, "[Construct]");
    // The dotted path read without getters from the global object.
    Value cur = Value::object(s.rt.env_for(version).global);
    // For "a.b.C" (length 5) start takes the values 0, 2 and 4; the last part has no dot, so dot
    // becomes 5, start becomes 6 and the loop ends. The <= makes a path that ends in a dot look up
    // one more, empty name.
    for (size_t start = 0; start <= class_path.size();) {
        size_t dot = class_path.find('.', start);
        if (dot == std::string_view::npos) dot = class_path.size();
        // Tested at the top of each step, so a primitive part way along the path ends the search,
        // while the final value is tested after the loop.
        if (!cur.is_object()) return std::nullopt;
        const auto name = pennon_wstr::WString::from_utf8(class_path.substr(start, dot - start));
        auto next = cur.get_object().get_data(name.as_wstr(), version);
        if (!next) return std::nullopt;
        cur = *next;
        start = dot + 1;
    }
    if (!cur.is_object() || !cur.get_object().is_function()) return std::nullopt;
    const auto values = from_script_args(ctx.mc, args);
    auto r = cur.get_object().construct(act, values);
    if (!r) return std::unexpected(ScriptError{r.error().to_string()});
    return to_script(*r);
}

// Writes the run-time's shared objects to storage. One that fails is logged and the rest are still
// written.
void PlayerAvm1Side::flush_shared_objects(UpdateContext& ctx) {
    // A player whose movie never ran AVM1 code has none.
    if (!ctx.root.avm1_runtime) return;
    Session s(ctx, record(ctx), max_recursion_depth_);
    Activation act = s.activation(s.version(ctx), "[Flush]");
    // A copy, because encode is given an activation: should the run-time's own table change
    // meanwhile, this loop is unaffected.
    const auto objects = s.rt.shared_objects;
    for (const auto& [key, object] : objects) {
        // There are four outcomes: an encoding error, a refusal with its reason, bytes to store,
        // or neither bytes nor refusal, in which case the stored entry is removed so that old data
        // doesn't come back.
        auto encoded = globals::shared_object::encode(act, object);
        std::string failure;
        if (!encoded) failure = encoded.error().to_string();
        else if (encoded->refusal) failure = *encoded->refusal;
        else if (encoded->bytes) {
            if (!ctx.storage.put(encoded->key, *encoded->bytes)) failure = "the storage refused the write";
        } else {
            ctx.storage.remove_key(encoded->key);
        }
        if (!failure.empty())
            PENNON_ERROR("pennon_core::avm1", "Error flushing AVM1 shared object `{}`: {}", key, failure);
    }
}

bool PlayerAvm1Side::init_from_file_selection(UpdateContext& ctx, pennon_gc::GcErased file_reference,
                                              const FileDialogSelection& selection) {
    Session s(ctx, record(ctx), max_recursion_depth_);
    Activation act = s.activation(s.version(ctx), "[File Dialog]");
    return globals::file_reference::init_from_file_selection(act, object_of(file_reference), selection);
}

// FileReference objects broadcast to their `_listeners` without the
// broadcaster's methods.
std::expected<void, ScriptError> PlayerAvm1Side::broadcast(UpdateContext& ctx, pennon_gc::GcErased object,
                                                           std::string_view event, std::span<const ScriptValue> args) {
    // A halted run-time reports success without telling any listener, so callers can't take an
    // empty result as proof that the event was heard.
    Session s(ctx, record(ctx), max_recursion_depth_);
    if (s.rt.halted) return {};
    Activation act = s.activation(s.version(ctx), "[File Dialog]");
    const auto values = from_script_args(ctx.mc, args);
    auto r = globals::object::broadcast_internal(act, object_of(object), values, AvmString::new_utf8(ctx.mc, event));
    if (!r) {
        s.rt.handle_error(act, r.error());
        halted_ = s.rt.halted;
        return std::unexpected(ScriptError{r.error().to_string()});
    }
    return {};
}

std::optional<pennon_gc::GcErased> PlayerAvm1Side::new_object(UpdateContext& ctx, bool array) {
    Session s(ctx, record(ctx), max_recursion_depth_);
    Activation act = s.activation(s.version(ctx), "[Object]");
    // The array goes through make_array with the activation; the plain object needs just the
    // object prototype of the root movie's version.
    if (array) return make_array(act, {}).ptr().erase();
    return Object::new_plain(ctx.mc, Value::object(s.rt.env_for(s.version(ctx)).object_proto)).ptr().erase();
}

std::expected<void, ScriptError> PlayerAvm1Side::set_property(UpdateContext& ctx, pennon_gc::GcErased object,
                                                              std::string_view name, ScriptValue value) {
    Session s(ctx, record(ctx), max_recursion_depth_);
    Activation act = s.activation(s.version(ctx), "[Property]");
    // An ordinary set, so setters may run; if one throws, its error is returned to the caller as
    // text and not passed to handle_error.
    auto r = object_of(object).set(AvmString::new_utf8(ctx.mc, name), from_script(ctx.mc, value), act);
    if (!r) return std::unexpected(ScriptError{r.error().to_string()});
    return {};
}

Avm1SoundLoad* PlayerAvm1Side::sound_load(UpdateContext&, pennon_gc::GcErased sound) {
    return globals::sound::load_state(object_of(sound));
}

void PlayerAvm1Side::set_sound(UpdateContext& ctx, pennon_gc::GcErased sound, SoundHandleRef handle) {
    Session s(ctx, record(ctx), max_recursion_depth_);
    Activation act = s.activation(s.version(ctx), "[Sound]");
    globals::sound::set_sound(act, object_of(sound), handle);
}

std::expected<void, ScriptError> PlayerAvm1Side::start_sound(UpdateContext& ctx, pennon_gc::GcErased sound) {
    Session s(ctx, record(ctx), max_recursion_depth_);
    Activation act = s.activation(s.version(ctx), "[Sound]");
    auto r = globals::sound::start(act, object_of(sound));
    if (!r) return std::unexpected(ScriptError{r.error().to_string()});
    return {};
}

void PlayerAvm1Side::set_sound_position(UpdateContext& ctx, pennon_gc::GcErased sound, std::uint32_t ms) {
    // Needs only the arena to record the position, so it can be called without entering the
    // run-time.
    globals::sound::set_position(ctx.mc, object_of(sound), ms);
}

// Runs a movie's init actions on the given clip. Without a clip, or with one that has no script
// object yet, run_frame_script receives a null object.
void PlayerAvm1Side::run_init_actions(UpdateContext& ctx, std::optional<pennon_gc::GcErased> clip,
                                      const pennon_common::tag_utils::SwfSlice& actions) {
    Object object;
    if (clip) {
        const auto o = pennon_display::avm1_object(pennon_display::DisplayObject::from_erased(*clip));
        if (o) object = object_of(o);
    }
    Session s(ctx, record(ctx), max_recursion_depth_);
    s.rt.run_frame_script(s.context, actions.swf_version, actions.entire_data, actions.start, actions.end, object,
                          "[Init]");
    halted_ = s.rt.halted;
}

bool PlayerAvm1Side::run_stack_frame(UpdateContext& ctx, pennon_gc::GcErased clip, std::string_view name,
                                     const pennon_common::tag_utils::SwfSlice& code, bool) {
    Object object;
    if (const auto o = pennon_display::avm1_object(pennon_display::DisplayObject::from_erased(clip)))
        object = object_of(o);
    // A string_view need not end in a zero byte, and run_frame_script takes a C string, so the
    // name is copied; the copy is declared before the Session and outlives the run.
    const std::string frame_name(name);
    Session s(ctx, record(ctx), max_recursion_depth_);
    // The queue keeps the running action (its clip, constructor and code)
    // rooted: collections may run inside the script when the queue runs at
    // the top of its update.
    s.rt.run_frame_script(s.context, code.swf_version, code.entire_data, code.start, code.end, object,
                          frame_name.c_str(), ctx.actions_may_collect);
    halted_ = s.rt.halted;
    // True whatever the script did; a halt shows in halted_ instead.
    return true;
}

}  // namespace pennon_core::avm1
