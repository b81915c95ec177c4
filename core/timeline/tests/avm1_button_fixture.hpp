#pragma once
// A headless player with a stage, an AVM1 side that keeps properties and
// records calls, and movies built with the SWF-building test library whose
// shapes and buttons become a character source for buttons.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/display/ops.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/seams/null_script_seams.hpp"
#include "core/timeline/avm1_button.hpp"
#include "testlib/swfbuild/swf_builder.hpp"

namespace pennon_timeline::testing {

using pennon_core::ScriptValue;
using pennon_display::DisplayObject;
using pennon_gc::GcErased;

// Properties live in the object; calls and broadcasts are recorded.
class RecordingAvm1 final : public pennon_core::Avm1Side {
public:
    struct Call {
        const void* object;
        std::string name;
        std::vector<ScriptValue> args;
    };
    std::vector<Call> calls;
    std::vector<std::string> broadcasts;

    GcErased construct_script_object(UpdateContext& ctx, GcErased) override;
    std::optional<ScriptValue> get_property(UpdateContext& ctx, GcErased object, std::string_view name) override;
    bool has_property(UpdateContext& ctx, GcErased object, std::string_view name) override {
        return get_property(ctx, object, name).has_value();
    }
    std::optional<ScriptValue> get_stored_property(UpdateContext& ctx, GcErased object,
                                                   std::string_view name) override {
        return get_property(ctx, object, name);
    }
    std::optional<std::expected<ScriptValue, pennon_core::ScriptError>> call_method(
        UpdateContext&, GcErased object, std::string_view name, std::span<const ScriptValue> args) override;
    void define_value(UpdateContext& ctx, GcErased object, std::string_view name, ScriptValue value) override;
    std::optional<std::expected<ScriptValue, pennon_core::ScriptError>> call_function(
        UpdateContext&, GcErased, std::span<const ScriptValue>) override {
        return std::nullopt;
    }
    void notify_listeners(UpdateContext&, std::string_view broadcaster, std::string_view method,
                          std::span<const ScriptValue>) override {
        broadcasts.push_back(std::string(broadcaster) + "." + std::string(method));
    }
    void queue_unload(UpdateContext&, GcErased) override {}
    bool is_set_up() const override { return true; }
    void run_library_movie(UpdateContext&) override {}
};

// The characters of a built movie: shapes and buttons by id.
class MovieCharacters final : public CharacterSource {
public:
    std::optional<DisplayObject> instantiate_by_id(UpdateContext& ctx, std::uint16_t id) override;

    pennon_common::tag_utils::SwfMovie movie;
    std::map<std::uint16_t, std::shared_ptr<const pennon_display::GraphicShared>> shapes;
    std::map<std::uint16_t, std::shared_ptr<pennon_display::ButtonShared>> buttons;
};

struct Harness {
    std::shared_ptr<pennon_core::SharedPlayer> shared;
    pennon_core::Player* player = nullptr;
    RecordingAvm1* avm1 = nullptr;
    std::shared_ptr<MovieCharacters> characters = std::make_shared<MovieCharacters>();

    // `ui`: the host's UI backend, the null one when none.
    explicit Harness(std::unique_ptr<pennon_core::UiBackend> ui = nullptr);
    // The buttons hold `characters` as their source: the cycle is cut here.
    ~Harness() { characters->buttons.clear(); }
    template <class F>
    void run(F&& fn) {
        player->mutate_with_update_context([&](UpdateContext& ctx) { fn(ctx); });
    }
    // Reads the movie's DefineShape and DefineButton2 tags into `characters`.
    void load(const swfbuild::MovieBuilder& movie);
    // A root clip of the movie at the stage's depth 0.
    DisplayObject root_clip(UpdateContext& ctx);
};

// A filled square shape of `size` twips with its top-left corner at the origin.
swfbuild::ShapeBuilder square(std::uint16_t id, std::int32_t size);
// A button record of a character at a depth.
swfbuild::ButtonRecordSpec record(std::uint8_t states, std::uint16_t id, std::uint16_t depth, swfbuild::Matrix m = {});

}  // namespace pennon_timeline::testing
