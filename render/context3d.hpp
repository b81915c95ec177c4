/*
 * Turns each Stage3D call into a plain struct and gathers them in one variant, so a context can
 * receive any call as a value and visit it. Resources travel as shared pointers, so a waiting
 * command keeps its buffer, texture or program alive. Uploads own their bytes, so the caller may
 * reuse its memory once the command is built. Offsets come in different units (indices, vertices,
 * 32-bit words), which the receiver must convert to bytes.
 */
#pragma once
// The Stage3D context's commands and the enumerations they carry, as the AS3
// Context3D object sends them to a renderer's context.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <variant>
#include <vector>

namespace pennon_render {

enum class Context3DTextureFormat : std::uint8_t {
    Bgra,
    BgraPacked4444,
    BgrPacked565,
    Compressed,
    CompressedAlpha,
    RgbaHalfFloat,
};
// Float1 to Float4 take one to four 32-bit words of a vertex; Bytes4 packs four bytes into one
// word.
enum class Context3DVertexBufferFormat : std::uint8_t { Bytes4, Float1, Float2, Float3, Float4 };
enum class ProgramType : std::uint8_t { Vertex, Fragment };
enum class Context3DTriangleFace : std::uint8_t { None, Back, Front, FrontAndBack };
enum class Context3DCompareMode : std::uint8_t {
    Always,
    Equal,
    Greater,
    GreaterEqual,
    Less,
    LessEqual,
    Never,
    NotEqual,
};
// Factors are multiplied with the source or destination colour before the two are added.
enum class Context3DBlendFactor : std::uint8_t {
    One,
    Zero,
    SourceAlpha,
    SourceColor,
    OneMinusSourceAlpha,
    OneMinusSourceColor,
    DestinationAlpha,
    DestinationColor,
    OneMinusDestinationAlpha,
    OneMinusDestinationColor,
};
enum class Context3DStencilAction : std::uint8_t {
    DecrementSaturate,
    DecrementWrap,
    IncrementSaturate,
    IncrementWrap,
    Invert,
    Keep,
    Set,
    Zero,
};
enum class Context3DTextureFilter : std::uint8_t {
    Linear,
    Nearest,
    Anisotropic2x,
    Anisotropic4x,
    Anisotropic8x,
    Anisotropic16x
};
enum class Context3DWrapMode : std::uint8_t { Clamp, ClampURepeatV, Repeat, RepeatUClampV };
enum class Context3DMipFilter : std::uint8_t { MipNone, MipNearest, MipLinear };

// Resources a context made; commands hand them back to the context that made them.
class Context3DResource {
public:
    // Virtual so that a renderer can derive its own resources and have them destroyed through this
    // base. The four aliases below are the same type, so the compiler won't stop a texture being
    // passed as a buffer; the receiver has to check.
    virtual ~Context3DResource() = default;
};
using IndexBuffer3D = std::shared_ptr<Context3DResource>;
using VertexBuffer3D = std::shared_ptr<Context3DResource>;
using Texture3D = std::shared_ptr<Context3DResource>;
using Program3D = std::shared_ptr<Context3DResource>;

namespace c3d {
struct Clear {
    double red = 0, green = 0, blue = 0, alpha = 1, depth = 1;
    // The mask's bits combine: 3 clears colour and depth and keeps the stencil. The default has
    // all bits set and clears all three.
    std::uint32_t stencil = 0, mask = 0xFFFFFFFF;  // 1 colour, 2 depth, 4 stencil
};
struct ConfigureBackBuffer {
    std::uint32_t width = 0, height = 0, anti_alias = 0;
    bool depth_and_stencil = true, wants_best_resolution = false, wants_best_resolution_on_browser_zoom = false;
};
// Later draws go to this texture until another target is set, for instance by
// SetRenderToBackBuffer.
struct SetRenderToTexture {
    Texture3D texture;
    bool enable_depth_and_stencil = false;
    std::uint32_t anti_alias = 0, surface_selector = 0;
};
// Carries no data: being this alternative of the variant is the whole message.
struct SetRenderToBackBuffer {};
struct UploadToIndexBuffer {
    IndexBuffer3D buffer;
    // Two bytes to an index, so an offset of 6 starts at byte 12.
    std::uint32_t start_offset = 0;  // in indices
    std::vector<std::uint8_t> data;  // little-endian 16-bit indices
};
struct UploadToVertexBuffer {
    VertexBuffer3D buffer;
    // Counted in vertices: with data_per_vertex 5, start_vertex 10 lies at byte 10 * 5 * 4 = 200.
    std::uint32_t start_vertex = 0;
    std::uint8_t data_per_vertex = 0;  // 32-bit words
    std::vector<std::uint8_t> data;
};
struct DrawTriangles {
    IndexBuffer3D index_buffer;
    std::uint32_t first_index = 0;
    // Signed only to allow the -1. Two triangles read six indices, beginning at first_index.
    std::int32_t num_triangles = -1;  // -1: to the buffer's end
};
struct SetVertexBufferAt {
    std::uint32_t index = 0;
    VertexBuffer3D buffer;            // none unbinds
    // For a position of Float3 followed by texture coordinates of Float2, the offsets are 0 and 3.
    std::uint32_t buffer_offset = 0;  // 32-bit words
    Context3DVertexBufferFormat format = Context3DVertexBufferFormat::Float4;
};
struct SetShaders {
    Program3D program;
};
struct SetProgramConstantsFromVector {
    ProgramType program_type = ProgramType::Vertex;
    // A register holds four floats, so eight floats from register 4 on fill registers 4 and 5.
    std::uint32_t first_register = 0;
    std::vector<float> data;
};
struct SetCulling {
    Context3DTriangleFace face = Context3DTriangleFace::None;
};
struct CopyBitmapToTexture {
    std::vector<std::uint8_t> source;
    std::uint32_t source_width = 0, source_height = 0;
    Texture3D dest;
    std::uint32_t layer = 0;
    // Level 0 is the full size and each further level halves it: level 2 of a 256-pixel texture is
    // 64 pixels wide.
    std::uint32_t mip_level = 0;
};
struct SetTextureAt {
    std::uint32_t sampler = 0;
    Texture3D texture;  // none unbinds
    // Sent along because the handle's type is the same for flat and cube textures.
    bool cube = false;
};
struct SetColorMask {
    bool red = true, green = true, blue = true, alpha = true;
};
struct SetDepthTest {
    bool depth_mask = true;
    Context3DCompareMode pass_compare_mode = Context3DCompareMode::Less;
};
// The defaults give source * 1 + destination * 0, so the source simply replaces what was there.
struct SetBlendFactors {
    Context3DBlendFactor source_factor = Context3DBlendFactor::One;
    Context3DBlendFactor destination_factor = Context3DBlendFactor::Zero;
};
struct SetSamplerStateAt {
    // The same sampler number as in SetTextureAt; texture and sampling state are set by separate
    // commands.
    std::uint32_t sampler = 0;
    Context3DTextureFilter filter = Context3DTextureFilter::Nearest;
    Context3DWrapMode wrap = Context3DWrapMode::Clamp;
    Context3DMipFilter mip_filter = Context3DMipFilter::MipNone;
};
// Twips.
struct ScissorRect {
    // Edges, not a width and height. At 20 twips to a pixel, a 100-pixel wide area spans 2000.
    std::int32_t x_min = 0, x_max = 0, y_min = 0, y_max = 0;
};
struct SetScissorRectangle {
    // Absent turns scissoring off, which differs from an empty rectangle.
    std::optional<ScissorRect> rect;
};
// With the defaults the test passes everywhere and the stencil buffer stays as it is.
struct SetStencilActions {
    Context3DTriangleFace face = Context3DTriangleFace::FrontAndBack;
    Context3DCompareMode compare_mode = Context3DCompareMode::Always;
    Context3DStencilAction action_on_both_pass = Context3DStencilAction::Keep;
    Context3DStencilAction action_on_depth_fail = Context3DStencilAction::Keep;
    Context3DStencilAction action_on_depth_pass_stencil_fail = Context3DStencilAction::Keep;
};
struct SetStencilReferenceValue {
    // read_mask is applied to both the reference and the stored value before they are compared;
    // write_mask limits which stencil bits an action may change.
    std::uint32_t reference_value = 0, read_mask = 0xFF, write_mask = 0xFF;
};
}  // namespace c3d

using Context3DCommand =
    std::variant<c3d::Clear, c3d::ConfigureBackBuffer, c3d::SetRenderToTexture, c3d::SetRenderToBackBuffer,
                 c3d::UploadToIndexBuffer, c3d::UploadToVertexBuffer, c3d::DrawTriangles, c3d::SetVertexBufferAt,
                 c3d::SetShaders, c3d::SetProgramConstantsFromVector, c3d::SetCulling, c3d::CopyBitmapToTexture,
                 c3d::SetTextureAt, c3d::SetColorMask, c3d::SetDepthTest, c3d::SetBlendFactors, c3d::SetSamplerStateAt,
                 c3d::SetScissorRectangle, c3d::SetStencilActions, c3d::SetStencilReferenceValue>;

}  // namespace pennon_render
