// Display-API calls decoded from bytes on a player whose root is a ten-frame
// ActionScript 3 movie with two scenes and labels. The first byte picks the
// SWF version; then each call is an opcode byte and its arguments: object
// slots (a slot past the pool is null), 32-bit integers, doubles and short
// texts. Graphics calls (styles, gradients, paths and shapes) draw into the
// drawings of shapes and clips; gotos, plays and stops move the clips. After every call the display tree must hold:
// each child names its container as its parent, appears once in it, no object is its own ancestor, no removal is left
// marked as running, and the root's frame lies within its timeline (0 before its first frame).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

#include "core/avm2/flash/display/graphics_paths.hpp"
#include "core/avm2/flash/display/graphics_styles.hpp"
#include "core/avm2/flash/display/logic/clip_rules.hpp"
#include "core/avm2/flash/display/logic/container_rules.hpp"
#include "core/avm2/flash/display/logic/object_rules.hpp"
#include "core/display/drawing.hpp"
#include "core/display/ops.hpp"
#include "core/display/shape_object.hpp"
#include "core/player/gc_root.hpp"
#include "core/player/player.hpp"
#include "core/player/player_builder.hpp"
#include "core/player/update_context.hpp"
#include "core/timeline/library_access.hpp"
#include "core/timeline/timeline_seams.hpp"
#include "gc/arena.hpp"
#include "swfbuild/swf_builder.hpp"

namespace {

namespace api = pennon_core::avm2::flash::display;
using pennon_core::UpdateContext;
using pennon_display::DisplayObject;
using pennon_display::Kind;

// Turns the fuzzer's bytes into typed arguments. Reading past the end yields zeros instead of
// failing, so a call that has begun decoding can always finish.
class Input {
public:
    // Keeps the pointer without copying, so the bytes must outlive the reader.
    Input(const std::uint8_t* d, std::size_t n) : d_(d), n_(n) {}
    bool empty() const { return i_ >= n_; }
    std::uint8_t byte() { return i_ < n_ ? d_[i_++] : 0; }
    std::int32_t i32() {
        std::uint32_t v = 0;
        // The first byte is the highest: 00 00 01 02 gives 258. When the input ends halfway, the
        // remaining low bytes are zero.
        for (int k = 0; k < 4; ++k) v = (v << 8) | byte();
        return static_cast<std::int32_t>(v);
    }
    // Small values most of the time, any 32-bit value sometimes.
    std::int32_t index() {
        std::uint8_t b = byte();
        // Bytes below 0xF0 map to -2 through 9, which covers negative indices, valid ones and
        // those just past the end of a short list: 13 gives 13 % 12 - 2 = -1. The top sixteen byte
        // values read four more bytes for a full integer.
        return b >= 0xF0 ? i32() : static_cast<std::int32_t>(b % 12) - 2;
    }
    double f64() {
        std::uint8_t kind = byte();
        // Usually a signed byte divided by 1 to 4, which gives small values and simple fractions:
        // kind 1 and byte 0xFB give -5 / 2 = -2.5.
        if (kind < 0xE0) return static_cast<double>(static_cast<std::int8_t>(byte())) / ((kind & 3) + 1);
        // Otherwise eight bytes become the bit pattern of the double, so NaN, the infinities and
        // extreme magnitudes can all turn up.
        std::uint64_t bits = 0;
        for (int k = 0; k < 8; ++k) bits = (bits << 8) | byte();
        double v;
        std::memcpy(&v, &bits, sizeof v);
        return v;
    }
    pennon_wstr::WString text() {
        // Holds the labels and scene names of the movie built below, texts that read as numbers,
        // with and without spaces around them, and names that match nothing, so that the goto
        // rules reach their different branches.
        static const char* const kTexts[] = {"start", "loop", "main", "end", "Intro", "Main",   "5",
                                             " 3 ",   "2.5",  "x",    "",    "-1",    "Nowhere"};
        std::uint8_t b = byte();
        if (b < 0xF0) return pennon_wstr::WString::from_utf8(kTexts[b % std::size(kTexts)]);
        std::string raw;
        // Up to seven arbitrary bytes, which need not be valid UTF-8.
        for (std::uint8_t k = 0, n = byte() % 8; k < n; ++k) raw.push_back(static_cast<char>(byte()));
        return pennon_wstr::WString::from_utf8(raw);
    }

private:
    const std::uint8_t* d_;
    std::size_t n_;
    std::size_t i_ = 0;
};

// The objects the calls work on. Slot 0 is the stage and slot 1 the root clip; call and check rely
// on that order. Later slots are filled by the two creating calls.
struct Pool {
    std::vector<DisplayObject> objects;
    std::optional<DisplayObject> pick(Input& in) const {
        std::uint8_t b = in.byte();
        // With only the stage and the root present, byte 33 picks slot 1 and byte 2 gives null.
        // The modulus equals the cap on the pool's size, so every object can be picked.
        if (b % 32 >= objects.size()) return std::nullopt;
        return objects[b % 32];
    }
    std::optional<DisplayObject> clip(Input& in) const {
        auto o = pick(in);
        // An object of another kind becomes null, but its slot byte has been read all the same.
        if (!o || o->kind() != Kind::MovieClip) return std::nullopt;
        return o;
    }
};

// Script-made objects have script objects; the object stands for its own
// here (the null script side never looks inside).
DisplayObject scripted(UpdateContext& ctx, DisplayObject o) {
    pennon_display::set_avm2_object(ctx, o, o.erase());
    o.base_mut().flags |= pennon_display::flag::PLACED_BY_SCRIPT;
    return o;
}

// Which check failed stays readable in a debugger; the abort lets the
// driver keep the input.
[[noreturn, gnu::noinline]] void fail(int check) {
    // Volatile makes the store an observable effect, so it is kept although nothing reads the
    // variable.
    [[maybe_unused]] static volatile int failed_check;
    failed_check = check;
    std::abort();
}

// Walks the tree from the stage and from each pooled object, so objects that are detached from the
// stage are checked too. Each broken rule aborts with its own number.
void check(const Pool& pool, const DisplayObject& stage, const DisplayObject& root) {
    std::vector<DisplayObject> stack{stage};
    for (const auto& o : pool.objects) stack.push_back(o);
    std::set<const void*> seen;
    while (!stack.empty()) {
        DisplayObject o = stack.back();
        stack.pop_back();
        // Removals set this flag only while they run, so between calls it must be clear.
        if (o.base().has(pennon_display::flag::IN_REMOVAL)) fail(101);
        // No cycle: walking up ends within the number of objects that exist.
        std::size_t steps = 0;
        for (auto p = o.base().parent; p; p = p->base().parent)
            if (++steps > 4096 || *p == o) fail(102);
        // Only ActionScript 3 objects must be listed by the parent they name; for others this
        // direction is not checked.
        if (auto p = o.base().parent; p && p->is_container() && o.base().is_action_script_3()) {
            if (!pennon_display::container_of(*p)->render_index_of(o)) fail(103);
        }
        // An object reached again, such as a pooled one that also hangs below the stage, has its
        // upward checks repeated but its children walked once.
        if (!seen.insert(o.gc().get()).second || !o.is_container()) continue;
        std::set<const void*> kids;
        for (const auto& child : pennon_display::container_of(o)->render_list_ref()) {
            // The opposite direction of the parent check: each listed child must point back to
            // this container.
            if (!child.base().parent || !(*child.base().parent == o)) fail(104);
            if (!kids.insert(child.gc().get()).second) fail(105);
            stack.push_back(child);
        }
    }
    const auto frame = pennon_timeline::current_frame(root);
    // The root has ten frames, so 0 to 10 pass.
    if (frame > pennon_timeline::total_frames(root)) fail(106);
}

// One Graphics call with random arguments on the object's drawing (shapes
// and clips have one), then its caches invalidated as the natives do.
void draw(const DisplayObject& o, Input& in) {
    namespace g = pennon_avm2_flash;
    pennon_display::Drawing* d = pennon_display::as_drawing(o);
    // An object without a drawing returns before its arguments are read, so the following bytes
    // are decoded as the next call.
    if (!d) return;
    switch (in.byte() % 12) {
        case 0: d->new_fill(g::solid_fill(static_cast<std::uint32_t>(in.i32()), in.f64()), std::nullopt); break;
        case 1: {
            g::GradientArgs args;
            args.kind = in.byte() & 1 ? g::GradientKind::Radial : g::GradientKind::Linear;
            // Zero to sixteen records, so a gradient without any colour is tried as well.
            for (std::uint8_t n = in.byte() % 17; n > 0; --n)
                args.records.push_back(
                    {g::ratio_from(static_cast<std::uint32_t>(in.i32())),
                     g::color_from_rgb(static_cast<std::uint32_t>(in.i32()), g::record_alpha(in.f64()))});
            if (in.byte() & 1)
                args.matrix = g::matrix_from_numbers(in.f64(), in.f64(), in.f64(), in.f64(), in.f64(), in.f64());
            // The modulus keeps the cast within the values 0 to 2.
            args.spread = static_cast<swf::types::GradientSpread>(in.byte() % 3);
            args.focal_point_ratio = in.f64();
            // The same arguments serve as a fill or as the fill of the current line, depending on
            // one bit.
            if (in.byte() & 1) d->new_fill(g::gradient_fill(std::move(args)), std::nullopt);
            else d->set_line_fill_style(g::gradient_fill(std::move(args)));
            break;
        }
        case 2: {
            g::LineStyleArgs args;
            args.thickness = in.f64();
            args.color = static_cast<std::uint32_t>(in.i32());
            args.alpha = in.f64();
            args.caps = static_cast<g::CapStyle>(in.byte() % 3);
            args.join = g::joints_to_join_style(std::nullopt, in.f64());
            // A NaN thickness takes the line style away instead of building one. The test comes
            // after all arguments are read, so both branches use the same bytes.
            if (std::isnan(args.thickness)) d->set_line_style(std::nullopt);
            else d->set_line_style(g::line_style(args));
            break;
        }
        case 3: g::move_to(*d, in.f64(), in.f64()); break;
        case 4: g::line_to(*d, in.f64(), in.f64()); break;
        case 5: g::curve_to(*d, in.f64(), in.f64(), in.f64(), in.f64()); break;
        case 6: g::cubic_curve_to(*d, in.f64(), in.f64(), in.f64(), in.f64(), in.f64(), in.f64()); break;
        case 7: g::draw_rect(*d, in.f64(), in.f64(), in.f64(), in.f64()); break;
        case 8: g::draw_round_rect(*d, in.f64(), in.f64(), in.f64(), in.f64(), in.f64(), in.f64()); break;
        case 9:
            if (in.byte() & 1) g::draw_circle(*d, in.f64(), in.f64(), in.f64());
            else g::draw_ellipse(*d, in.f64(), in.f64(), in.f64(), in.f64());
            break;
        case 10:
            g::draw_round_rect_complex(*d, in.f64(), in.f64(), in.f64(), in.f64(), in.f64(), in.f64(), in.f64(),
                                       in.f64());
            break;
        // Only 11 arrives here: it either clears the drawing or ends the current fill.
        default:
            if (in.byte() & 1) d->clear();
            else d->new_fill(std::nullopt, std::nullopt);
            break;
    }
    pennon_display::invalidate_cached_bitmap(o);
}

// Decodes one call and runs it. Errors returned by the API are discarded, since refusing bad
// arguments is a valid outcome; what counts is the state of the tree, which check inspects
// afterwards.
void call(UpdateContext& ctx, Pool& pool, Input& in, std::uint8_t version) {
    using F = api::FrameArgument;
    const DisplayObject root = pool.objects[1];
    switch (in.byte() % 23) {
        case 0:
            // A full pool turns the call into a no-op, so slot numbers stay below the 32 that pick
            // can reach.
            if (pool.objects.size() < 32)
                pool.objects.push_back(scripted(ctx, pennon_timeline::new_movie_clip(ctx, root.base().movie)));
            break;
        case 1:
            if (pool.objects.size() < 32) {
                // The shape gets a filled outline right away, so that hit tests have something to
                // find before any drawing call touches it.
                auto shape = scripted(ctx, pennon_display::make_object(ctx.mc, Kind::Graphic, root.base().movie));
                auto* d = pennon_display::as_drawing(shape);
                d->new_fill(swf::types::FillStyle(swf::Color::rgb(0, 0, 255)), std::nullopt);
                d->draw_command(pennon_render::DrawCommand::line_to(400, 0));
                d->draw_command(pennon_render::DrawCommand::line_to(0, 400));
                pool.objects.push_back(shape);
            }
            break;
        case 2: {
            // Both slots are read before the null test, so the bytes this call uses do not depend
            // on whether the container exists. A null child is passed on to exercise its error.
            auto c = pool.pick(in);
            auto child = pool.pick(in);
            if (c) (void)api::add_child(ctx, *c, child);
            break;
        }
        case 3: {
            auto c = pool.pick(in);
            auto child = pool.pick(in);
            auto i = in.index();
            if (c) (void)api::add_child_at(ctx, *c, child, i);
            break;
        }
        case 4: {
            auto c = pool.pick(in);
            auto child = pool.pick(in);
            if (c) (void)api::remove_child(ctx, *c, child);
            break;
        }
        case 5:
            if (auto c = pool.pick(in)) (void)api::remove_child_at(ctx, *c, in.index());
            break;
        case 6: {
            auto c = pool.pick(in);
            auto begin = in.index();
            // An odd byte selects the open end, which is the one value that lets begin lie outside
            // the list; an even byte reads an index.
            auto end = in.byte() & 1 ? api::kRemoveToEnd : in.index();
            if (c) (void)api::remove_children(ctx, *c, begin, end);
            break;
        }
        case 7: {
            auto c = pool.pick(in);
            auto child = pool.pick(in);
            auto i = in.index();
            if (c) (void)api::set_child_index(ctx, *c, child, i);
            break;
        }
        case 8: {
            auto c = pool.pick(in);
            auto a = pool.pick(in);
            auto b = pool.pick(in);
            if (c) (void)api::swap_children(ctx, *c, a, b);
            break;
        }
        case 9: {
            auto c = pool.pick(in);
            auto a = in.index();
            auto b = in.index();
            if (c) (void)api::swap_children_at(ctx, *c, a, b);
            break;
        }
        case 10: {
            auto c = pool.pick(in);
            auto child = pool.pick(in);
            // These are pure queries. With no receiver the index and the text are left unread.
            if (!c) break;
            (void)api::contains(*c, child);
            (void)api::get_child_index(*c, child);
            (void)api::get_child_at(*c, in.index());
            (void)api::get_child_by_name(*c, in.text().as_wstr());
            break;
        }
        // Gotos own two of the opcodes and so come up twice as often as most other calls.
        case 11:
        case 12: {
            auto clip = pool.clip(in);
            F frame;
            switch (in.byte() % 3) {
                case 0: frame = F::of_int(in.index()); break;
                case 1: frame = F::of_number(in.f64()); break;
                default: frame = F::of_text(in.text()); break;
            }
            std::optional<pennon_wstr::WString> scene;
            // Half of the selector bytes name a scene, which may or may not be one the movie has.
            if (in.byte() & 1) scene = in.text();
            if (!clip) break;
            if (in.byte() & 1) (void)api::goto_and_play(ctx, *clip, frame, scene, version);
            else (void)api::goto_and_stop(ctx, *clip, frame, scene, version);
            break;
        }
        case 13:
            if (auto clip = pool.clip(in)) {
                if (in.byte() & 1) api::next_scene(ctx, *clip);
                else api::prev_scene(ctx, *clip);
            }
            break;
        case 15:
            if (auto o = pool.pick(in)) {
                api::set_x_pixels(*o, in.f64());
                api::set_rotation(*o, in.f64());
                api::set_scale_y(*o, in.f64());
                api::set_alpha(*o, in.f64());
            }
            break;
        case 16:
            if (auto o = pool.pick(in)) api::stop_all_movie_clips(ctx, *o);
            break;
        case 17:
            if (auto o = pool.pick(in)) (void)api::objects_under_point(ctx, *o, api::PixelPoint{in.f64(), in.f64()});
            break;
        case 18:
            if (auto clip = pool.clip(in)) {
                auto index = static_cast<std::uint32_t>(in.index());
                // A negative index wraps: -2 becomes 4294967294, far past the last frame. The clip
                // itself serves as the script value, and an even byte passes none, which clears
                // the entry.
                api::add_frame_script(ctx, *clip, index, in.byte() & 1 ? std::optional(clip->erase()) : std::nullopt);
            }
            break;
        case 19:
            if (auto o = pool.pick(in)) {
                api::PixelRect r{in.f64(), in.f64(), in.f64(), in.f64()};
                (void)api::set_scale9_grid(*o, r);
                api::set_scroll_rect(*o, in.byte() & 1 ? std::optional(r) : std::nullopt);
                (void)api::bounds_for_script(*o, pool.pick(in), true);
                (void)api::global_to_local(*o, api::PixelPoint{in.f64(), in.f64()});
            }
            break;
        case 20:
        case 21:
            if (auto o = pool.pick(in)) draw(*o, in);
            break;
        case 22:
            if (auto clip = pool.clip(in)) {
                if (in.byte() & 1) api::play_for_script(ctx, *clip);
                else api::stop_for_script(ctx, *clip);
            }
            break;
        // Within the 23 opcodes only 14 has no case, and it does nothing.
        default: break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    Input in(data, size);
    // Both versions are above 9, so the rule in validate_add_operation that keeps AVM1 content out
    // is active in either.
    const std::uint8_t version = in.byte() & 1 ? 11 : 10;
    swfbuild::MovieBuilder mb(version);
    mb.file_attributes(0x08);
    // Main starts at offset 4 of ten frames, so Intro has four frames and Main six. Each scene has
    // two labels, one on its first frame and one further in.
    mb.scenes({{0, "Intro"}, {4, "Main"}}, {{0, "start"}, {2, "loop"}, {4, "main"}, {8, "end"}});
    for (int i = 0; i < 10; ++i) mb.show_frame();
    auto movie = pennon_common::tag_utils::SwfMovieData::from_data(mb.build(), "file:///fuzz.swf", std::nullopt);
    // The movie depends on the input only through its version, so a parse failure points to the
    // setup and not to a particular input.
    if (!movie) std::abort();

    auto shared = pennon_timeline::install_timelines(pennon_core::PlayerBuilder()).build();
    auto& player = *shared->player;
    player.set_display_list(pennon_display::make_display_list_service());
    Pool pool;
    player.mutate_with_update_context([&](UpdateContext& ctx) {
        auto stage = pennon_display::create_stage(ctx);
        // The stage of an ActionScript 3 root keeps its children as an AS3
        // container (removals clear the parent link).
        pennon_display::container_write(ctx.mc, stage).is_action_script_3 = true;
        auto m = pennon_display::SwfMovie::make(ctx.mc, std::move(*movie));
        // validate_add_operation reads the version from here, so the movie has to be set before
        // the first call.
        ctx.root.root_movie = m;
        auto root = pennon_timeline::make_root_clip(ctx, m);
        pennon_display::set_avm2_object(ctx, root, root.erase());
        pool.objects = {stage, root};
    });
    // Each round reads at least one byte, so the loop ends with the input, and the cap bounds the
    // time spent on a long one.
    for (int calls = 0; !in.empty() && calls < 256; ++calls) {
        // This byte only chooses between a frame and a call; call then reads its own opcode. If
        // the input ended with this byte, that opcode reads as 0 and a new clip is made while the
        // pool has room.
        if (in.byte() % 16 == 14) {
            player.run_frame();
        } else {
            player.mutate_with_update_context([&](UpdateContext& ctx) { call(ctx, pool, in, version); });
        }
        // Runs after frames as well as calls, so a tree broken by the player's own frame work is
        // caught in the same round.
        player.mutate_with_update_context([&](UpdateContext&) { check(pool, pool.objects[0], pool.objects[1]); });
    }
    return 0;
}
