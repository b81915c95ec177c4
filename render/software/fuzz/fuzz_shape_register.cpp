// Shape registration over DefineShape bodies from outside: the first byte picks
// the shape version (1-4), the rest is the tag body. Whatever the file holds,
// the items must keep the promises the drawing code relies on.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <span>

#include "render/backend.hpp"
#include "render/shape_distill.hpp"
#include "render/software/path/shape_data.hpp"
#include "swf/read.hpp"
#include "swf/types/shape.hpp"

namespace {

// Knows every bitmap id, so bitmap fills are registered too.
class AnyBitmap final : public pennon_render::BitmapSource {
public:
    // No size is reported for a bitmap, while the handle lookup below succeeds for any id.
    std::optional<pennon_render::BitmapExtent> bitmap_size(std::uint16_t) override { return std::nullopt; }
    std::optional<pennon_render::BitmapHandle> bitmap_handle(std::uint16_t, pennon_render::BitmapBackend&) override {
        return handle_;
    }

private:
    // One handle shared by all ids.
    pennon_render::BitmapHandle handle_ = std::make_shared<pennon_render::NullBitmapHandle>();
};

// Aborts instead of using assert, so the checks also hold in builds with NDEBUG.
void check(bool ok) {
    if (!ok) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace pennon_render_software;
    if (size < 1) return 0;
    // Maps any byte to 1 to 4; a first byte of 7 gives 7 % 4 + 1 = 4.
    const std::uint8_t version = static_cast<std::uint8_t>(data[0] % 4 + 1);
    swf::read::Reader reader(std::span<const std::uint8_t>(data + 1, size - 1), 10);
    auto shape = reader.read_define_shape(version);
    // A body the reader refuses is an ordinary outcome, not a failed check.
    if (!shape) return 0;
    const auto distilled = pennon_render::DistilledShape::from(*shape);
    pennon_render::NullRenderer backend({1, 1, 1.0});
    AnyBitmap bitmaps;
    const auto registered = register_shape(distilled, bitmaps, backend);
    // Items may lack a seam entry, but there must be no entry beyond the last item.
    check(registered->seams.size() <= registered->items.size());
    for (std::size_t i = 0; i < registered->items.size(); ++i) {
        const Item& item = registered->items[i];
        const raster::Path& path = item.path();
        check(path.len() >= 2);
        // Walking the segments must use up exactly the stored points, neither running past them
        // nor leaving some over.
        std::size_t points = 0;
        for (const auto s : path.segments()) points += s.points.size();
        check(points == path.points().size());
        const raster::Rect b = path.bounds();
        // Tested before the ordering, since infinite edges could still pass the comparisons below.
        // A box of zero width or height is allowed.
        check(std::isfinite(b.left) && std::isfinite(b.top) && std::isfinite(b.right) && std::isfinite(b.bottom));
        check(b.left <= b.right && b.top <= b.bottom);
        const auto codes = registered->seams_of(i);
        // Seam codes are optional, but when present they belong to a fill and match the path's
        // length one to one.
        check(codes.empty() || (item.fill() && codes.size() == path.len()));
        if (const auto* g = item.source().gradient()) {
            check(g->ramps != nullptr);
            // Accepted stop counts are none, a pair or a full ramp.
            check(g->stops.empty() || g->stops.size() == 2 || g->stops.size() == RAMP_LEN);
        }
        if (const auto* f = item.fill()) check(f->kept != nullptr);
    }
    return 0;
}
