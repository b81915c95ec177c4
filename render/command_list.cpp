/*
 * Records drawing calls as a flat vector of variant commands and later replays them, in order,
 * onto another handler. Alpha masks and blends own whole lists of their own, so copying,
 * comparing, hashing and visiting all recurse. Mask calls move a counter that decides which later
 * draws are kept, so they must arrive in the order push, activate, deactivate, pop. Hash and
 * equality work as a pair: equal lists hash alike, but the hash skips several fields, so a match
 * still has to be confirmed. The weak copy compares object ids and keeps no bitmap or shape alive.
 */
#include "render/command_list.hpp"

#include <bit>
#include <cstring>

namespace pennon_render {

namespace {

bool colors_equal(swf::Color a, swf::Color b) { return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a; }

// Two absent lists are equal, but an absent list differs from an empty one. WeakCommandList is
// laxer, as inner_commands() reads absent as empty.
bool lists_equal(const CommandList* a, const CommandList* b) {
    if (a == nullptr || b == nullptr) return a == b;
    return *a == *b;
}

// Goes through CommandList's copy constructor, which calls clone_command() for each entry, so the
// three recurse down to the innermost list. Null stays null.
template <class T>
std::unique_ptr<CommandList> clone(const std::unique_ptr<T>& p) {
    return p ? std::make_unique<CommandList>(*p) : nullptr;
}

}  // namespace

// The variant can't simply be copied, because two of its kinds own nested lists through
// unique_ptr. Those are rebuilt by hand here; the others copy member by member.
Command clone_command(const Command& c) {
    return std::visit(
        [](const auto& v) -> Command {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, cmd::RenderAlphaMask>) {
                return cmd::RenderAlphaMask{clone(v.maskee), clone(v.mask)};
            } else if constexpr (std::is_same_v<T, cmd::Blend>) {
                return cmd::Blend{clone(v.commands), v.mode, v.bounds};
            } else {
                return v;
            }
        },
        c);
}

namespace {

// Feeds values into a running FNV-1a hash owned by the caller.
struct Fnv {
    // A reference, so that a nested list's hash_into() and this object advance the same value in
    // turn.
    std::uint64_t& h;
    // FNV-1a order: XOR first, then multiply. The product wraps modulo 2^64, as the hash intends.
    void byte(std::uint8_t b) { h = (h ^ b) * 0x100000001b3ull; }
    // Shifts out the low byte first, so the result doesn't depend on the machine's byte order. In
    // the same way u32(0x01020304) feeds 04, 03, 02, 01.
    void u64(std::uint64_t v) {
        for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    void u32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) byte(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // -0.0f equals 0.0f but has different bits. Adding +0.0f turns it into +0.0f, so matrices that
    // compare equal also hash alike.
    void f32(float f) { u32(std::bit_cast<std::uint32_t>(f + 0.0f)); }
    void matrix(const Matrix& m) {
        f32(m.a);
        f32(m.b);
        f32(m.c);
        f32(m.d);
        u32(static_cast<std::uint32_t>(m.tx.get()));
        u32(static_cast<std::uint32_t>(m.ty.get()));
    }
    void color(swf::Color c) {
        byte(c.r);
        byte(c.g);
        byte(c.b);
        byte(c.a);
    }
};

}  // namespace

bool commands_equal(const Command& a, const Command& b) {
    // Has to come first: std::get<T>(b) below throws if b holds another kind than a.
    if (a.index() != b.index()) return false;
    return std::visit(
        [&](const auto& x) -> bool {
            using T = std::decay_t<decltype(x)>;
            const T& y = std::get<T>(b);
            if constexpr (std::is_same_v<T, cmd::RenderBitmap>) {
                return x.bitmap == y.bitmap && x.transform == y.transform && x.smoothing == y.smoothing &&
                       x.pixel_snapping == y.pixel_snapping && x.region == y.region;
            } else if constexpr (std::is_same_v<T, cmd::RenderStage3D>) {
                // Counts as different every time, so a list with a Stage3D picture isn't equal
                // even to itself and can't be taken for unchanged.
                return false;
            } else if constexpr (std::is_same_v<T, cmd::RenderShape>) {
                return x.shape == y.shape && x.transform == y.transform;
            } else if constexpr (std::is_same_v<T, cmd::RenderAlphaMask>) {
                // Recurses through operator== on the nested lists, so one Stage3D picture deep
                // inside makes the outer lists unequal too.
                return lists_equal(x.maskee.get(), y.maskee.get()) && lists_equal(x.mask.get(), y.mask.get());
            } else if constexpr (std::is_same_v<T, cmd::DrawRect> || std::is_same_v<T, cmd::DrawLine> ||
                                 std::is_same_v<T, cmd::DrawLineRect>) {
                return colors_equal(x.color, y.color) && x.matrix == y.matrix;
            } else if constexpr (std::is_same_v<T, cmd::Blend>) {
                // A shader on either side makes the blends unequal, even when both hold the same
                // shader handle.
                return lists_equal(x.commands.get(), y.commands.get()) && !x.mode.is_shader() && !y.mode.is_shader() &&
                       x.mode.builtin == y.mode.builtin && x.bounds == y.bounds;
            } else {
                return true;  // the mask commands
            }
        },
        a);
}

// Compares the commands in order. The mask counters take no part: two lists with the same commands
// are equal even if their counts differ.
bool operator==(const CommandList& a, const CommandList& b) {
    if (a.commands_.size() != b.commands_.size()) return false;
    for (std::size_t i = 0; i < a.commands_.size(); ++i)
        if (!commands_equal(a.commands_[i], b.commands_[i])) return false;
    return true;
}

// Copies the mask counters too, so a copy taken halfway through a mask goes on recording exactly
// as the source would.
CommandList::CommandList(const CommandList& other)
    : maskers_in_progress_(other.maskers_in_progress_), masks_(other.masks_) {
    commands_.reserve(other.commands_.size());
    for (const auto& c : other.commands_) commands_.push_back(clone_command(c));
}

CommandList& CommandList::operator=(const CommandList& other) {
    // Builds the whole copy first and then move-assigns it, so an exception during cloning leaves
    // this list as it was. The temporary is an rvalue, which picks the move operator; otherwise
    // this would call itself for ever.
    if (this != &other) *this = CommandList(other);
    return *this;
}

// Like the other draw calls, this does nothing while recording() is false, that is, with more than
// one masker in progress. push_mask() shows how that comes about.
void CommandList::render_bitmap(BitmapHandle bitmap, const Transform& transform, bool smoothing, PixelSnapping snapping,
                                PixelRegion region) {
    if (recording()) commands_.push_back(cmd::RenderBitmap{std::move(bitmap), transform, smoothing, snapping, region});
}
void CommandList::render_stage3d(BitmapHandle bitmap, const Transform& transform) {
    if (recording()) commands_.push_back(cmd::RenderStage3D{std::move(bitmap), transform});
}
void CommandList::render_shape(ShapeHandle shape, const Transform& transform) {
    if (recording()) commands_.push_back(cmd::RenderShape{std::move(shape), transform});
}
// The lists move to the heap because a Command can't hold a CommandList by value: the list is
// itself made of Commands. Each brings its own mask counters; this list's count decides only
// whether the pair is kept.
void CommandList::render_alpha_mask(CommandList maskee, CommandList mask) {
    if (recording())
        commands_.push_back(cmd::RenderAlphaMask{std::make_unique<CommandList>(std::move(maskee)),
                                                 std::make_unique<CommandList>(std::move(mask))});
}
void CommandList::draw_rect(swf::Color color, const Matrix& matrix) {
    if (recording()) commands_.push_back(cmd::DrawRect{color, matrix});
}
void CommandList::draw_line(swf::Color color, const Matrix& matrix) {
    if (recording()) commands_.push_back(cmd::DrawLine{color, matrix});
}
void CommandList::draw_line_rect(swf::Color color, const Matrix& matrix) {
    if (recording()) commands_.push_back(cmd::DrawLineRect{color, matrix});
}
// The count is raised while a mask's own shape is drawn. Testing before raising records only the
// outermost mask: a push inside a masker finds 1, records nothing and lifts the count to 2, where
// recording() turns false and the inner mask's shape is dropped. Its activate brings the count
// back to 1, so the content it masks is recorded, unclipped, as part of the outer masker. masks_
// counts pushes not yet popped, nested ones included.
void CommandList::push_mask() {
    if (maskers_in_progress_ == 0) commands_.push_back(cmd::PushMask{});
    ++maskers_in_progress_;
    ++masks_;
}
// Lowers before testing, so leaving the outermost masker (1 to 0) records the command and leaving
// an inner one (2 to 1) doesn't. The guard stops an unmatched call from wrapping the unsigned
// count to 4294967295, which would end all recording.
void CommandList::activate_mask() {
    if (maskers_in_progress_ > 0) --maskers_in_progress_;
    if (maskers_in_progress_ == 0) commands_.push_back(cmd::ActivateMask{});
}
// Mirrors push_mask(): tests, then raises, because the mask's shape is drawn again for its
// removal. Inside an outer masker the count goes from 1 to 2 and those draws are dropped as well.
void CommandList::deactivate_mask() {
    if (maskers_in_progress_ == 0) commands_.push_back(cmd::DeactivateMask{});
    ++maskers_in_progress_;
}
// Ends the removal begun by deactivate_mask(). For a single mask the count runs push 0 to 1,
// activate 1 to 0, deactivate 0 to 1, pop 1 to 0, and all four commands are recorded.
void CommandList::pop_mask() {
    if (masks_ > 0) --masks_;
    if (maskers_in_progress_ > 0) --maskers_in_progress_;
    if (maskers_in_progress_ == 0) commands_.push_back(cmd::PopMask{});
}
void CommandList::blend(CommandList commands, RenderBlendMode mode, swf::Rectangle<swf::Twips> bounds) {
    if (recording())
        commands_.push_back(cmd::Blend{std::make_unique<CommandList>(std::move(commands)), std::move(mode), bounds});
}

// Callable only on an rvalue, since handles and nested lists are moved into the handler. A nested
// list arrives whole, and the handler decides when to execute it.
void CommandList::execute(CommandHandler& h) && {
    for (auto& c : commands_) {
        std::visit(
            [&](auto& v) {
                using T = std::decay_t<decltype(v)>;
                if constexpr (std::is_same_v<T, cmd::RenderBitmap>) {
                    h.render_bitmap(std::move(v.bitmap), v.transform, v.smoothing, v.pixel_snapping, v.region);
                } else if constexpr (std::is_same_v<T, cmd::RenderStage3D>) {
                    h.render_stage3d(std::move(v.bitmap), v.transform);
                } else if constexpr (std::is_same_v<T, cmd::RenderShape>) {
                    h.render_shape(std::move(v.shape), v.transform);
                } else if constexpr (std::is_same_v<T, cmd::RenderAlphaMask>) {
                    // The handler takes lists by value, so an absent one is passed as an empty
                    // list.
                    h.render_alpha_mask(v.maskee ? std::move(*v.maskee) : CommandList{},
                                        v.mask ? std::move(*v.mask) : CommandList{});
                } else if constexpr (std::is_same_v<T, cmd::DrawRect>) {
                    h.draw_rect(v.color, v.matrix);
                } else if constexpr (std::is_same_v<T, cmd::DrawLine>) {
                    h.draw_line(v.color, v.matrix);
                } else if constexpr (std::is_same_v<T, cmd::DrawLineRect>) {
                    h.draw_line_rect(v.color, v.matrix);
                } else if constexpr (std::is_same_v<T, cmd::PushMask>) {
                    h.push_mask();
                } else if constexpr (std::is_same_v<T, cmd::ActivateMask>) {
                    h.activate_mask();
                } else if constexpr (std::is_same_v<T, cmd::DeactivateMask>) {
                    h.deactivate_mask();
                } else if constexpr (std::is_same_v<T, cmd::PopMask>) {
                    h.pop_mask();
                } else if constexpr (std::is_same_v<T, cmd::Blend>) {
                    h.blend(v.commands ? std::move(*v.commands) : CommandList{}, std::move(v.mode), v.bounds);
                }
            },
            c);
    }
    // The entries have been moved from; clearing them makes a second execute() replay nothing.
    commands_.clear();
}

// Reports the handles in drawing order, going into nested lists, maskee before mask. A handle used
// by several commands is reported once for each, and null handles are passed on too, so callbacks
// must cope with both.
void CommandList::for_each_drawn(const std::function<void(const BitmapHandle&)>& bitmaps,
                                 const std::function<void(const ShapeHandle&)>& shapes) const {
    for (const auto& c : commands_) {
        if (const auto* b = std::get_if<cmd::RenderBitmap>(&c)) {
            bitmaps(b->bitmap);
        } else if (const auto* s3 = std::get_if<cmd::RenderStage3D>(&c)) {
            bitmaps(s3->bitmap);
        } else if (const auto* s = std::get_if<cmd::RenderShape>(&c)) {
            shapes(s->shape);
        } else if (const auto* m = std::get_if<cmd::RenderAlphaMask>(&c)) {
            if (m->maskee) m->maskee->for_each_drawn(bitmaps, shapes);
            if (m->mask) m->mask->for_each_drawn(bitmaps, shapes);
        } else if (const auto* bl = std::get_if<cmd::Blend>(&c)) {
            if (bl->commands) bl->commands->for_each_drawn(bitmaps, shapes);
        }
    }
}

// Writes only what equal lists are sure to share. Fields left out, such as smoothing, region,
// blend mode and bounds, cost extra collisions but can't give equal lists different hashes.
void CommandList::hash_into(std::uint64_t& hash) const {
    Fnv f{hash};
    // The length marks where a nested list ends. Without it, a blend of A followed by B would feed
    // the same values as a blend of A and B.
    f.u64(commands_.size());
    for (const auto& c : commands_) {
        // For RenderStage3D and the mask commands, which have no branch below, the kind is all
        // that is hashed.
        f.u64(c.index());
        if (const auto* b = std::get_if<cmd::RenderBitmap>(&c)) {
            // An absent bitmap hashes as id 0. Of the transform only the matrix goes in.
            f.u64(b->bitmap ? b->bitmap->id() : 0);
            f.matrix(b->transform.matrix);
        } else if (const auto* s = std::get_if<cmd::RenderShape>(&c)) {
            f.u64(s->shape ? s->shape->id() : 0);
            f.matrix(s->transform.matrix);
        } else if (const auto* r = std::get_if<cmd::DrawRect>(&c)) {
            f.color(r->color);
            f.matrix(r->matrix);
        } else if (const auto* l = std::get_if<cmd::DrawLine>(&c)) {
            f.color(l->color);
            f.matrix(l->matrix);
        } else if (const auto* lr = std::get_if<cmd::DrawLineRect>(&c)) {
            f.color(lr->color);
            f.matrix(lr->matrix);
        } else if (const auto* m = std::get_if<cmd::RenderAlphaMask>(&c)) {
            (m->maskee ? *m->maskee : CommandList{}).hash_into(hash);
            (m->mask ? *m->mask : CommandList{}).hash_into(hash);
        } else if (const auto* bl = std::get_if<cmd::Blend>(&c)) {
            (bl->commands ? *bl->commands : CommandList{}).hash_into(hash);
        }
    }
}

// An empty list doesn't hash to kFnvOffset itself, since its length of 0 is still fed in as eight
// bytes.
std::uint64_t CommandList::hash() const {
    std::uint64_t h = kFnvOffset;
    hash_into(h);
    return h;
}

namespace {
const std::vector<Command>& inner_commands(const std::unique_ptr<CommandList>& list) {
    // Static, so that the reference returned for an absent list stays valid after the call.
    static const std::vector<Command> kEmpty;
    return list ? static_cast<const CommandList&>(*list).commands() : kEmpty;
}
}  // namespace

// Flattens each command into an Item that uses just the fields of its kind; the others keep their
// defaults and draws_same_as() doesn't read them. Nested lists become weak copies in turn.
WeakCommandList::WeakCommandList(const std::vector<Command>& commands) {
    items_.reserve(commands.size());
    for (const auto& c : commands) {
        Item it;
        // Decides which of the item's fields mean anything, so draws_same_as() checks it before
        // reading them.
        it.kind = c.index();
        if (const auto* b = std::get_if<cmd::RenderBitmap>(&c)) {
            it.object_id = b->bitmap ? b->bitmap->id() : 0;
            it.object = b->bitmap;
            it.transform = b->transform;
            it.smoothing = b->smoothing;
            it.snapping = b->pixel_snapping;
            it.region = b->region;
        } else if (const auto* s = std::get_if<cmd::RenderShape>(&c)) {
            it.object_id = s->shape ? s->shape->id() : 0;
            it.object = s->shape;
            it.transform = s->transform;
        } else if (const auto* r = std::get_if<cmd::DrawRect>(&c)) {
            it.color = r->color;
            it.matrix = r->matrix;
        } else if (const auto* l = std::get_if<cmd::DrawLine>(&c)) {
            it.color = l->color;
            it.matrix = l->matrix;
        } else if (const auto* lr = std::get_if<cmd::DrawLineRect>(&c)) {
            it.color = lr->color;
            it.matrix = lr->matrix;
        } else if (const auto* m = std::get_if<cmd::RenderAlphaMask>(&c)) {
            // Made even when the source list is absent, so an alpha mask item has both inner
            // lists.
            it.inner = std::make_unique<WeakCommandList>(inner_commands(m->maskee));
            it.inner2 = std::make_unique<WeakCommandList>(inner_commands(m->mask));
        } else if (const auto* bl = std::get_if<cmd::Blend>(&c)) {
            it.inner = std::make_unique<WeakCommandList>(inner_commands(bl->commands));
            // Only the fact that a shader was used is kept, which is enough because shader blends
            // don't match anything later.
            it.shader_blend = bl->mode.is_shader();
            it.blend_mode = bl->mode.builtin;
            it.bounds = bl->bounds;
        }
        items_.push_back(std::move(it));
    }
}

// Tells whether replaying `commands` would give the same picture as the list this copy was made
// from. False means "can't tell" as well as "differs", so a caller should redraw on false.
bool WeakCommandList::draws_same_as(const std::vector<Command>& commands) const {
    if (commands.size() != items_.size()) return false;
    for (std::size_t i = 0; i < items_.size(); ++i) {
        const Item& it = items_[i];
        const Command& c = commands[i];
        // From here on the item is known to come from the same kind of command, so the fields read
        // below were filled by the constructor.
        if (c.index() != it.kind) return false;
        if (const auto* b = std::get_if<cmd::RenderBitmap>(&c)) {
            // A null handle fails at once. Otherwise its stored id of 0 would have to be compared
            // with an object that isn't there.
            if (!b->bitmap || b->bitmap->id() != it.object_id || !(b->transform == it.transform) ||
                b->smoothing != it.smoothing || b->pixel_snapping != it.snapping || !(b->region == it.region))
                return false;
        } else if (std::holds_alternative<cmd::RenderStage3D>(c)) {
            // Matches commands_equal(): a Stage3D picture is treated as changed.
            return false;
        } else if (const auto* s = std::get_if<cmd::RenderShape>(&c)) {
            if (!s->shape || s->shape->id() != it.object_id || !(s->transform == it.transform)) return false;
        } else if (const auto* r = std::get_if<cmd::DrawRect>(&c)) {
            if (!colors_equal(r->color, it.color) || !(r->matrix == it.matrix)) return false;
        } else if (const auto* l = std::get_if<cmd::DrawLine>(&c)) {
            if (!colors_equal(l->color, it.color) || !(l->matrix == it.matrix)) return false;
        } else if (const auto* lr = std::get_if<cmd::DrawLineRect>(&c)) {
            if (!colors_equal(lr->color, it.color) || !(lr->matrix == it.matrix)) return false;
        } else if (const auto* m = std::get_if<cmd::RenderAlphaMask>(&c)) {
            // Dereferenced without a null check because the constructor fills both pointers for
            // this kind.
            if (!it.inner->draws_same_as(inner_commands(m->maskee)) ||
                !it.inner2->draws_same_as(inner_commands(m->mask)))
                return false;
        } else if (const auto* bl = std::get_if<cmd::Blend>(&c)) {
            // The cheap field comparisons run before the recursive one.
            if (it.shader_blend || bl->mode.is_shader() || bl->mode.builtin != it.blend_mode ||
                !(bl->bounds == it.bounds) || !it.inner->draws_same_as(inner_commands(bl->commands)))
                return false;
        }
    }
    return true;
}

}  // namespace pennon_render
