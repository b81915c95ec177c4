#pragma once
// The band above a movie copied into the surface: a small texture of the
// clear colour copied over the band's rows, so that the surface needs no
// clear of its own (a whole clear costs a software adapter milliseconds).
#include "render/webgpu/webgpu.hpp"

#include <array>
#include <cstdint>

namespace pennon_gui {

class BandFill {
public:
    // Copies `rows` rows of `colour` across the top of `surface`; the texture
    // is made again (and cleared in `encoder`) when width, rows, format or
    // colour change.
    void copy_into(const pennon_webgpu::Device& device, pennon_webgpu::CommandEncoder& encoder,
                   const pennon_webgpu::Texture& surface, std::uint32_t width, std::uint32_t rows,
                   const std::array<double, 4>& colour);
    // The device went: the texture goes with it.
    void reset() { texture_ = {}; }

private:
    pennon_webgpu::Texture texture_;
    std::uint32_t width_ = 0, rows_ = 0;
    pennon_webgpu::TextureFormat format_{};
    std::array<double, 4> colour_{};
};

}  // namespace pennon_gui
