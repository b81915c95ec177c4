/*
 * Turns a picture's size and pixel format into a plane layout, and builds buffers, a
 * reference-counted pool and frame views on it. Sizing and allocation both go through layout_of,
 * so the byte count the pool checks beforehand matches what is then allocated. The pool has to be
 * filled before buffers are taken from it, and its target size is zero until an extra count is
 * set. A buffer counts as free again once its last outside reference is dropped.
 */
#include "video/vp6/frame.hpp"

#include "base/try.hpp"
#include "memory/alloc_admission.hpp"

namespace vp6_core {

namespace {

// Pools this large ask memory admission before they are filled.
constexpr std::size_t kAdmissionFloor = std::size_t{1} << 20;

// On overflow the result still holds the wrapped value, so it must not be used unless the return
// is true.
bool mul_ok(std::size_t a, std::size_t b, std::size_t& out) { return !__builtin_mul_overflow(a, b, &out); }
bool add_ok(std::size_t a, std::size_t b, std::size_t& out) { return !__builtin_add_overflow(a, b, &out); }

PvPixelChromaton plane(std::uint8_t sub, std::uint8_t index) {
    return PvPixelChromaton{sub, sub, false, 8, 0, index, 1};
}

// Offsets, strides and the total count elements of element_bytes each, not bytes; the two differ
// for the 16- and 32-bit kinds.
struct Layout {
    PictureBufferKind kind = PictureBufferKind::Video;
    std::size_t elements = 0;
    std::size_t element_bytes = 1;
    std::vector<std::size_t> offsets;
    std::vector<std::size_t> strides;
};

// Tries the cases in order: palette, then planar if at least one component is not packed, then
// packed by bytes, then packed with one element per pixel. For 4:2:0 at 100 x 50 the size rounds
// up to 112 x 64, the strides are 112, 56 and 56, the offsets 0, 7168 and 8960, and the total
// 10752.
std::expected<Layout, AllocatorError> layout_of(const PictureInfo& info) {
    const PvPixelFormaton& f = info.format;
    if (f.components > 5) return std::unexpected(AllocatorError::FormatError);
    for (std::size_t i = 0; i < f.components; ++i)
        if (!f.comp_info[i]) return std::unexpected(AllocatorError::FormatError);
    const std::size_t w = (info.width + 15) & ~std::size_t{15};
    const std::size_t h = (info.height + 15) & ~std::size_t{15};
    // Rounding up to 16 can wrap near the top of size_t, which shows as a result smaller than the
    // input.
    if (w < info.width || h < info.height) return std::unexpected(AllocatorError::TooLargeDimensions);
    bool all_packed = true, all_aligned = true;
    std::uint8_t max_depth = 0;
    for (const auto& c : f.comp_info) {
        if (!c) continue;
        all_packed = all_packed && c->is_packed;
        // A packed component is aligned when its top bit ends on a byte boundary: shift 8 with
        // depth 8 passes, shift 0 with depth 5 does not.
        if (c->is_packed && (c->bit_shift + c->bit_depth) % 8 != 0) all_aligned = false;
        max_depth = std::max(max_depth, c->bit_depth);
    }
    Layout out;
    if (f.palette) {
        const std::size_t stride = f.comp_info[0] ? f.comp_info[0]->line_size(w) : 0;
        std::size_t size = 0, pal = 0;
        // The palette's 256 entries follow the index plane in the same allocation, hence the
        // second offset but only one stride.
        if (!mul_ok(stride, h, size) || !mul_ok(256, f.elem_size, pal) || !add_ok(size, pal, out.elements))
            return std::unexpected(AllocatorError::TooLargeDimensions);
        out.offsets = {0, stride * h};
        out.strides = {stride};
        return out;
    }
    if (!all_packed) {
        std::size_t total = 0;
        for (const auto& c : f.comp_info) {
            if (!c) continue;
            const std::size_t stride = c->line_size(w);
            std::size_t size = 0;
            if (!mul_ok(stride, c->plane_height(h), size)) return std::unexpected(AllocatorError::TooLargeDimensions);
            // The offset is taken before this plane's size is added. The leading components were
            // checked to be present, so a component's number is also its index in both vectors.
            out.offsets.push_back(total);
            out.strides.push_back(stride);
            if (!add_ok(total, size, total)) return std::unexpected(AllocatorError::TooLargeDimensions);
        }
        out.elements = total;
        if (max_depth > 16) {
            out.kind = PictureBufferKind::Video32;
            out.element_bytes = 4;
        } else if (max_depth > 8) {
            out.kind = PictureBufferKind::Video16;
            out.element_bytes = 2;
        }
        return out;
    }
    // Handled as bytes when components end on byte boundaries or no 2- or 4-byte element fits the
    // pixel. Otherwise a pixel is one whole element and the stride is the width in pixels.
    if (all_aligned || (f.elem_size != 2 && f.elem_size != 4)) {
        std::size_t line = 0;
        if (!mul_ok(w, f.elem_size, line) || !mul_ok(line, h, out.elements))
            return std::unexpected(AllocatorError::TooLargeDimensions);
        out.kind = PictureBufferKind::VideoPacked;
        out.offsets = {0};
        out.strides = {line};
        return out;
    }
    if (!mul_ok(w, h, out.elements)) return std::unexpected(AllocatorError::TooLargeDimensions);
    out.kind = f.elem_size == 2 ? PictureBufferKind::Video16 : PictureBufferKind::Video32;
    out.element_bytes = f.elem_size;
    out.offsets = {0};
    out.strides = {w};
    return out;
}

}  // namespace

// An unpacked plane yields its sample count whatever its depth; layout_of accounts for wider
// samples through element_bytes.
std::size_t PvPixelChromaton::line_size(std::size_t w) const {
    const std::size_t pw = plane_width(w);
    if (!is_packed) return pw;
    return ((pw + 1) * bit_depth - 1) >> 3;
}

PvPixelFormaton yuv420_format() {
    PvPixelFormaton f;
    f.components = 3;
    f.comp_info = {plane(0, 0), plane(1, 1), plane(1, 2), std::nullopt, std::nullopt};
    return f;
}

PvPixelFormaton yuva420_format() {
    PvPixelFormaton f = yuv420_format();
    f.components = 4;
    f.comp_info[3] = plane(0, 3);
    f.alpha = true;
    return f;
}

std::string_view allocator_error_name(AllocatorError e) {
    return e == AllocatorError::TooLargeDimensions ? "TooLargeDimensions" : "FormatError";
}

std::expected<std::size_t, AllocatorError> video_buffer_size(const PictureInfo& info) {
    auto l = PENNON_TRY(layout_of(info));
    std::size_t bytes = 0;
    if (!mul_ok(l.elements, l.element_bytes, bytes)) return std::unexpected(AllocatorError::TooLargeDimensions);
    return bytes;
}

// The wider kinds succeed with a null buffer, so callers must test the pointer as well as the
// error.
std::expected<AllocatedPicture, AllocatorError> alloc_video_buffer(const PictureInfo& info) {
    auto l = PENNON_TRY(layout_of(info));
    AllocatedPicture out;
    out.kind = l.kind;
    if (l.kind == PictureBufferKind::Video || l.kind == PictureBufferKind::VideoPacked) {
        auto b = std::make_shared<PvVideoBuffer>();
        b->data.assign(l.elements, 0);
        b->info = info;
        b->offsets = std::move(l.offsets);
        b->strides = std::move(l.strides);
        out.buffer = std::move(b);
    }
    return out;
}

std::expected<void, AllocatorError> PvVideoBufferPool::prealloc_video(const PictureInfo& info) {
    if (pool_.size() >= target_size()) return {};
    auto one = PENNON_TRY(video_buffer_size(info));
    std::size_t all = 0;
    // The whole shortfall is sized and admitted before the first allocation, so a refusal leaves
    // the pool as it was.
    if (!mul_ok(one, target_size() - pool_.size(), all)) return std::unexpected(AllocatorError::TooLargeDimensions);
    if (all >= kAdmissionFloor && !pennon_memory::alloc_admission::admits_weighed(
                                      all, pennon_memory::alloc_admission::Kind::Needed, "VP6 pictures"))
        return std::unexpected(AllocatorError::TooLargeDimensions);
    while (pool_.size() < target_size()) {
        auto p = PENNON_TRY(alloc_video_buffer(info));
        if (!p.buffer) return std::unexpected(AllocatorError::FormatError);
        pool_.push_back(std::move(p.buffer));
    }
    return {};
}

PvBufferRef PvVideoBufferPool::get_free() {
    // A count of one means that only the pool holds the buffer. The returned copy raises it to
    // two, so the buffer is not handed out again until the caller lets go.
    for (const auto& b : pool_)
        if (b.use_count() == 1) return b;
    return nullptr;
}

PvBufferRef PvVideoBufferPool::get_copy(const PvVideoBuffer& source) {
    PvBufferRef b = get_free();
    if (!b) return nullptr;
    b->data = source.data;
    return b;
}

std::optional<PvSimpleVideoFrame> PvSimpleVideoFrame::from_video_buf(PvVideoBuffer& buffer) {
    const PvPixelFormaton& f = buffer.info.format;
    // The view's arrays hold four planes, while a format may describe five components.
    if (f.components > 4) return std::nullopt;
    PvSimpleVideoFrame v;
    v.components = f.components;
    v.flip = buffer.info.flip;
    for (std::size_t i = 0; i < 4; ++i) {
        if (i >= f.components || !f.comp_info[i]) continue;
        // Widths and heights come from the unrounded size, strides from the rounded one: a
        // 100-pixel row sits in a stride of 112.
        v.width[i] = f.comp_info[i]->plane_width(buffer.info.width);
        v.height[i] = f.comp_info[i]->plane_height(buffer.info.height);
        v.stride[i] = buffer.stride(i);
        v.offset[i] = buffer.offset(i);
    }
    // The span points into the buffer's vector, so the view must not outlive the buffer or a
    // resize of its data.
    v.data = buffer.data;
    return v;
}

}  // namespace vp6_core
