// Shape definitions over DefineShape bodies from outside: the first byte picks
// the shape version (1-4), the rest is the tag body. A definition made from the
// header must agree with the full parse whenever that succeeds, and a shape
// that doesn't parse is empty and never hit.
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/common/swf_movie.hpp"
#include "core/display/shape_definition.hpp"
#include "render/hit_test.hpp"
#include "swf/read.hpp"

namespace {
void check(bool ok) {
    if (!ok) std::abort();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const std::uint8_t version = static_cast<std::uint8_t>(data[0] % 4 + 1);
    pennon_common::tag_utils::SwfSlice body{std::make_shared<const std::vector<std::uint8_t>>(data + 1, data + size),
                                            10, 0, size - 1};
    auto shared = pennon_display::GraphicShared::from_define_shape(body, version);
    if (!shared) return 0;
    const auto& def = **shared;
    check(!def.shape.is_parsed());
    swf::read::Reader reader(body.data(), 10);
    auto full = reader.read_define_shape(version);
    const auto& shape = def.shape.get();
    check(def.shape.used());
    if (full) {
        check(*full == shape);
        check(full->shape_bounds == def.bounds && full->edge_bounds == def.edge_bounds && full->id == def.id);
    } else {
        check(shape.shape.empty() && shape.styles.fill_styles.empty() && shape.styles.line_styles.empty());
    }
    const auto& b = def.bounds;
    const std::int32_t xs[] = {b.x_min.get(), b.x_max.get(), b.x_min.get() / 2 + b.x_max.get() / 2};
    const std::int32_t ys[] = {b.y_min.get(), b.y_max.get(), b.y_min.get() / 2 + b.y_max.get() / 2};
    for (auto x : xs)
        for (auto y : ys) {
            bool hit = pennon_render::shape_hit_test(shape, {x, y}, pennon_render::Matrix{});
            if (!full) check(!hit);
        }
    return 0;
}
