#pragma once
// The operations on display objects: names and paths, parent links, the
// lifecycle steps, the containers' child operations, display events,
// transforms, bounds and hit tests, and the state setters. Each is one
// dispatcher over the kinds.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/display/kinds.hpp"
#include "core/seams/script_value.hpp"
#include "swf/types/place_object.hpp"
#include "wstr/common.hpp"
#include "wstr/utf8.hpp"

namespace pennon_core {
struct UpdateContext;
class DisplayListService;
}  // namespace pennon_core

namespace pennon_display {

using pennon_core::UpdateContext;

// --- the stage and the root hook ---

// Makes the stage and keeps it in the player's root.
DisplayObject create_stage(UpdateContext& ctx);
// The player's stage; none before create_stage.
std::optional<DisplayObject> stage_of(const UpdateContext& ctx);
Gc<StageRecord> stage_record(const UpdateContext& ctx);

// --- object model ---

// "MovieClip(MovieClip { ptr: 0x... })"; the pretty form puts the inner text
// on its own indented line.
std::string debug_text(const DisplayObject& o, bool pretty);
// The parent, when it counts as an AVM1 parent (not the stage, not of an AS3 movie).
std::optional<DisplayObject> avm1_parent(const DisplayObject& o);
pennon_wstr::WString path(const DisplayObject& o);
pennon_wstr::WString slash_path(const DisplayObject& o);
DisplayObject avm1_root(const DisplayObject& o);
DisplayObject avm1_root_no_lock(const DisplayObject& o);
void set_default_root_name(UpdateContext& ctx, const DisplayObject& o);
void set_name(UpdateContext& ctx, const DisplayObject& o, std::string_view name);
void set_parent(UpdateContext& ctx, const DisplayObject& o, std::optional<DisplayObject> parent);
// The text fields bound to a clip, an AVM1 button, a text field or a video by
// variable name; none for other kinds or while nothing is bound.
const std::vector<TextFieldBinding>* avm1_text_field_bindings(const DisplayObject& o);
// For change (through the write barrier); none for the kinds without bindings.
std::vector<TextFieldBinding>* avm1_text_field_bindings_mut(pennon_gc::Mutation& mc, const DisplayObject& o);
// The chain of parents ends at the stage (or the object is the stage).
bool is_on_stage(const DisplayObject& o);
// The topmost container ancestor; the object itself without a parent.
DisplayObject topmost_ancestor(const DisplayObject& o);
// Sets a work flag (FRAME_WORK or HAS_ENTER_WORK) on the object and every ancestor.
void set_flag_upwards(const DisplayObject& o, std::uint32_t f);
// FRAME_WORK set again on an object whose pass was passed over, which
// changed nothing of it: its quiet answer stays.
void remark_frame_work_upwards(const DisplayObject& o);
// Something a frame-script pass reads of the object, its children or their
// order may have changed: the quiet answers kept for it and for its
// ancestors (frame_quiet) are dropped. Done by set_flag_upwards,
// note_frame_work, container_write and set_avm2_object; the timeline's
// writers of frame numbers, scripts and pending gotos call it.
void break_frame_quiet(const DisplayObject& o);
// The same for the frame-script passes' answers alone.
void break_frame_script_answers(const DisplayObject& o);
// Tells the parent's frame-script passes that the object has frame work
// (done by set_flag_upwards; for a flag set some other way).
void note_frame_work(const DisplayObject& o);
// Marks the bitmap caches of the object and its ancestors, stopping at the
// first one already marked.
void invalidate_cached_bitmap(const DisplayObject& o);
void invalidate_from_parent(const DisplayObject& o);

// Script objects. The AVM1 object as a value, else undefined; the AVM2 one, else null.
GcErased avm1_object(const DisplayObject& o);
GcErased avm2_object(const DisplayObject& o);
pennon_core::ScriptValue object1_or_undef(const DisplayObject& o);
pennon_core::ScriptValue object2_or_null(const DisplayObject& o);
void set_avm1_object(UpdateContext& ctx, const DisplayObject& o, GcErased obj);
void set_avm2_object(UpdateContext& ctx, const DisplayObject& o, GcErased obj);
// The boolean reading of an AVM1 property, default true (MovieClip enabled).
bool get_avm1_boolean_property(UpdateContext& ctx, const DisplayObject& o, std::string_view name);

// --- lifecycle ---

enum class Instantiator : std::uint8_t { Timeline, Avm1, Avm2 };
void post_instantiation(UpdateContext& ctx, const DisplayObject& o, Instantiator by);
void enter_frame(UpdateContext& ctx, const DisplayObject& o);
void construct_frame(UpdateContext& ctx, const DisplayObject& o);
// Constructing the object now would write nothing and construct nothing, in
// any phase. With `kept`, an object's kept answer (kConstructQuiet) is taken
// and a clip found so is given one; without, everything is asked again.
bool construct_does_nothing(const DisplayObject& o, bool kept);
void run_frame_scripts(UpdateContext& ctx, const DisplayObject& o);
void run_frame_scripts_if_changed(UpdateContext& ctx, const DisplayObject& o);
void on_construction_complete(UpdateContext& ctx, const DisplayObject& o);
void set_on_parent_field(UpdateContext& ctx, const DisplayObject& o);
void apply_place_object(UpdateContext& ctx, const DisplayObject& o, const swf::types::PlaceObject& place);
void avm1_unload(UpdateContext& ctx, const DisplayObject& o);
// The frame's phases from the stage down, each visiting only flagged objects.
void run_enter_frame_phase(UpdateContext& ctx);
void run_construct_frame_phase(UpdateContext& ctx);
void run_frame_scripts_phase(UpdateContext& ctx);
// Takes the AVM1 unload list and takes every object still waiting out of its
// parent's lists.
void finish_pending_removals(UpdateContext& ctx);
// The player's preload step: the movie clip with a timeline at depth 0 of the
// stage, its preload slice within the limit, and its byte counts.
std::optional<DisplayObject> root_clip_timeline(const UpdateContext& ctx);
bool preload_root_clip(UpdateContext& ctx, pennon_core::ExecutionLimit& limit);
void root_clip_bytes(UpdateContext& ctx, pennon_core::RootBytes& out);

// The service the player's frame calls (Player::set_display_list).
std::unique_ptr<pennon_core::DisplayListService> make_display_list_service();

// --- containers ---

std::optional<DisplayObject> child_by_name(const DisplayObject& container, pennon_wstr::WStr name, bool case_sensitive);
std::optional<DisplayObject> insert_child_into_depth_list(UpdateContext& ctx, const DisplayObject& container,
                                                          std::int32_t depth, const DisplayObject& child);
void replace_at_depth(UpdateContext& ctx, const DisplayObject& container, const DisplayObject& child,
                      std::int32_t depth);
// The caller keeps index at most the number of children.
void insert_at_index(UpdateContext& ctx, const DisplayObject& container, const DisplayObject& child, std::size_t index);
void swap_at_index(UpdateContext& ctx, const DisplayObject& container, std::size_t a, std::size_t b);
void swap_at_depth(UpdateContext& ctx, const DisplayObject& clip, const DisplayObject& child, std::int32_t depth);
void remove_child(UpdateContext& ctx, const DisplayObject& container, const DisplayObject& child);
void remove_child_directly(UpdateContext& ctx, const DisplayObject& child);
void remove_child_from_depth_list(UpdateContext& ctx, const DisplayObject& clip, const DisplayObject& child);
bool should_delay_removal(UpdateContext& ctx, const DisplayObject& child);
void queue_unload(UpdateContext& ctx, const DisplayObject& child);

// --- display events ---

enum class DisplayEvent : std::uint8_t { Added = 0, AddedToStage = 1, Removed = 2, RemovedFromStage = 3 };
const char* display_event_name(DisplayEvent e) noexcept;
// The bits of a listener summary (Avm2Side::display_listener_summary) for
// "addedToStage" and "removedFromStage", either phase.
inline constexpr std::uint8_t kStageEventListenerBits = (3u << 2) | (3u << 6);
void dispatch_display_event(UpdateContext& ctx, const DisplayObject& target, DisplayEvent e);
void dispatch_added_to_stage_event(UpdateContext& ctx, const DisplayObject& o);
void dispatch_removed_from_stage_event(UpdateContext& ctx, const DisplayObject& o);
// The object's script object gained a listener for "addedToStage" or
// "removedFromStage": the walks of those events go down to it again.
void note_stage_event_listener(const DisplayObject& o);
// Such a listener was removed, or a script object replaced: a walk running
// asks again whether an ancestor listens.
void note_stage_event_listeners_changed() noexcept;
// After the object's parent link was written: its STAGE_LISTENERS goes up the
// new parent chain (set_parent does this; for links written some other way).
void carry_stage_listeners_up(const DisplayObject& o);
// A copy that shares its source's script object or children keeps its
// STAGE_LISTENERS (see mark_bit::KEEPS_STAGE_LISTENERS).
void keep_stage_listeners_of_copy(DisplayObjectBase& copy);

// --- transforms (positions in twips, scales in percent, rotation in degrees,
// sizes in pixels) ---

double quarter_degree_sin(double degrees);
float fixed_entry(double v, double scale_percent);
swf::Twips x(const DisplayObject& o);
swf::Twips y(const DisplayObject& o);
void set_x(const DisplayObject& o, swf::Twips v);
void set_y(const DisplayObject& o, swf::Twips v);
double rotation(const DisplayObject& o);
void set_rotation(const DisplayObject& o, double degrees);
double scale_x(const DisplayObject& o);
double scale_y(const DisplayObject& o);
void set_scale_x(const DisplayObject& o, double percent);
void set_scale_y(const DisplayObject& o, double percent);
double width(const DisplayObject& o);
double height(const DisplayObject& o);
void set_width(const DisplayObject& o, double pixels);
void set_height(const DisplayObject& o, double pixels);
void set_z(const DisplayObject& o, double z);
void set_matrix(const DisplayObject& o, const pennon_render::Matrix& m);

// --- bounds, coordinate spaces, hit tests ---

Rect self_bounds(const DisplayObject& o, BoundsMode mode);
Rect bounds_with_transform(const DisplayObject& o, const pennon_render::Matrix& m, BoundsMode mode);
pennon_render::Matrix local_to_global_matrix_without_own_scroll_rect(const DisplayObject& o);
pennon_render::Matrix local_to_global_matrix(const DisplayObject& o);
pennon_render::Matrix local_to_global_matrix_under(const DisplayObject& o, const pennon_render::Matrix& parent);
std::optional<pennon_render::Matrix> invert(const pennon_render::Matrix& m);
std::optional<Point> global_to_local(const DisplayObject& o, Point global);
// The mouse position (stage twips) in the object's space, snapped to device pixels.
Point local_mouse_position(const DisplayObject& o, const pennon_render::Matrix& view_matrix, Point mouse);
Rect bounds_in_space_of(const Rect& r, const DisplayObject& from, const DisplayObject& to);
bool hit_test_shape(UpdateContext& ctx, const DisplayObject& o, Point global, std::uint8_t options);
bool hit_test_shape_under(UpdateContext& ctx, const DisplayObject& o, Point global,
                          const pennon_render::Matrix& parent);
bool allow_as_mask(const DisplayObject& o);

// --- state setters ---

void set_visible(UpdateContext& ctx, const DisplayObject& o, bool v);
void set_visible_by_script(UpdateContext& ctx, const DisplayObject& o, bool v);
void set_color_transform_by_script(const DisplayObject& o, const swf::ColorTransform& ct);
const std::vector<pennon_render::Filter>& filters(const DisplayObject& o);
bool set_filters(const DisplayObject& o, std::vector<pennon_render::Filter> list);
void set_opaque_background(const DisplayObject& o, std::optional<swf::Color> color);
void set_next_scroll_rect(const DisplayObject& o, const Rect& r);
void set_masker(UpdateContext& ctx, const DisplayObject& o, std::optional<DisplayObject> m);
void set_maskee(UpdateContext& ctx, const DisplayObject& o, std::optional<DisplayObject> m);
void set_sound_transform(UpdateContext& ctx, const DisplayObject& o, const SoundTransform& st);

// Gives up keyboard focus when the object holds it (interactive.cpp).
void drop_focus(UpdateContext& ctx, const DisplayObject& o);

}  // namespace pennon_display
