/*
 * Records and submits one indexed draw in a single rendering pass, together with the buffer writes
 * it needs, as one queue submission. submit_one_pass first has the whole request checked, then
 * takes the queue lock, a command buffer and the next submission index. It records staging copies,
 * barriers and the draw, and submits them behind the queue's own open writes. The index ties the
 * parts together: it is stored as last use on the resources, signalled on the timeline semaphore,
 * and kept in the in-flight record that holds the resources and command buffers.
 */
#include "render/webgpu/one_pass.hpp"

#include "render/webgpu/rendering_attachments.hpp"
#include "render/webgpu/vk_internal.hpp"

#include <algorithm>
#include <cstring>

namespace pennon_webgpu {

namespace {

// The reason a one-pass draw is refused, or none.
const char* one_pass_refusal(const DeviceImpl& d, std::span<const OnePassWrite> writes, const OnePassDraw& draw) {
    for (const auto& w : writes) {
        const Buffer& b = w.target;
        if (!b || !b->valid || b->destroyed || !(b->desc.usage & BufferCopyDst) || b->device.get() != &d)
            return "The buffer to write is invalid or not made as a copy destination";
        // The size is compared with the room left after the offset, so no sum can overflow: 32
        // bytes at offset 240 of a 256-byte buffer are refused, as 32 is more than 16.
        if (w.offset % 4 || w.data.size() % 4 || w.offset > b->desc.size || w.data.size() > b->desc.size - w.offset)
            return "The buffer write is misaligned or out of the buffer";
    }
    if (!draw.pass || draw.pass->color_attachments.size() != 1 || draw.pass->timestamp_writes || draw.pass->fetch)
        return "A one-pass draw has one colour attachment, no timestamps and no fetch";
    const ColorAttachment& a = draw.pass->color_attachments[0];
    if (!a.view || !a.view->valid || !(a.view->desc.usage & TextureRenderAttachment) || is_depth(a.view->desc.format) ||
        a.layer >= a.view->desc.size.depth)
        return "A colour attachment is invalid or not made for drawing into";
    const Extent3d size = a.view->desc.size;
    if (const auto& r = a.resolve_target;
        r &&
        (!r->valid || a.view->desc.sample_count == 1 || r->desc.sample_count != 1 || r->desc.size.width != size.width ||
         r->desc.size.height != size.height || a.resolve_layer >= r->desc.size.depth ||
         r->desc.format != a.view->desc.format || !(r->desc.usage & TextureRenderAttachment)))
        return "A resolve target does not match its attachment";
    if (const auto& ds = draw.pass->depth_stencil;
        ds && (!ds->view || !ds->view->valid || !is_depth(ds->view->desc.format) ||
               !(ds->view->desc.usage & TextureRenderAttachment) || ds->view->desc.size.width != size.width ||
               ds->view->desc.size.height != size.height || ds->view->desc.sample_count != a.view->desc.sample_count))
        return "The stencil attachment is invalid or does not match the colour attachments";
    const auto& p = draw.pipeline;
    if (!p || !p->valid || p->desc.fetch) return "The pipeline is invalid";
    // Format, sample count and the presence of a stencil attachment have to agree, since the
    // pipeline is bound inside a rendering that uses exactly these attachments.
    if (p->desc.color_format != a.view->desc.format || p->desc.sample_count != a.view->desc.sample_count ||
        p->desc.stencil.has_value() != draw.pass->depth_stencil.has_value())
        return "The pipeline's target does not match the pass";
    const auto& groups = p->desc.layout->groups;
    // Groups with dynamic room are refused because the draw binds its set with no dynamic offsets,
    // and the layout must have just the one group that is bound.
    if (!draw.group || !draw.group->valid || !draw.group->dynamic_room.empty() || groups.size() != 1 ||
        draw.group->layout != groups[0])
        return "Draw with bind group 0 missing or of another layout";
    // The pass needs the image in the attachment layout while sampling needs the read-only one,
    // and a single transition cannot give both.
    for (const auto& entry : draw.group->entries)
        if (entry.texture && (entry.texture == a.view || entry.texture == a.resolve_target))
            return "A texture is sampled in the pass that draws into it";
    // Eight is the length of the arrays that submit_one_pass fills for the vertex binding. More
    // buffers than the pipeline declares are accepted, fewer are not.
    if (draw.vertex_count > 8 || draw.vertex_count < p->desc.buffers.size()) return "Draw without a vertex buffer";
    for (std::uint32_t i = 0; i < draw.vertex_count; ++i) {
        const Buffer& v = draw.vertex[i];
        if (!v || !v->valid || v->destroyed || !(v->desc.usage & BufferVertex))
            return "The vertex buffer is invalid or not made for vertices";
    }
    const Buffer& index = draw.index;
    if (!index || !index->valid || index->destroyed || !(index->desc.usage & BufferIndex))
        return "The index buffer is invalid or not made for indices";
    // Indices are four bytes each, matching the 32-bit type bound later. The sum is widened to 64
    // bits before adding: first index 6 with a count of 6 needs 48 bytes.
    if ((std::uint64_t{draw.first_index} + draw.index_count) * 4 > index->desc.size)
        return "Indexed draw reads past the index buffer";
    // The origin is tested before it is subtracted, so the unsigned difference cannot wrap. With a
    // width of 800, a rectangle at x 700 that is 200 wide fails, as only 100 remain.
    if (const auto& s = draw.scissor; s && ((*s)[0] > size.width || (*s)[2] > size.width - (*s)[0] ||
                                            (*s)[1] > size.height || (*s)[3] > size.height - (*s)[1]))
        return "The scissor rectangle is outside the attachments";
    return nullptr;
}

// Turns the visibility bits of a layout entry into the shader stages a barrier has to wait for;
// several bits join into one mask.
VkPipelineStageFlags2 one_pass_stages(std::uint32_t visibility) {
    VkPipelineStageFlags2 stages = 0;
    if (visibility & StageVertex) stages |= VK_PIPELINE_STAGE_2_VERTEX_SHADER_BIT;
    if (visibility & StageFragment) stages |= VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT;
    if (visibility & StageCompute) stages |= VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT;
    return stages;
}

// A free command buffer: finished submissions give theirs back only when none
// is free, so a run of submissions between polls resets none of them.
CmdSlot one_pass_slot(DeviceImpl& d) {
    {
        std::lock_guard guard(d.slot_lock);
        if (!d.free_slots.empty()) {
            CmdSlot slot = d.free_slots.back();
            d.free_slots.pop_back();
            return slot;
        }
    }
    // From here on the in-flight list is read and changed without a lock taken here, so the caller
    // must hold the queue lock, as submit_one_pass does.
    const SubmissionIndex done = d.completed();
    // Entries are appended in rising index order, which allows the binary search. With
    // slots_reclaimed at 5 and 7 completed, the loop visits entries 6 and 7 and stops at 8.
    auto it = std::upper_bound(d.in_flight.begin(), d.in_flight.end(), d.slots_reclaimed,
                               [](SubmissionIndex v, const InFlight& e) { return v < e.index; });
    for (; it != d.in_flight.end() && it->index <= done; ++it) {
        for (auto& slot : it->slots) d.give_slot(slot);
        // The entry itself stays in the list with the resources it keeps; emptying its slots
        // prevents them from being given back a second time.
        it->slots.clear();
        d.slots_reclaimed = it->index;
    }
    return d.take_slot();
}

}  // namespace

// Returns the index of the new submission, or 0 when the request is refused or no command buffer
// can be had. On a device already lost it returns the last submitted index and records nothing.
SubmissionIndex submit_one_pass(const Device& device, std::span<const OnePassWrite> writes, const OnePassDraw& draw) {
    DeviceImpl& d = *device.impl();
    // Nothing has been locked, recorded or counted yet, so a refusal leaves the queue as it was.
    if (const char* refused = one_pass_refusal(d, writes, draw)) {
        d.raise(ErrorKind::Validation, refused);
        return 0;
    }
    if (!writes.empty()) {
        std::lock_guard guard(d.map_lock);
        for (const auto& w : writes)
            if (w.target->map_state != BufferImpl::MapState::Unmapped) {
                d.raise(ErrorKind::Validation, "The buffer to write is mapped");
                return 0;
            }
    }
    // Held until the end, so that indices are taken, submitted and appended to the in-flight list
    // in the same order. Both the timeline value and the search in one_pass_slot rely on that
    // order.
    std::unique_lock guard(d.queue_lock);
    if (d.lost.load()) return d.last_submitted;
    CmdSlot slot = one_pass_slot(d);
    if (!slot.pool) {
        guard.unlock();
        d.raise(ErrorKind::OutOfMemory, "No command buffer could be made");
        return 0;
    }
    // Taken only once a command buffer is there, so the early return above leaves no index that is
    // never signalled.
    const SubmissionIndex index = ++d.last_submitted;
    InFlight f;
    if (!d.spare_flights.empty()) {
        f = std::move(d.spare_flights.back());
        d.spare_flights.pop_back();
    }
    f.keep.reserve(16);
    f.index = index;
    f.slots.push_back(slot);
    VkCommandBuffer cb = slot.cb;
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(cb, &begin);
    // Counts driver calls for the statistics, starting with the begin and end of the command
    // buffer.
    std::uint64_t issued = 2;
    // The stored index tells which submission used the resource last, and the shared pointer keeps
    // it alive for as long as the in-flight record holds it.
    auto keep = [&](Tracked& resource, std::shared_ptr<const void> keeper) {
        resource.last_use.store(index);
        f.keep.push_back(std::move(keeper));
    };

    // Kept between calls, so that recording a barrier makes no allocation.
    static thread_local Barriers barriers;
    barriers.clear();
    struct Copy {
        BufferImpl* staging;
        VkBufferCopy region;
        BufferImpl* target;
    };
    std::array<Copy, 4> few;
    // Up to four writes are listed on the stack; a longer list gets a vector sized for all of
    // them, so copies[made] stays in range either way.
    std::vector<Copy> many(writes.size() > few.size() ? writes.size() : 0);
    const std::span<Copy> copies = many.empty() ? std::span<Copy>(few) : std::span<Copy>(many);
    std::size_t made = 0;
    for (const auto& w : writes) {
        // Vulkan does not allow a copy region of size zero. Skipped writes are why made is counted
        // apart from the index of the write.
        if (w.data.empty()) continue;
        auto [staging, at] = d.staging_space(w.data.size());
        if (!staging) break;
        // The bytes are copied during the call, so the caller's data need not outlive it.
        std::memcpy(staging->memory.mapped + at, w.data.data(), w.data.size());
        transition(*staging, staging->global,
                   Use{VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_READ_BIT, {}, false}, barriers);
        transition(*w.target, w.target->global,
                   Use{VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT, {}, true}, barriers);
        copies[made++] = Copy{staging, VkBufferCopy{at, w.offset, w.data.size()}, w.target.get()};
        keep(*w.target, w.target);
    }
    // The copies are recorded after this, so the barriers gathered for staging and target buffers
    // come before the first of them.
    record_barriers(cb, barriers);
    for (std::size_t i = 0; i < made; ++i)
        vkCmdCopyBuffer(cb, copies[i].staging->buffer, copies[i].target->buffer, 1, &copies[i].region);
    // One for the barrier and one for each copy recorded.
    issued += 1 + made;

    // Every resource of the pass brought to its use; reads of one resource join.
    const RenderPassDescriptor& pass = *draw.pass;
    const ColorAttachment& a = pass.color_attachments[0];
    // Loading reads the old contents, so read access is added only for LoadOp::Load; any other
    // load operation needs write access alone.
    const Use attachment{VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT,
                         VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT |
                             (a.load == LoadOp::Load ? VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT : VkAccessFlags2{0}),
                         VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, true};
    transition(*a.view, a.view->global, attachment, barriers);
    keep(*a.view, a.view);
    if (a.resolve_target) {
        // Vulkan performs the resolve in the colour attachment output stage as a colour attachment
        // write, so the target needs the same stage and layout as the attachment drawn into.
        transition(*a.resolve_target, a.resolve_target->global,
                   Use{VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT,
                       VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, true},
                   barriers);
        keep(*a.resolve_target, a.resolve_target);
    }
    const auto& ds = pass.depth_stencil;
    if (ds) {
        // Depth and stencil share one view and one transition, so loading either of them calls for
        // read access. Both test stages are named because loads happen in the early tests and
        // stores in the late ones.
        const bool load = ds->stencil_load == LoadOp::Load || ds->depth_load == LoadOp::Load;
        transition(*ds->view, ds->view->global,
                   Use{VK_PIPELINE_STAGE_2_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_2_LATE_FRAGMENT_TESTS_BIT,
                       VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT |
                           (load ? VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_READ_BIT : VkAccessFlags2{0}),
                       VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, true},
                   barriers);
        keep(*ds->view, ds->view);
    }
    const BindGroupImpl& group = *draw.group;
    const auto& layout_entries = group.layout->entries;
    for (std::size_t i = 0; i < group.entries.size(); ++i) {
        const auto& entry = group.entries[i];
        // Entries of the group and of its layout are matched by position, so both lists must have
        // the same order.
        const VkPipelineStageFlags2 stages = one_pass_stages(layout_entries[i].visibility);
        if (entry.buffer) {
            transition(*entry.buffer, entry.buffer->global,
                       Use{stages, VK_ACCESS_2_UNIFORM_READ_BIT, VK_IMAGE_LAYOUT_UNDEFINED, false}, barriers);
            // Only the last use is marked for the entries; the group as a whole goes into the keep
            // list after the loop.
            entry.buffer->last_use.store(index);
        }
        if (entry.texture) {
            transition(
                *entry.texture, entry.texture->global,
                Use{stages, VK_ACCESS_2_SHADER_SAMPLED_READ_BIT, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, false},
                barriers);
            entry.texture->last_use.store(index);
        }
    }
    f.keep.push_back(draw.group);
    f.keep.push_back(draw.pipeline);
    for (std::uint32_t i = 0; i < draw.vertex_count; ++i) {
        const Buffer& v = draw.vertex[i];
        transition(*v, v->global,
                   Use{VK_PIPELINE_STAGE_2_VERTEX_ATTRIBUTE_INPUT_BIT, VK_ACCESS_2_VERTEX_ATTRIBUTE_READ_BIT,
                       VK_IMAGE_LAYOUT_UNDEFINED, false},
                   barriers);
        keep(*v, v);
    }
    transition(*draw.index, draw.index->global,
               Use{VK_PIPELINE_STAGE_2_INDEX_INPUT_BIT, VK_ACCESS_2_INDEX_READ_BIT, VK_IMAGE_LAYOUT_UNDEFINED, false},
               barriers);
    keep(*draw.index, draw.index);
    if (!barriers.empty()) ++issued;
    // Recorded before vkCmdBeginRendering because image layouts cannot be changed inside the
    // rendering. This batch takes in the attachments, the group's resources and the vertex and
    // index buffers, including buffers just written by the copies above.
    record_barriers(cb, barriers);

    const Extent3d size = a.view->desc.size;
    const VkRenderingAttachmentInfo colour = colour_attachment_info(a);
    VkRenderingInfo rendering{VK_STRUCTURE_TYPE_RENDERING_INFO};
    rendering.renderArea = {{0, 0}, {size.width, size.height}};
    rendering.layerCount = 1;
    rendering.colorAttachmentCount = 1;
    rendering.pColorAttachments = &colour;
    // Declared outside the branch because rendering points into it, and it has to live until
    // vkCmdBeginRendering has read it.
    DepthStencilInfo depth_stencil;
    if (ds) {
        depth_stencil = depth_stencil_info(*ds);
        rendering.pDepthAttachment = &depth_stencil.depth;
        rendering.pStencilAttachment = &depth_stencil.stencil;
    }
    vkCmdBeginRendering(cb, &rendering);
    // Clip space y points up, as in WebGPU: the viewport is flipped.
    VkViewport viewport{
        0, static_cast<float>(size.height), static_cast<float>(size.width), -static_cast<float>(size.height), 0, 1};
    // For a height of 600 the viewport starts at y 600 with height -600, so clip y 1 lands on row
    // 0 and clip y -1 on row 600.
    vkCmdSetViewport(cb, 0, 1, &viewport);
    // Without a scissor in the draw the whole attachment is used; one that is given holds x, y,
    // width and height in that order.
    VkRect2D scissor = rendering.renderArea;
    if (draw.scissor) {
        const auto& s = *draw.scissor;
        scissor = {{static_cast<std::int32_t>(s[0]), static_cast<std::int32_t>(s[1])}, {s[2], s[3]}};
    }
    vkCmdSetScissor(cb, 0, 1, &scissor);
    vkCmdBindPipeline(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, draw.pipeline->pipeline);
    vkCmdBindDescriptorSets(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, draw.pipeline->desc.layout->layout, 0, 1, &group.set,
                            0, nullptr);
    std::array<VkBuffer, 8> buffers{};
    const std::array<VkDeviceSize, 8> offsets{};
    for (std::uint32_t i = 0; i < draw.vertex_count; ++i) buffers[i] = draw.vertex[i]->buffer;
    // Skipped for a count of zero, which Vulkan does not allow here; a pipeline without vertex
    // buffers can still draw.
    if (draw.vertex_count) vkCmdBindVertexBuffers(cb, 0, draw.vertex_count, buffers.data(), offsets.data());
    vkCmdBindIndexBuffer(cb, draw.index->buffer, 0, VK_INDEX_TYPE_UINT32);
    if (draw.stencil_reference) vkCmdSetStencilReference(cb, VK_STENCIL_FACE_FRONT_AND_BACK, *draw.stencil_reference);
    vkCmdDrawIndexed(cb, draw.index_count, 1, draw.first_index, 0, 0);
    vkCmdEndRendering(cb);
    vkEndCommandBuffer(cb);
    // A fixed ten for the calls from vkCmdBeginRendering to vkCmdEndRendering, with the optional
    // vertex binding and stencil reference counted in.
    issued += 10;

    // The queue's own writes go first, as in any submission.
    std::array<VkCommandBufferSubmitInfo, 2> infos{};
    std::uint32_t count = 0;
    if (d.writes_open) {
        vkEndCommandBuffer(d.writes_slot.cb);
        infos[count].sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO;
        infos[count++].commandBuffer = d.writes_slot.cb;
        // The slot of the open writes joins this record, so it is given back together with the
        // draw's own. Clearing writes_slot and writes_open then keeps it from being submitted
        // again.
        f.slots.insert(f.slots.begin(), d.writes_slot);
        d.writes_slot = {};
        d.writes_open = false;
    }
    // The staging chunks written, and what the queue's writes touched.
    for (auto& kept : d.writes_keep) {
        kept->last_use.store(index);
        f.keep.push_back(std::move(kept));
    }
    d.writes_keep.clear();
    d.staging_in_batch = false;
    infos[count].sType = VK_STRUCTURE_TYPE_COMMAND_BUFFER_SUBMIT_INFO;
    infos[count++].commandBuffer = cb;
    VkSemaphoreSubmitInfo signal{VK_STRUCTURE_TYPE_SEMAPHORE_SUBMIT_INFO};
    signal.semaphore = d.timeline;
    // When the timeline reaches this value, both command buffers have finished; this stands in for
    // a fence, so none is passed to the submit.
    signal.value = index;
    signal.stageMask = VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT;
    VkSubmitInfo2 submit{VK_STRUCTURE_TYPE_SUBMIT_INFO_2};
    submit.commandBufferInfoCount = count;
    submit.pCommandBufferInfos = infos.data();
    submit.signalSemaphoreInfoCount = 1;
    submit.pSignalSemaphoreInfos = &signal;
    d.issued.fetch_add(issued + 1, std::memory_order_relaxed);
    VkResult r;
    {
        // Vulkan requires access to a queue to be serialised by the caller, so this lock covers
        // just the driver call.
        std::lock_guard driver_queue(d.vk_queue_lock);
        r = d.result_of(DriverCall::QueueSubmit, vkQueueSubmit2(d.queue, 1, &submit, VK_NULL_HANDLE));
    }
    if (r != VK_SUCCESS)
        d.mark_lost(r == VK_ERROR_DEVICE_LOST ? "Device is lost"
                    : r == VK_ERROR_OUT_OF_DEVICE_MEMORY || r == VK_ERROR_OUT_OF_HOST_MEMORY
                        ? "Out of memory"
                        : "the queue refused a submission");
    else d.note_submission(index);
    // The record is appended after a failed submit too, so its command buffers and resources
    // remain held and the list stays in index order.
    d.in_flight.push_back(std::move(f));
    return index;
}

}  // namespace pennon_webgpu
