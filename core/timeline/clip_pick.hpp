#pragma once
// The mouse's view of a movie clip: the AVM1 and AS3 picks among a clip's
// children (clip-depth masks, setMask masks, hit areas, mouseEnabled and
// mouseChildren, scroll rectangles, drawings), the clip layers they test
// candidates against, and the bounds tests of the AVM1 hitTest method.
// The picks recurse through nested clips; past the stack guard's soft line a
// subtree picks nothing (said once).
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/display/avm2_pick.hpp"
#include "core/display/ops.hpp"

namespace pennon_timeline {

using pennon_display::DisplayObject;
using pennon_display::Point;
using pennon_display::Rect;

// A list kept inline up to N entries.
template <class T, std::size_t N>
class InlineList {
public:
    void push_back(const T& v) {
        if (size_ < N) inline_[size_] = v;
        else heap_.push_back(v);
        ++size_;
    }
    T& operator[](std::size_t i) { return i < N ? inline_[i] : heap_[i - N]; }
    const T& operator[](std::size_t i) const { return i < N ? inline_[i] : heap_[i - N]; }
    std::size_t size() const noexcept { return size_; }
    bool on_heap() const noexcept { return !heap_.empty(); }

private:
    std::array<T, N> inline_{};
    std::vector<T> heap_;
    std::size_t size_ = 0;
};

struct ClipLayer {
    enum class Test : std::uint8_t { Untested, Hit, Miss };
    DisplayObject mask;
    std::optional<std::uint32_t> enclosing;
    std::uint32_t render_index = 0;
    std::int32_t clip_depth = 0;
    Test test = Test::Untested;
};

// The clip-depth masks over a run of a render list, for one pick.
class ClipLayers {
public:
    // The run [first, end) of `list`.
    static ClipLayers of(const pennon_display::RenderList& list, std::size_t first, std::size_t end);

    // The innermost layer clipping the child at a render index of the run.
    std::optional<std::uint32_t> layer_of(std::size_t index) const { return child_layer_[index - first_]; }
    const ClipLayer& layer(std::uint32_t i) const { return layers_[i]; }
    std::size_t layer_count() const noexcept { return layers_.size(); }
    // Tests the child's enclosing masks from the innermost out, each at most
    // once per pick: the first layer whose mask misses the point, if any.
    std::optional<std::uint32_t> failed_layer(pennon_core::UpdateContext& ctx, std::size_t index, Point point);

private:
    std::size_t first_ = 0;
    InlineList<std::optional<std::uint32_t>, 32> child_layer_;
    InlineList<ClipLayer, 4> layers_;
};

// The AVM1 pick of a clip at a stage point; `require_button_mode` asks for
// objects that act as buttons.
std::optional<DisplayObject> movie_clip_pick_avm1(pennon_core::UpdateContext& ctx, const DisplayObject& clip,
                                                  Point point, bool require_button_mode);
// The AS3 pick of a clip under `m`, its matrix to the picking space.
pennon_display::Avm2MousePick movie_clip_pick_avm2(pennon_core::UpdateContext& ctx, const DisplayObject& clip,
                                                   Point point, bool require_button_mode,
                                                   const pennon_render::Matrix& m);

// The clip's bounds on the stage (content bounds, without its own scroll
// rectangle's offset).
Rect world_bounds(const DisplayObject& clip);
// The AVM1 hitTest of a point without the shape flag: edges count as inside.
bool hit_test_bounds(const DisplayObject& clip, swf::Twips x, swf::Twips y);

}  // namespace pennon_timeline
