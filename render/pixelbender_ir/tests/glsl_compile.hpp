#pragma once
// Compiles GLSL with glslangValidator and checks the SPIR-V with spirv-val,
// as the renderer takes its modules.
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

namespace pbj_test {

// The SPIR-V words, or empty with the tools' complaint in `log`.
inline std::vector<std::uint32_t> compile_glsl(const std::string& glsl, const char* stage, std::string& log) {
    // Unique per process and call: tests run side by side.
    static int counter = 0;
    std::string src = ::testing::TempDir() + "/pbj_" + std::to_string(::getpid()) + "_" + std::to_string(counter++) +
                      "." + stage,
                spv = src + ".spv", out = src + ".log";
    std::ofstream(src) << glsl;
    std::string cmd = std::string(GLSLANG_VALIDATOR) + " -V --target-env vulkan1.3 -S " + stage + " -o " + spv + " " +
                      src + " > " + out + " 2>&1 && " + SPIRV_VAL + " --target-env vulkan1.3 " + spv + " >> " + out +
                      " 2>&1";
    std::vector<std::uint32_t> words;
    if (std::system(cmd.c_str()) != 0) {
        std::ifstream in(out);
        log = std::string(std::istreambuf_iterator<char>(in), {}) + "\n" + glsl;
    } else {
        std::ifstream in(spv, std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        words.resize(bytes.size() / 4);
        std::memcpy(words.data(), bytes.data(), words.size() * 4);
    }
    std::remove(src.c_str());
    std::remove(spv.c_str());
    std::remove(out.c_str());
    return words;
}

}  // namespace pbj_test
