#pragma once
// Whether a GPU allocation may be made now: against the device's own budget on
// a discrete GPU, against the process memory ceiling elsewhere; and the one
// line per kind that memory-guard decisions write.
#include <cstdint>
#include <string_view>

namespace pennon_render_gpu {

class Descriptors;

// `exempt` drops the fixed headroom (and on a discrete GPU the whole test);
// `extra` is headroom the caller wants on top.
bool ceiling_admits_band(const Descriptors& descriptors, std::uint64_t bytes, bool exempt, std::uint64_t extra);

namespace admission {

// Kinds of memory-guard decisions, one bit each.
inline constexpr std::uint32_t kPooledTexture = 1, kGpuSidePicture = 2, kWindowPicture = 4, kUploadBelt = 8,
                               kPictureProbe = 16, kPixelBenderTexture = 32, kStage3dTexture = 64;

// The first decision of a kind is an info line, later ones debug lines.
void say_once(std::uint32_t kind, std::string_view what, std::string_view done);
// Tests run many in one process: each starts as if nothing had been said.
void forget_said_for_tests();

}  // namespace admission
}  // namespace pennon_render_gpu
