// Shared cache textures: keys, the map, and the same-drawing test.
#include "core/render_display/cache_sharing.hpp"

#include <cstring>
#include <utility>

#include "base/log.hpp"

#include "core/display/kinds.hpp"
#include "core/display/ops.hpp"
#include "render/backend.hpp"

namespace pennon_render_display {

using pennon_display::CacheSlot;
using pennon_display::DisplayObject;
using pennon_display::Kind;

namespace {

constexpr std::uint64_t kPrime = 0x100000001b3ull;

// Each byte is XORed in and then multiplied, so the result depends on the order of the bytes. The
// running value is passed by reference, so one call carries on from the last; reordering the calls
// in `make` gives different hashes.
void feed(std::uint64_t& h, const void* data, std::size_t n) {
    const auto* p = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) {
        h ^= p[i];
        h *= kPrime;
    }
}
// Splits the value by shifts, lowest byte first, so the hash doesn't depend on the machine's byte
// order. In `feed32`, which works the same way, 0x01020304 is fed as 04, 03, 02, 01.
void feed64(std::uint64_t& h, std::uint64_t v) {
    unsigned char b[8];
    for (int i = 0; i < 8; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    feed(h, b, 8);
}
void feed32(std::uint64_t& h, std::uint32_t v) {
    unsigned char b[4];
    for (int i = 0; i < 4; ++i) b[i] = static_cast<unsigned char>(v >> (8 * i));
    feed(h, b, 4);
}
std::uint32_t bits(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, 4);
    return u;
}

bool is_container(Kind k) {
    return k == Kind::Stage || k == Kind::Avm1Button || k == Kind::MovieClip || k == Kind::LoaderDisplay;
}

}  // namespace

// The key only borrows `commands`: the list must stay alive and must not be moved from until
// `held`, `matches` and `insert` are done with the key.
std::optional<CacheKey> CacheKey::make(const pennon_render::CommandList& commands,
                                       const std::vector<pennon_render::Filter>& filters, const float (&matrix)[4],
                                       std::uint32_t width, std::uint32_t height, std::uint32_t alloc_width,
                                       std::uint32_t alloc_height, swf::Color background,
                                       const pennon_render::CachePolicy& renderer, const SharedCaches& shared) {
    const auto drawing = renderer.cache_drawing();
    if (!drawing) return std::nullopt;
    for (const auto& f : filters)
        if (std::holds_alternative<pennon_render::DisplacementMapFilter>(f.value) ||
            std::holds_alternative<pennon_render::ShaderFilter>(f.value))
            return std::nullopt;
    CacheKey k;
    k.commands = &commands;
    k.filters = filters;
    bool is_volatile = false;
    // Anything drawn whose pixels can't be pinned down by an id and a version makes the key
    // volatile: a texture already drawn this frame, content of unknown state, or a shape that
    // isn't fixed. Such a key carries the frame number, so it can only match keys made in the same
    // frame.
    commands.for_each_drawn(
        [&](const pennon_render::BitmapHandle& b) {
            if (!b) return;
            if (shared.drawn_textures.contains(b)) is_volatile = true;
            const auto c = b->content();
            if (c.kind == pennon_render::ContentState::Kind::Unknown) {
                is_volatile = true;
                return;
            }
            // The handle's never-reused id with the version of its pixels.
            k.drawn.push_back(b->id() * 0x9E3779B97F4A7C15ull ^ c.version);
        },
        [&](const pennon_render::ShapeHandle& s) {
            if (s && !s->is_fixed()) is_volatile = true;
        });
    if (is_volatile) k.volatile_frame = shared.frame;
    std::memcpy(k.matrix, matrix, sizeof k.matrix);
    k.width = width;
    k.height = height;
    k.alloc_width = alloc_width;
    k.alloc_height = alloc_height;
    std::uint64_t sig = pennon_render::kFnvOffset;
    feed64(sig, static_cast<std::uint64_t>(drawing->quality));
    feed64(sig, drawing->samples);
    feed64(sig, drawing->renderer_value);
    k.signature = sig;
    k.background = background;
    k.generation = shared.generation;

    std::uint64_t h = commands.hash();
    // Only the kind of each filter goes into the hash, and the allocated size isn't fed at all.
    // Two blurs of different radius can therefore share a bucket; `matches` tells them apart by
    // comparing the filters in full.
    for (const auto& f : filters) feed64(h, f.value.index());
    const unsigned char bg[4] = {background.r, background.g, background.b, background.a};
    feed(h, bg, 4);
    for (float m : k.matrix) feed32(h, bits(m));
    feed32(h, width);
    feed32(h, height);
    feed64(h, k.signature);
    feed64(h, k.drawn.size());
    for (auto d : k.drawn) feed64(h, d);
    // The flag goes in before the number, so a key without a volatile frame and one made volatile
    // in frame 0 are fed differently.
    feed64(h, k.volatile_frame ? 1 : 0);
    if (k.volatile_frame) feed32(h, *k.volatile_frame);
    feed32(h, k.generation);
    k.hash = h;
    return k;
}

// Copies everything but the commands, which are held weakly, so that a filed slot doesn't keep a
// whole command list alive.
std::shared_ptr<const pennon_display::HeldKey> CacheKey::held() const {
    auto h = std::make_shared<pennon_display::HeldKey>(
        pennon_display::HeldKey{pennon_render::WeakCommandList(commands->commands()), filters, drawn, volatile_frame});
    std::memcpy(h->matrix, matrix, sizeof matrix);
    h->width = width;
    h->height = height;
    h->alloc_width = alloc_width;
    h->alloc_height = alloc_height;
    h->signature = signature;
    h->background = background;
    h->generation = generation;
    return h;
}

// Compares in full what the hash only summarises. The cheap fields are tested first and the
// command lists last. Callers compare the hash themselves.
bool matches(const pennon_display::HeldKey& h, const CacheKey& k) {
    if (h.signature != k.signature || h.generation != k.generation) return false;
    if (h.filters != k.filters) return false;
    if (!(h.background == k.background)) return false;
    for (int i = 0; i < 4; ++i)
        if (bits(h.matrix[i]) != bits(k.matrix[i])) return false;
    if (h.width != k.width || h.height != k.height || h.alloc_width != k.alloc_width ||
        h.alloc_height != k.alloc_height)
        return false;
    if (h.drawn != k.drawn) return false;
    if (h.volatile_frame != k.volatile_frame) return false;
    return h.commands.draws_same_as(k.commands->commands());
}

// Goes through the whole bucket even after a hit, so that dead handles, and slots since filed
// under another hash, are dropped on the way. The first usable slot wins; a matching slot that
// isn't current is only reported when no usable one follows.
SharedCaches::Found SharedCaches::find(const CacheKey& key) {
    Found result;
    auto it = map_.find(key.hash);
    if (it == map_.end()) return result;
    auto& bucket = it->second;
    std::uint64_t removed = 0;
    for (auto w = bucket.begin(); w != bucket.end();) {
        auto slot = w->lock();
        if (!slot || !slot->key || slot->key->hash != key.hash) {
            w = bucket.erase(w);
            ++removed;
            continue;
        }
        if (result.kind != Found::Kind::Found && slot->key->held && matches(*slot->key->held, key) &&
            slot->has_usable_texture()) {
            // A matching texture can be taken as it is if it was drawn this frame or is already
            // marked shared. Otherwise only the kind is returned, without the slot, and the caller
            // draws its own.
            if (drawn_textures.contains(slot->texture) || slot->shared) {
                result = {Found::Kind::Found, slot};
            } else {
                result.kind = Found::Kind::MatchingNotCurrent;
            }
        }
        ++w;
    }
    if (bucket.empty()) map_.erase(it);
    weak_count_ = weak_count_ > removed ? weak_count_ - removed : 0;
    return result;
}

// Replaces the slot's key at once. A handle left in the bucket of its former hash isn't looked for
// here; `find` or `sweep` drops it later.
void SharedCaches::insert(const pennon_display::CacheSlotRef& slot, const CacheKey& key) {
    slot->key = pennon_display::CacheSlotKey{key.hash, key.held()};
    auto& bucket = map_[key.hash];
    for (const auto& w : bucket)
        if (w.lock() == slot) return;
    bucket.push_back(slot);
    weak_count_ += 1;
    // The limit follows what the last sweep left: with 100 handles then, the next sweep runs at
    // 457 (2 * 100 + 256, plus one). The cost is thus spread over many inserts. `bucket` must not
    // be used after this, as the sweep can erase it.
    if (weak_count_ > 2 * live_count_ + 256) sweep();
}

void SharedCaches::sweep() {
    std::uint64_t left = 0;
    for (auto it = map_.begin(); it != map_.end();) {
        auto& bucket = it->second;
        std::erase_if(bucket, [&](const std::weak_ptr<CacheSlot>& w) {
            auto s = w.lock();
            return !s || !s->key || s->key->hash != it->first;
        });
        left += bucket.size();
        it = bucket.empty() ? map_.erase(it) : std::next(it);
    }
    weak_count_ = live_count_ = left;
}

// Clearing the drawn textures makes last frame's unshared slots no longer current for `find`.
// `share` is switched off here but not on again.
void SharedCaches::frame_start(std::uint32_t f, bool renderer_shares) {
    frame = f;
    drawn_textures.clear();
    adoptions = 0;
    if (!renderer_shares) share = false;
}

void SharedCaches::compare_verify_pairs(pennon_render::CachePolicy& renderer) {
    // The list is emptied before the comparison, so each pair is compared once. A pair for which
    // the renderer gives no result isn't counted.
    auto pairs = std::exchange(verify_pairs, {});
    for (const auto& p : pairs) {
        const auto d = renderer.differing_pixels(p.shared, p.own, {0, 0, p.width, p.height});
        if (!d) continue;
        compared += 1;
        if (d->count == 0) continue;
        differing += 1;
        PENNON_ERROR("pennon_core::display_object",
                     "A shared bitmap cache differs from the cache drawn on its own ({}x{}): {} pixels, by up to {}",
                     p.width, p.height, d->count, d->largest);
    }
}

void SharedCaches::dropped_frame() {
    map_.clear();
    weak_count_ = live_count_ = 0;
    // Clearing the map isn't enough: caches still hold slots with their old keys, and those are
    // compared without the map. The new generation makes `matches` refuse them.
    generation += 1;
}

// Checks the descendants only; the blend mode of `o` itself isn't looked at.
bool blends_normally(const DisplayObject& o) {
    // Its own stack: scripts can make trees deeper than the native stack. Only
    // objects with children of their own are visited (asked every frame of a
    // cached clip); nothing changes the tree during the walk.
    thread_local std::vector<DisplayObject> todo;
    todo.clear();
    auto has_children = [](Kind k) { return is_container(k) || k == Kind::Avm2Button; };
    if (!has_children(o.kind())) return true;
    todo.push_back(o);
    while (!todo.empty()) {
        // Taken out before the pop and before children are pushed, since a push can reallocate the
        // vector and leave a reference dangling.
        const DisplayObject cur = std::move(todo.back());
        todo.pop_back();
        if (is_container(cur.kind())) {
            const auto* children = pennon_display::container_of(cur);
            if (!children) continue;
            for (const auto& child : children->render_list_ref()) {
                if (child.base().blend_mode != 0) {
                    // The vector outlives the call, so it is emptied on an early return too and
                    // keeps no objects until the next walk.
                    todo.clear();
                    return false;
                }
                if (has_children(child.kind())) todo.push_back(child);
            }
        } else if (cur.kind() == Kind::Avm2Button) {
            if (auto state = cur.as<pennon_display::Avm2ButtonRecord>()->current()) {
                if (state->base().blend_mode != 0) {
                    todo.clear();
                    return false;
                }
                if (has_children(state->kind())) todo.push_back(*state);
            }
        }
    }
    return true;
}

// 256 is a multiplier of 1.0. Alpha must be exactly that, because fading a finished picture
// differs from fading its parts: two overlapping opaque children at half alpha cover 75% where
// they overlap when drawn directly, but 50% through a cache.
bool draws_same_uncached(const DisplayObject& o, const swf::ColorTransform& c) {
    if (c.r_multiply.get() > 256 || c.g_multiply.get() > 256 || c.b_multiply.get() > 256) return false;
    if (c.a_multiply.get() != 256) return false;
    if (c.r_add != 0 || c.g_add != 0 || c.b_add != 0 || c.a_add != 0) return false;
    return blends_normally(o);
}

}  // namespace pennon_render_display
