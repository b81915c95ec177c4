// Compute pipelines and compute passes. A compute pass goes to the driver as it
// is recorded: each dispatch brings the resources of its bind groups to their
// uses first (storage textures in the general layout), so a dispatch sees what
// the ones before it wrote.
#include "render/webgpu/vk_internal.hpp"

#include <algorithm>

namespace pennon_webgpu {

ComputePipelineImpl::~ComputePipelineImpl() {
    if (pipeline) vkDestroyPipeline(device->device, pipeline, nullptr);
}

bool Adapter::storage_texture_format(TextureFormat format) const {
    // Depth and block-compressed formats are refused before the adapter is asked. For the rest the
    // optimal-tiling bits decide, because an ordinary texture is created with optimal tiling.
    if (is_depth(format) || block_side(format) != 1) return false;
    VkFormatProperties properties{};
    vkGetPhysicalDeviceFormatProperties(impl_->physical, vk_format(format), &properties);
    return (properties.optimalTilingFeatures & VK_FORMAT_FEATURE_STORAGE_IMAGE_BIT) != 0;
}

// Each failure is raised on the device and still returns a non-null object whose `valid` stays
// false, so callers need no null test; set_pipeline turns such a pipeline away.
ComputePipeline Device::create_compute_pipeline(const ComputePipelineDescriptor& desc) const {
    auto pipeline = std::make_shared<ComputePipelineImpl>();
    pipeline->device = impl_;
    pipeline->desc = desc;
    if (!desc.layout || !desc.layout->valid) {
        impl_->raise(ErrorKind::Validation, "The compute pipeline's layout is invalid");
        return pipeline;
    }
    if (!desc.module || !desc.module->module) {
        impl_->raise(ErrorKind::Validation, "The compute pipeline's shader module is invalid");
        return pipeline;
    }
    std::vector<VkSpecializationMapEntry> entries;
    std::vector<std::uint32_t> values;
    // Values are packed four bytes apart in map order. Two constants get offsets 0 and 4, and the
    // data size passed below is 8. The specialization info takes its pointers after this loop
    // because push_back can move the storage of both vectors.
    for (const auto& [id, value] : desc.constants) {
        entries.push_back({id, static_cast<std::uint32_t>(values.size() * 4), 4});
        values.push_back(value);
    }
    VkSpecializationInfo specialization{static_cast<std::uint32_t>(entries.size()), entries.data(), values.size() * 4,
                                        values.data()};
    VkComputePipelineCreateInfo info{VK_STRUCTURE_TYPE_COMPUTE_PIPELINE_CREATE_INFO};
    info.stage = {VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO,
                  nullptr,
                  0,
                  VK_SHADER_STAGE_COMPUTE_BIT,
                  desc.module->module,
                  "main",
                  entries.empty() ? nullptr : &specialization};
    info.layout = desc.layout->layout;
    if (vkCreateComputePipelines(impl_->device, impl_->pipeline_cache, 1, &info, nullptr, &pipeline->pipeline) !=
        VK_SUCCESS) {
        pipeline->pipeline = VK_NULL_HANDLE;
        impl_->raise(ErrorKind::Internal, "The compute pipeline could not be made");
        return pipeline;
    }
    pipeline->valid = true;
    return pipeline;
}

ComputePass CommandEncoder::begin_compute_pass() {
    EncoderImpl& e = *impl_;
    if (e.in_pass) e.fail("A pass was begun inside another");
    e.in_pass = true;
    e.compute_pass = true;
    // Bindings of an earlier pass on the same encoder must not carry over: dispatch refuses until
    // this pass has set its own pipeline and groups.
    e.compute_pipeline = nullptr;
    std::fill(std::begin(e.compute_groups), std::end(e.compute_groups), nullptr);
    return ComputePass(&e);
}

void ComputePass::set_pipeline(const ComputePipeline& pipeline) {
    EncoderImpl& e = *encoder_;
    if (!e.compute_pass) return e.fail("No compute pass is open");
    if (!pipeline || !pipeline->valid) return e.fail("The compute pipeline is invalid");
    // The encoder's reference is what keeps the raw pointer stored next valid until the recording
    // has been executed.
    e.keep.push_back(pipeline);
    e.compute_pipeline = pipeline.get();
}

void ComputePass::set_bind_group(std::uint32_t slot, const BindGroup& group) {
    EncoderImpl& e = *encoder_;
    if (!e.compute_pass) return e.fail("No compute pass is open");
    // The fixed bound of 8 holds the index whatever limit the device reports.
    if (slot >= e.device->limits.max_bind_groups || slot >= 8) return e.fail("Bind group index out of range");
    if (!group || !group->valid) return e.fail("The bind group is invalid");
    // dynamic_room has an element for each dynamic uniform binding. Dispatch binds its sets with
    // no dynamic offsets, while Vulkan requires one for each such binding.
    if (!group->dynamic_room.empty()) return e.fail("Compute bind groups take no dynamic offsets");
    e.keep.push_back(group);
    e.compute_groups[slot] = group.get();
}

void ComputePass::dispatch_workgroups(std::uint32_t x, std::uint32_t y, std::uint32_t z) {
    EncoderImpl& e = *encoder_;
    if (!e.compute_pass) return e.fail("No compute pass is open");
    if (e.error) return;
    const ComputePipelineImpl* p = e.compute_pipeline;
    if (!p) return e.fail("Dispatch without a compute pipeline");
    const std::uint32_t limit = e.device->limits.max_compute_workgroups_per_dimension;
    if (x > limit || y > limit || z > limit) return e.fail("A dispatch is over maxComputeWorkgroupsPerDimension");
    const auto& layouts = p->desc.layout->groups;
    // Layouts are compared by identity, not content: a group made with a separately created layout
    // of equal entries is still refused.
    for (std::size_t i = 0; i < layouts.size(); ++i)
        if (!e.compute_groups[i] || e.compute_groups[i]->layout != layouts[i])
            return e.fail("Dispatch with bind group " + std::to_string(i) + " missing or of another layout");
    // An empty dispatch records nothing, but it comes after the checks so that a missing pipeline
    // or group is reported for it too.
    if (x == 0 || y == 0 || z == 0) return;
    const VkPipelineStageFlags2 stage = VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT;
    // A resource bound twice in one dispatch must be used the same way both times.
    std::vector<std::pair<const Tracked*, Use>> seen;
    for (std::size_t i = 0; i < layouts.size(); ++i) {
        const BindGroupImpl& g = *e.compute_groups[i];
        // Index k serves both lists because create_bind_group appends the group's entries in the
        // order of its layout's sorted entries.
        for (std::size_t k = 0; k < g.entries.size(); ++k) {
            const BindGroupEntry& entry = g.entries[k];
            Use u;
            Tracked* resource = nullptr;
            std::shared_ptr<const void> keeper;
            switch (g.layout->entries[k].type) {
                case BindingType::UniformBuffer:
                    u = {stage, VK_ACCESS_2_UNIFORM_READ_BIT, VK_IMAGE_LAYOUT_UNDEFINED, false};
                    resource = entry.buffer.get();
                    keeper = entry.buffer;
                    break;
                case BindingType::StorageBuffer:
                    u = {stage, VK_ACCESS_2_SHADER_STORAGE_READ_BIT, VK_IMAGE_LAYOUT_UNDEFINED, false};
                    resource = entry.buffer.get();
                    keeper = entry.buffer;
                    break;
                case BindingType::SampledTexture:
                    u = {stage, VK_ACCESS_2_SHADER_SAMPLED_READ_BIT, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, false};
                    resource = entry.texture.get();
                    keeper = entry.texture;
                    break;
                case BindingType::StorageTexture:
                    u = {stage, VK_ACCESS_2_SHADER_STORAGE_WRITE_BIT, VK_IMAGE_LAYOUT_GENERAL, true};
                    resource = entry.texture.get();
                    keeper = entry.texture;
                    break;
                case BindingType::InputAttachment: return e.fail("Input attachments are not read by compute shaders");
                // A sampler has no contents to order or lay out, so it takes no part in the
                // tracking.
                case BindingType::Sampler: continue;
            }
            if (!resource) continue;
            // The same texture as sampled in one binding and storage in another would need two
            // layouts at once, so it is refused; so are two written bindings of it. A buffer bound
            // twice for reading passes.
            for (const auto& [r, other] : seen)
                if (r == resource && (other.write || u.write))
                    return e.fail("A resource is used in a dispatch both as written and in another way");
            seen.emplace_back(resource, u);
            e.use(*resource, keeper, u);
        }
    }
    // The barriers gathered over the bind groups are recorded together here, ahead of the dispatch
    // that depends on them.
    e.flush_barriers();
    VkCommandBuffer cb = e.slot.cb;
    vkCmdBindPipeline(cb, VK_PIPELINE_BIND_POINT_COMPUTE, p->pipeline);
    for (std::size_t i = 0; i < layouts.size(); ++i)
        vkCmdBindDescriptorSets(cb, VK_PIPELINE_BIND_POINT_COMPUTE, p->desc.layout->layout,
                                static_cast<std::uint32_t>(i), 1, &e.compute_groups[i]->set, 0, nullptr);
    vkCmdDispatch(cb, x, y, z);
    // Counts the pipeline bind and the dispatch, plus one bind for each group: three groups add 5.
    e.issued += 2 + layouts.size();
}

void ComputePass::end() {
    EncoderImpl& e = *encoder_;
    if (!e.compute_pass) return e.fail("A compute pass was ended twice");
    // Clearing this flag makes later calls on the pass fail, a second end included. The group
    // pointers stay, and the next begin_compute_pass clears them.
    e.compute_pass = false;
    e.in_pass = false;
    e.compute_pipeline = nullptr;
}

}  // namespace pennon_webgpu
