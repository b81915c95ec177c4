/*
 * Carries out the life of one CPU bitmap: creation, drawing, sharing with image paints, read-back
 * and giving memory up. Writers get at the pixels through surface() or blit(), then clear `lost`,
 * forget the tinted copy and take a new version; paints read through pixmap(), which turns the
 * same buffer into a shared one. Slow work such as allocating and copying whole buffers is done
 * with the pixels' lock let go, so the code looks at the form again after relocking. BITMAP_BYTES
 * and the `away` flag keep the byte total in step as pixels are let go and come back.
 */
#include "render/software/bitmaps/soft_bitmap.hpp"

#include <algorithm>
#include <bit>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "base/log.hpp"
#include "base/panic.hpp"
#include "memory/memory_owners.hpp"
#include "platform/clock.hpp"
#include "render/software/backend/pool.hpp"
#include "render/software/bitmaps/surface_alloc_internal.hpp"
#include "render/software/bitmaps/tint.hpp"

namespace pennon_render_software {

using pennon_render::BitmapHandle;
using pennon_render::Error;
using pennon_render::ErrorKind;
namespace alloc_admission = pennon_memory::alloc_admission;

namespace {

constexpr std::string_view kSoftBitmapLog = "pennon_render_software";
constexpr std::uint64_t PIXMAP_SIDE_LIMIT = 65'535;

// Null means the real memory admission answers; bitmap_testing::set_admission puts another
// function here.
std::atomic<bitmap_testing::Admits> ADMITS{nullptr};
std::atomic<bool> FRAME_REFUSAL_SAID{false};

Error out_of_memory() { return Error::of(ErrorKind::OutOfMemory); }

bool admits(std::uint64_t bytes, alloc_admission::Kind kind, std::string_view label) {
    if (auto fake = ADMITS.load()) return fake(bytes, kind, label);
    return alloc_admission::admits_weighed(bytes, kind, label);
}

// Both sides go into one word so that a reader never sees the width of one size with the height of
// another. For 2 × 3 the word is (2 << 32) | 3 = 8,589,934,595.
std::uint64_t pack_dims(std::uint32_t w, std::uint32_t h) noexcept { return (std::uint64_t{w} << 32) | h; }

// Lowers a byte count, stopping at 0.
void take_bytes(std::atomic<std::uint64_t>& counter, std::uint64_t bytes) noexcept {
    std::uint64_t cur = counter.load();
    // A failed exchange reloads `cur`, so the difference is worked out again from the newest
    // value. With 100 counted and 400 to take, the result is 0; a plain subtraction would wrap
    // round to a huge total.
    while (!counter.compare_exchange_weak(cur, cur > bytes ? cur - bytes : 0)) {}
}

// Copies rows of `part` into `target` (tw × th words) at (x, y), clipped to the
// target; the caller has checked that (x, y) lies inside it.
void copy_rows(std::uint32_t* target, std::uint32_t tw, std::uint32_t th, const raster::Surface& part, std::uint32_t x,
               std::uint32_t y) {
    // The subtraction is unsigned, so x must be below tw. For a target 10 wide, x = 7 and a part 5
    // wide, min(3, 5) gives 3 columns; the source still steps by the part's full width.
    const std::size_t cols = std::min<std::size_t>(tw - x, part.width());
    const std::size_t rows = std::min<std::size_t>(th - y, part.height());
    const std::uint32_t* src = part.pixels().data();
    for (std::size_t r = 0; r < rows; ++r)
        std::memcpy(target + (std::size_t{y} + r) * tw + x, src + r * part.width(), cols * 4);
}

// The pixmap when nobody outside holds it. The acquire read pairs with the
// release in the last outside holder's drop, so its reads came before our writes.
strata_common::Pixmap* unique_pixmap(const SharedForm& form) noexcept {
    // The answer holds only while the caller has the pixels' lock: hand_out raises the count under
    // that lock, so a count of 0 can't rise before it is let go.
    return form.share->outside.load(std::memory_order_acquire) == 0 ? &form.share->pixmap : nullptr;
}

// Control blocks of handed-out groups, recycled: a bitmap drawn every frame
// hands out a new group each frame once the last frame's paints let go.
struct GroupBlocks {
    std::mutex lock;
    std::vector<void*> free;
    std::size_t size = 0;  // the one block size kept
};
constexpr std::size_t KEPT_GROUP_BLOCKS = 256;
GroupBlocks& group_blocks() {
    static GroupBlocks* const b = new GroupBlocks;  // never destroyed: groups may die at exit
    return *b;
}

// Allocator for the control blocks that hand_out's shared_ptr groups need. A block may be freed on
// another thread than the one that took it, hence the lock around the list.
template <class T>
struct GroupAlloc {
    using value_type = T;
    GroupAlloc() = default;
    template <class U>
    GroupAlloc(const GroupAlloc<U>&) noexcept {}
    T* allocate(std::size_t n) {
        GroupBlocks& g = group_blocks();
        {
            std::lock_guard l(g.lock);
            // Only a request of exactly the kept size may reuse a block. Until the first block
            // comes back, `size` is 0 and requests go to operator new.
            if (g.size == n * sizeof(T) && !g.free.empty()) {
                void* p = g.free.back();
                g.free.pop_back();
                return static_cast<T*>(p);
            }
        }
        return static_cast<T*>(::operator new(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept {
        GroupBlocks& g = group_blocks();
        {
            std::lock_guard l(g.lock);
            // The first block given back fixes the kept size for the rest of the process. The
            // list's room is reserved here, so the push_back below never has to grow it inside
            // this noexcept function.
            if (g.size == 0) {
                g.size = n * sizeof(T);
                g.free.reserve(KEPT_GROUP_BLOCKS);
            }
            // Blocks of another size, or beyond the 256 kept, go back to operator delete below,
            // outside the lock.
            if (g.size == n * sizeof(T) && g.free.size() < KEPT_GROUP_BLOCKS) {
                g.free.push_back(p);
                return;
            }
        }
        ::operator delete(p);
    }
    template <class U>
    bool operator==(const GroupAlloc<U>&) const noexcept {
        // The allocators have no state of their own and share one list, so any of them can free
        // what another allocated.
        return true;
    }
};

// Another reference to the shared form's pixmap (under the pixels' lock).
SharedPixmap hand_out(SharedForm& form) {
    // While a group is alive, further callers join it and `outside` stays as it is: it counts
    // groups, not single references.
    if (SharedPixmap alive = form.out.lock()) return alive;
    // Raised before the group exists, because the deleter lowers it again even if building the
    // shared_ptr throws. A dying group can't be locked any more but may not have run its deleter
    // yet, so the count can be 2 for a moment; a flag would lose that.
    form.share->outside.fetch_add(1);
    // The deleter frees no pixmap. It holds `share`, so the pixels outlive a bitmap that is
    // dropped or given new pixels while paints still read them.
    SharedPixmap group(
        &form.share->pixmap,
        [keep = form.share](const strata_common::Pixmap*) { keep->outside.fetch_sub(1, std::memory_order_release); },
        GroupAlloc<char>{});
    form.out = group;
    return group;
}

// The last resort of surface(), which must return some surface even when the real one can't be
// allocated.
raster::Surface one_transparent_pixel() {
    // Left to the process allocator's failure path: 4 bytes.
    return *raster::Surface::from_pixels(1, 1, std::vector<std::uint32_t>(1, 0));
}

}  // namespace

// --- statistics ---

namespace bitmap_stats {

bool on() { return pennon_memory::bitmap_stats::on(); }

std::uint64_t now_ms() {
    if (!on()) return 0;
    // Set by the first call with statistics on, which therefore answers about 0.
    static const pennon_platform::Instant START = pennon_platform::now();
    const auto now = pennon_platform::now();
    // A negative span would turn into a huge count in the unsigned cast.
    if (now < START) return 0;
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(now - START).count());
}

}  // namespace bitmap_stats

// --- hand-over of GPU copies ---

namespace handed_over {
namespace {
struct Queue {
    std::mutex lock;
    std::vector<std::unique_ptr<Twin>> twins;
};
// Never destroyed: raster threads may drop bitmaps while the process exits.
Queue& queue() {
    static Queue* q = new Queue;
    return *q;
}
}  // namespace

void take_over(std::unique_ptr<Twin> twin) {
    if (!twin) return;
    Queue& q = queue();
    std::lock_guard g(q.lock);
    q.twins.push_back(std::move(twin));
}

// The lock covers just the swap. The twins are destroyed when `taken` goes out of scope, so
// threads queueing more don't wait for GPU copies to be freed.
std::size_t free_queued() {
    std::vector<std::unique_ptr<Twin>> taken;
    {
        Queue& q = queue();
        std::lock_guard g(q.lock);
        taken.swap(q.twins);
    }
    return taken.size();
}

std::size_t queued() {
    Queue& q = queue();
    std::lock_guard g(q.lock);
    return q.twins.size();
}

}  // namespace handed_over

// Keys compare by bits, not by float value: 0.0 and -0.0 give different keys, while a NaN matches
// the same NaN. A multiplier of 1.0 is stored as 0x3F800000.
TintKey tint_key(const std::array<float, 4>& mult, const std::array<float, 4>& add) noexcept {
    TintKey key{};
    for (std::size_t i = 0; i < 4; ++i) {
        key[i] = std::bit_cast<std::uint32_t>(mult[i]);
        key[4 + i] = std::bit_cast<std::uint32_t>(add[i]);
    }
    return key;
}

// --- the bitmap ---

SoftBitmap::SoftBitmap(Pixels pixels, std::uint32_t width, std::uint32_t height, bitmap_stats::Origin origin)
    : dims(pack_dims(width, height)),
      version(next_version()),
      bytes(std::uint64_t{width} * height * 4),
      origin(origin),
      last_use(bitmap_stats::now_ms()),
      pixels_(std::move(pixels)) {
    // The full size counts from creation, even for a blank bitmap: 1920 × 1080 adds 8,294,400
    // bytes before any pixels exist.
    BITMAP_BYTES.fetch_add(bytes);
}

SoftBitmap::~SoftBitmap() {
    // A bitmap that is away had its bytes taken off in let_go(); taking them again would eat into
    // other bitmaps' share of the total.
    if (!away.load()) take_bytes(BITMAP_BYTES, bytes);
    if (tinted_) {
        if (auto* kept = std::get_if<Tinted::Kept>(&tinted_->tinted.copy)) tints::forget(kept->entry);
    }
    // On a raster thread the GPU copy is queued until free_queued() runs; elsewhere it is freed at
    // once.
    if (gpu_) {
        if (engine::RASTER_THREAD) handed_over::take_over(std::move(gpu_));
        else gpu_.reset();
    }
}

void SoftBitmap::count_again() noexcept {
    // The exchange lets one caller see true, so the bytes come back once however many threads
    // touch the bitmap.
    if (away.exchange(false)) BITMAP_BYTES.fetch_add(bytes);
}

void SoftBitmap::note_use() noexcept {
    if (!bitmap_stats::on()) return;
    const std::uint64_t now = bitmap_stats::now_ms();
    // Storing the new time and reading the old one is a single step, so two uses at once don't
    // both count the same idle span.
    const std::uint64_t old = last_use.exchange(now);
    const std::uint64_t idle = now > old ? now - old : 0;
    const auto o = static_cast<std::size_t>(origin);
    if (o >= bitmap_stats::ORIGINS) return;
    // The classes add up: an idle time of 15 s counts under 2 s and under 10 s, then stops at 60
    // s.
    for (std::size_t i = 0; i < bitmap_stats::AGES_MS.size(); ++i) {
        if (idle < bitmap_stats::AGES_MS[i]) break;
        bitmap_stats::REUSES[o][i].fetch_add(1);
        bitmap_stats::REUSE_BYTES[o][i].fetch_add(ram_bytes());
    }
}

std::uint64_t SoftBitmap::bump_version() noexcept {
    const std::uint64_t v = next_version();
    std::uint64_t cur = version.load();
    // If one writer draws 7 and another draws 8 and stores it first, the loop for 7 ends without
    // storing. That writer still gets 7 as its answer, although `version` says 8.
    while (cur < v && !version.compare_exchange_weak(cur, v)) {}
    return v;
}

SurfaceGuard SoftBitmap::surface() {
    // Must come before the lock: it can reach ram_bytes(), which tries this same mutex, and a
    // thread may not try a std::mutex it already holds.
    note_use();
    std::unique_lock lock(pixels_mutex_);
    count_again();
    // Each round either returns the surface or moves the pixels a step towards that form. The
    // return sits at the top, so whatever another thread did while the lock was open is seen
    // first.
    for (;;) {
        if (auto* s = std::get_if<raster::Surface>(&pixels_)) return SurfaceGuard(std::move(lock), s);
        std::optional<raster::Surface> made;
        if (auto* shared = std::get_if<SharedForm>(&pixels_)) {
            // With no paint holding the pixmap, its buffer becomes the surface. `own` points into
            // the share, so it must not be used once pixels_ is set to Blank.
            if (auto* own = unique_pixmap(*shared)) {
                // Taken over: the words move, nothing is copied.
                made = raster::Surface::from_pixels(own->width, own->height, std::move(own->buf));
                pixels_ = Blank{};
            } else {
                // Copy on write, made outside the lock: the paints keep the old pixels.
                SharedPixmap held = hand_out(*shared);
                lock.unlock();
                std::optional<std::vector<std::uint32_t>> words;
                // A buffer that doesn't match its stated size is not copied; `words` stays empty
                // and the one-pixel surface takes its place.
                if (held->buf.size() == std::size_t{held->width} * held->height) {
                    words = raster::alloc_words(held->buf.size());
                    if (words) std::memcpy(words->data(), held->buf.data(), held->buf.size() * 4);
                }
                if (words) made = raster::Surface::from_pixels(held->width, held->height, std::move(*words));
                if (!made) made = one_transparent_pixel();
                lock.lock();
                auto* now_shared = std::get_if<SharedForm>(&pixels_);
                // `held` keeps the old pixmap alive, so its address can't be reused by a new one
                // and equality proves the form is unchanged. Otherwise the copy is thrown away and
                // the loop starts over, as storing it would wipe out newer pixels.
                if (now_shared == nullptr || &now_shared->share->pixmap != held.get()) continue;  // changed meanwhile
                pixels_ = std::move(*made);
                lock.unlock();
                held.reset();  // released outside the lock
                lock.lock();
                // The lock was open while `held` was released, so the surface just stored may
                // already be gone; the next round looks again.
                continue;
            }
        } else {
            // Blank: zeroed pixels of the bitmap's size, made outside the lock.
            const std::uint64_t d = dims.load();
            lock.unlock();
            made = raster::Surface::zeroed(static_cast<std::uint32_t>(d >> 32), static_cast<std::uint32_t>(d));
            if (!made) made = one_transparent_pixel();
            lock.lock();
            // The size is compared too: a bitmap can be blank again but with other dimensions, and
            // the zeroed surface would then be the wrong size.
            if (!std::holds_alternative<Blank>(pixels_) || dims.load() != d) continue;  // changed meanwhile
        }
        if (!made) made = one_transparent_pixel();
        pixels_ = std::move(*made);
    }
}

SharedPixmap SoftBitmap::pixmap() {
    std::unique_lock lock(pixels_mutex_);
    for (;;) {
        if (auto* shared = std::get_if<SharedForm>(&pixels_)) return hand_out(*shared);
        std::uint32_t w, h;
        if (auto* s = std::get_if<raster::Surface>(&pixels_)) {
            w = s->width();
            h = s->height();
        } else {
            const std::uint64_t d = dims.load();
            w = static_cast<std::uint32_t>(d >> 32);
            h = static_cast<std::uint32_t>(d);
        }
        // Pixmaps are 16-bit a side: such bitmaps are drawn without image paints.
        if (w > PIXMAP_SIDE_LIMIT || h > PIXMAP_SIDE_LIMIT) return nullptr;
        count_again();
        auto share = std::make_shared<PixmapShare>();
        strata_common::Pixmap* pm = &share->pixmap;
        pm->width = static_cast<std::uint16_t>(w);
        pm->height = static_cast<std::uint16_t>(h);
        pm->may_have_transparency = true;
        if (auto* s = std::get_if<raster::Surface>(&pixels_)) {
            // The surface's words move into the pixmap without a copy. What is left in pixels_ is
            // an emptied surface until the shared form replaces it below, all under the lock.
            pm->buf = std::move(*s).take_pixels();
        } else {
            const std::uint64_t d = dims.load();
            lock.unlock();
            // Quietly: the tint step calls this under the bitmap's tint slot.
            auto words = raster::alloc_words_quietly(std::size_t{w} * h);
            lock.lock();
            if (!words) return nullptr;
            if (!std::holds_alternative<Blank>(pixels_) || dims.load() != d) continue;  // changed meanwhile
            pm->buf = std::move(*words);
        }
        // `out` starts empty, so hand_out makes the first group and counts it.
        pixels_ = SharedForm{std::move(share), {}};
        return hand_out(std::get<SharedForm>(pixels_));
    }
}

// Writes straight into the shared pixmap when no paint holds it, which keeps the shared form and
// spares a change to a surface and back. In other cases surface() supplies something writable,
// copying if paints still read the old pixels.
void SoftBitmap::blit(const raster::Surface& part, std::uint32_t x, std::uint32_t y) {
    bool written = false;
    {
        std::unique_lock lock(pixels_mutex_);
        if (auto* shared = std::get_if<SharedForm>(&pixels_)) {
            if (auto* own = unique_pixmap(*shared)) {
                if (x < own->width && y < own->height && own->buf.size() == std::size_t{own->width} * own->height)
                    copy_rows(own->buf.data(), own->width, own->height, part, x, y);
                // Set even when (x, y) lies outside or the buffer is broken: nothing is copied
                // then, but going through surface() is skipped as well.
                written = true;
            }
        }
    }
    if (!written) {
        SurfaceGuard g = surface();
        if (x < g->width() && y < g->height()) copy_rows(g->pixels().data(), g->width(), g->height(), part, x, y);
    }
    lost.store(false);
    bump_version();
    drop_tinted();
}

std::optional<raster::Surface> SoftBitmap::take_for_redraw() {
    std::unique_lock lock(pixels_mutex_);
    Pixels taken = std::exchange(pixels_, Blank{});
    const std::uint64_t d = dims.load();
    // A surface of another size, such as the one-pixel last resort, must not be drawn over as if
    // it were the whole bitmap.
    auto fits = [&](const raster::Surface& s) { return pack_dims(s.width(), s.height()) == d; };
    if (auto* s = std::get_if<raster::Surface>(&taken)) {
        if (fits(*s)) return std::move(*s);
        pixels_ = std::move(taken);
        return std::nullopt;
    }
    if (auto* shared = std::get_if<SharedForm>(&taken)) {
        auto* own = unique_pixmap(*shared);
        if (own == nullptr) {
            pixels_ = std::move(taken);
            return std::nullopt;
        }
        auto s = raster::Surface::from_pixels(own->width, own->height, std::move(own->buf));
        if (!s) return std::nullopt;  // a broken buffer is dropped; the bitmap stays blank
        if (fits(*s)) return s;
        // The words have already left the pixmap, so they go back as a surface rather than as the
        // old shared form.
        pixels_ = std::move(*s);
        return std::nullopt;
    }
    return std::nullopt;
}

std::optional<std::array<std::uint32_t, 4>> SoftBitmap::drawn_box() const {
    std::lock_guard g(drawn_box_mutex_);
    // A box goes stale by itself: any new version stops matching, so writers needn't clear it.
    if (drawn_box_ && drawn_box_->first == version.load()) return drawn_box_->second;
    return std::nullopt;
}

std::uint64_t SoftBitmap::set_surface(raster::Surface surface) {
    dims.store(pack_dims(surface.width(), surface.height()));
    Pixels old;
    {
        std::lock_guard g(pixels_mutex_);
        old = std::exchange(pixels_, std::move(surface));
        count_again();
    }
    old = Blank{};  // freed (or released) outside the lock
    lost.store(false);
    // Taken after the pixels are in, so whoever sees this version finds pixels at least that new.
    const std::uint64_t v = bump_version();
    drop_tinted();
    return v;
}

std::uint64_t SoftBitmap::set_filtered(raster::Surface surface, std::optional<std::array<std::uint32_t, 4>> box) {
    const std::uint64_t v = set_surface(std::move(surface));
    std::lock_guard g(drawn_box_mutex_);
    // Filed under the version set_surface answered, not the current one. If another writer has
    // moved on in between, the two differ and drawn_box() gives none instead of a box for the
    // wrong pixels.
    if (box) drawn_box_.emplace(v, *box);
    else drawn_box_.reset();
    return v;
}

std::uint64_t SoftBitmap::note_written() {
    lost.store(false);
    writes.fetch_add(1);
    drop_tinted();
    return bump_version();
}

void SoftBitmap::drop_tinted() {
    std::optional<TintSlot> slot;
    {
        std::lock_guard g(tinted_mutex_);
        slot = std::exchange(tinted_, std::nullopt);
    }
    // A ForFrame copy needs nothing more, as only a weak pointer to it was kept here.
    if (slot) {
        if (auto* kept = std::get_if<Tinted::Kept>(&slot->tinted.copy)) tints::forget(kept->entry);
    }
}

// Answers 0, 1 or 2 times `bytes`: one for pixels in either form, one for a tinted copy still
// alive in the tint cache. A part whose lock is busy counts as 0. A 100 × 100 bitmap with both
// gives 80,000.
std::uint64_t SoftBitmap::ram_bytes() const {
    std::uint64_t n = 0;
    if (std::unique_lock g(pixels_mutex_, std::try_to_lock); g.owns_lock() && !std::holds_alternative<Blank>(pixels_))
        ++n;
    if (std::unique_lock g(tinted_mutex_, std::try_to_lock); g.owns_lock() && tinted_) {
        if (auto* kept = std::get_if<Tinted::Kept>(&tinted_->tinted.copy); kept && !kept->entry.expired()) ++n;
    }
    return bytes * n;
}

bool SoftBitmap::let_go() {
    lost.store(false);
    // Of several callers at once, one gets past this line, so the bytes are taken off once. The
    // flag stays set until surface(), pixmap() or set_surface() brings pixels back through
    // count_again().
    if (away.exchange(true)) return false;
    Pixels old;
    {
        std::lock_guard g(pixels_mutex_);
        old = std::exchange(pixels_, Blank{});
    }
    old = Blank{};
    drop_tinted();
    // With the pixels gone, the record of what was drawn into them no longer holds. The version
    // and the GPU copy stay as they are.
    take_drawn();
    take_bytes(BITMAP_BYTES, bytes);
    return true;
}

std::shared_ptr<DrawnRecord> SoftBitmap::drawn() const {
    std::lock_guard g(drawn_mutex_);
    return drawn_;
}

void SoftBitmap::set_drawn(std::shared_ptr<DrawnRecord> record) {
    // Declared before the guard, so it is destroyed after the guard: the old record is freed with
    // the lock already let go.
    std::shared_ptr<DrawnRecord> old;
    std::lock_guard g(drawn_mutex_);
    old = std::exchange(drawn_, std::move(record));
}

std::shared_ptr<DrawnRecord> SoftBitmap::take_drawn() {
    std::lock_guard g(drawn_mutex_);
    return std::exchange(drawn_, nullptr);
}

std::unique_ptr<Twin> SoftBitmap::take_gpu() {
    std::lock_guard g(gpu_mutex_);
    return std::move(gpu_);
}

void SoftBitmap::set_gpu(std::unique_ptr<Twin> twin) {
    std::unique_ptr<Twin> old;
    {
        std::lock_guard g(gpu_mutex_);
        old = std::exchange(gpu_, std::move(twin));
    }
    // On other threads `old` is freed on return, also outside the lock.
    if (old && engine::RASTER_THREAD) handed_over::take_over(std::move(old));
}

bool SoftBitmap::has_gpu() const {
    std::lock_guard g(gpu_mutex_);
    return gpu_ != nullptr;
}

std::size_t SoftBitmap::pixels_kind() const {
    std::lock_guard g(pixels_mutex_);
    // The numbers are the order of the alternatives in Pixels; reordering the variant changes
    // them.
    return pixels_.index();
}

// --- handles ---

SoftBitmap* as_soft_bitmap(const BitmapHandle& handle) noexcept { return dynamic_cast<SoftBitmap*>(handle.get()); }

SoftBitmap& soft_bitmap(const BitmapHandle& handle) {
    SoftBitmap* b = as_soft_bitmap(handle);
    // An empty handle ends here too, since the cast of a null pointer gives null.
    if (b == nullptr) pennon::panic("Bitmap handle must be a software bitmap");
    return *b;
}

// --- creation ---

Made register_with_origin(pennon_render::Bitmap bitmap, bitmap_stats::Origin origin) {
    bitmap.to_rgba();
    auto surface = raster::Surface::from_bytes(bitmap.width, bitmap.height, bitmap.data);
    if (!surface) return std::unexpected(out_of_memory());
    // Read before the surface is moved into the new bitmap below.
    const std::uint32_t w = surface->width(), h = surface->height();
    return std::make_shared<SoftBitmap>(std::move(*surface), w, h, origin);
}

Made blank_bitmap(std::uint32_t width, std::uint32_t height) {
    if (width == 0 || height == 0 || width >= raster::WIDTH_LIMIT) return std::unexpected(out_of_memory());
    return std::make_shared<SoftBitmap>(Blank{}, width, height, bitmap_stats::Origin::Runtime);
}

Made blank_texture_weighed(std::uint32_t width, std::uint32_t height, alloc_admission::Kind kind,
                           std::string_view label) {
    if (width >= raster::WIDTH_LIMIT) return std::unexpected(out_of_memory());
    const std::uint64_t bytes = std::uint64_t{width} * height * 4;
    // 512 × 512 is exactly 1,048,576 bytes and asks; 511 × 512 is 1,046,528 and doesn't. Nothing
    // is allocated here: the first surface() or pixmap() does that.
    if (bytes >= ADMISSION_FROM && !admits(bytes, kind, label)) {
        // The flag is swapped last in the condition, so refusals of other kinds don't use up the
        // one warning. The message rounds up to whole MB: 1,048,577 bytes are given as 2.
        if (kind == alloc_admission::Kind::Frame && !FRAME_REFUSAL_SAID.exchange(true)) {
            PENNON_WARN(kSoftBitmapLog,
                        "Memory ceiling: {} MB for {} past the hard line: the object is drawn without its filters "
                        "this frame (HARD_SHARE; said once; KX-162)",
                        (bytes + (1u << 20) - 1) >> 20, label);
        }
        return std::unexpected(out_of_memory());
    }
    return std::make_shared<SoftBitmap>(Blank{}, width, height, bitmap_stats::Origin::Cache);
}

Made create_texture_for_draw(std::uint32_t width, std::uint32_t height) {
    if (width >= raster::WIDTH_LIMIT) return std::unexpected(out_of_memory());
    const std::uint64_t bytes = std::uint64_t{width} * 4 * height;
    if (bytes >= ADMISSION_FROM && !admits(bytes, alloc_admission::Kind::Needed, "a BitmapData.draw temporary"))
        return std::unexpected(out_of_memory());
    // Allocated at once, unlike the blank textures, so a lack of memory comes back as an error
    // here rather than as a one-pixel surface later.
    auto surface = raster::Surface::zeroed(width, height);
    if (!surface) return std::unexpected(out_of_memory());
    return std::make_shared<SoftBitmap>(std::move(*surface), width, height, bitmap_stats::Origin::Cache);
}

namespace {

// The region's rows of straight RGBA rows of the surface's size into the
// surface; false (nothing copied) when the surface has another size.
bool copy_region_rows(SoftBitmap& target, std::span<const std::uint8_t> src, std::uint32_t width, std::uint32_t height,
                      const pennon_render::PixelRegion& region) {
    // The guard lives until return, so callers can run note_written() straight afterwards with the
    // lock free.
    SurfaceGuard g = target.surface();
    const std::uint32_t w = g->width(), h = g->height();
    if (width != w || height != h) return false;
    const std::uint32_t x_max = std::min(region.x_max, w);
    const std::uint32_t y_max = std::min(region.y_max, h);
    std::span<std::uint8_t> dst = g->data();
    if (region.x_min < x_max) {
        const std::size_t len = std::size_t{x_max - region.x_min} * 4;
        for (std::uint32_t y = region.y_min; y < y_max; ++y) {
            // Source and surface have the same size, so one offset serves both. In a surface 4
            // wide, row 2 from x = 1 to 3 starts at (2 × 4 + 1) × 4 = 36 and is 8 bytes long.
            const std::size_t off = (std::size_t{y} * w + region.x_min) * 4;
            // A source shorter than its stated size loses the rows it can't fill; the surface
            // keeps its old pixels there.
            if (off + len > src.size() || off + len > dst.size()) continue;
            std::memcpy(dst.data() + off, src.data() + off, len);
        }
    }
    return true;
}

}  // namespace

std::expected<void, Error> update_texture(const BitmapHandle& handle, pennon_render::Bitmap bitmap,
                                          const pennon_render::PixelRegion& region) {
    // Must come first: copy_region_rows counts 4 bytes a pixel.
    bitmap.to_rgba();
    SoftBitmap& target = soft_bitmap(handle);
    if (copy_region_rows(target, bitmap.data, bitmap.width, bitmap.height, region)) {
        target.note_written();
        return {};
    }
    // Another size: the new pixels replace the surface whole; `bytes` stays.
    auto surface = raster::Surface::from_bytes(bitmap.width, bitmap.height, bitmap.data);
    target.note_written();
    if (!surface) return std::unexpected(out_of_memory());
    target.replace_pixels(std::move(*surface));
    return {};
}

std::expected<void, Error> update_texture_rows(const BitmapHandle& handle, std::span<const std::uint8_t> rgba,
                                               std::uint32_t width, std::uint32_t height,
                                               const pennon_render::PixelRegion& region) {
    SoftBitmap& target = soft_bitmap(handle);
    if (copy_region_rows(target, rgba, width, height, region)) {
        target.note_written();
        return {};
    }
    // Only a size mismatch gets here and pays for a copy of all the rows, because the surface is
    // then replaced whole.
    return update_texture(
        handle,
        pennon_render::Bitmap::make(width, height, pennon_render::BitmapFormat::Rgba, {rgba.begin(), rgba.end()}),
        region);
}

void SoftBitmap::replace_pixels(raster::Surface surface) {
    Pixels old;
    {
        std::lock_guard g(pixels_mutex_);
        // Changed under the same lock as the pixels, so surface() and pixmap() see both changes
        // when they look again after an allocation.
        dims.store(pack_dims(surface.width(), surface.height()));
        old = std::exchange(pixels_, std::move(surface));
    }
}

// --- read-back ---

SoftSync sync_of(const BitmapHandle& handle) {
    SoftBitmap& b = soft_bitmap(handle);
    return SoftSync{handle, pennon_render::PixelRegion{0, 0, b.width(), b.height()}};
}

void read_back(const SoftSync& sync, const std::function<void(std::span<const std::uint8_t>, std::size_t)>& reader) {
    SoftBitmap& b = soft_bitmap(sync.handle);
    std::vector<std::uint8_t> out;
    std::size_t stride = 0;
    {
        // The guard ends with this block, before `reader` runs: the reader gets a private copy and
        // may use the bitmap itself without blocking on this lock.
        SurfaceGuard g = b.surface();
        const std::uint32_t w = g->width(), h = g->height();
        const std::uint32_t x0 = std::min(sync.bounds.x_min, w), y0 = std::min(sync.bounds.y_min, h);
        // Bounds of x 2 to 5 on a bitmap 4 wide are cut to 2 to 4, which gives a stride of 8
        // bytes.
        const std::uint32_t x1 = std::min(sync.bounds.x_max, w), y1 = std::min(sync.bounds.y_max, h);
        if (x1 > x0 && y1 > y0) {
            stride = std::size_t{x1 - x0} * 4;
            out.resize(stride * (y1 - y0));
            const std::uint8_t* src = g->data().data();
            for (std::uint32_t y = y0; y < y1; ++y)
                std::memcpy(out.data() + (y - y0) * stride, src + (std::size_t{y} * w + x0) * 4, stride);
        }
    }
    reader(out, stride);
}

namespace bitmap_testing {
void set_admission(Admits a) noexcept { ADMITS.store(a); }
void reset_said() noexcept { FRAME_REFUSAL_SAID.store(false); }
}  // namespace bitmap_testing

}  // namespace pennon_render_software
