// The capture of interpolation sources: one iterative walk, each object's
// source box made once and reused.
#include "core/display/interpolation_capture.hpp"

#include <cmath>
#include <memory>
#include <vector>

#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"

namespace pennon_display {

float wrapped_angle(float x, float y) {
    constexpr float kPi = 3.1415927f, kTwoPi = 6.2831855f;
    // Adding pi before the remainder and taking it off afterwards centres the result on zero. For
    // x = 3 and y = -3 the sum 9.14 leaves 2.86, giving about -0.28: the short way round in place
    // of 6.
    float r = std::fmod(x - y + kPi, kTwoPi);
    // fmod keeps the sign of its first operand, so a negative remainder is lifted by a full turn
    // to stay within the range.
    if (r < 0) r += kTwoPi;
    return r - kPi;
}

namespace {

bool is_walked_container(Kind k) {
    return k == Kind::Stage || k == Kind::Avm1Button || k == Kind::MovieClip || k == Kind::LoaderDisplay;
}

struct Entry {
    DisplayObject object;
    // True while nothing above the object takes it off the screen; `inside_mask` marks everything
    // below a mask, where visibility is ignored.
    bool chain_on_screen;
    bool inside_mask;
};

}  // namespace

void capture_interpolation_sources(const DisplayObject& root, std::uint32_t n) {
    std::vector<Entry> todo{{root, true, false}};
    while (!todo.empty()) {
        // Taken out before the pop, because pushing the children later may move the vector's
        // storage.
        const Entry e = std::move(todo.back());
        todo.pop_back();
        auto& b = e.object.base_mut();
        if (!b.interpolation_source) b.interpolation_source = std::make_unique<InterpolationSource>();
        InterpolationSource& src = *b.interpolation_source;
        const void* parent = b.parent ? static_cast<const void*>(b.parent->gc().get()) : nullptr;
        // Matrices are relative to the parent, so the old and new ones compare only under the same
        // parent. After a move elsewhere rotation and velocity stay unset. The pointer serves as
        // an identity and is not followed.
        const bool usable = src.captured && src.has_parent == (parent != nullptr) && src.parent == parent;

        std::optional<float> rotation;
        std::optional<std::pair<float, float>> velocity;
        bool jumped = false;
        std::pair<float, float> previous{0, 0};
        if (usable) {
            const float dx = static_cast<float>(b.matrix.tx.get()) - static_cast<float>(src.matrix.tx.get());
            const float dy = static_cast<float>(b.matrix.ty.get()) - static_cast<float>(src.matrix.ty.get());
            const float distance = std::hypot(dx, dy);
            // The limit is four times the last step's length, with that length taken as at least
            // 80. A last step of 200 allows 800; one of 50, or none at all, allows 320.
            const float limit =
                src.velocity ? 4 * std::max(std::hypot(src.velocity->first, src.velocity->second), 80.0f) : 320.0f;
            jumped = distance > limit && distance > 20;
            rotation = wrapped_angle(std::atan2(b.matrix.b, b.matrix.a), std::atan2(src.matrix.b, src.matrix.a));
            previous = src.velocity.value_or(std::pair<float, float>{0, 0});
            velocity = std::pair{dx, dy};
        }
        // An object whose non-zero attached_serial equals `n` was placed by the frame just run, so
        // it is recorded as not shown.
        const bool on_screen = e.chain_on_screen && (e.inside_mask || b.has(flag::VISIBLE)) &&
                               (b.attached_serial == 0 || b.attached_serial != n);
        // Overwriting starts here: the steps above still read the previous matrix and velocity, so
        // they must stay ahead of it.
        src.captured = true;
        src.shown = on_screen;
        src.has_parent = parent != nullptr;
        src.parent = parent;
        src.rotation = rotation;
        src.matrix = b.matrix;
        src.color_transform = b.color_transform;
        src.velocity = velocity;
        src.jumped = jumped;
        src.previous_velocity = previous;
        src.pivot.reset();
        src.timeline_jumps = 2;
        src.child_clip_removed = false;

        if (!is_walked_container(e.object.kind())) continue;
        const auto* children = container_of(e.object);
        if (!children) continue;
        const bool is_mask = b.clip_depth > 0 || b.maskee.has_value();
        // A mask's own visibility does not reach its children; they inherit the state from above
        // the mask.
        const bool chain = is_mask ? e.chain_on_screen : on_screen;
        const bool inside = e.inside_mask || is_mask;
        const auto& list = children->render_list_ref();
        // Pushed in reverse: taken in render order.
        for (auto it = list.rbegin(); it != list.rend(); ++it) todo.push_back({*it, chain, inside});
    }
}

}  // namespace pennon_display
