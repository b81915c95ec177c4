/*
 * Draws the toolkit's draw data in a render pass and keeps the textures its commands name by id.
 * update_buffers joins the draw lists into one vertex and one index buffer, and render walks the
 * same lists to find each command's place in them, so both need the same draw data, in that order.
 * Two pipelines differ only in how they treat alpha, and each texture's entry says which one it
 * takes. Textures have to be bound under their id before render, or the commands that use them are
 * skipped.
 */
#include "desktop/gui/imgui/gui_renderer.hpp"

#include "gui_frag.spv.h"
#include "gui_premultiplied_frag.spv.h"
#include "gui_vert.spv.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace pennon_gui {

using namespace pennon_webgpu;

namespace {
// N is deduced from the array, so the span gets the shader's length in words; a plain pointer
// would lose it.
template <std::size_t N>
ShaderModule gui_renderer_module(const Device& device, const std::uint32_t (&words)[N]) {
    return device.create_shader_module(std::span<const std::uint32_t>(words, N));
}
// Writes to the queue go in whole 4-byte words.
std::uint64_t gui_renderer_words(std::uint64_t bytes) { return (bytes + 3) / 4 * 4; }
}  // namespace

GuiRenderer::GuiRenderer(const Device& device, TextureFormat target_format) {
    // Bind group 0 holds the screen's transform for the vertex stage, and group 1 holds a texture
    // with its sampler. Only group 1 changes from one draw to the next.
    const BindGroupLayoutEntry screen_entry{0, StageVertex, BindingType::UniformBuffer};
    screen_layout_ = device.create_bind_group_layout(std::span(&screen_entry, 1));
    const BindGroupLayoutEntry texture_entries[] = {{0, StageFragment, BindingType::SampledTexture},
                                                    {1, StageFragment, BindingType::Sampler}};
    texture_layout_ = device.create_bind_group_layout(texture_entries);
    const BindGroupLayout layouts[] = {screen_layout_, texture_layout_};

    RenderPipelineDescriptor desc;
    desc.label = "GUI";
    desc.layout = device.create_pipeline_layout(layouts);
    desc.vertex = gui_renderer_module(device, gui_vert);
    desc.fragment = gui_renderer_module(device, gui_frag);
    // Stride and offsets are taken from ImDrawVert itself, so the layout follows a changed field
    // order. The formats have to match the field types: two floats, two floats, and a colour of
    // four bytes.
    desc.buffers = {{sizeof(ImDrawVert),
                     {{VertexFormat::Float32x2, offsetof(ImDrawVert, pos), 0},
                      {VertexFormat::Float32x2, offsetof(ImDrawVert, uv), 1},
                      {VertexFormat::Unorm8x4, offsetof(ImDrawVert, col), 2}}}};
    desc.color_format = target_format;
    // The toolkit's colours are not premultiplied.
    desc.blend_factors = BlendFactors{BlendFactor::SrcAlpha, BlendFactor::OneMinusSrcAlpha, BlendFactor::One,
                                      BlendFactor::OneMinusSrcAlpha};
    pipeline_ = device.create_render_pipeline(desc);
    desc.label = "GUI premultiplied images";
    // The descriptor is used again with the same layout, so the bind groups made for one pipeline
    // fit the other.
    desc.fragment = gui_renderer_module(device, gui_premultiplied_frag);
    // The colour already contains its alpha, so it is added as it is. White at half alpha is
    // stored as 0.5 and adds 0.5; the first pipeline's SrcAlpha would halve it again to 0.25.
    desc.blend_factors =
        BlendFactors{BlendFactor::One, BlendFactor::OneMinusSrcAlpha, BlendFactor::One, BlendFactor::OneMinusSrcAlpha};
    premultiplied_pipeline_ = device.create_render_pipeline(desc);

    // Sixteen bytes are the four floats that update_buffers writes: scale x and y, then offset x
    // and y.
    uniforms_ = device.create_buffer({"GUI screen", 16, BufferUniform | BufferCopyDst, false});
    const BindGroupEntry uniform_entry{.binding = 0, .buffer = uniforms_, .size = 16};
    screen_group_ = device.create_bind_group(screen_layout_, std::span(&uniform_entry, 1));
    sampler_ = device.create_sampler({.address = AddressMode::ClampToEdge, .filter = FilterMode::Linear});
}

void GuiRenderer::bind(const Device& device, std::uint64_t id, Texture texture) {
    const BindGroupEntry entries[] = {{.binding = 0, .texture = texture}, {.binding = 1, .sampler = sampler_}};
    auto group = device.create_bind_group(texture_layout_, entries);
    // Replaces the whole entry under the id, so update_texture sets the premultiplied flag after
    // this and not before.
    textures_[id] = Entry{std::move(texture), std::move(group)};
}

void GuiRenderer::update_texture(const Device& device, const Queue& queue, std::uint64_t id, std::uint32_t width,
                                 std::uint32_t height, std::span<const std::uint8_t> rgba, bool premultiplied) {
    // Four bytes a pixel: 64 by 32 needs 8192. An empty size or too little data changes nothing,
    // and a texture already under the id stays.
    if (width == 0 || height == 0 || rgba.size() < std::size_t{width} * height * 4) return;
    auto it = textures_.find(id);
    Texture texture;
    // With the size unchanged the pixels go into the existing texture, and its bind group stays
    // valid. Another size needs a new texture and a new group.
    if (it != textures_.end() && texture_descriptor(it->second.texture).size == Extent3d{width, height, 1}) {
        texture = it->second.texture;
    } else {
        texture = device.create_texture(
            {"GUI texture", {width, height, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureBinding | TextureCopyDst});
        bind(device, id, texture);
    }
    textures_[id].premultiplied = premultiplied;
    // Data beyond the image is cut off, and the rows are tightly packed at width * 4 bytes.
    queue.write_texture({texture, 0, {}}, rgba.first(std::size_t{width} * height * 4), {0, width * 4, height},
                        {width, height, 1});
    // Keeps chosen ids apart from handed-out ones: storing id 7 while next_id_ is 3 moves it to 8,
    // so add_image and add_texture don't give out 7 later.
    if (id >= next_id_) next_id_ = id + 1;
}

std::uint64_t GuiRenderer::add_image(const Device& device, const Queue& queue, std::uint32_t width,
                                     std::uint32_t height, std::span<const std::uint8_t> rgba, bool premultiplied) {
    // The same test as in update_texture, made here as well so that the caller gets 0 and not an
    // id with nothing behind it.
    if (width == 0 || height == 0 || rgba.size() < std::size_t{width} * height * 4) return 0;
    const std::uint64_t id = next_id_;
    // This also moves next_id_ on, since the id equals it; add_texture, which calls bind directly,
    // does that itself.
    update_texture(device, queue, id, width, height, rgba, premultiplied);
    return id;
}

void GuiRenderer::update_font_texture(const Device& device, const Queue& queue, ImFontAtlas& atlas) {
    unsigned char* pixels = nullptr;
    int width = 0, height = 0;
    // The pixels stay the atlas's own; they are only read for the upload.
    atlas.GetTexDataAsRGBA32(&pixels, &width, &height);
    if (pixels == nullptr || width <= 0 || height <= 0) return;
    const auto w = static_cast<std::uint32_t>(width), h = static_cast<std::uint32_t>(height);
    update_texture(device, queue, kFontTexture, w, h, {pixels, std::size_t{w} * h * 4});
    // The toolkit copies this id into its text draw commands, and render looks it up there, so it
    // has to be the id the texture was stored under.
    atlas.SetTexID(reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(kFontTexture)));
}

void GuiRenderer::set_texture(const Device& device, std::uint64_t id, const Texture& texture) {
    bind(device, id, texture);
    if (id >= next_id_) next_id_ = id + 1;
}

std::uint64_t GuiRenderer::add_texture(const Device& device, const Texture& texture) {
    const std::uint64_t id = next_id_++;
    bind(device, id, texture);
    return id;
}

// An unknown id does nothing. Commands that still name a freed id are skipped and counted in
// render.
void GuiRenderer::free_texture(std::uint64_t id) { textures_.erase(id); }

Buffer GuiRenderer::grown(const Device& device, Buffer buffer, std::uint64_t size, std::uint32_t usage,
                          const char* label) {
    if (buffer && buffer_size(buffer) >= size) return buffer;
    // Sizes double from 4096, so a need of 10000 bytes gets 16384 and slow growth doesn't make a
    // buffer each frame. The old content isn't carried over, which is fine because update_buffers
    // writes everything anew.
    std::uint64_t capacity = 4096;
    while (capacity < size) capacity *= 2;
    return device.create_buffer({label, capacity, usage | BufferCopyDst, false});
}

void GuiRenderer::update_buffers(const Device& device, const Queue& queue, const ImDrawData& draw_data) {
    const float w = draw_data.DisplaySize.x, h = draw_data.DisplaySize.y;
    // An empty display would divide by zero, so the last transform is kept. For 800 by 600 at
    // origin (0, 0) the offsets are -1 and 1, and the corner (800, 600) lands on (1, -1).
    if (w > 0 && h > 0) {
        // GUI pixels (y down) to clip space (y up).
        const float screen[4] = {2.0f / w, -2.0f / h, -1.0f - draw_data.DisplayPos.x * 2.0f / w,
                                 1.0f + draw_data.DisplayPos.y * 2.0f / h};
        queue.write_buffer(uniforms_, 0, {reinterpret_cast<const std::uint8_t*>(screen), sizeof(screen)});
    }
    // The old buffers stay as they are; render returns early by itself when there are no indices.
    if (draw_data.TotalVtxCount <= 0 || draw_data.TotalIdxCount <= 0) return;
    std::vector<ImDrawVert> vertices;
    std::vector<std::uint32_t> indices;  // the layer draws with 32-bit indices
    vertices.reserve(static_cast<std::size_t>(draw_data.TotalVtxCount));
    indices.reserve(static_cast<std::size_t>(draw_data.TotalIdxCount));
    for (int n = 0; n < draw_data.CmdListsCount; ++n) {
        const ImDrawList* list = draw_data.CmdLists[n];
        vertices.insert(vertices.end(), list->VtxBuffer.Data, list->VtxBuffer.Data + list->VtxBuffer.Size);
        // Indices are widened but still count from the start of their own list; render passes the
        // list's first vertex as the base.
        for (int i = 0; i < list->IdxBuffer.Size; ++i) indices.push_back(list->IdxBuffer.Data[i]);
    }
    const std::uint64_t vertex_bytes = gui_renderer_words(vertices.size() * sizeof(ImDrawVert));
    const std::uint64_t index_bytes = indices.size() * 4;
    vertices_ = grown(device, std::move(vertices_), vertex_bytes, BufferVertex, "GUI vertices");
    indices_ = grown(device, std::move(indices_), index_bytes, BufferIndex, "GUI indices");
    // A zero-filled copy with the rounded length, so that the padded write doesn't read past the
    // end of the vertices.
    std::vector<std::uint8_t> vertex_words(vertex_bytes, 0);
    std::memcpy(vertex_words.data(), vertices.data(), vertices.size() * sizeof(ImDrawVert));
    queue.write_buffer(vertices_, 0, vertex_words);
    queue.write_buffer(indices_, 0, {reinterpret_cast<const std::uint8_t*>(indices.data()), index_bytes});
}

// Records the draws into a pass whose colour target has the format the pipelines were made with.
// It writes no buffers itself.
void GuiRenderer::render(RenderPass& pass, const ImDrawData& draw_data) const {
    // The count covers this call alone.
    unknown_texture_draws_ = 0;
    const float fb_w = draw_data.DisplaySize.x * draw_data.FramebufferScale.x;
    const float fb_h = draw_data.DisplaySize.y * draw_data.FramebufferScale.y;
    if (fb_w <= 0 || fb_h <= 0 || !vertices_ || !indices_ || draw_data.TotalIdxCount <= 0) return;
    pass.set_pipeline(pipeline_);
    pass.set_bind_group(0, screen_group_);
    pass.set_vertex_buffer(0, vertices_);
    pass.set_index_buffer(indices_);
    const ImVec2 origin = draw_data.DisplayPos, scale = draw_data.FramebufferScale;
    // Tracks the pipeline that is set, so that it is switched only when a texture needs the other
    // one.
    const RenderPipeline* bound = &pipeline_;
    // Where the current list starts in the joined buffers. After a first list of 100 vertices and
    // 150 indices, a command of the second with IdxOffset 6 and VtxOffset 0 draws from index 156
    // with base vertex 100.
    std::uint32_t vertex_base = 0, index_base = 0;
    for (int n = 0; n < draw_data.CmdListsCount; ++n) {
        const ImDrawList* list = draw_data.CmdLists[n];
        for (int c = 0; c < list->CmdBuffer.Size; ++c) {
            const ImDrawCmd& cmd = list->CmdBuffer[c];
            if (cmd.UserCallback != nullptr) {
                // This value is a marker and not a function, so it must be caught before the call
                // below.
                if (cmd.UserCallback == ImDrawCallback_ResetRenderState) {
                    bound = &pipeline_;
                    pass.set_pipeline(pipeline_);
                    pass.set_bind_group(0, screen_group_);
                } else {
                    // `bound` isn't updated by this, so a callback that sets another pipeline has
                    // to be followed by ImDrawCallback_ResetRenderState.
                    cmd.UserCallback(list, &cmd);
                }
                continue;
            }
            // The clip rectangle in target pixels, within the target.
            const float x0 = std::max((cmd.ClipRect.x - origin.x) * scale.x, 0.0f);
            const float y0 = std::max((cmd.ClipRect.y - origin.y) * scale.y, 0.0f);
            const float x1 = std::min((cmd.ClipRect.z - origin.x) * scale.x, fb_w);
            const float y1 = std::min((cmd.ClipRect.w - origin.y) * scale.y, fb_h);
            // Written as negations so that a NaN in the rectangle skips the command too.
            if (!(x1 > x0) || !(y1 > y0) || cmd.ElemCount == 0) continue;
            const auto id = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(cmd.TextureId));
            const auto found = textures_.find(id);
            if (found == textures_.end()) {
                ++unknown_texture_draws_;
                continue;
            }
            // Fractions are cut off: 10.6 to 20.9 gives a scissor from 10 with width 10. A sliver
            // such as 10.2 to 10.8 comes out empty and is skipped below.
            const auto sx = static_cast<std::uint32_t>(x0), sy = static_cast<std::uint32_t>(y0);
            const auto ex = static_cast<std::uint32_t>(x1), ey = static_cast<std::uint32_t>(y1);
            if (ex <= sx || ey <= sy) continue;
            const RenderPipeline* wanted = found->second.premultiplied ? &premultiplied_pipeline_ : &pipeline_;
            if (wanted != bound) {
                bound = wanted;
                pass.set_pipeline(*wanted);
                pass.set_bind_group(0, screen_group_);
            }
            pass.set_scissor_rect(sx, sy, ex - sx, ey - sy);
            pass.set_bind_group(1, found->second.group);
            pass.draw_indexed(cmd.ElemCount, 1, index_base + cmd.IdxOffset,
                              static_cast<std::int32_t>(vertex_base + cmd.VtxOffset));
        }
        // Moves on by the whole list, whatever commands were skipped, because update_buffers
        // copied all of it.
        vertex_base += static_cast<std::uint32_t>(list->VtxBuffer.Size);
        index_base += static_cast<std::uint32_t>(list->IdxBuffer.Size);
    }
}

// Records one small draw with pipeline_ using throwaway resources, so the pipeline can be used
// before there is any draw data. It touches neither the texture table nor the frame's own buffers.
void GuiRenderer::warm(const Device& device, RenderPass& pass) const {
    auto texture = device.create_texture(
        {"GUI warm texture", {4, 4, 1}, 1, 1, TextureFormat::Rgba8Unorm, TextureBinding | TextureCopyDst});
    const BindGroupEntry entries[] = {{.binding = 0, .texture = texture}, {.binding = 1, .sampler = sampler_}};
    const auto group = device.create_bind_group(texture_layout_, entries);
    const auto vertices =
        device.create_buffer({"GUI warm vertices", gui_renderer_words(3 * sizeof(ImDrawVert)), BufferVertex, true});
    // No vertex values are written: the draw is made for the state it uses, not for what it shows.
    buffer_unmap(vertices);
    auto indices = device.create_buffer({"GUI warm indices", 3 * sizeof(std::uint32_t), BufferIndex, true});
    const std::uint32_t index_values[3] = {0, 1, 2};
    auto mapped = buffer_mapped_range(indices, 0, sizeof(index_values));
    // Copied only when the whole range was mapped; a failed mapping skips the copy and doesn't
    // write out of bounds.
    if (mapped.size() == sizeof(index_values)) std::memcpy(mapped.data(), index_values, sizeof(index_values));
    buffer_unmap(indices);
    pass.set_pipeline(pipeline_);
    pass.set_bind_group(0, screen_group_);
    pass.set_vertex_buffer(0, vertices);
    pass.set_index_buffer(indices);
    // Whatever the triangle covers, at most the target's first pixel can change.
    pass.set_scissor_rect(0, 0, 1, 1);
    pass.set_bind_group(1, group);
    pass.draw_indexed(3, 1, 0, 0);
}

}  // namespace pennon_gui
