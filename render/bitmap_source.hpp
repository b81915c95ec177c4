#pragma once
// Where a shape's bitmap fills find their bitmaps as the shape is registered.
#include <cstdint>
#include <optional>

#include "render/bitmap_handle.hpp"

namespace pennon_render {

class BitmapBackend;

struct BitmapExtent {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

class BitmapSource {
public:
    virtual ~BitmapSource() = default;
    virtual std::optional<BitmapExtent> bitmap_size(std::uint16_t id) = 0;
    virtual std::optional<BitmapHandle> bitmap_handle(std::uint16_t id, BitmapBackend& backend) = 0;
};
class NullBitmapSource final : public BitmapSource {
public:
    std::optional<BitmapExtent> bitmap_size(std::uint16_t) override { return std::nullopt; }
    std::optional<BitmapHandle> bitmap_handle(std::uint16_t, BitmapBackend&) override { return std::nullopt; }
};

}  // namespace pennon_render
