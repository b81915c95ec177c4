/*
 * Gives each program its process-wide id, folds the sampler fields of a parsed fragment program
 * into one setting per register, and does the rounding for index uploads and texture rows.
 */
#include "render/gpu/stage3d/resources.hpp"

#include <atomic>

namespace pennon_gpu_stage3d {

ShaderPairAgal::ShaderPairAgal() {
    static std::atomic<std::uint64_t> next{1};
    // Relaxed order is enough: the counter only has to hand out distinct numbers and publishes no
    // other memory.
    id = next.fetch_add(1, std::memory_order_relaxed);
}

std::expected<std::array<std::optional<SamplerSetting>, 8>, agal_ir::AgalError> sampler_settings(
    const agal_ir::AgalProgram& fragment) {
    std::array<std::optional<SamplerSetting>, 8> out;
    for (std::size_t i = 0; i < fragment.tokens.size(); ++i) {
        const auto* s = std::get_if<agal_ir::SamplerField>(&fragment.tokens[i].source2);
        if (!s || fragment.tokens[i].opcode != agal_ir::Opcode::Tex) continue;
        agal_ir::AgalError e;
        e.shader_type = agal_ir::ShaderType::Fragment;
        e.token = i + 1;
        // This must come before the register indexes `out`, which has eight entries.
        if (s->reg_num >= 8) {
            e.kind = agal_ir::AgalError::Kind::InvalidSamplerField;
            e.value = s->reg_num;
            return std::unexpected(e);
        }
        SamplerSetting setting{s->mipmap, s->wrapping, s->filter};
        auto& slot = out[s->reg_num];
        if (!slot) {
            // A repeat with equal settings falls through both branches, so one register may be
            // sampled many times.
            slot = setting;
        } else if (*slot != setting) {
            e.kind = agal_ir::AgalError::Kind::SamplerConfigMismatch;
            return std::unexpected(e);
        }
    }
    return out;
}

std::pair<std::uint64_t, std::uint64_t> index_upload_window(std::uint64_t offset, std::uint64_t count) {
    // The second value is the end, not a length.
    return {offset / 4 * 4, (offset + count + 3) / 4 * 4};
}

SourceRows source_rows(std::uint32_t width, std::uint32_t height, std::uint32_t texel_bytes) {
    SourceRows r;
    r.row_bytes = width * texel_bytes;
    r.rows = height;
    r.pitch = (r.row_bytes + 255) / 256 * 256;
    return r;
}

}  // namespace pennon_gpu_stage3d
