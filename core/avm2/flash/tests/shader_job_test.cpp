// ShaderJob on the GPU renderer over kernels written here from the format
// (testlib's Pixel Bender assembler): Vector and ByteArray targets against a
// Python model of each kernel, and the job's failures.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "harness_run.hpp"
#include "swfbuild/pbj_assembler.hpp"

namespace shader_job_test {

namespace {

using namespace pbj_asm;

// dst = sample(src, outCoord) * factor
Kernel scale_kernel() {
    // The sampled colour goes to freg(2) first, so the factor is applied there and dst is written
    // once, by the last instruction.
    Kernel k;
    k.param(2, Float4, freg(0), RGBA, "dst")
        .param(1, Float2, freg(1), RG, "_OutCoord")
        .texture(0, 4, "src")
        .param(1, Float, freg(3), R, "factor");
    // The swizzle 0,0,0,0 repeats the one-channel factor across all four channels, so alpha is
    // scaled like the colours.
    k.sample(false, freg(2), RGBA, freg(1), swz(0, 1), 0)
        .op(0x03, freg(2), RGBA, freg(3), swz(0, 0, 0, 0), 4)
        .op(0x1d, freg(0), RGBA, freg(2));
    return k;
}

// dst = outCoord, two channels
Kernel coord_kernel() {
    Kernel k;
    // With no texture, the result depends on the output position alone; its two channels also make
    // this the kernel that a bitmap target refuses.
    k.param(2, Float2, freg(0), RG, "dst").param(1, Float2, freg(1), RG, "_OutCoord");
    k.op(0x1d, freg(0), RG, freg(1), swz(0, 1), 2);
    return k;
}

// Decimal values joined by commas, ready to stand between the brackets of a haxe array literal:
// bytes 1 and 2 give "1,2".
std::string byte_list(const Kernel& k) {
    std::string s;
    for (std::size_t i = 0; i < k.bytes.size(); ++i) s += (i ? "," : "") + std::to_string(k.bytes[i]);
    return s;
}

// What the Python model prints, one line per expected trace.
std::vector<std::string> python_lines(const std::string& script) {
    testlib::TempFolder dir("shader-model");
    const auto path = dir.path / "model.py", out = dir.path / "out";
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before python3 opens it.
    std::ofstream(path) << script;
    // A failed script is recorded but does not stop here; the lines read afterwards are whatever
    // it managed to print.
    EXPECT_EQ(std::system(("python3 '" + path.string() + "' >'" + out.string() + "'").c_str()), 0);
    std::vector<std::string> lines;
    std::ifstream in(out);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// The kernels are built in C++, written out as a haxe class, compiled into the movie and run in
// the harness. The movie's traces must then equal the model's lines followed by the fixed failure
// lines, in that order.
TEST(FlashShaderJob, TargetsMatchTheKernelsModelOnTheGpu) {
    testlib::TempFolder dir("shader-job");
    // This must be written before haxe runs, which finds the class through the second -cp, the
    // temporary folder.
    std::ofstream(dir.path / "ShaderKernels.hx")
        << "class ShaderKernels {\n    public static var scale:Array<Int> = [" << byte_list(scale_kernel())
        << "];\n    public static var coord:Array<Int> = [" << byte_list(coord_kernel()) << "];\n}\n";
    const auto movie = dir.path / "ShaderJobs.swf";
    const std::string haxe = "haxe -cp '" + std::string(AVM2_FLASH_HAXE_SOURCES) + "' -cp '" + dir.path.string() +
                             "' -swf-version 11.6 -D dontWaitStage -D no-swf-compress -main ShaderJobs -swf '" +
                             movie.string() + "'";
    ASSERT_EQ(std::system(haxe.c_str()), 0);
    const auto traces = dir.path / "traces", log = dir.path / "log";
    const std::string cmd = std::string(HARNESS_EXE) + " '" + movie.string() + "' 1 '" + dir.path.string() +
                            "' '--trace=" + traces.string() + "' --renderer gpu >'" + log.string() + "' 2>&1";
    const int status = std::system(cmd.c_str());
    const std::string errors = testlib::read_file(log);
    // Looked for before the status is asserted, so a machine without a device skips the test
    // instead of failing on the harness's exit code.
    if (errors.find("no GPU device") != std::string::npos) GTEST_SKIP() << "no Vulkan device";
    ASSERT_EQ(status, 0) << errors;
    // The model: the scaled inputs, pixel for pixel, and pixel centres.
    const auto model = python_lines(R"(
import struct
f32 = lambda x: struct.unpack('<f', struct.pack('<f', x))[0]
num = lambda x: ('%d' % x) if x == int(x) else repr(x)
v = [f32(i * 0.25) * f32(1.5) for i in range(16)]
print('scale to vector: ok')
print('vector 16: ' + ' '.join(num(f32(x)) for x in v))
b = [f32(15 - i) * f32(1.5) for i in range(16)]
print('scale to bytes: ok')
print('position 3')
print('bytes 71: ' + ' '.join(num(f32(x)) for x in b) + ' then 7')
print('coord to vector: ok')
c = []
for y in range(2):
    for x in range(3):
        c += [x + 0.5, y + 0.5]
print('coord 12: ' + ' '.join(num(x) for x in c))
)");
    // Each case must end in its own error and let the movie go on to "done". 65536 x 65536 is 2^32
    // pixels, which wraps to 0 in 32 bits, so a size check of that width would find the short
    // input sufficient.
    const std::vector<std::string> failures = {
        "short vector input: ArgumentError 2165 Error #2165: The Shader input src does not have enough data.",
        "65536 x 65536 input: ArgumentError 2165 Error #2165: The Shader input src does not have enough data.",
        "two channels into a bitmap: ArgumentError 2162 Error #2162: The Shader output type is not compatible for "
        "this operation.",
        "no shader: ArgumentError 2004 Error #2004: One of the parameters is invalid.",
        "no target: ArgumentError 2004 Error #2004: One of the parameters is invalid.",
        "plain object target: ArgumentError 2004 Error #2004: One of the parameters is invalid.",
        "string parameter value: ArgumentError 2004 Error #2004: One of the parameters is invalid.",
        "input of another class: ArgumentError 2004 Error #2004: One of the parameters is invalid.",
        "missing input: ArgumentError 2004 Error #2004: One of the parameters is invalid.",
        "missing parameter: ArgumentError 2004 Error #2004: One of the parameters is invalid.",
        "done",
    };
    // The model prints whole numbers without a decimal point, as the traces do: element 1 of the
    // vector is 0.25 * 1.5 = 0.375, element 8 is 2 * 1.5, shown as 3.
    std::vector<std::string> want = model;
    want.insert(want.end(), failures.begin(), failures.end());
    const auto run = testlib::read_file(traces);
    std::vector<std::string> got;
    for (std::size_t at = 0; at < run.size();) {
        // Without a final newline find returns npos, and min turns that into the end of the text.
        // "a\nb\n" gives "a" and "b" with no empty third line, because the start then equals the
        // size.
        const std::size_t end = std::min(run.find('\n', at), run.size());
        got.push_back(run.substr(at, end - at));
        at = end + 1;
    }
    EXPECT_EQ(got, want) << errors;
    // The script sees only error 2162; the channel count that caused it appears in the log.
    EXPECT_NE(errors.find("Unsupported shader output channels Some(2) for this target"), std::string::npos);
}

}  // namespace

}  // namespace shader_job_test
