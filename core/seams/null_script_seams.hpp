/*
 * Answers for both script machines without running any script. The AVM1 half really stores
 * properties: handles from construct_script_object go back into define_value and the lookups, so a
 * value that was defined can be read again. Its calls answer that there is no such method, and its
 * notifications go nowhere. The AVM2 half stores nothing and reports itself as not set up.
 */
#pragma once
// The script-machine seams the player runs with until the machines exist.
#include <string>
#include <utility>
#include <vector>

#include "core/seams/script_seams.hpp"

namespace pennon_core {

// A script object with nothing but its own properties, in the order they were
// defined: every lookup of a property it was not given is "missing".
struct PropertyBag {
    std::vector<std::pair<std::string, ScriptValue>> properties;
    // Visits the stored values so that script objects they refer to stay reachable; a new field
    // that can hold arena handles must be visited here too.
    void trace(pennon_gc::Tracer& t) const { t.visit(properties); }
};

class NullAvm1Side : public Avm1Side {
public:
    pennon_gc::GcErased construct_script_object(UpdateContext& ctx, pennon_gc::GcErased display_object) override;
    // `object` must be a script object this side made.
    std::optional<ScriptValue> get_property(UpdateContext& ctx, pennon_gc::GcErased object,
                                            std::string_view name) override;
    // A bag has no getters: both read what get_property reads.
    bool has_property(UpdateContext& ctx, pennon_gc::GcErased object, std::string_view name) override {
        // Presence is judged by the entry, not its value, so a property defined as undefined still
        // counts as present. The qualified name skips virtual dispatch: a subclass that overrides
        // get_property alone does not change this answer.
        return NullAvm1Side::get_property(ctx, object, name).has_value();
    }
    std::optional<ScriptValue> get_stored_property(UpdateContext& ctx, pennon_gc::GcErased object,
                                                   std::string_view name) override {
        return NullAvm1Side::get_property(ctx, object, name);
    }
    std::optional<std::expected<ScriptValue, ScriptError>> call_method(UpdateContext&, pennon_gc::GcErased,
                                                                       std::string_view,
                                                                       std::span<const ScriptValue>) override {
        // The empty optional means no such method, which callers can tell apart from a method that
        // threw. Avm1Side::broadcast therefore succeeds on this side.
        return std::nullopt;
    }
    void define_value(UpdateContext& ctx, pennon_gc::GcErased object, std::string_view name,
                      ScriptValue value) override;
    std::optional<std::expected<ScriptValue, ScriptError>> call_function(UpdateContext&, pennon_gc::GcErased,
                                                                         std::span<const ScriptValue>) override {
        return std::nullopt;
    }
    std::vector<std::pair<std::string, ScriptValue>> own_properties(UpdateContext& ctx,
                                                                    pennon_gc::GcErased object) override;
    void notify_listeners(UpdateContext&, std::string_view, std::string_view, std::span<const ScriptValue>) override {}
    void queue_unload(UpdateContext& ctx, pennon_gc::GcErased display_object) override;
    // True even though no bytecode runs, because properties can be defined and read from the
    // start.
    bool is_set_up() const override { return true; }
    void run_library_movie(UpdateContext&) override {}
};

class NullAvm2Side : public Avm2Side {
public:
    bool is_set_up() const override { return false; }
    // Set-up can be asked for again and gives the same refusal, so is_set_up stays false.
    bool set_up_globals(UpdateContext&) override { return false; }
    std::optional<pennon_gc::GcErased> construct_script_object(UpdateContext&, pennon_gc::GcErased) override {
        return std::nullopt;
    }
    std::optional<ScriptValue> get_property(UpdateContext&, pennon_gc::GcErased, std::string_view) override {
        return std::nullopt;
    }
    std::optional<std::expected<ScriptValue, ScriptError>> call_method(UpdateContext&, pennon_gc::GcErased,
                                                                       std::string_view,
                                                                       std::span<const ScriptValue>) override {
        return std::nullopt;
    }
    std::optional<std::expected<ScriptValue, ScriptError>> call_function(UpdateContext&, pennon_gc::GcErased,
                                                                         std::span<const ScriptValue>) override {
        return std::nullopt;
    }
    bool dispatch_display_event(UpdateContext&, pennon_gc::GcErased, std::string_view) override { return false; }
};

}  // namespace pennon_core
