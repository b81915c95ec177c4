/*
 * Checks how decide_memory_hints turns an adapter's description and a few environment variables
 * into allocation hints and the text lines that explain them. Each test describes an adapter,
 * passes an environment built from a map, and compares both the hints and the lines. The first two
 * tests loop over tables of cases; the last follows one Intel device through DX12 and Vulkan, with
 * an AMD adapter between them.
 */
#include "render/gpu/device/memory_hints.hpp"
#include "render/gpu/tests/gpu_test_support.hpp"

namespace pennon_render_gpu::memory_hints_test {
namespace {

using namespace pennon_webgpu;
using testing::adapter;
using testing::fake_env;
constexpr std::uint64_t MiB = 1 << 20;

// The variable holds one number or a minimum-maximum pair, in MiB. A value that doesn't parse
// leaves both sizes at 16 MiB and adds no line, just as when the variable is unset.
TEST(MemoryHints, BlockSizes) {
    struct Case {
        // nullopt keeps the variable out of the map altogether.
        std::optional<std::string> value;
        // These are bytes, while the expected text gives the numbers in MB as they were written.
        std::uint64_t min, max;
        const char* line;  // nullptr: no line
    };
    // " 64 - 8 " shows that blanks are skipped and that a maximum below the minimum is raised to
    // it: both sizes become 64 MiB, though the line still says 8. In "8-x" one bad half discards
    // the good one too. The twenty nines exceed 2^64 - 1, so they count as unreadable, while 2^64
    // - 1 itself parses and saturates only when turned into bytes.
    const Case cases[] = {
        {std::nullopt, 16 * MiB, 16 * MiB, nullptr},
        {"32", 32 * MiB, 32 * MiB, "PENNON_GPU_BLOCK_MB: GPU memory in blocks of 32 to 32 MB"},
        {" 64 - 8 ", 64 * MiB, 64 * MiB, "PENNON_GPU_BLOCK_MB: GPU memory in blocks of 64 to 8 MB"},
        {"+8-+128", 8 * MiB, 128 * MiB, "PENNON_GPU_BLOCK_MB: GPU memory in blocks of 8 to 128 MB"},
        {"8-x", 16 * MiB, 16 * MiB, nullptr},
        {"-8", 16 * MiB, 16 * MiB, nullptr},
        {"", 16 * MiB, 16 * MiB, nullptr},
        {"99999999999999999999", 16 * MiB, 16 * MiB, nullptr},
        // A count of MiB too large for bytes saturates instead of wrapping.
        {"18446744073709551615", UINT64_MAX, UINT64_MAX,
         "PENNON_GPU_BLOCK_MB: GPU memory in blocks of 18446744073709551615 to 18446744073709551615 MB"},
    };
    auto metal = adapter(Api::Metal, 0x106b, 1, "Apple M1");
    for (const auto& c : cases) {
        std::map<std::string, std::string> env;
        if (c.value) env["PENNON_GPU_BLOCK_MB"] = *c.value;
        auto d = decide_memory_hints(metal, fake_env(env));
        EXPECT_EQ(d.hints.block_min, c.min) << c.value.value_or("unset");
        EXPECT_EQ(d.hints.block_max, c.max) << c.value.value_or("unset");
        // The whole vector is compared, so this Metal adapter must give no line besides the one
        // about block sizes.
        EXPECT_EQ(d.lines, c.line ? std::vector<std::string>{c.line} : std::vector<std::string>{})
            << c.value.value_or("unset");
        // Setting a block size must not switch on any of these unrelated hints.
        EXPECT_FALSE(d.hints.written_textures_apart || d.hints.committed_textures_zeroed ||
                     d.hints.cpu_buffers_kept_mapped);
    }
}

TEST(MemoryHints, WrittenTexturesApartByKnownDriverProblems) {
    struct Case {
        const char* name;
        AdapterInfo info;
        std::map<std::string, std::string> env;
        bool apart;
        // Only the beginning is compared, so the wording after it can change without failing the
        // test.
        const char* line_start;
    };
    // The Mesa rows sit on both sides of the 21.3.6 boundary, and the AMD rows on both sides of
    // 32.0.13031.8021. Where the version can't settle the matter ("Mesa 21", "unknown"), textures
    // are kept apart. PENNON_SUBALLOC_2D wins over the known problems in either direction. The
    // expected text also fixes how the two driver strings are joined: a comma appears only when
    // both are present.
    const Case cases[] = {
        {"Gen12LP Mesa 21.3.5",
         adapter(Api::Vulkan, 0x8086, 0x9a49, "Intel Xe", "Intel open-source Mesa driver", "Mesa 21.3.5"),
         {},
         false,
         "GPU memory: textures drawn into or copied to share blocks on Intel Xe (Vulkan, driver Intel open-source Mesa "
         "driver, Mesa 21.3.5), with no known"},
        {"Gen12LP Mesa 21.3.6",
         adapter(Api::Vulkan, 0x8086, 0x9a49, "Intel Xe", "Intel open-source Mesa driver", "Mesa 21.3.6"),
         {},
         true,
         "GPU memory: textures drawn into or copied to get memory of their own on Intel Xe (Vulkan, driver Intel "
         "open-source Mesa driver, Mesa 21.3.6), as on Intel Gen12LP with Mesa's Vulkan driver from 21.3.6"},
        {"Gen12LP Mesa 22.0",
         adapter(Api::Vulkan, 0x8086, 0x9a49, "Intel Xe", "", "Mesa 22.0"),
         {},
         true,
         "GPU memory: textures drawn into or copied to get memory of their own"},
        {"Gen12LP Mesa 21",
         adapter(Api::Vulkan, 0x8086, 0x9a49, "Intel Xe", "", "Mesa 21"),
         {},
         true,
         "GPU memory: textures drawn into or copied to get memory of their own"},
        {"switch on overrides",
         adapter(Api::Vulkan, 0x8086, 0x9a49, "Intel Xe", "", "Mesa 22.0"),
         {{"PENNON_SUBALLOC_2D", "on"}},
         false,
         "GPU memory: textures drawn into or copied to share blocks on Intel Xe (Vulkan, driver Mesa 22.0), as "
         "PENNON_SUBALLOC_2D=on asks, though they're kept apart on Intel Gen12LP"},
        {"switch on, no problem",
         adapter(Api::Vulkan, 0x1002, 1, "AMD", "radv", ""),
         {{"PENNON_SUBALLOC_2D", "on"}},
         false,
         "GPU memory: textures drawn into or copied to share blocks on AMD (Vulkan, driver radv), with no known driver "
         "bug there"},
        {"switch off",
         adapter(Api::Vulkan, 0x1002, 1, "AMD", "", ""),
         {{"PENNON_SUBALLOC_2D", "off"}},
         true,
         "GPU memory: textures drawn into or copied to get memory of their own on AMD (Vulkan, driver ), as "
         "PENNON_SUBALLOC_2D=off asks"},
        {"AMD DX12 fixed driver",
         adapter(Api::Dx12, 0x1002, 1, "Radeon", "32.0.13031.8021", ""),
         {},
         false,
         "GPU memory: textures drawn into or copied to share blocks"},
        {"AMD DX12 older driver",
         adapter(Api::Dx12, 0x1002, 1, "Radeon", "32.0.13031.8020", ""),
         {},
         true,
         "GPU memory: textures drawn into or copied to get memory of their own on Radeon (Dx12, driver "
         "32.0.13031.8020), as on AMD with DX12 and a driver before 32.0.13031.8021"},
        {"AMD DX12 unreadable driver",
         adapter(Api::Dx12, 0x1002, 1, "Radeon", "unknown", ""),
         {},
         true,
         "GPU memory: textures drawn into or copied to get memory of their own"},
        {"Intel DX12 Gen11",
         adapter(Api::Dx12, 0x8086, 0x8a52, "Iris Plus", "", ""),
         {},
         true,
         "GPU memory: textures drawn into or copied to get memory of their own on Iris Plus (Dx12, driver ), as on "
         "Intel Gen11 with DX12"},
    };
    for (const auto& c : cases) {
        auto d = decide_memory_hints(c.info, fake_env(c.env));
        EXPECT_EQ(d.hints.written_textures_apart, c.apart) << c.name;
        // The line is searched for by its words because its position varies: on DX12 another line
        // can precede it.
        auto line = std::find_if(d.lines.begin(), d.lines.end(),
                                 [](auto& l) { return l.find("textures drawn into") != std::string::npos; });
        // Stops the test here, since the next check dereferences the iterator.
        ASSERT_NE(line, d.lines.end()) << c.name;
        EXPECT_TRUE(line->starts_with(c.line_start)) << c.name << ": " << *line;
    }
}

TEST(MemoryHints, Dx12ZeroingAndMappedBuffers) {
    auto intel =
        decide_memory_hints(adapter(Api::Dx12, 0x8086, 0x3e92, "Intel UHD 630", "31.0.101.2111", ""), fake_env({}));
    EXPECT_TRUE(intel.hints.written_textures_apart);
    EXPECT_TRUE(intel.hints.committed_textures_zeroed);
    EXPECT_TRUE(intel.hints.cpu_buffers_kept_mapped && intel.hints.shared_sampler_index_buffer);
    // An ASSERT, because the checks below index into the vector; they also fix the order of the
    // lines.
    ASSERT_EQ(intel.lines.size(), 4u);  // DX12 lists, apart, zeroed, KX-245
    EXPECT_TRUE(intel.lines[1].find("as on Intel Gen9.5 with DX12") != std::string::npos);
    EXPECT_TRUE(intel.lines[3].starts_with("Blind fix KX-245: ") &&
                intel.lines[3].find("(8086:3e92, driver 31.0.101.2111)") != std::string::npos);

    // The driver is the first one without the known problem. The variable's name is a negation, so
    // "off" turns zeroing on.
    auto amd = decide_memory_hints(adapter(Api::Dx12, 0x1002, 1, "Radeon", "32.0.13031.8021", ""),
                                   fake_env({{"PENNON_TEXTURE_NOT_ZEROED", "off"}}));
    EXPECT_TRUE(amd.hints.committed_textures_zeroed);
    EXPECT_FALSE(amd.hints.cpu_buffers_kept_mapped);
    EXPECT_EQ(amd.lines.back(),
              "GPU memory: textures in memory of their own are made zeroed on Radeon, as "
              "PENNON_TEXTURE_NOT_ZEROED=off asks; PENNON_TEXTURE_NOT_ZEROED=on|off changes it");
    // The same device id as the first adapter, now under Vulkan: zeroing and mapped buffers depend
    // on the API as well as on the device.
    auto vulkan = decide_memory_hints(adapter(Api::Vulkan, 0x8086, 0x3e92, "Intel UHD 630", "", ""), fake_env({}));
    EXPECT_FALSE(vulkan.hints.committed_textures_zeroed || vulkan.hints.cpu_buffers_kept_mapped);
    EXPECT_EQ(vulkan.lines.size(), 1u);
}

}  // namespace
}  // namespace pennon_render_gpu::memory_hints_test
