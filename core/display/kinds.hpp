#pragma once
// The records of the twelve kinds. Each begins with the shared base; what a
// kind keeps beyond that grows with the issues that build the kind (timelines,
// text, bitmaps, video, loaders); here is what the common operations read.
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>

#include "core/display/child_container.hpp"
#include "core/display/display_object.hpp"
#include "core/display/held_clips.hpp"
#include "core/display/interactive_base.hpp"
#include "core/display/shape_definition.hpp"
#include "core/display/text_definition.hpp"
#include "core/frame/frame_phase.hpp"
#include "swf/types/button_sound.hpp"
#include "swf/types/shape.hpp"
#include "swf/types/text.hpp"

namespace pennon_gc {
class Mutation;
}
namespace pennon_core {
struct UpdateContext;
struct ExecutionLimit;
struct RootBytes;
}  // namespace pennon_core

namespace pennon_text {
class EditTextData;
}

namespace pennon_display {

// Vector drawings (drawing.hpp) live in their own allocation, made on the
// first change.
class Drawing;
struct SlicedEntry;
struct DrawingDelete {
    void operator()(Drawing* d) const noexcept;
    void operator()(SlicedEntry* e) const noexcept;
};
using DrawingCell = std::unique_ptr<Drawing, DrawingDelete>;
using SlicedCell = std::unique_ptr<SlicedEntry, DrawingDelete>;

// A container's children sit behind the kind's own part of the record.
struct ContainerRecord : InteractiveObjectBase {
    ContainerRecord(Kind kind, SwfMovie movie)
        : InteractiveObjectBase(kind, movie), children(movie->is_action_script_3()) {}
    ChildContainer children;
    void trace(pennon_gc::Tracer& t) const {
        InteractiveObjectBase::trace(t);
        t.visit(children);
    }
};

struct StageRecord : ContainerRecord {
    explicit StageRecord(SwfMovie movie) : ContainerRecord(Kind::Stage, movie) {}
    // The Smooth Motion bookkeeping the display list reads (the view matrix
    // lives in the root's stage settings, beside what builds it).
    // Advanced as each frame begins; objects keep its value from when they
    // were last given a parent (placed_generation).
    std::uint32_t frame_generation = 0;
    // Clips the timeline placed in this frame under an ancestor of their own
    // character (the budget in timeline/placement.cpp); cleared with each frame.
    std::uint32_t ancestor_repeats = 0;
    std::uint32_t capture_serial = 1;
    bool frame_interpolation = false;
    bool in_frame_run = false;
    pennon_core::FramePhase frame_phase = pennon_core::FramePhase::Idle;
    bool in_render = false;
    // Objects whose bitmap caches are released later; kept only while on.
    bool track_removed = false;
    std::vector<DisplayObject> removed_objects;
    // The player's counter of automatic instance names.
    std::uint32_t instance_counter = 0;
    // The default of every object's focus rectangle.
    bool stage_focus_rect = true;
    // The first clip of the AVM1 execution list (avm1_exec_list.hpp).
    std::optional<DisplayObject> avm1_exec_head;
    // Clips whose frame script a goto inside a script of SWF 9 or lower made
    // due again; the frame-script phase runs them (frame_phases.hpp).
    std::vector<DisplayObject> frame_script_queue;
    // Clips a goto changed between frames, drawn as the last frame left them (held_clips.hpp).
    std::vector<HeldClip> held_clips;
    // The stage's own state beside the settings in the root (stage.hpp).
    std::optional<GcErased> loader_info;  // the root movie's AS3 loader info
    std::vector<GcErased> stage3ds;       // four once the AS3 object exists
    std::optional<swf::Color> background_color;
    bool show_menu = true;
    bool invalidated = false;  // asked for a "render" broadcast
    // A script called updateAfterEvent since the last frame or picture.
    bool update_after_event = false;
    void trace(pennon_gc::Tracer& t) const {
        ContainerRecord::trace(t);
        t.visit(removed_objects);
        t.visit(avm1_exec_head);
        t.visit(frame_script_queue);
        for (const auto& h : held_clips) h.trace(t);
        t.visit(loader_info);
        t.visit(stage3ds);
    }
};

// A clip's timeline, kept by the timelines library (core/timeline): the
// clip's own frame steps run through it; a clip without one only passes the
// steps on to its children.
class ClipTimeline {
public:
    virtual ~ClipTimeline() = default;
    virtual std::unique_ptr<ClipTimeline> clone() const = 0;
    virtual void trace(pennon_gc::Tracer& t) const = 0;
    virtual void post_instantiation(pennon_core::UpdateContext& ctx, const DisplayObject& clip, bool by_script) = 0;
    virtual void enter_frame(pennon_core::UpdateContext& ctx, const DisplayObject& clip) = 0;
    virtual void construct_frame(pennon_core::UpdateContext& ctx, const DisplayObject& clip) = 0;
    virtual void run_frame_scripts(pennon_core::UpdateContext& ctx, const DisplayObject& clip) = 0;
    // The player's preload step on a root clip: the next slice within the
    // limit; true once the timeline is completely preloaded.
    virtual bool preload(pennon_core::UpdateContext& /*ctx*/, const DisplayObject& /*clip*/,
                         pennon_core::ExecutionLimit& /*limit*/) {
        return true;
    }
    virtual void byte_counts(const DisplayObject& /*clip*/, pennon_core::RootBytes& /*out*/) const {}
    // One frame of an AVM1 clip on the execution list: its Load or EnterFrame
    // event and its frame's tags.
    virtual void run_frame_avm1(pennon_core::UpdateContext& ctx, const DisplayObject& clip) = 0;
    // A clip taken from the stage's frame-script queue: the script of its
    // frame is due again and runs.
    virtual void run_queued_frame_script(pennon_core::UpdateContext& ctx, const DisplayObject& clip) = 0;
    // What the frame-script re-marking rule reads of the timeline, as it is now.
    struct RemarkFacts {
        bool several_frames_loaded = false;
        bool has_frames = false;
        bool has_frame_scripts = false;
        bool pending_frame = false;
        bool goto_flag = false;
        bool script_for_current_frame = false;
        bool current_frame_script_ran = false;
    };
    virtual RemarkFacts remark_facts() const = 0;
    // A frame-script pass of the clip itself runs no script and no goto: none
    // is owed for its frame and no goto waits.
    virtual bool pass_runs_nothing() const = 0;
    // The script of the clip's frame has not run: the rule marks a settled
    // clip again after its pass.
    virtual bool frame_script_waits() const = 0;
    // A construct pass of the clip would write nothing and construct nothing
    // (construct_does_nothing in ops.hpp); false when not known.
    virtual bool construct_does_nothing(const DisplayObject& /*clip*/, bool /*kept*/) const { return false; }
};

struct MovieClipRecord : ContainerRecord {
    explicit MovieClipRecord(SwfMovie movie) : ContainerRecord(Kind::MovieClip, movie) {}
    std::unique_ptr<ClipTimeline> timeline;
    // The next clip of the AVM1 execution list (avm1_exec_list.hpp).
    std::optional<DisplayObject> next_in_exec_list;
    // On the stage's frame-script queue.
    bool frame_script_queued = false;
    // The AS3 `hitArea`: the object that takes the clip's mouse hits.
    std::optional<DisplayObject> as3_hit_area;
    void trace(pennon_gc::Tracer& t) const {
        ContainerRecord::trace(t);
        if (timeline) timeline->trace(t);
        t.visit(next_in_exec_list);
        t.visit(as3_hit_area);
    }
    // The union of the events of its clip actions (unload decides delayed removal).
    std::uint32_t clip_event_flags = 0;
    bool playing = true;
    // What scripts drew into the clip, drawn below its children.
    DrawingCell drawing;
    // Set before its ActionScript 3 constructor runs; a parentless root clip
    // with it stays an orphan.
    bool avm2_construction_started = false;
};

// The definition shared by a button character's instances (timelines keep it).
struct ButtonShared;

struct Avm1ButtonRecord : ContainerRecord {
    explicit Avm1ButtonRecord(SwfMovie movie) : ContainerRecord(Kind::Avm1Button, movie) {}
    std::shared_ptr<ButtonShared> shared;
    // The hit-test children by depth: never drawn, only picked.
    std::map<std::int32_t, DisplayObject> hit_area;
    Rect hit_bounds = invalid_rect();
    std::uint8_t state = 0;  // up 0, over 1, down 2
    bool initialized = false;
    void trace(pennon_gc::Tracer& t) const {
        ContainerRecord::trace(t);
        t.visit(hit_area);
    }
};

struct LoaderDisplayRecord : ContainerRecord {
    explicit LoaderDisplayRecord(SwfMovie movie) : ContainerRecord(Kind::LoaderDisplay, movie) {}
};

// The records of an ActionScript 3 button character (timelines keep it).
struct Avm2ButtonShared;

struct Avm2ButtonRecord : InteractiveObjectBase {
    explicit Avm2ButtonRecord(SwfMovie movie) : InteractiveObjectBase(Kind::Avm2Button, movie) {}
    // Up, over, down, hit test.
    std::array<std::optional<DisplayObject>, 4> states;
    std::uint8_t current_state = 0;
    bool state_changed = false;
    // The definition's records; none for a button made by script.
    std::shared_ptr<const Avm2ButtonShared> shared;
    bool needs_construction = false;
    bool states_made = false;
    // The next frame-script run visits up, over, down, hit test (then clears it).
    bool up_first_order = false;
    bool track_as_menu = false;
    bool enabled = true;
    bool use_hand_cursor = true;
    // The transition sounds of a DefineButtonSound (up to over, over to down,
    // down to over, over to up), shared by every instance of the character.
    std::shared_ptr<std::array<std::optional<swf::types::ButtonSound>, 4>> sounds;
    std::optional<DisplayObject> current() const { return states[current_state]; }
    void trace(pennon_gc::Tracer& t) const {
        InteractiveObjectBase::trace(t);
        t.visit(states);
    }
};

struct GraphicRecord : DisplayObjectBase {
    GraphicRecord(SwfMovie movie, std::shared_ptr<const GraphicShared> shared)
        : DisplayObjectBase(Kind::Graphic, movie), shared(std::move(shared)) {}
    std::shared_ptr<const GraphicShared> shared;
    // The AS3 class the instance is constructed with; null for none.
    GcErased as3_class;
    // Present once a script draws into the shape; then it stands for the definition.
    DrawingCell drawing;
    // The last nine-slice cut drawn for this instance.
    SlicedCell nine_slice;
    // Kept for drawing; copied with the instance.
    std::uint32_t draw_value32 = 0;
    std::uint64_t draw_value64 = 0;
    // The scales this instance was drawn at.
    MeshChoice mesh_choice;
    void trace(pennon_gc::Tracer& t) const {
        DisplayObjectBase::trace(t);
        t.visit(as3_class);
    }
};

struct StaticTextRecord : DisplayObjectBase {
    StaticTextRecord(SwfMovie movie, std::shared_ptr<const TextShared> shared)
        : DisplayObjectBase(Kind::Text, movie), shared(std::move(shared)) {}
    std::shared_ptr<const TextShared> shared;
    // From the character's CSMTextSettings; use_advanced_rendering decides hit tests.
    swf::types::CsmTextSettings render_settings;
    // Present once CSMTextSettings named the text: its glyphs may be drawn fitted.
    std::optional<std::uint8_t> grid_fit;
};

// Leaf kinds whose content comes with their own issues; until then they answer
// with the size they were given. EditText and TextLine are interactive, so the
// leaves carry the interactive part.
struct LeafRecord : InteractiveObjectBase {
    LeafRecord(Kind kind, SwfMovie movie) : InteractiveObjectBase(kind, movie) {}
    // EditText: the field's text, layout and settings; each instance its own.
    std::shared_ptr<pennon_text::EditTextData> edit_text;
    // EditText: the script string last read or written as the whole text,
    // while the field's layout generation is `text_string_generation`: a
    // script reading the text gets it without a copy, and one writing back
    // that string extended is known to extend the text without comparing it.
    GcErased text_string;
    std::uint64_t text_string_generation = 0;
    // EditText: the same for the HTML text last read as a whole, and for the
    // page a script last set.
    GcErased html_string;
    std::uint64_t html_string_generation = 0;
    GcErased html_source;
    std::uint64_t html_source_generation = 0;
    // Bitmap and Video: the picture size in pixels; EditText, TextLine,
    // MorphShape: their bounds in twips.
    std::uint32_t width_px = 0;
    std::uint32_t height_px = 0;
    Rect bounds = invalid_rect();

    void trace(pennon_gc::Tracer& t) const {
        InteractiveObjectBase::trace(t);
        t.visit(text_string);
        t.visit(html_string);
        t.visit(html_source);
    }
};

// Makes an object of a kind in the arena.
DisplayObject make_object(pennon_gc::Mutation& mc, Kind kind, SwfMovie movie);
DisplayObject make_graphic(pennon_gc::Mutation& mc, SwfMovie movie, std::shared_ptr<const GraphicShared> shared);
DisplayObject make_static_text(pennon_gc::Mutation& mc, SwfMovie movie, std::shared_ptr<const TextShared> shared);
// A deep copy of a template's base for a new instance: a cache the template
// has becomes a fresh one waiting to be drawn.
void clone_base(DisplayObjectBase& to, const DisplayObjectBase& from);

// The container part of a container kind; null for other kinds.
const ChildContainer* container_of(const DisplayObject& o) noexcept;
// For change: the write barrier on the container.
ChildContainer& container_write(pennon_gc::Mutation& mc, const DisplayObject& o);

}  // namespace pennon_display
