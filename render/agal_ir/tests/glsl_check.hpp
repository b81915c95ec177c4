#pragma once
// Compiles a translated shader with glslangValidator and checks the SPIR-V
// with spirv-val, as the renderer will take it.
#include "render/agal_ir/build_module.hpp"

#include <gtest/gtest.h>

#include <unistd.h>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace agal_test {

// The SPIR-V words, or empty with the tools' complaint added to `log`.
inline std::vector<std::uint32_t> compile_glsl(const agal_ir::AgalModule& module, const std::string& name,
                                               std::string& log) {
    std::string dir = ::testing::TempDir();
    std::string stage = module.stage == agal_ir::ShaderType::Vertex ? "vert" : "frag";
    // Unique per process and call: tests run side by side.
    static int counter = 0;
    std::string src = dir + "/agal_" + name + "_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) + "." +
                      stage,
                spv = src + ".spv", out = src + ".log";
    std::ofstream(src) << module.glsl;
    std::string cmd = std::string(GLSLANG_VALIDATOR) + " -V --target-env vulkan1.3 -S " + stage + " -o " + spv + " " +
                      src + " > " + out + " 2>&1 && " + SPIRV_VAL + " --target-env vulkan1.3 " + spv + " >> " + out +
                      " 2>&1";
    if (std::system(cmd.c_str()) != 0) {
        std::ifstream in(out);
        log = std::string(std::istreambuf_iterator<char>(in), {}) + "\n" + module.glsl;
        return {};
    }
    std::ifstream in(spv, std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    in.close();
    std::remove(src.c_str());
    std::remove(spv.c_str());
    std::remove(out.c_str());
    std::vector<std::uint32_t> words(bytes.size() / 4);
    std::memcpy(words.data(), bytes.data(), words.size() * 4);
    return words;
}

}  // namespace agal_test
