#pragma once
// A Stage3D context's resources: textures, index and vertex buffers with
// their counted memory, and programs (a parsed AGAL pair with the fragment
// program's sampler settings).
#include "render/agal_ir/agal_types.hpp"
#include "render/context3d.hpp"
#include "render/gpu/device/memory_count.hpp"
#include "render/webgpu/webgpu.hpp"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace pennon_gpu_stage3d {

class TextureWrapper final : public pennon_render::Context3DResource {
public:
    pennon_webgpu::Texture texture;
    pennon_render_gpu::CountedMemory memory;
    std::uint32_t width() const { return pennon_webgpu::texture_descriptor(texture).size.width; }
    std::uint32_t height() const { return pennon_webgpu::texture_descriptor(texture).size.height; }
};

class IndexBufferWrapper final : public pennon_render::Context3DResource {
public:
    std::vector<std::uint8_t> data;  // the CPU copy, whole 4-byte words
    pennon_webgpu::Buffer buffer;
    pennon_render_gpu::CountedMemory memory;
};

class VertexBufferWrapper final : public pennon_render::Context3DResource {
public:
    pennon_webgpu::Buffer buffer;
    pennon_render_gpu::CountedMemory memory;
    std::uint8_t data_32_per_vertex = 0;
    std::uint64_t size = 0;
};

struct SamplerSetting {
    agal_ir::Mipmap mipmap = agal_ir::Mipmap::Disable;
    agal_ir::Wrapping wrapping = agal_ir::Wrapping::Clamp;
    agal_ir::Filter filter = agal_ir::Filter::Nearest;
    bool operator==(const SamplerSetting&) const = default;
};

class ShaderPairAgal final : public pennon_render::Context3DResource {
public:
    ShaderPairAgal();
    // Drawn once per process and never reused, so that pipelines kept for a
    // program never serve a later one made at the same address.
    std::uint64_t id;
    agal_ir::AgalProgram vertex, fragment;
    std::array<std::optional<SamplerSetting>, 8> samplers;
    std::uint8_t cube_samplers = 0;    // bit n: sampler n is sampled as a cube
    std::uint8_t attributes_read = 0;  // bit n: the vertex program reads attribute n
};

// The fragment program's settings per sampler register: the first texture
// instruction of a register sets it, a later one with other settings is
// SamplerConfigMismatch at its position (counted from 1); registers of 8 or
// more are refused as InvalidSamplerField.
std::expected<std::array<std::optional<SamplerSetting>, 8>, agal_ir::AgalError> sampler_settings(
    const agal_ir::AgalProgram& fragment);

// The index buffer's window an upload of `count` bytes at `offset` writes:
// from the offset rounded down to 4 to the end rounded up to 4.
std::pair<std::uint64_t, std::uint64_t> index_upload_window(std::uint64_t offset, std::uint64_t count);

// Bytes of one upload row and the rows of a texture source.
struct SourceRows {
    std::uint32_t row_bytes = 0, rows = 0, pitch = 0;  // pitch: row bytes rounded up to 256
};
SourceRows source_rows(std::uint32_t width, std::uint32_t height, std::uint32_t texel_bytes);

}  // namespace pennon_gpu_stage3d
