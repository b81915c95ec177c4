/*
 * Keeps what is needed to register a CPU shape again on the GPU side, and does so the first time a
 * frame there draws it. The record is stored on the shape itself by keep_shape_source; twin_shape
 * later reads it, brings the fills' bitmaps up to date and registers the shape through a
 * TwinSource, which answers bitmap ids with GPU textures. The drawing thread reads the record
 * unlocked but writes it under the shape's lock, and that split must hold for the other functions
 * here to stay correct.
 */
#include "render/software/hybrid/twins/shape_twin.hpp"

#include <bit>
#include <mutex>
#include <typeinfo>

#include "render/software/hybrid/twins/twin.hpp"
#include "render/software/path/shape_data.hpp"

namespace pennon_render_software::hybrid {

namespace {

// ShapeData is final: its exact type is the test, cheaper than a dynamic_cast
// on a path taken for every shape of every GPU frame.
ShapeData* cpu_shape_of(const pennon_render::ShapeHandleImpl* shape) {
    // Null is tested first because typeid of a dereferenced null pointer throws.
    if (shape == nullptr || typeid(*shape) != typeid(ShapeData)) return nullptr;
    return static_cast<ShapeData*>(const_cast<pennon_render::ShapeHandleImpl*>(shape));
}
ShapeData* cpu_shape_of(const pennon_render::ShapeHandle& handle) { return cpu_shape_of(handle.get()); }

// Two prefetches 64 bytes apart, for objects that reach past one cache line. A prefetch is a hint
// and doesn't fault on a bad address.
void warm_twin_line(const void* p) {
    __builtin_prefetch(p);
    __builtin_prefetch(static_cast<const char*>(p) + 64);
}

void note_bitmap_id(std::vector<ShapeBitmap>& out, const swf::types::FillStyle& style,
                    pennon_render::BitmapSource& source, pennon_render::RenderBackend* backend) {
    const auto* fill = std::get_if<swf::types::BitmapFill>(&style.value);
    if (fill == nullptr) return;
    // An id already kept is not looked up again, so ten paths filled with one bitmap give one
    // entry. An id whose size or handle can't be had is left out, and TwinSource then answers none
    // for it.
    for (const auto& b : out)
        if (b.id == fill->id) return;
    auto size = source.bitmap_size(fill->id);
    if (!size || backend == nullptr) return;
    auto handle = source.bitmap_handle(fill->id, *backend);
    if (!handle) return;
    out.push_back({*handle, fill->id, *size});
}

}  // namespace

std::optional<pennon_render::BitmapExtent> TwinSource::bitmap_size(std::uint16_t id) {
    for (const auto& b : bitmaps_)
        if (b.id == id) return b.size;
    return std::nullopt;
}

// Goes through twin_bitmap, so registering a shape can itself create or refresh textures.
std::optional<pennon_render::BitmapHandle> TwinSource::bitmap_handle(std::uint16_t id, pennon_render::BitmapBackend&) {
    for (const auto& b : bitmaps_)
        if (b.id == id) return twin_bitmap(side_, b.handle);
    return std::nullopt;
}

void keep_shape_source(const pennon_render::ShapeHandle& cpu_shape, const pennon_render::DistilledShape& shape,
                       pennon_render::BitmapSource& bitmaps, pennon_render::RenderBackend& backend, float scale) {
    ShapeData* data = cpu_shape_of(cpu_shape);
    if (data == nullptr) return;
    auto record = std::make_shared<ShapeTwin>();
    record->owned = pennon_render::CachedShape::make({}, shape);
    record->scale = scale;
    for (const auto& path : shape.paths) {
        if (path.fill_style) note_bitmap_id(record->bitmaps, *path.fill_style, bitmaps, &backend);
        if (path.line_style) note_bitmap_id(record->bitmaps, path.line_style->fill_style, bitmaps, &backend);
    }
    // Declared outside the locked block so that the earlier record, with its GPU copy, is
    // destroyed after the lock is released.
    std::shared_ptr<void> old;
    {
        std::lock_guard g(data->twin.lock);
        old = std::exchange(data->twin.value, std::move(record));
    }
}

bool BitmapsSeen::current(const pennon_render::BitmapHandle& handle) const noexcept {
    const auto* key = handle.get();
    // Unused slots hold a null handle, so a null key would match one and its null bitmap would be
    // read.
    if (key == nullptr) return false;
    for (const auto& s : seen_)
        if (s.handle == key) return s.bitmap->version.load(std::memory_order_relaxed) == s.version;
    return false;
}

void BitmapsSeen::note(const pennon_render::BitmapHandle& handle, const SoftBitmap& bitmap,
                       std::uint64_t version) noexcept {
    const auto* key = handle.get();
    for (auto& s : seen_) {
        // A known bitmap is updated in its slot and next_ stays put, which keeps a handle from
        // filling two slots.
        if (s.handle == key) {
            s.version = version;
            return;
        }
    }
    // The slots are reused in turn: with four of them, a fifth distinct bitmap overwrites slot 0.
    // Losing an entry costs one more twin_bitmap call, not a wrong answer.
    seen_[next_] = Seen{key, &bitmap, version};
    next_ = static_cast<std::uint8_t>((next_ + 1) % seen_.size());
}

std::optional<pennon_render::ShapeHandle> twin_shape(GpuSide& side, const pennon_render::ShapeHandle& handle,
                                                     BitmapsSeen* seen) {
    ShapeData* data = cpu_shape_of(handle);
    if (data == nullptr) return std::nullopt;
    // Read unlocked: only the drawing thread, this one, sets the record or
    // its twin, and it writes them under the lock for the other threads'
    // readers. A lock taken per shape of every GPU frame stalls on the
    // shape's cold line.
    auto* record = static_cast<ShapeTwin*>(data->twin.value.get());
    if (record == nullptr || !record->owned) return std::nullopt;
    record->last_frame = side.frames_drawn;
    // Runs before the early return below, since a shape that already has its twin may be filled
    // with a bitmap whose pixels have changed.
    for (const auto& b : record->bitmaps) {
        if (seen != nullptr && seen->current(b.handle)) continue;
        const SoftBitmap* bitmap = as_soft_bitmap(b.handle);
        // Read before twin_bitmap: if the pixels change in between, the older number is noted,
        // `current` fails next time and the twin is asked again.
        const std::uint64_t version = bitmap ? bitmap->version.load() : 0;
        if (twin_bitmap(side, b.handle) && seen != nullptr && bitmap != nullptr) seen->note(b.handle, *bitmap, version);
    }
    // A twin made for another side id counts as missing and is replaced further down.
    if (record->twin && record->twin->first == side.side_id) return record->twin->second.shape();

    TwinSource source(record->bitmaps, side);
    const auto& distilled = record->owned->distilled();
    pennon_render::ShapeHandle made = record->scale == 1.0f
                                          ? side.renderer->register_shape(distilled, source)
                                          : side.renderer->register_shape_with_scale(distilled, source, record->scale);
    if (!made) return std::nullopt;
    auto& list = side.twins.shapes;
    // Expired entries are swept when the size is a power of two from 256 on (256, 512, 1024), so
    // the cost of a sweep is spread over many additions.
    if (list.size() > 255 && std::has_single_bit(list.size())) {
        std::erase_if(list, [](const auto& w) { return w.expired(); });
    }
    list.push_back(handle);
    // The replaced copy is moved out under the lock and destroyed after it, when the function
    // returns.
    std::optional<std::pair<std::uint64_t, GpuCopy>> old;
    {
        std::lock_guard g(data->twin.lock);
        old = std::exchange(record->twin, std::nullopt);
        record->twin.emplace(side.side_id, GpuCopy(made, side.twins.queue));
    }
    return made;
}

void warm_shape_twin(const pennon_render::ShapeHandleImpl* shape, WarmStep step) {
    if (shape == nullptr) return;
    // Passes on the address without reading the shape. The later steps read it, in cpu_shape_of,
    // so they pay off only once this one has had time to land.
    if (step == WarmStep::Shape) {
        warm_twin_line(shape);
        return;
    }
    ShapeData* data = cpu_shape_of(shape);
    if (data == nullptr) return;
    // Unlocked: only the drawing thread, this one, sets the record or its twin.
    const auto* record = static_cast<const ShapeTwin*>(data->twin.value.get());
    if (record == nullptr) return;
    if (step == WarmStep::Record) {
        warm_twin_line(record);
        return;
    }
    if (!record->twin) return;
    if (const void* gpu = record->twin->second.shape_address()) {
        // A shape made with make_shared has its counts just before it.
        __builtin_prefetch(gpu);
        __builtin_prefetch(static_cast<const char*>(gpu) - 16);
    }
}

// Takes the lock that the writers take, unlike twin_shape. A shape without a kept source answers
// false, since no twin could be made for it and `prepare` would try in vain.
bool twin_shape_missing(const pennon_render::ShapeHandle& handle, std::uint64_t side_id) {
    ShapeData* data = cpu_shape_of(handle);
    if (data == nullptr) return false;
    std::lock_guard g(data->twin.lock);
    const auto* record = static_cast<const ShapeTwin*>(data->twin.value.get());
    return record != nullptr && record->owned && (!record->twin || record->twin->first != side_id);
}

}  // namespace pennon_render_software::hybrid
