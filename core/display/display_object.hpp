#pragma once
// The display object handle, the record every kind begins with, its flag word
// and its rarely used fields. The kinds' own records are in kinds.hpp.
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "core/audio/transform.hpp"
#include "core/common/avm_string.hpp"
#include "core/common/swf_movie.hpp"
#include "gc/gc.hpp"
#include "render/command_list.hpp"
#include "render/filters.hpp"
#include "render/matrix.hpp"
#include "swf/value_types.hpp"

namespace pennon_display {

using pennon_gc::Gc;
using pennon_gc::GcErased;
using Rect = swf::Rectangle<swf::Twips>;
using Point = swf::Point<swf::Twips>;

// The kind number is the order used in tables and kind masks.
enum class Kind : std::uint8_t {
    Stage = 0,
    Bitmap = 1,
    Avm1Button = 2,
    Avm2Button = 3,
    EditText = 4,
    TextLine = 5,
    Graphic = 6,
    MorphShape = 7,
    MovieClip = 8,
    Text = 9,
    Video = 10,
    LoaderDisplay = 11,
};
inline constexpr int kKindCount = 12;

const char* kind_name(Kind k) noexcept;
constexpr bool is_container_kind(Kind k) noexcept {
    return k == Kind::Stage || k == Kind::Avm1Button || k == Kind::MovieClip || k == Kind::LoaderDisplay;
}
constexpr bool is_interactive_kind(Kind k) noexcept {
    return k == Kind::Stage || k == Kind::Avm1Button || k == Kind::Avm2Button || k == Kind::EditText ||
           k == Kind::TextLine || k == Kind::MovieClip || k == Kind::LoaderDisplay;
}
// Container kinds have an order of their own: Stage, Avm1Button, MovieClip, LoaderDisplay.
constexpr int container_index(Kind k) noexcept {
    switch (k) {
        case Kind::Stage: return 0;
        case Kind::Avm1Button: return 1;
        case Kind::MovieClip: return 2;
        case Kind::LoaderDisplay: return 3;
        default: return -1;
    }
}
constexpr Kind container_kind(int index) noexcept {
    constexpr Kind kinds[] = {Kind::Stage, Kind::Avm1Button, Kind::MovieClip, Kind::LoaderDisplay};
    return kinds[index];
}

// Bits of the flag word; other code tests them by number.
namespace flag {
inline constexpr std::uint32_t AVM1_REMOVED = 1u << 0;
inline constexpr std::uint32_t VISIBLE = 1u << 1;
inline constexpr std::uint32_t SCALE_ROTATION_CACHED = 1u << 2;
inline constexpr std::uint32_t TRANSFORMED_BY_SCRIPT = 1u << 3;
inline constexpr std::uint32_t PLACED_BY_SCRIPT = 1u << 4;
inline constexpr std::uint32_t INSTANTIATED_BY_TIMELINE = 1u << 5;
inline constexpr std::uint32_t IS_ROOT = 1u << 6;
inline constexpr std::uint32_t LOCK_ROOT = 1u << 7;
inline constexpr std::uint32_t CACHE_AS_BITMAP = 1u << 8;
inline constexpr std::uint32_t HAS_SCROLL_RECT = 1u << 9;
inline constexpr std::uint32_t HAS_EXPLICIT_NAME = 1u << 10;
inline constexpr std::uint32_t SKIP_NEXT_ENTER_FRAME = 1u << 11;
inline constexpr std::uint32_t CACHE_INVALIDATED = 1u << 12;
inline constexpr std::uint32_t AVM1_PENDING_REMOVAL = 1u << 13;
inline constexpr std::uint32_t HAS_MATRIX3D = 1u << 14;
inline constexpr std::uint32_t AVM1_SCRIPT_CREATED = 1u << 15;
inline constexpr std::uint32_t FRAME_SCRIPTS_SETTLED = 1u << 16;
inline constexpr std::uint32_t FRAME_WORK = 1u << 17;
inline constexpr std::uint32_t BIT_18 = 1u << 18;
inline constexpr std::uint32_t IN_FRAME_SCRIPTS = 1u << 19;
inline constexpr std::uint32_t TIMELINE_REMOVED = 1u << 20;
inline constexpr std::uint32_t SHOWN_BY_SCRIPT = 1u << 21;  // Smooth Motion appearance mark
inline constexpr std::uint32_t DRAWN = 1u << 22;            // Smooth Motion mark while drawn
inline constexpr std::uint32_t HELD_CLIP = 1u << 23;
inline constexpr std::uint32_t CHILD_REPLACED = 1u << 24;
inline constexpr std::uint32_t HELD_CONTENT = 1u << 25;
inline constexpr std::uint32_t REMOVED_FROM_LIST = 1u << 26;
inline constexpr std::uint32_t RELEASE_QUEUED = 1u << 27;
inline constexpr std::uint32_t HAS_ENTER_WORK = 1u << 28;
// Set while a script removes the object from its parent (a second removal from
// a handler of the first is refused).
inline constexpr std::uint32_t IN_REMOVAL = 1u << 29;
// A held clip was drawn from its held picture (counted once a hold).
inline constexpr std::uint32_t DRAWN_FROM_HELD = 1u << 30;
// The object or something below it may hear "addedToStage" or
// "removedFromStage" (a listener of either phase, or a script object that
// keeps no summary); set up the parent chain, cleared by the stage-event
// walks once nothing at or below listens. A walk that hears nothing from
// above passes over an object without it.
inline constexpr std::uint32_t STAGE_LISTENERS = 1u << 31;
}  // namespace flag

// Bits of the mark byte: set by the only gates that may give an object what
// they name and never cleared, so that a script's display-property access
// on an object without them touches neither the rare part nor a child list.
namespace mark_bit {
// container_write was asked for the object's children.
inline constexpr std::uint8_t MAY_HAVE_CHILDREN = 1u << 0;
// avm1_text_field_bindings_mut was asked for the object's bindings.
inline constexpr std::uint8_t MAY_HAVE_BINDINGS = 1u << 1;
// A copy shares its source's script object or children: a listener added
// there marks the source's parent chain, so STAGE_LISTENERS stays set.
inline constexpr std::uint8_t KEEPS_STAGE_LISTENERS = 1u << 2;
}  // namespace mark_bit

enum class BoundsMode : std::uint8_t { Content = 0, Measure = 1, Edges = 2 };

namespace hit {
inline constexpr std::uint8_t SKIP_MASK = 1;
inline constexpr std::uint8_t SKIP_INVISIBLE = 2;
inline constexpr std::uint8_t SKIP_CHILDREN = 4;
inline constexpr std::uint8_t MOUSE_PICK = SKIP_MASK | SKIP_INVISIBLE;
}  // namespace hit

// The empty bounds: all four edges 0x7FFFFFF.
inline constexpr std::int32_t kInvalidEdge = 0x7FFFFFF;
constexpr Rect invalid_rect() noexcept {
    return Rect{swf::Twips{kInvalidEdge}, swf::Twips{kInvalidEdge}, swf::Twips{kInvalidEdge}, swf::Twips{kInvalidEdge}};
}
constexpr bool is_valid(const Rect& r) noexcept { return r != invalid_rect(); }
// The smaller minimum and larger maximum of each edge; an invalid side yields the other.
Rect rect_union(const Rect& a, const Rect& b) noexcept;
// Edges count as inside.
bool rect_contains(const Rect& r, Point p) noexcept;

// The audio side's integer volume and pan matrix: one type from the display
// list to the mixer.
using SoundTransform = pennon_core::backend::audio::SoundTransform;

struct PerspectiveProjection {
    double center_x = 0.0;
    double center_y = 0.0;
    double field_of_view = 55.0;
    friend bool operator==(const PerspectiveProjection&, const PerspectiveProjection&) = default;
};

struct TextFieldBinding;

// Created the first time one of its fields gets a value other than the default.
struct RareBase {
    std::optional<PerspectiveProjection> perspective_projection;
    Rect next_scroll_rect = invalid_rect();
    Rect scaling_grid = invalid_rect();
    double z = 0.0;
    SoundTransform sound_transform;
    std::optional<Rect> scroll_rect;
    std::optional<swf::Color> opaque_background;
    // The shader of the shader blend mode (set from script); shared by copies.
    pennon_render::PixelBenderShaderHandle blend_shader;
    // The text fields bound to this object by their variable name, in binding order.
    std::vector<TextFieldBinding> text_field_bindings;
};

// Smooth Motion's record of an object at the last capture (kept up to date by
// the renderer), with what is worked out about it once between captures.
struct InterpolationSource {
    bool captured = false;         // false: no capture yet
    bool shown = false;            // the object was on screen at the last capture
    bool has_parent = false;       // whether it had a parent then
    const void* parent = nullptr;  // identity of that parent, compared only
    swf::ColorTransform color_transform;
    pennon_render::Matrix matrix;
    // Change of the x-axis angle and of the translation since the capture before.
    std::optional<float> rotation;
    std::optional<std::pair<float, float>> velocity;
    bool jumped = false;
    std::pair<float, float> previous_velocity{0, 0};
    // Worked out on first need after a capture: the pivot of turns (twips),
    // and for a container whether its timeline's parts snap (2: not known).
    std::optional<std::pair<std::int32_t, std::int32_t>> pivot;
    std::uint8_t timeline_jumps = 2;
    // A goto or RemoveObject took a child clip away since the capture.
    bool child_clip_removed = false;
};

struct DisplayObjectBase;

// An object's bitmap cache (bitmap_cache.hpp), in its own allocation.
class BitmapCache;
struct BitmapCacheDelete {
    void operator()(BitmapCache* c) const noexcept;
};
using BitmapCacheCell = std::unique_ptr<BitmapCache, BitmapCacheDelete>;

// A copyable handle: the kind and the record. Equal only when both name the same record.
class DisplayObject {
public:
    DisplayObject() = default;
    DisplayObject(Kind kind, Gc<DisplayObjectBase> base) : base_(base), kind_(kind) {}
    // The handle of a record; the kind comes from the record itself.
    static DisplayObject from_base(Gc<DisplayObjectBase> base);
    static DisplayObject from_erased(GcErased e);

    Kind kind() const noexcept { return kind_; }
    Gc<DisplayObjectBase> gc() const noexcept { return base_; }
    const DisplayObjectBase& base() const noexcept { return *base_; }
    // Fields without handles are written in place; a handle goes through the
    // write barrier (base_write).
    DisplayObjectBase& base_mut() const noexcept { return const_cast<DisplayObjectBase&>(*base_); }
    DisplayObjectBase& base_write(pennon_gc::Mutation& mc) const { return base_.write(mc); }
    GcErased erase() const noexcept { return base_.erase(); }
    template <class R>
    Gc<R> as() const noexcept {
        return base_.erase().downcast_unchecked<R>();
    }
    explicit operator bool() const noexcept { return static_cast<bool>(base_); }

    bool is_container() const noexcept { return is_container_kind(kind_); }
    bool is_interactive() const noexcept { return is_interactive_kind(kind_); }

    friend bool operator==(const DisplayObject& a, const DisplayObject& b) noexcept { return a.base_ == b.base_; }
    void trace(pennon_gc::Tracer& t) const { t.visit(base_); }

private:
    Gc<DisplayObjectBase> base_;
    Kind kind_ = Kind::Stage;
};

// A weak handle of the same pair.
struct DisplayObjectWeak {
    pennon_gc::GcWeak<DisplayObjectBase> base;
    Kind kind = Kind::Stage;
    std::optional<DisplayObject> upgrade(const pennon_gc::Mutation& mc) const;
    void trace(pennon_gc::Tracer& t) const { t.visit(base); }
};

using AvmString = pennon_common::avm_string::AvmString;
using SwfMovie = pennon_common::tag_utils::SwfMovie;

// A text field showing a variable of a clip (or button, text field, video).
struct TextFieldBinding {
    DisplayObject text_field;
    pennon_wstr::WString variable_name;
};

// In DisplayObjectBase::frame_quiet: the count of objects a frame-script
// pass's kept answer asked, and the bit of a construct pass's kept answer
// ("constructing here would do nothing"), dropped by the same writers.
inline constexpr std::uint8_t kFrameQuietAsked = 0x7f;
inline constexpr std::uint8_t kConstructQuiet = 0x80;

struct DisplayObjectBase {
    // Out of line: made or undone inline, every unit instantiated the
    // destruction of each member's type (the filters' variants among them).
    DisplayObjectBase(Kind kind, SwfMovie movie);
    ~DisplayObjectBase();

    // First, together: what a script's read or store of a clip's position
    // touches (one or two cache lines for each of many clips in a loop).
    pennon_render::Matrix matrix;
    std::uint32_t flags = flag::VISIBLE;
    std::uint8_t marks = 0;
    Kind kind;
    // A frame-script pass found that a pass here would run nothing and keep
    // every mark (pass_keeps_marks in lifecycle.cpp): the number of objects it
    // asked (at most 16), 0 when not known. Every change a pass reads clears
    // it here and up the chain of ancestors that have it (break_frame_quiet).
    // The high bit (kConstructQuiet) says the same of the construct pass.
    std::uint8_t frame_quiet = 0;
    std::optional<DisplayObject> parent;
    // Then what the other transform properties read.
    double rotation = 0.0;
    double scale_x = 100.0;
    double scale_y = 100.0;
    double skew = 0.0;
    swf::ColorTransform color_transform;

    std::vector<pennon_render::Filter> filters;
    std::optional<DisplayObject> masker;
    std::optional<DisplayObject> maskee;
    std::optional<GcErased> meta_data;
    std::optional<AvmString> name;
    // Script objects, null when absent. EditText and Video hold one of the two
    // at most (set_script_object keeps it so); Avm1Button never an AVM2 object.
    GcErased avm1_object;
    GcErased avm2_object;
    std::unique_ptr<InterpolationSource> interpolation_source;
    std::unique_ptr<RareBase> rare;
    // Present while cacheAsBitmap is on or filters are set (bitmap_cache.hpp).
    BitmapCacheCell bitmap_cache;
    std::int32_t depth = 0;
    std::int32_t clip_depth = 0;
    std::uint64_t capture_word = 0;
    std::uint32_t render_stamp = 0;
    std::uint32_t attached_serial = 0;
    std::uint32_t child_replaced_serial = 0;
    // The stage's frame_generation when the object was last given a parent:
    // a press on something placed by the frame that just ran waits for its scripts.
    std::uint32_t placed_generation = 0;
    // Where the object was put in its parent's render list or last found
    // there (a hint, checked before use: frame_work_walk.hpp).
    std::uint32_t render_slot = 0;
    // The container whose render list last took the object in (its serial;
    // 0: none): a list that never took it in does not hold it.
    std::uint32_t render_owner = 0;
    std::uint16_t place_frame = 0;
    // The character the object was made from (0: none).
    std::uint16_t character_id = 0;
    std::uint16_t ratio = 0;
    std::uint8_t capture_state = 0;
    bool timeline_jumped = false;
    std::uint8_t blend_mode = 0;
    // The movie the object belongs to.
    SwfMovie movie;

    bool has(std::uint32_t f) const noexcept { return (flags & f) != 0; }
    void set(std::uint32_t f, bool on) noexcept { flags = on ? (flags | f) : (flags & ~f); }
    const RareBase* rare_or_null() const noexcept { return rare.get(); }
    RareBase& rare_mut() {
        if (!rare) make_rare();
        return *rare;
    }
    // Out of line, as the trace below: their bodies instantiate the members' types.
    void make_rare();
    std::uint8_t swf_version() const noexcept { return movie->version(); }
    bool is_action_script_3() const noexcept { return movie->is_action_script_3(); }

    void trace(pennon_gc::Tracer& t) const;
};

// Inline: the script machines take a handle from each script object they touch.
inline DisplayObject DisplayObject::from_base(Gc<DisplayObjectBase> base) { return DisplayObject(base->kind, base); }
inline DisplayObject DisplayObject::from_erased(GcErased e) {
    return from_base(e.downcast_unchecked<DisplayObjectBase>());
}

}  // namespace pennon_display
