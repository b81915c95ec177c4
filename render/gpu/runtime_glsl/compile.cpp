/*
 * Takes GLSL text through parsing, linking, SPIR-V generation and validation, and stops with an
 * error value at the first step that fails. The error text starts with the name of the failed
 * step.
 */
#include "render/gpu/runtime_glsl/compile.hpp"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <spirv-tools/libspirv.hpp>

#include <mutex>

namespace pennon_runtime_glsl {

std::expected<std::vector<std::uint32_t>, CompileError> compile_glsl(std::string_view text, Stage stage) {
    static std::once_flag once;
    // glslang needs its process-wide setup before the first shader. The once flag lets several
    // threads make the first call together.
    std::call_once(once, [] { glslang::InitializeProcess(); });
    const EShLanguage language = stage == Stage::Vertex ? EShLangVertex : EShLangFragment;
    glslang::TShader shader(language);
    // The view need not end in a null, so the length goes along. The shader keeps these pointers,
    // and both locals must live until parsing is done.
    const char* source = text.data();
    const int length = static_cast<int>(text.size());
    shader.setStringsWithLengths(&source, &length, 1);
    shader.setEnvInput(glslang::EShSourceGlsl, language, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_3);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_6);
    const auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgVulkanRules);
    // 450 applies when the text has no version line of its own.
    if (!shader.parse(GetDefaultResources(), 450, false, messages))
        return std::unexpected(CompileError{std::string("GLSL compile failed: ") + shader.getInfoLog()});
    // Declared after the shader it refers to, so it is destroyed first.
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(messages))
        return std::unexpected(CompileError{std::string("GLSL link failed: ") + program.getInfoLog()});
    std::vector<std::uint32_t> words;
    glslang::SpvOptions options;
    // The generator's own check is off because the validator runs below, for the same Vulkan
    // version as the target set above.
    options.validate = false;
    glslang::GlslangToSpv(*program.getIntermediate(language), words, &options);

    spvtools::SpirvTools tools(SPV_ENV_VULKAN_1_3);
    std::string complaint;
    tools.SetMessageConsumer([&](spv_message_level_t, const char*, const spv_position_t&, const char* message) {
        // Keeps the first message only.
        if (complaint.empty()) complaint = message;
    });
    if (!tools.Validate(words)) return std::unexpected(CompileError{"SPIR-V validation failed: " + complaint});
    return words;
}

}  // namespace pennon_runtime_glsl
