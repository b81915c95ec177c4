/*
 * Builds a small headless player for button tests and fills a character source from a movie made
 * in memory. The constructor installs the timelines, the recording AVM1 side and the stage; load
 * then parses the movie's shapes and buttons into the shared maps, and root_clip puts a clip of
 * that movie on the stage. The load has to come before root_clip and before any character is
 * instantiated, since both use what it stores.
 */
#include "core/timeline/tests/avm1_button_fixture.hpp"

#include "core/display/kinds.hpp"
#include "core/player/gc_root.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "swf/read.hpp"
#include "swf/tag_utils.hpp"
#include "swf/types/shape.hpp"

namespace pennon_timeline::testing {

using pennon_core::PropertyBag;

// The property methods below cast their object to a PropertyBag without a check, so they may only
// be given objects made here or others of that type.
GcErased RecordingAvm1::construct_script_object(UpdateContext& ctx, GcErased) {
    return ctx.mc.alloc<PropertyBag>().erase();
}

// Searches the object's own list and nothing else; no prototype is followed.
std::optional<ScriptValue> RecordingAvm1::get_property(UpdateContext&, GcErased object, std::string_view name) {
    for (const auto& [key, value] : object.downcast_unchecked<PropertyBag>()->properties)
        if (key == name) return value;
    return std::nullopt;
}

// Each call succeeds with undefined, even for a method the object was never given, so callers see
// it as answered. The object is recorded by its address, for identity only.
std::optional<std::expected<ScriptValue, pennon_core::ScriptError>> RecordingAvm1::call_method(
    UpdateContext&, GcErased object, std::string_view name, std::span<const ScriptValue> args) {
    calls.push_back(Call{object.payload(), std::string(name), {args.begin(), args.end()}});
    return std::expected<ScriptValue, pennon_core::ScriptError>(pennon_core::Undefined{});
}

// An existing name is overwritten in place, which keeps names unique; the lookup returns the first
// match and would not see a second entry.
void RecordingAvm1::define_value(UpdateContext& ctx, GcErased object, std::string_view name, ScriptValue value) {
    auto& properties = object.downcast_unchecked<PropertyBag>().write(ctx.mc).properties;
    for (auto& [key, old] : properties)
        if (key == name) {
            old = std::move(value);
            return;
        }
    properties.emplace_back(std::string(name), std::move(value));
}

// Shapes are searched first, so an id present in both maps gives the shape.
std::optional<DisplayObject> MovieCharacters::instantiate_by_id(UpdateContext& ctx, std::uint16_t id) {
    if (auto s = shapes.find(id); s != shapes.end()) return pennon_display::make_graphic(ctx.mc, movie, s->second);
    if (auto b = buttons.find(id); b != buttons.end()) return make_avm1_button(ctx, movie, b->second);
    return std::nullopt;
}

Harness::Harness(std::unique_ptr<pennon_core::UiBackend> ui) {
    auto side = std::make_unique<RecordingAvm1>();
    // The raw pointer is taken before ownership moves to the builder, so tests can still read the
    // recordings while the player lives.
    avm1 = side.get();
    pennon_core::PlayerBuilder b;
    pennon_timeline::install_timelines(b);
    b.with_avm1(std::move(side));
    if (ui) b.with_ui(std::move(ui));
    shared = b.build();
    player = shared->player.get();
    player->set_display_list(pennon_display::make_display_list_service());
    run([](UpdateContext& ctx) { pennon_display::create_stage(ctx); });
}

void Harness::load(const swfbuild::MovieBuilder& builder) {
    auto bytes = builder.build();
    auto data = pennon_common::tag_utils::SwfMovieData::from_data(bytes, "file:///button.swf", std::nullopt);
    ASSERT_TRUE(data.has_value());
    run([&](UpdateContext& ctx) { characters->movie = pennon_common::tag_utils::SwfMovie::make(ctx.mc, *data); });
    // The slice and the reader are views of the movie stored just above, so that has to be set
    // first.
    auto slice = pennon_common::tag_utils::SwfSlice::from(*characters->movie);
    swf::read::Reader reader(slice.data(), characters->movie->version());
    auto walked = swf::tag_utils::decode_tags(reader, [&](swf::read::Reader& body, swf::TagCode code, std::uint32_t) {
        if (code == swf::TagCode::End) return swf::tag_utils::HandlerResult(swf::tag_utils::ControlFlow::Exit);
        if (code == swf::TagCode::DefineShape) {
            auto g = pennon_display::GraphicShared::from_define_shape(slice.to_subslice(body.as_slice()), 1);
            if (!g)
                return swf::tag_utils::HandlerResult(std::unexpected(swf::tag_utils::Error::invalid_swf(g.error())));
            // A later definition with the same id replaces the earlier one.
            characters->shapes[(*g)->id] = *g;
        } else if (code == swf::TagCode::DefineButton2) {
            auto button = body.read_define_button_2();
            if (!button)
                return swf::tag_utils::HandlerResult(
                    std::unexpected(swf::tag_utils::Error::invalid_swf(button.error())));
            // The button receives the whole source and not the characters themselves, so its
            // records can name an id that is defined later in the movie.
            characters->buttons[button->id] = pennon_display::ButtonShared::from_tag(*button, slice, characters);
        }
        return swf::tag_utils::HandlerResult(swf::tag_utils::ControlFlow::Continue);
    });
    ASSERT_TRUE(walked.has_value());
}

DisplayObject Harness::root_clip(UpdateContext& ctx) {
    auto clip = pennon_display::make_object(ctx.mc, pennon_display::Kind::MovieClip, characters->movie);
    // The flag is set before the clip goes on the stage and is instantiated, so both steps already
    // see a root.
    clip.base_mut().flags |= pennon_display::flag::IS_ROOT;
    pennon_display::replace_at_depth(ctx, *pennon_display::stage_of(ctx), clip, 0);
    pennon_display::post_instantiation(ctx, clip, pennon_display::Instantiator::Timeline);
    return clip;
}

swfbuild::ShapeBuilder square(std::uint16_t id, std::int32_t size) {
    swfbuild::ShapeBuilder s(1, id);
    s.bounds({0, size, 0, size});
    auto fill = s.fill(swfbuild::Fill::solid({255, 0, 0, 255}));
    // Lines are relative steps: right, down, left and up by `size`, which end at the origin and
    // close the outline.
    s.move_to(0, 0).fill0(fill).line_to(size, 0).line_to(0, size).line_to(-size, 0).line_to(0, -size);
    return s;
}

swfbuild::ButtonRecordSpec record(std::uint8_t states, std::uint16_t id, std::uint16_t depth, swfbuild::Matrix m) {
    swfbuild::ButtonRecordSpec r;
    r.states = states;
    r.id = id;
    r.depth = depth;
    r.matrix = m;
    return r;
}

}  // namespace pennon_timeline::testing
