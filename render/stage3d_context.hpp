#pragma once
// A Stage3D layer's drawing context, as a renderer makes it for the AS3
// Context3D object, and the profiles it is asked for with.
#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "render/agal_ir/agal_types.hpp"
#include "render/bitmap_handle.hpp"
#include "render/context3d.hpp"
#include "render/render_error.hpp"

namespace pennon_render {

enum class Stage3DProfile : std::uint8_t {
    Baseline,
    BaselineConstrained,
    BaselineExtended,
    Standard,
    StandardConstrained,
    StandardExtended
};

// A Stage3D layer's drawing context, driven by the AS3 Context3D object:
// resources made here are handed back to it in commands.
class Context3D {
public:
    virtual ~Context3D() = default;
    virtual Stage3DProfile profile() const = 0;
    // Context3D.driverInfo: the API and adapter drawn with.
    virtual std::string driver_info() const = 0;
    // The device went away: the player asks for a new context.
    virtual bool is_lost() const = 0;
    // The picture completed by the last present.
    virtual BitmapHandle bitmap_handle() const = 0;
    // The back buffer with every operation sent so far carried out in it
    // (a clear no draw followed included), none before it is configured.
    virtual std::optional<BitmapHandle> back_buffer_handle() = 0;
    // The back buffer's width and height in pixels, none before it is configured.
    virtual std::optional<std::pair<std::uint32_t, std::uint32_t>> back_buffer_size() const = 0;
    // The back buffer was cleared since the last present.
    virtual bool buffers_cleared() const = 0;
    // A picture is there to show.
    virtual bool should_render() const = 0;
    // What the context offers: constant registers per program type and samplers.
    virtual std::uint32_t constant_registers(ProgramType type) const { return type == ProgramType::Vertex ? 128 : 28; }
    virtual std::uint32_t sampler_count() const { return 8; }
    // `usage`: 0 static, 1 dynamic (kept for the backend; the player sends 1
    // for index buffers and 0 for vertex buffers).
    virtual IndexBuffer3D create_index_buffer(std::uint32_t usage, std::uint32_t num_indices) = 0;
    virtual VertexBuffer3D create_vertex_buffer(std::uint32_t usage, std::uint32_t num_vertices,
                                                std::uint8_t data_32_per_vertex) = 0;
    virtual std::expected<Texture3D, Error> create_texture(std::uint32_t width, std::uint32_t height,
                                                           Context3DTextureFormat format, bool optimize_for_render,
                                                           std::uint32_t streaming_levels) = 0;
    virtual std::expected<Texture3D, Error> create_cube_texture(std::uint32_t size, Context3DTextureFormat format,
                                                                bool optimize_for_render,
                                                                std::uint32_t streaming_levels) = 0;
    // Translates both programs (the vertex one first); on success `module`
    // holds the new program, else it is left as it was.
    virtual std::expected<void, agal_ir::AgalError> upload_shaders(Program3D& module,
                                                                   std::span<const std::uint8_t> vertex,
                                                                   std::span<const std::uint8_t> fragment) = 0;
    virtual void process_command(const Context3DCommand& command) = 0;
    virtual void present() = 0;
};

}  // namespace pennon_render
