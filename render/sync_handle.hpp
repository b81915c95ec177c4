#pragma once
// What an offscreen drawing hands back: a handle to wait on, and the reader
// its pixels go to once they are there.
#include <cstdint>
#include <functional>
#include <span>

namespace pennon_render {

class SyncHandle {
public:
    virtual ~SyncHandle() = default;
};
using PixelReadback = std::function<void(std::span<const std::uint8_t> rows, std::uint32_t row_bytes)>;

}  // namespace pennon_render
