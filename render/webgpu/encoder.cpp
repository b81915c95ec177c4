// Command encoders and render passes: every command is checked as it is
// recorded; a pass is kept as a list and given to the driver at its end, behind
// the barriers that its resources' uses need.
#include "render/webgpu/rendering_attachments.hpp"
#include "render/webgpu/vk_internal.hpp"

#include <algorithm>

namespace pennon_webgpu {

namespace {}  // namespace

// The size of one attribute in bytes, as components times their width: Float32x3 is 3 * 4 = 12 and
// Float16x2 is 2 * 2 = 4. A format added to the enum needs a case here, or it falls through to the
// 4 at the end.
std::uint64_t vertex_format_size(VertexFormat format) {
    switch (format) {
        case VertexFormat::Float32x2: return 8;
        case VertexFormat::Float32x3: return 12;
        case VertexFormat::Float32x4: return 16;
        case VertexFormat::Unorm8x4:
        case VertexFormat::Float16x2:
        case VertexFormat::Float32:
        case VertexFormat::Uint32: return 4;
    }
    return 4;
}

namespace {

// Turns a binding's visibility bits into pipeline stages by or-ing in one stage per set bit, so a
// binding seen by vertex and fragment shaders gets both. set_bind_group puts the result into the
// uses it gathers; with no known bit set the mask is empty.
VkPipelineStageFlags2 shader_stages(std::uint32_t visibility) {
    VkPipelineStageFlags2 stages = 0;
    if (visibility & StageVertex) stages |= VK_PIPELINE_STAGE_2_VERTEX_SHADER_BIT;
    if (visibility & StageFragment) stages |= VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT;
    if (visibility & StageCompute) stages |= VK_PIPELINE_STAGE_2_COMPUTE_SHADER_BIT;
    return stages;
}

// The fields are stages, access, image layout and whether the use writes. Buffers have no layout,
// so theirs is UNDEFINED; the two image uses name the layouts that the copy commands below also
// pass to the driver, and the two places must agree.
const Use kCopyRead{VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_READ_BIT, VK_IMAGE_LAYOUT_UNDEFINED, false};
const Use kCopyWrite{VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT, VK_IMAGE_LAYOUT_UNDEFINED, true};
const Use kImageCopyRead{VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_READ_BIT,
                         VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, false};
const Use kImageCopyWrite{VK_PIPELINE_STAGE_2_COPY_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT,
                          VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, true};

}  // namespace

// The first message is kept and later ones are dropped. The recording methods return nothing, so a
// failure stays here until finish() raises it on the device and marks the command buffer invalid.
void EncoderImpl::fail(std::string message) {
    if (!error) error = std::move(message);
}

// Brings a resource into the state that the next command needs. The state it will have when the
// encoder's work is submitted is not known here, so the first use is only stored in its entry;
// later uses are compared with the entry's current state and queue their barriers until
// flush_barriers().
void EncoderImpl::use(Tracked& resource, const std::shared_ptr<const void>& keeper, const Use& u) {
    // The index maps a resource's address to its place in `tracked`. The place is taken as
    // tracked.size() before the entry exists, so the new entry has to be appended in this same
    // branch, with nothing else appended between.
    auto [it, inserted] = index.try_emplace(&resource, tracked.size());
    if (inserted) {
        TrackEntry entry;
        entry.first = u;
        // A first use that reads stays open for further reads to join it; a first write is closed
        // from the start.
        entry.first_open = !u.write;
        Barriers unused;  // the submission places the barrier to the first use
        // Called for its effect on entry.current, which must describe the state after this first
        // use so that the next one is compared with it.
        transition(resource, entry.current, u, unused);
        tracked.emplace_back(&resource, entry);
        keep.push_back(keeper);
        return;
    }
    TrackEntry& entry = tracked[it->second].second;
    // Reads that follow an opening read in the same layout widen the stored first use instead of
    // getting a barrier. A buffer read by a copy and then as indices ends with both stages in
    // entry.first, so one barrier at submission serves both. The current read masks grow as well,
    // so that a later write can take both readers into account.
    if (entry.first_open && !u.write && (!resource.is_image || u.layout == entry.first.layout)) {
        entry.first.stages |= u.stages;
        entry.first.access |= u.access;
        entry.current.read_stages |= u.stages;
        entry.current.read_access |= u.access;
        return;
    }
    // A write or a change of layout closes the first use for good: a read that comes after it must
    // not be folded into the barrier ahead of it.
    entry.first_open = false;
    transition(resource, entry.current, u, barriers);
}

// Callers name a command's resources with use() and call this just before recording the command,
// so several transitions go out in one barrier command. When nothing is pending, nothing is
// recorded or counted.
void EncoderImpl::flush_barriers() {
    if (barriers.empty()) return;
    record_barriers(slot.cb, barriers);
    ++issued;
}

// Gathers the uses of a whole pass, as its barriers are placed once, ahead of it, and one state
// must serve all its draws. Reads in the same layout are merged. A write beside another use fails,
// even beside a second write: one texture given as two colour attachments is refused, also when
// the layers differ.
void EncoderImpl::pass_use(Tracked& resource, const std::shared_ptr<const void>& keeper, const Use& u) {
    for (auto& [r, existing] : pass_uses) {
        if (r != &resource) continue;
        if (existing.write || u.write || existing.layout != u.layout) {
            fail("A resource is used in a pass both as written and in another way");
            return;
        }
        existing.stages |= u.stages;
        existing.access |= u.access;
        return;
    }
    pass_uses.emplace_back(&resource, u);
    // end_pass() hands these uses to use() with a null keeper, so the resource must be kept alive
    // from here. One that is already in the index was kept when it was first tracked.
    if (index.find(&resource) == index.end()) keep.push_back(keeper);
}

// The checks shared by timestamps of encoders and of passes. Null and invalid sets are turned away
// first because the later tests read the set; with a count of 8 the indices 0 to 7 pass. Both
// write_timestamp methods record nothing on false.
bool EncoderImpl::timestamp_ok(const QuerySet& set, std::uint32_t index) {
    if (!set || !set->valid) {
        fail("The query set is invalid");
        return false;
    }
    if (index >= set->desc.count) {
        fail("The query index is past the query set");
        return false;
    }
    if (set->device != device) {
        fail("The query set belongs to another device");
        return false;
    }
    // Within a pass, pass_seen saves keeping the same set twice. It is cleared when a pass begins
    // and not when one ends, so outside passes it may hold old entries and the set is kept
    // regardless.
    if (pass_seen.insert(set.get()).second || !in_pass) keep.push_back(set);
    return true;
}

// Vulkan needs a query reset before it is written, and the reset must be recorded outside a render
// pass. The query is marked as written at the same time, so a caller must go on to record its
// timestamp: resolve_query_set() waits for the results of marked queries.
void EncoderImpl::reset_and_mark(QuerySetImpl* set, std::uint32_t index) {
    auto it = std::find_if(written.begin(), written.end(), [&](const auto& w) { return w.first == set; });
    if (it == written.end()) it = written.insert(written.end(), {set, std::vector<bool>(set->desc.count, false)});
    it->second[index] = true;
    vkCmdResetQueryPool(slot.cb, set->pool, index, 1);
    ++issued;
}

// finish() empties the slot, so the part below that returns it is for an encoder dropped without
// finish(): its command buffer is ended and the slot goes back to the device. The pass lists are
// handed on in both cases.
EncoderImpl::~EncoderImpl() {
    // The lists are emptied but keep their memory for a later encoder; without capacity there is
    // nothing worth handing on. The device holds at most four pairs, and further ones are freed
    // with their encoder. The spare lists belong to the device and not to one encoder, hence the
    // lock.
    if (commands.capacity() > 0) {
        commands.clear();
        dynamic_offsets.clear();
        std::lock_guard guard(device->slot_lock);
        if (device->spare_lists.size() < 4)
            device->spare_lists.emplace_back(std::move(commands), std::move(dynamic_offsets));
    }
    if (slot.pool) {
        vkEndCommandBuffer(slot.cb);
        device->give_slot(slot);
    }
}

// A slot is returned here if its commands were not submitted or are invalid. After a valid
// submission the GPU may still be executing them when this object goes, so the slot is not given
// back from here.
CommandBufferImpl::~CommandBufferImpl() {
    if (slot.pool) {
        if (!submitted || !valid) device->give_slot(slot);
    }
}

CommandEncoder::CommandEncoder() = default;
CommandEncoder::CommandEncoder(std::unique_ptr<EncoderImpl> impl) : impl_(std::move(impl)) {}
CommandEncoder::CommandEncoder(CommandEncoder&&) noexcept = default;
CommandEncoder& CommandEncoder::operator=(CommandEncoder&&) noexcept = default;
// Defaulted in this file, where EncoderImpl is a complete type, as a unique_ptr needs to delete
// it.
CommandEncoder::~CommandEncoder() = default;

// Takes a slot from the device, begins its command buffer and borrows spare pass lists. If no slot
// can be had, the caller still receives an encoder, with the error stored in it rather than
// returned.
CommandEncoder Device::create_command_encoder(std::string_view) const {
    auto encoder = std::make_unique<EncoderImpl>();
    encoder->device = impl_;
    encoder->slot = impl_->take_slot();
    if (!encoder->slot.pool) {
        encoder->fail("No command buffer could be made");
        return CommandEncoder(std::move(encoder));
    }
    VkCommandBufferBeginInfo begin{VK_STRUCTURE_TYPE_COMMAND_BUFFER_BEGIN_INFO};
    // A recording is made for one submission; the slot is begun anew for the next encoder that
    // takes it.
    begin.flags = VK_COMMAND_BUFFER_USAGE_ONE_TIME_SUBMIT_BIT;
    vkBeginCommandBuffer(encoder->slot.cb, &begin);
    {
        // Pass lists of earlier encoders, so a steady frame records without growing them again.
        std::lock_guard guard(impl_->slot_lock);
        // The pair is moved out and its place popped under the lock, so two encoders cannot end up
        // with the same lists. The lists are already empty, since ~EncoderImpl clears them before
        // handing them on.
        if (!impl_->spare_lists.empty()) {
            encoder->commands = std::move(impl_->spare_lists.back().first);
            encoder->dynamic_offsets = std::move(impl_->spare_lists.back().second);
            impl_->spare_lists.pop_back();
        }
    }
    return CommandEncoder(std::move(encoder));
}

// Checks the descriptor and gathers the attachments' uses. No command is recorded yet: the
// descriptor is copied into e.pass, and end_pass() builds the driver's structures from it. After a
// failure a RenderPass is still returned and in_pass stays set, so the caller's end() is matched
// with a begin as usual.
RenderPass CommandEncoder::begin_render_pass(const RenderPassDescriptor& descriptor) {
    EncoderImpl& e = *impl_;
    if (e.in_pass) e.fail("A pass was begun inside another");
    e.in_pass = true;
    e.pass = descriptor;
    // Nothing carries over from an earlier pass: pipeline, groups and buffers have to be set
    // again, and the draw checks look at this state.
    e.commands.clear();
    e.dynamic_offsets.clear();
    e.pass_uses.clear();
    e.pass_seen.clear();
    e.pipeline = nullptr;
    std::fill(std::begin(e.groups), std::end(e.groups), nullptr);
    std::fill(std::begin(e.vertex), std::end(e.vertex), nullptr);
    e.index_buffer = nullptr;
    const auto& attachments = descriptor.color_attachments;
    if (attachments.empty() || attachments.size() > e.device->limits.max_color_attachments) {
        e.fail("A render pass needs one to maxColorAttachments colour attachments");
        return RenderPass(&e);
    }
    // Both indices are optional. Two absent ones would also compare equal, so that case is tested
    // first and gets its own message; in the branch after it, equality means the same query named
    // twice, such as 3 and 3. timestamp_ok() also keeps the query set alive.
    if (const auto& t = descriptor.timestamp_writes) {
        if (!(e.device->features & FeatureTimestampQuery)) e.fail("Pass timestamps need TIMESTAMP_QUERY");
        else if (!t->beginning_of_pass_write_index && !t->end_of_pass_write_index)
            e.fail("Pass timestamp writes name no query");
        else if (t->beginning_of_pass_write_index == t->end_of_pass_write_index)
            e.fail("A pass writes its beginning and end into one query");
        else
            for (auto index : {t->beginning_of_pass_write_index, t->end_of_pass_write_index})
                if (index) e.timestamp_ok(t->query_set, *index);
    }
    // The first colour attachment sets the size. The other attachments are compared with it here,
    // and scissor and viewport rectangles later.
    e.pass_size = {};
    // One layer of each attachment is drawn: sizes compare by width and height.
    auto flat = [](Extent3d s) { return Extent3d{s.width, s.height, 1}; };
    for (std::size_t i = 0; i < attachments.size(); ++i) {
        const auto& a = attachments[i];
        // Returns at once, unlike most checks below, because what follows reads the view. The
        // layer counts within size.depth: a texture of depth 6 takes layers 0 to 5.
        if (!a.view || !a.view->valid || !(a.view->desc.usage & TextureRenderAttachment) ||
            is_depth(a.view->desc.format) || a.layer >= a.view->desc.size.depth) {
            e.fail("A colour attachment is invalid or not made for drawing into");
            return RenderPass(&e);
        }
        if ((a.view->desc.usage & TextureTransientAttachment) && (a.load == LoadOp::Load || a.store))
            e.fail("A transient attachment is cleared at its pass and not stored");
        if (i == 0) e.pass_size = flat(a.view->desc.size);
        else if (!(flat(a.view->desc.size) == e.pass_size)) e.fail("The colour attachments differ in size");
        if (a.resolve_target) {
            // Resolving goes from a multisampled attachment to a single-sampled target of the same
            // format, width and height. The driver does it as part of the rendering, so the target
            // is tracked as a colour attachment write and needs no resolve command of its own.
            const auto& r = a.resolve_target;
            if (!r->valid || a.view->desc.sample_count == 1 || r->desc.sample_count != 1 ||
                !(flat(r->desc.size) == e.pass_size) || a.resolve_layer >= r->desc.size.depth ||
                r->desc.format != a.view->desc.format || !(r->desc.usage & TextureRenderAttachment))
                e.fail("A resolve target does not match its attachment");
            else
                e.pass_use(*r, r,
                           Use{VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT, VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT,
                               VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, true});
        }
        // Loading reads what the attachment held before, so that pass must also see earlier
        // writes; a cleared attachment has nothing to read.
        VkAccessFlags2 access = VK_ACCESS_2_COLOR_ATTACHMENT_WRITE_BIT;
        if (a.load == LoadOp::Load) access |= VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT;
        if (descriptor.fetch) {
            // Written and read at each fragment: the general layout serves both.
            if (!(e.device->features & FeatureFramebufferFetch)) e.fail("Fetch passes need FRAMEBUFFER_FETCH");
            else if (attachments.size() != 1 || !(a.view->desc.usage & TextureInputAttachment))
                e.fail("A fetch pass has one colour attachment, made for input");
            else if ((a.view->desc.sample_count > 1) != (a.resolve_target != nullptr))
                e.fail("A multisampled fetch pass resolves its attachment");
            // The fragment shader reads what the colour output writes, so one use names both
            // stages and both kinds of access. It is tracked as a write, and set_bind_group()
            // relies on it when the same view is bound as an input attachment.
            e.pass_use(*a.view, a.view,
                       Use{VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT | VK_PIPELINE_STAGE_2_FRAGMENT_SHADER_BIT,
                           access | VK_ACCESS_2_COLOR_ATTACHMENT_READ_BIT | VK_ACCESS_2_INPUT_ATTACHMENT_READ_BIT,
                           VK_IMAGE_LAYOUT_GENERAL, true});
            // Skips the plain attachment use below: a second use of the same view beside this
            // write would be refused by pass_use().
            continue;
        }
        e.pass_use(*a.view, a.view,
                   Use{VK_PIPELINE_STAGE_2_COLOR_ATTACHMENT_OUTPUT_BIT, access,
                       VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL, true});
    }
    if (const auto& ds = descriptor.depth_stencil) {
        const auto& v = ds->view;
        // Size and sample count must equal those of the colour attachments. Reading
        // attachments[0].view is possible here because the loop above has returned on a missing
        // view.
        if (!v || !v->valid || !is_depth(v->desc.format) || !(v->desc.usage & TextureRenderAttachment) ||
            !(flat(v->desc.size) == e.pass_size) || v->desc.sample_count != attachments[0].view->desc.sample_count) {
            e.fail("The stencil attachment is invalid or does not match the colour attachments");
            return RenderPass(&e);
        }
        VkAccessFlags2 access = VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_WRITE_BIT;
        // One loaded aspect is enough to need the read, since depth and stencil share one image
        // and one use.
        if (ds->stencil_load == LoadOp::Load || ds->depth_load == LoadOp::Load)
            access |= VK_ACCESS_2_DEPTH_STENCIL_ATTACHMENT_READ_BIT;
        // Depth and stencil tests can run before or after the fragment shader, so the use covers
        // both test stages.
        e.pass_use(*v, v,
                   Use{VK_PIPELINE_STAGE_2_EARLY_FRAGMENT_TESTS_BIT | VK_PIPELINE_STAGE_2_LATE_FRAGMENT_TESTS_BIT,
                       access, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL, true});
    }
    return RenderPass(&e);
}

// Notes the pipeline for the draw checks and queues it for end_pass(). Format, sample count and
// the presence of a depth-stencil attachment must agree with the pass; a pipeline with stencil
// state in a pass without the attachment fails, and so does the reverse.
void RenderPass::set_pipeline(const RenderPipeline& pipeline) {
    EncoderImpl& e = *encoder_;
    if (!pipeline || !pipeline->valid) return e.fail("The pipeline is invalid");
    if (e.pass.color_attachments.empty() ||
        pipeline->desc.color_format != e.pass.color_attachments[0].view->desc.format ||
        pipeline->desc.sample_count != e.pass.color_attachments[0].view->desc.sample_count ||
        pipeline->desc.stencil.has_value() != e.pass.depth_stencil.has_value())
        return e.fail("The pipeline's target does not match the pass");
    // The rule goes one way: a pipeline that does not read its attachment may draw in a fetch
    // pass, where end_pass() takes a variant of it from pipeline_for_fetch_pass().
    if (pipeline->desc.fetch && !e.pass.fetch) return e.fail("A pipeline reading its attachment draws in fetch passes");
    // The insert succeeds once per pass, so switching back and forth between two pipelines keeps
    // one reference to each.
    if (e.pass_seen.insert(pipeline.get()).second) e.keep.push_back(pipeline);
    e.pipeline = pipeline.get();
    PassCommand c{PassCommand::Pipeline};
    c.object = pipeline.get();
    e.commands.push_back(c);
}

// Validates a group with its dynamic offsets, gathers the uses of its resources and queues the
// binding. It may be called before set_pipeline(), because end_pass() binds the descriptor sets
// only when a draw needs them.
void RenderPass::set_bind_group(std::uint32_t slot, const BindGroup& group, std::span<const std::uint32_t> offsets) {
    EncoderImpl& e = *encoder_;
    // The fixed 8 matches the `bound` array in end_pass(), which is indexed by this slot, so a
    // larger device limit cannot lead past it.
    if (slot >= e.device->limits.max_bind_groups || slot >= 8) return e.fail("Bind group index out of range");
    if (!group || !group->valid) return e.fail("The bind group is invalid");
    // One offset is expected per entry of dynamic_room, which holds the largest offset allowed
    // there. With an alignment of 256 and a room of 512, the offsets 0, 256 and 512 pass, 300 is
    // misaligned and 768 is too large.
    if (offsets.size() != group->dynamic_room.size()) return e.fail("Wrong number of dynamic offsets");
    std::uint32_t alignment = e.device->limits.min_uniform_buffer_offset_alignment;
    for (std::size_t i = 0; i < offsets.size(); ++i)
        if (offsets[i] % alignment || offsets[i] > group->dynamic_room[i])
            return e.fail("A dynamic offset is misaligned or past its buffer");
    // Uses are gathered once per group and pass. Binding the group again with other offsets adds a
    // command but no uses, as buffers are tracked whole and not by range.
    if (e.groups[slot] != group.get() && e.pass_seen.insert(group.get()).second) {
        e.keep.push_back(group);
        const auto& layout_entries = group->layout->entries;
        for (std::size_t i = 0; i < group->entries.size(); ++i) {
            const auto& entry = group->entries[i];
            // Entries and layout entries are parallel: index i must mean the same binding in both.
            VkPipelineStageFlags2 stages = shader_stages(layout_entries[i].visibility);
            if (entry.buffer)
                e.pass_use(*entry.buffer, entry.buffer,
                           Use{stages, VK_ACCESS_2_UNIFORM_READ_BIT, VK_IMAGE_LAYOUT_UNDEFINED, false});
            // No use is added for it: a sampled read in its own layout would clash with the
            // attachment's write in the general layout, and pass_use() would fail.
            if (layout_entries[i].type == BindingType::InputAttachment) {
                // The pass's own attachment, already used as one.
                if (!e.pass.fetch || entry.texture != e.pass.color_attachments[0].view)
                    return e.fail("An input attachment is the colour attachment of the fetch pass it is bound in");
                continue;
            }
            if (entry.texture)
                e.pass_use(
                    *entry.texture, entry.texture,
                    Use{stages, VK_ACCESS_2_SHADER_SAMPLED_READ_BIT, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL, false});
        }
    }
    e.groups[slot] = group.get();
    PassCommand c{PassCommand::Group};
    c.a = slot;
    c.object = group.get();
    // The offsets of all groups share one list, and the command stores a position in it rather
    // than a pointer, since the list may move as it grows.
    c.dyn_start = static_cast<std::uint32_t>(e.dynamic_offsets.size());
    c.dyn_count = static_cast<std::uint32_t>(offsets.size());
    e.dynamic_offsets.insert(e.dynamic_offsets.end(), offsets.begin(), offsets.end());
    e.commands.push_back(c);
}

// Checks the range, remembers buffer and size for draw_state_ok(), and queues the binding. The
// size is not given to the driver; it serves the draw checks.
void RenderPass::set_vertex_buffer(std::uint32_t slot, const Buffer& buffer, std::uint64_t offset, std::uint64_t size) {
    EncoderImpl& e = *encoder_;
    if (slot >= e.device->limits.max_vertex_buffers || slot >= 16) return e.fail("Vertex buffer slot out of range");
    if (!buffer || !buffer->valid || buffer->destroyed || !(buffer->desc.usage & BufferVertex))
        return e.fail("The vertex buffer is invalid or not made for vertices");
    if (offset % 4 || offset > buffer->desc.size)
        return e.fail("The vertex buffer offset is misaligned or past the buffer");
    // Zero means the rest of the buffer: at offset 256 of 1024 bytes the size becomes 768. The
    // offset was checked against the buffer's size above, so this subtraction and the one below
    // cannot wrap.
    if (size == 0) size = buffer->desc.size - offset;
    if (size > buffer->desc.size - offset) return e.fail("The vertex buffer range is past the buffer");
    if (e.pass_seen.insert(buffer.get()).second)
        e.pass_use(*buffer, buffer,
                   Use{VK_PIPELINE_STAGE_2_VERTEX_ATTRIBUTE_INPUT_BIT, VK_ACCESS_2_VERTEX_ATTRIBUTE_READ_BIT,
                       VK_IMAGE_LAYOUT_UNDEFINED, false});
    e.vertex[slot] = buffer.get();
    e.vertex_size[slot] = size;
    PassCommand c{PassCommand::Vertex};
    c.a = slot;
    c.object = buffer.get();
    c.offset = offset;
    e.commands.push_back(c);
}

// Indices are 32-bit, and end_pass() binds them as VK_INDEX_TYPE_UINT32, hence offsets in
// multiples of 4. As with vertex buffers, a size of zero takes the rest of the buffer, and the
// size is kept for the check in draw_indexed().
void RenderPass::set_index_buffer(const Buffer& buffer, std::uint64_t offset, std::uint64_t size) {
    EncoderImpl& e = *encoder_;
    if (!buffer || !buffer->valid || buffer->destroyed || !(buffer->desc.usage & BufferIndex))
        return e.fail("The index buffer is invalid or not made for indices");
    if (offset % 4 || offset > buffer->desc.size)
        return e.fail("The index buffer offset is misaligned or past the buffer");
    if (size == 0) size = buffer->desc.size - offset;
    if (size > buffer->desc.size - offset) return e.fail("The index buffer range is past the buffer");
    if (e.pass_seen.insert(buffer.get()).second)
        e.pass_use(
            *buffer, buffer,
            Use{VK_PIPELINE_STAGE_2_INDEX_INPUT_BIT, VK_ACCESS_2_INDEX_READ_BIT, VK_IMAGE_LAYOUT_UNDEFINED, false});
    e.index_buffer = buffer.get();
    e.index_size = size;
    PassCommand c{PassCommand::Index};
    c.object = buffer.get();
    c.offset = offset;
    e.commands.push_back(c);
}

// An empty rectangle is allowed, and so draws nothing. The position is tested before it is
// subtracted, so the unsigned difference cannot wrap: in a pass 800 wide, x = 700 takes a width of
// 100 but not 101, and x = 801 fails at the first test.
void RenderPass::set_scissor_rect(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
    EncoderImpl& e = *encoder_;
    if (x > e.pass_size.width || width > e.pass_size.width - x || y > e.pass_size.height ||
        height > e.pass_size.height - y)
        return e.fail("The scissor rectangle is outside the attachments");
    PassCommand c{PassCommand::Scissor};
    c.a = x;
    c.b = y;
    c.c = width;
    c.d = height;
    e.commands.push_back(c);
}

// The rectangle is stored as given, with y counted from the top; end_pass() does the flip. Unlike
// a scissor rectangle it may not be empty.
void RenderPass::set_viewport(std::uint32_t x, std::uint32_t y, std::uint32_t width, std::uint32_t height) {
    EncoderImpl& e = *encoder_;
    if (width == 0 || height == 0 || x > e.pass_size.width || width > e.pass_size.width - x || y > e.pass_size.height ||
        height > e.pass_size.height - y)
        return e.fail("The viewport is empty or outside the attachments");
    PassCommand c{PassCommand::Viewport};
    c.a = x;
    c.b = y;
    c.c = width;
    c.d = height;
    e.commands.push_back(c);
}

// Queued like a draw, so the stamp keeps its place among the draws. Its query is reset by
// end_pass() ahead of the pass, which is why the command cannot go straight to the driver.
void RenderPass::write_timestamp(const QuerySet& query_set, std::uint32_t index) {
    EncoderImpl& e = *encoder_;
    if (!(e.device->features & FeatureTimestampInPasses))
        return e.fail("Timestamps inside passes need TIMESTAMP_QUERY_INSIDE_PASSES");
    if (!e.timestamp_ok(query_set, index)) return;
    PassCommand c{PassCommand::Timestamp};
    c.a = index;
    c.object = query_set.get();
    e.commands.push_back(c);
}

// Takes effect for the draws queued after it, as end_pass() replays the commands in order.
void RenderPass::set_stencil_reference(std::uint32_t reference) {
    EncoderImpl& e = *encoder_;
    PassCommand c{PassCommand::StencilReference};
    c.a = reference;
    e.commands.push_back(c);
}

namespace {
// Checks the state left by the set_ methods against the current pipeline, stopping at the first
// thing missing. A vertex_count of zero leaves the vertex ranges unchecked and tests only that the
// buffers are there.
bool draw_state_ok(EncoderImpl& e, std::uint32_t first_vertex, std::uint32_t vertex_count) {
    if (!e.pipeline) {
        e.fail("Draw without a pipeline");
        return false;
    }
    const auto& groups = e.pipeline->desc.layout->groups;
    // Layouts are compared by identity: a group made from another layout object fails even if its
    // entries are alike. Groups bound past the pipeline's own are ignored.
    for (std::size_t i = 0; i < groups.size(); ++i)
        if (!e.groups[i] || e.groups[i]->layout != groups[i]) {
            e.fail("Draw with bind group " + std::to_string(i) + " missing or of another layout");
            return false;
        }
    const auto& buffers = e.pipeline->desc.buffers;
    for (std::size_t slot = 0; slot < buffers.size(); ++slot) {
        if (!e.vertex[slot]) {
            e.fail("Draw without vertex buffer " + std::to_string(slot));
            return false;
        }
        if (vertex_count == 0 || buffers[slot].array_stride == 0) continue;
        // The last vertex needs vertex_end bytes rather than a full stride. With a stride of 32
        // and a vertex_end of 28, 3 vertices from vertex 2 need (2 + 3 - 1) * 32 + 28 = 156 bytes.
        // The sum is made in 64 bits, so large counts do not wrap before they are multiplied.
        std::uint64_t needed = (std::uint64_t{first_vertex} + vertex_count - 1) * buffers[slot].array_stride +
                               e.pipeline->vertex_end[slot];
        if (needed > e.vertex_size[slot]) {
            e.fail("Draw reads past the end of vertex buffer " + std::to_string(slot));
            return false;
        }
    }
    return true;
}
}  // namespace

void RenderPass::draw(std::uint32_t vertex_count, std::uint32_t instance_count, std::uint32_t first_vertex,
                      std::uint32_t first_instance) {
    EncoderImpl& e = *encoder_;
    if (!draw_state_ok(e, first_vertex, vertex_count)) return;
    // The fields a to d hold the arguments in the order of vkCmdDraw.
    PassCommand c{PassCommand::Draw};
    c.a = vertex_count;
    c.b = instance_count;
    c.c = first_vertex;
    c.d = first_instance;
    e.commands.push_back(c);
}

void RenderPass::draw_indexed(std::uint32_t index_count, std::uint32_t instance_count, std::uint32_t first_index,
                              std::int32_t base_vertex, std::uint32_t first_instance) {
    EncoderImpl& e = *encoder_;
    // The vertices read depend on the index values, which are not known here, so zeros are passed
    // and the vertex ranges are left out of the check.
    if (!draw_state_ok(e, 0, 0)) return;
    if (!e.index_buffer) return e.fail("Indexed draw without an index buffer");
    // Four bytes per index, summed in 64 bits. A range of 1200 bytes holds 300 indices: 6 from
    // index 294 end exactly at 1200, while 7 would need 1204.
    if ((std::uint64_t{first_index} + index_count) * 4 > e.index_size)
        return e.fail("Indexed draw reads past the index buffer");
    PassCommand c{PassCommand::DrawIndexed};
    c.a = index_count;
    c.b = instance_count;
    c.c = first_index;
    // The base vertex may be negative, so it has a signed field of its own.
    c.e = base_vertex;
    c.d = first_instance;
    e.commands.push_back(c);
}

void RenderPass::end() { encoder_->end_pass(); }

// Turns the queued pass into driver commands. The order is fixed: barriers and query resets, the
// beginning timestamp, the rendering with its commands replayed, then the end timestamp.
void EncoderImpl::end_pass() {
    if (!in_pass) return fail("A pass was ended twice");
    in_pass = false;
    // An encoder with an error is refused at finish(), so its pass is not recorded. The lists left
    // over are cleared when another pass begins.
    if (error) return;
    // The merged uses of the pass become tracked uses now, and their barriers are flushed together
    // before the rendering starts.
    for (auto& [resource, u] : pass_uses) use(*resource, nullptr, u);
    flush_barriers();
    VkCommandBuffer cb = slot.cb;
    // Queries are reset outside the pass, ahead of it.
    const auto& stamps = pass.timestamp_writes;
    // Collects the queries that the pass writes, both from queued commands and from the
    // descriptor, so they can be reset together while still outside the rendering.
    std::vector<std::pair<QuerySetImpl*, std::uint32_t>> queries;
    for (const PassCommand& c : commands)
        if (c.kind == PassCommand::Timestamp)
            queries.emplace_back(const_cast<QuerySetImpl*>(static_cast<const QuerySetImpl*>(c.object)), c.a);
    if (stamps)
        for (auto index : {stamps->beginning_of_pass_write_index, stamps->end_of_pass_write_index})
            if (index) queries.emplace_back(stamps->query_set.get(), *index);
    // The resets all stand ahead of the pass, so a query could be written only once after its
    // reset. Pairs of set and index are compared; the same index in two different sets is fine.
    for (std::size_t i = 0; i < queries.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (queries[i] == queries[j]) return fail("A pass writes one query twice");
    for (const auto& [set, index] : queries) reset_and_mark(set, index);
    if (stamps && stamps->beginning_of_pass_write_index) {
        vkCmdWriteTimestamp2(cb, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, stamps->query_set->pool,
                             *stamps->beginning_of_pass_write_index);
        ++issued;
    }
    std::vector<VkRenderingAttachmentInfo> colors;
    for (const auto& a : pass.color_attachments) colors.push_back(colour_attachment_info(a));
    VkRenderingInfo rendering{VK_STRUCTURE_TYPE_RENDERING_INFO};
    rendering.renderArea = {{0, 0}, {pass_size.width, pass_size.height}};
    rendering.layerCount = 1;
    rendering.colorAttachmentCount = static_cast<std::uint32_t>(colors.size());
    rendering.pColorAttachments = colors.data();
    // Declared outside the branch because `rendering` keeps pointers into it until
    // vkCmdBeginRendering is called.
    DepthStencilInfo depth_stencil;
    if (const auto& ds = pass.depth_stencil) {
        depth_stencil = depth_stencil_info(*ds);
        rendering.pDepthAttachment = &depth_stencil.depth;
        rendering.pStencilAttachment = &depth_stencil.stencil;
    }
    if (!pass.fetch) vkCmdBeginRendering(cb, &rendering);
    else if (!begin_fetch_pass(*this, cb)) return fail("The fetch pass could not be made");
    // Clip space y points up, as in WebGPU: the viewport is flipped.
    VkViewport viewport{0,
                        static_cast<float>(pass_size.height),
                        static_cast<float>(pass_size.width),
                        -static_cast<float>(pass_size.height),
                        0,
                        1};
    // In a pass 600 high the viewport starts at y = 600 with a height of -600, so clip y = 1 lands
    // on row 0, the top, and clip y = -1 on row 600. This viewport and the full scissor hold until
    // the pass's own commands replace them.
    vkCmdSetViewport(cb, 0, 1, &viewport);
    VkRect2D scissor = rendering.renderArea;
    vkCmdSetScissor(cb, 0, 1, &scissor);
    issued += 4;

    // Descriptor sets are bound lazily, because binding one needs a pipeline layout and groups may
    // be set before the pipeline. `bound` holds the latest set of each slot, and `dirty` says that
    // the driver has not yet been given it under the current layout.
    VkPipelineLayout layout = VK_NULL_HANDLE;
    std::uint32_t layout_sets = 0;
    struct Bound {
        VkDescriptorSet set = VK_NULL_HANDLE;
        std::uint32_t dyn_start = 0, dyn_count = 0;
        bool dirty = false;
    } bound[8];
    for (const PassCommand& c : commands) {
        switch (c.kind) {
            case PassCommand::Pipeline: {
                auto* p = static_cast<const RenderPipelineImpl*>(c.object);
                VkPipeline bound_pipeline = pass.fetch ? pipeline_for_fetch_pass(*p) : p->pipeline;
                if (!bound_pipeline) return fail("The pipeline could not be made for a fetch pass");
                vkCmdBindPipeline(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, bound_pipeline);
                layout_sets = static_cast<std::uint32_t>(p->desc.layout->groups.size());
                // Sets bound under one layout may not stay valid under another, so a change makes
                // each filled slot due again at the next draw. Pipelines that share a layout skip
                // this and keep their bindings.
                if (layout != p->desc.layout->layout) {
                    layout = p->desc.layout->layout;
                    for (auto& b : bound) b.dirty = b.set != VK_NULL_HANDLE;
                }
                break;
            }
            case PassCommand::Group:
                // Replaces what the slot held, so a group set twice before a draw is bound once.
                // `continue` skips the count of issued commands at the loop's end, as nothing was
                // issued.
                bound[c.a] = {static_cast<const BindGroupImpl*>(c.object)->set, c.dyn_start, c.dyn_count, true};
                continue;
            case PassCommand::Vertex: {
                VkBuffer buffer = static_cast<const BufferImpl*>(c.object)->buffer;
                VkDeviceSize offset = c.offset;
                vkCmdBindVertexBuffers(cb, c.a, 1, &buffer, &offset);
                break;
            }
            case PassCommand::Index:
                vkCmdBindIndexBuffer(cb, static_cast<const BufferImpl*>(c.object)->buffer, c.offset,
                                     VK_INDEX_TYPE_UINT32);
                break;
            case PassCommand::Scissor: {
                VkRect2D rect{{static_cast<std::int32_t>(c.a), static_cast<std::int32_t>(c.b)}, {c.c, c.d}};
                vkCmdSetScissor(cb, 0, 1, &rect);
                break;
            }
            case PassCommand::Viewport: {
                // Flipped as the pass's own: clip space y points up.
                VkViewport v{static_cast<float>(c.a),
                             static_cast<float>(c.b + c.d),
                             static_cast<float>(c.c),
                             -static_cast<float>(c.d),
                             0,
                             1};
                // A rectangle at y = 100 and 200 high becomes y = 300 with a height of -200, so
                // clip y = 1 falls on row 100. set_viewport() has checked that the sum stays
                // within the pass, so it cannot wrap.
                vkCmdSetViewport(cb, 0, 1, &v);
                break;
            }
            case PassCommand::StencilReference:
                vkCmdSetStencilReference(cb, VK_STENCIL_FACE_FRONT_AND_BACK, c.a);
                break;
            // Binds the sets that are due and then draws. The dynamic offsets are read from the
            // shared list by the range stored with the group; a clean slot keeps its earlier
            // binding.
            case PassCommand::Draw:
            case PassCommand::DrawIndexed:
                // Sets past the pipeline's layout wait until a layout has them.
                for (std::uint32_t i = 0; i < layout_sets; ++i) {
                    if (!bound[i].dirty) continue;
                    vkCmdBindDescriptorSets(cb, VK_PIPELINE_BIND_POINT_GRAPHICS, layout, i, 1, &bound[i].set,
                                            bound[i].dyn_count, dynamic_offsets.data() + bound[i].dyn_start);
                    bound[i].dirty = false;
                    ++issued;
                }
                if (c.kind == PassCommand::Draw) vkCmdDraw(cb, c.a, c.b, c.c, c.d);
                else vkCmdDrawIndexed(cb, c.a, c.b, c.c, c.e, c.d);
                break;
            case PassCommand::Timestamp:
                vkCmdWriteTimestamp2(cb, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT,
                                     static_cast<const QuerySetImpl*>(c.object)->pool, c.a);
                break;
        }
        ++issued;
    }
    // A fetch pass runs as a VkRenderPass object instead of dynamic rendering, so it has its own
    // end command.
    if (pass.fetch) {
        vkCmdEndRenderPass(cb);
        end_stale_fetch_pass(*this, cb);
    } else {
        vkCmdEndRendering(cb);
    }
    ++issued;
    // Written after the rendering has ended, so the stamp covers the whole pass, just as the
    // beginning one is written before it starts.
    if (stamps && stamps->end_of_pass_write_index) {
        vkCmdWriteTimestamp2(cb, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, stamps->query_set->pool,
                             *stamps->end_of_pass_write_index);
        ++issued;
    }
    // Clearing keeps the lists' memory for the next pass, or for another encoder through
    // ~EncoderImpl.
    commands.clear();
    pass_uses.clear();
}

namespace {

// Checks one side of a copy. A copy covers mip 0 and a single layer, chosen by origin.z, so
// size.depth must be 1. `usage` is the copy flag that this side needs, and `what` names the side
// in the message. An empty region passes; the callers return on it later.
bool texture_range_ok(EncoderImpl& e, const TexelCopyTexture& t, Extent3d size, std::uint32_t usage, const char* what) {
    // Block-compressed textures are only written by the queue.
    if (!t.texture || !t.texture->valid || !(t.texture->desc.usage & usage) || t.texture->desc.sample_count != 1 ||
        is_depth(t.texture->desc.format) || block_side(t.texture->desc.format) != 1) {
        e.fail(std::string("The copy's ") + what + " texture is invalid or not made for copies");
        return false;
    }
    const auto& s = t.texture->desc.size;
    // Origins are tested before they are subtracted, which keeps the unsigned differences from
    // wrapping: at 256 texels wide, an origin of 200 leaves room for 56 and not for 57.
    if (t.mip_level != 0 || size.depth != 1 || t.origin.z >= s.depth || t.origin.x > s.width ||
        size.width > s.width - t.origin.x || t.origin.y > s.height || size.height > s.height - t.origin.y) {
        e.fail(std::string("The copy's ") + what + " region is out of its texture");
        return false;
    }
    return true;
}

// Checks that the buffer side holds the rows of the region. The caller must have checked the
// texture first, since the format comes from it.
bool buffer_layout_ok(EncoderImpl& e, const TexelCopyBuffer& b, Extent3d size, TextureFormat format,
                      std::uint32_t usage) {
    if (!b.buffer || !b.buffer->valid || b.buffer->destroyed || !(b.buffer->desc.usage & usage)) {
        e.fail("The copy's buffer is invalid or not made for copies");
        return false;
    }
    std::uint64_t row = std::uint64_t{size.width} * bytes_per_texel(format);
    // A missing bytes_per_row means tightly packed rows, which is accepted for a single row only.
    // A given one must be a multiple of 256 and hold the row: 100 texels of 4 bytes make 400, so
    // the smallest pitch is 512.
    std::uint64_t pitch = b.layout.bytes_per_row.value_or(static_cast<std::uint32_t>(row));
    if ((size.height > 1 && !b.layout.bytes_per_row) || (b.layout.bytes_per_row && (pitch % 256 || pitch < row)) ||
        b.layout.offset % bytes_per_texel(format)) {
        e.fail("The copy's rows must be a multiple of 256 bytes long and hold the copy's width");
        return false;
    }
    // The last row needs no padding: 50 rows of 400 bytes at a pitch of 512 take 512 * 49 + 400 =
    // 25488 bytes. Empty copies are left out, because height - 1 would wrap at zero.
    if (size.width && size.height &&
        (b.layout.offset > b.buffer->desc.size ||
         pitch * (size.height - 1) + row > b.buffer->desc.size - b.layout.offset)) {
        e.fail("The copy is out of its buffer");
        return false;
    }
    return true;
}

// Builds the region for copies in both directions, so the buffer comes first whichever side is the
// source. It checks nothing and relies on texture_range_ok() and buffer_layout_ok() having passed.
VkBufferImageCopy image_region(const TexelCopyBuffer& b, const TexelCopyTexture& t, Extent3d size) {
    VkBufferImageCopy region{};
    region.bufferOffset = b.layout.offset;
    // Vulkan counts the row length in texels, so 512 bytes at 4 per texel become 128; zero means
    // tightly packed rows.
    region.bufferRowLength =
        b.layout.bytes_per_row ? *b.layout.bytes_per_row / bytes_per_texel(t.texture->desc.format) : 0;
    // origin.z selects the array layer, which is why the image offset below has a z of 0.
    region.imageSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, t.origin.z, 1};
    region.imageOffset = {static_cast<std::int32_t>(t.origin.x), static_cast<std::int32_t>(t.origin.y), 0};
    region.imageExtent = {size.width, size.height, 1};
    return region;
}

}  // namespace

// The checks come before the tracking, so a refused copy leaves no barriers or uses behind. The
// other copies below follow the same order: check, use both sides, flush, record.
void CommandEncoder::copy_buffer_to_buffer(const Buffer& source, std::uint64_t source_offset, const Buffer& destination,
                                           std::uint64_t destination_offset, std::uint64_t size) {
    EncoderImpl& e = *impl_;
    if (e.in_pass) return e.fail("Copies are not allowed inside a pass");
    if (!source || !source->valid || source->destroyed || !(source->desc.usage & BufferCopySrc) || !destination ||
        !destination->valid || destination->destroyed || !(destination->desc.usage & BufferCopyDst))
        return e.fail("A buffer of the copy is invalid or not made for copies");
    // One command would need the buffer as read and as written at once, while the tracking gives a
    // resource one state at a time.
    if (source == destination) return e.fail("A buffer cannot be copied into itself");
    // Offsets and size are multiples of 4. Each offset is tested against its buffer before the
    // subtraction, so a huge size cannot pass by wrapping round.
    if (source_offset % 4 || destination_offset % 4 || size % 4 || source_offset > source->desc.size ||
        size > source->desc.size - source_offset || destination_offset > destination->desc.size ||
        size > destination->desc.size - destination_offset)
        return e.fail("The buffer copy is misaligned or out of its buffers");
    // Vulkan does not accept an empty region. Returning after the checks means that wrong
    // arguments are reported even when there is nothing to copy.
    if (size == 0) return;
    e.use(*source, source, kCopyRead);
    e.use(*destination, destination, kCopyWrite);
    e.flush_barriers();
    VkBufferCopy region{source_offset, destination_offset, size};
    vkCmdCopyBuffer(e.slot.cb, source->buffer, destination->buffer, 1, &region);
    ++e.issued;
}

void CommandEncoder::copy_buffer_to_texture(const TexelCopyBuffer& source, const TexelCopyTexture& destination,
                                            Extent3d size) {
    EncoderImpl& e = *impl_;
    if (e.in_pass) return e.fail("Copies are not allowed inside a pass");
    if (!texture_range_ok(e, destination, size, TextureCopyDst, "destination")) return;
    // Must follow the texture check, since it reads the format through destination.texture, which
    // may be null before that.
    if (!buffer_layout_ok(e, source, size, destination.texture->desc.format, BufferCopySrc)) return;
    if (size.width == 0 || size.height == 0) return;
    e.use(*source.buffer, source.buffer, kCopyRead);
    e.use(*destination.texture, destination.texture, kImageCopyWrite);
    e.flush_barriers();
    VkBufferImageCopy region = image_region(source, destination, size);
    // The layout given here must be the one that kImageCopyWrite has just brought the image into.
    vkCmdCopyBufferToImage(e.slot.cb, source.buffer->buffer, destination.texture->image,
                           VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    ++e.issued;
}

void CommandEncoder::copy_texture_to_buffer(const TexelCopyTexture& source, const TexelCopyBuffer& destination,
                                            Extent3d size) {
    EncoderImpl& e = *impl_;
    if (e.in_pass) return e.fail("Copies are not allowed inside a pass");
    if (!texture_range_ok(e, source, size, TextureCopySrc, "source")) return;
    if (!buffer_layout_ok(e, destination, size, source.texture->desc.format, BufferCopyDst)) return;
    if (size.width == 0 || size.height == 0) return;
    e.use(*source.texture, source.texture, kImageCopyRead);
    e.use(*destination.buffer, destination.buffer, kCopyWrite);
    e.flush_barriers();
    // image_region() takes the buffer side first, so the arguments are swapped against the
    // direction of the copy.
    VkBufferImageCopy region = image_region(destination, source, size);
    vkCmdCopyImageToBuffer(e.slot.cb, source.texture->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
                           destination.buffer->buffer, 1, &region);
    ++e.issued;
}

void CommandEncoder::copy_texture_to_texture(const TexelCopyTexture& source, const TexelCopyTexture& destination,
                                             Extent3d size) {
    EncoderImpl& e = *impl_;
    if (e.in_pass) return e.fail("Copies are not allowed inside a pass");
    if (!texture_range_ok(e, source, size, TextureCopySrc, "source") ||
        !texture_range_ok(e, destination, size, TextureCopyDst, "destination"))
        return;
    // Refused even for different layers: the tracking holds one layout for a whole texture, and
    // the copy would need it as source and destination together.
    if (source.texture == destination.texture) return e.fail("A texture cannot be copied into itself");
    if (source.texture->desc.format != destination.texture->desc.format)
        return e.fail("The copy's textures differ in format");
    if (size.width == 0 || size.height == 0) return;
    e.use(*source.texture, source.texture, kImageCopyRead);
    e.use(*destination.texture, destination.texture, kImageCopyWrite);
    e.flush_barriers();
    VkImageCopy region{};
    region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, source.origin.z, 1};
    region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, destination.origin.z, 1};
    region.srcOffset = {static_cast<std::int32_t>(source.origin.x), static_cast<std::int32_t>(source.origin.y), 0};
    region.dstOffset = {static_cast<std::int32_t>(destination.origin.x),
                        static_cast<std::int32_t>(destination.origin.y), 0};
    region.extent = {size.width, size.height, 1};
    vkCmdCopyImage(e.slot.cb, source.texture->image, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, destination.texture->image,
                   VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL, 1, &region);
    ++e.issued;
}

// Resolves a region of a multisampled texture outside a pass, where begin_render_pass() resolves
// whole attachments. It works on mip 0 and layer 0 of both textures.
void CommandEncoder::resolve_texture(const TexelCopyTexture& source, const TexelCopyTexture& destination,
                                     Extent3d size) {
    EncoderImpl& e = *impl_;
    if (e.in_pass) return e.fail("Resolves are not allowed inside a pass");
    if (!(e.device->features & FeatureTextureRegionResolve))
        return e.fail("Region resolves need TEXTURE_REGION_RESOLVE");
    const auto& s = source.texture;
    const auto& d = destination.texture;
    if (!s || !s->valid || s->desc.sample_count == 1 || is_depth(s->desc.format))
        return e.fail("The resolve's source is invalid or not multisampled");
    if (!d || !d->valid || d->desc.sample_count != 1 || !(d->desc.usage & TextureCopyDst))
        return e.fail("The resolve's destination is invalid, multisampled or not made for copies into it");
    if (s->desc.format != d->desc.format) return e.fail("The resolve's textures differ in format");
    // Reads the texture without a null test, so it is called after both textures have been
    // checked.
    auto in = [&](const TexelCopyTexture& t) {
        const auto& ts = t.texture->desc.size;
        return t.mip_level == 0 && size.depth == 1 && t.origin.z == 0 && t.origin.x <= ts.width &&
               size.width <= ts.width - t.origin.x && t.origin.y <= ts.height && size.height <= ts.height - t.origin.y;
    };
    if (!in(source) || !in(destination)) return e.fail("The resolve's region is out of its textures");
    if (size.width == 0 || size.height == 0) return;
    // Resolves run in their own pipeline stage, so the copy constants do not fit here, though
    // access and layouts are the same as for copies.
    e.use(*s, s,
          Use{VK_PIPELINE_STAGE_2_RESOLVE_BIT, VK_ACCESS_2_TRANSFER_READ_BIT, VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL,
              false});
    e.use(*d, d,
          Use{VK_PIPELINE_STAGE_2_RESOLVE_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT, VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL,
              true});
    e.flush_barriers();
    VkImageResolve2 region{VK_STRUCTURE_TYPE_IMAGE_RESOLVE_2};
    region.srcSubresource = region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.srcOffset = {static_cast<std::int32_t>(source.origin.x), static_cast<std::int32_t>(source.origin.y), 0};
    region.dstOffset = {static_cast<std::int32_t>(destination.origin.x),
                        static_cast<std::int32_t>(destination.origin.y), 0};
    region.extent = {size.width, size.height, 1};
    VkResolveImageInfo2 info{VK_STRUCTURE_TYPE_RESOLVE_IMAGE_INFO_2};
    info.srcImage = s->image;
    info.srcImageLayout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL;
    info.dstImage = d->image;
    info.dstImageLayout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    info.regionCount = 1;
    info.pRegions = &region;
    vkCmdResolveImage2(e.slot.cb, &info);
    ++e.issued;
}

void CommandEncoder::write_timestamp(const QuerySet& query_set, std::uint32_t index) {
    EncoderImpl& e = *impl_;
    if (e.in_pass) return e.fail("An encoder's timestamp is written outside passes");
    if (!(e.device->features & FeatureTimestampInEncoders))
        return e.fail("Timestamps between commands need TIMESTAMP_QUERY_INSIDE_ENCODERS");
    if (!e.timestamp_ok(query_set, index)) return;
    // The reset can stand directly before the write here because no pass is open; timestamps
    // inside passes have theirs moved ahead by end_pass().
    e.reset_and_mark(query_set.get(), index);
    vkCmdWriteTimestamp2(e.slot.cb, VK_PIPELINE_STAGE_2_ALL_COMMANDS_BIT, query_set->pool, index);
    ++e.issued;
}

// Writes `count` results of 8 bytes each into the buffer. The written marks are this encoder's
// own, so a query it has not written comes out as zero.
void CommandEncoder::resolve_query_set(const QuerySet& query_set, std::uint32_t first, std::uint32_t count,
                                       const Buffer& destination, std::uint64_t destination_offset) {
    EncoderImpl& e = *impl_;
    if (e.in_pass) return e.fail("Queries are resolved outside passes");
    if (!query_set || !query_set->valid) return e.fail("The query set is invalid");
    if (first > query_set->desc.count || count > query_set->desc.count - first)
        return e.fail("The queries resolved are past the query set");
    if (!destination || !destination->valid || destination->destroyed ||
        !(destination->desc.usage & BufferQueryResolve))
        return e.fail("The resolve's buffer is invalid or not made for QUERY_RESOLVE");
    if (destination_offset % 256 || destination_offset > destination->desc.size ||
        std::uint64_t{count} * 8 > destination->desc.size - destination_offset)
        return e.fail("The resolve's offset is not a multiple of 256 or its queries are out of the buffer");
    if (count == 0) return;
    e.keep.push_back(query_set);
    // Two kinds of command write below: query copies in the copy stage and fills in the clear
    // stage. One use names both, and no barrier is needed between them since their ranges do not
    // overlap.
    e.use(*destination, destination,
          Use{VK_PIPELINE_STAGE_2_COPY_BIT | VK_PIPELINE_STAGE_2_CLEAR_BIT, VK_ACCESS_2_TRANSFER_WRITE_BIT,
              VK_IMAGE_LAYOUT_UNDEFINED, true});
    e.flush_barriers();
    // Stays null when the encoder has written nothing in this set; the whole range is then a
    // single run of zeros.
    const std::vector<bool>* marks = nullptr;
    for (const auto& w : e.written)
        if (w.first == query_set.get()) marks = &w.second;
    // Runs of written queries are copied (waiting for them); the others are zeros.
    std::uint32_t at = first;
    const std::uint32_t end = first + count;
    while (at < end) {
        // With first = 2, count = 4 and queries 2, 3 and 5 written, the runs are 2 to 3 copied at
        // offset +0, 4 filled at +16, and 5 copied at +24. Copying an unwritten query with the
        // wait flag could wait without end, which is why such runs are filled instead.
        const bool done = marks && (*marks)[at];
        std::uint32_t run = at;
        while (run < end && (marks && (*marks)[run]) == done) ++run;
        const std::uint64_t offset = destination_offset + std::uint64_t{at - first} * 8;
        if (done)
            vkCmdCopyQueryPoolResults(e.slot.cb, query_set->pool, at, run - at, destination->buffer, offset, 8,
                                      VK_QUERY_RESULT_64_BIT | VK_QUERY_RESULT_WAIT_BIT);
        else vkCmdFillBuffer(e.slot.cb, destination->buffer, offset, std::uint64_t{run - at} * 8, 0);
        ++e.issued;
        at = run;
    }
}

// Nothing is mapped or checked here: the request is queued and finish() moves it into the command
// buffer.
void CommandEncoder::map_buffer_on_submit(const Buffer& buffer, MapMode mode, MapCallback callback) {
    OnSubmit action;
    action.map_buffer = buffer;
    action.map_mode = mode;
    action.map_callback = std::move(callback);
    impl_->on_submit.push_back(std::move(action));
}

// Shares its list with the map requests, so the order in which the caller made them is kept.
void CommandEncoder::on_submitted_work_done(std::function<void()> callback) {
    OnSubmit action;
    action.done = std::move(callback);
    impl_->on_submit.push_back(std::move(action));
}

// Closes the recording and moves it into a command buffer. impl_ is moved out, so the
// CommandEncoder is spent and no other method may be called on it afterwards.
CommandBuffer CommandEncoder::finish() {
    auto encoder = std::move(impl_);
    EncoderImpl& e = *encoder;
    auto out = std::make_shared<CommandBufferImpl>();
    out->device = e.device;
    if (e.in_pass) e.fail("The encoder was finished inside a pass");
    // Buffers read back by the host see the GPU's writes once the submission is done.
    for (auto& [resource, entry] : e.tracked) {
        // The image test must come first, as the cast to BufferImpl holds only for buffers.
        if (resource->is_image || !(static_cast<BufferImpl*>(resource)->desc.usage & BufferMapRead)) continue;
        // Only buffers that were written and not yet made visible to the host need this. The
        // resource is already in the index, so use() appends nothing to `tracked`, which would
        // upset the loop over it.
        if (entry.current.write_stages && !(entry.current.read_stages & VK_PIPELINE_STAGE_2_HOST_BIT))
            e.use(*resource, nullptr,
                  Use{VK_PIPELINE_STAGE_2_HOST_BIT, VK_ACCESS_2_HOST_READ_BIT, VK_IMAGE_LAYOUT_UNDEFINED, false});
    }
    // The host barriers have to be recorded before the command buffer is ended.
    e.flush_barriers();
    if (e.slot.pool) vkEndCommandBuffer(e.slot.cb);
    out->slot = e.slot;
    // The slot now belongs to the command buffer. Without this reset ~EncoderImpl would end the
    // buffer again and give the slot back while it is still in use.
    e.slot = {};
    out->tracked = std::move(e.tracked);
    out->keep = std::move(e.keep);
    out->on_submit = std::move(e.on_submit);
    e.device->issued.fetch_add(e.issued, std::memory_order_relaxed);
    // A failed encoder still yields a command buffer, marked invalid, and its slot returns to the
    // device through ~CommandBufferImpl.
    if (e.error) {
        out->valid = false;
        e.device->raise(ErrorKind::Validation, *e.error);
    }
    return CommandBuffer(out);
}

}  // namespace pennon_webgpu
