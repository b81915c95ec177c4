#pragma once
// The attachments of a dynamic rendering pass, made from a pass's colour and
// depth-stencil descriptions: the encoder's passes and the one-draw passes
// begin their rendering with the same ones.
#include "render/webgpu/vk_internal.hpp"
#include "render/webgpu/webgpu.hpp"

namespace pennon_webgpu {

// A texture's view for an attachment: its layer's view where it has several.
inline VkImageView attachment_view(const TextureImpl& t, std::uint32_t layer) {
    return t.layer_views.empty() ? t.view : t.layer_views[layer];
}

inline VkRenderingAttachmentInfo colour_attachment_info(const ColorAttachment& a) {
    VkRenderingAttachmentInfo info{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    info.imageView = attachment_view(*a.view, a.layer);
    info.imageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    if (a.resolve_target) {
        info.resolveMode = VK_RESOLVE_MODE_AVERAGE_BIT;
        info.resolveImageView = attachment_view(*a.resolve_target, a.resolve_layer);
        info.resolveImageLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    }
    info.loadOp = a.load == LoadOp::Clear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
    info.storeOp = a.store ? VK_ATTACHMENT_STORE_OP_STORE : VK_ATTACHMENT_STORE_OP_DONT_CARE;
    info.clearValue.color.float32[0] = static_cast<float>(a.clear.r);
    info.clearValue.color.float32[1] = static_cast<float>(a.clear.g);
    info.clearValue.color.float32[2] = static_cast<float>(a.clear.b);
    info.clearValue.color.float32[3] = static_cast<float>(a.clear.a);
    return info;
}

// Depth is left alone unless the pass keeps it; the stencil is always used.
struct DepthStencilInfo {
    VkRenderingAttachmentInfo depth{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
    VkRenderingAttachmentInfo stencil{VK_STRUCTURE_TYPE_RENDERING_ATTACHMENT_INFO};
};

inline DepthStencilInfo depth_stencil_info(const DepthStencilAttachment& ds) {
    DepthStencilInfo out;
    VkRenderingAttachmentInfo& depth = out.depth;
    VkRenderingAttachmentInfo& stencil = out.stencil;
    depth.imageView = ds.view->view;
    depth.imageLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    depth.loadOp = VK_ATTACHMENT_LOAD_OP_DONT_CARE;
    depth.storeOp = VK_ATTACHMENT_STORE_OP_DONT_CARE;
    stencil = depth;
    if (ds.depth_load) {
        depth.loadOp = *ds.depth_load == LoadOp::Clear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
        depth.storeOp = ds.store ? VK_ATTACHMENT_STORE_OP_STORE : VK_ATTACHMENT_STORE_OP_DONT_CARE;
        depth.clearValue.depthStencil = {ds.depth_clear, 0};
    }
    stencil.loadOp = ds.stencil_load == LoadOp::Clear ? VK_ATTACHMENT_LOAD_OP_CLEAR : VK_ATTACHMENT_LOAD_OP_LOAD;
    stencil.storeOp = ds.store ? VK_ATTACHMENT_STORE_OP_STORE : VK_ATTACHMENT_STORE_OP_DONT_CARE;
    stencil.clearValue.depthStencil = {0.0f, ds.stencil_clear};
    return out;
}

}  // namespace pennon_webgpu
