/*
 * Plain structs and kernel declarations that carry one painting job from the checked wrappers to a
 * body compiled for one instruction-set level. A wrapper flattens its encoded paint into
 * GradParams, ImgParams or BlurRectParams, then calls the function of the same name in the
 * fallback, sse42 or avx2 namespace. The structs hold raw pointers and copied numbers and own
 * nothing, so the pixmap, mask or table behind a pointer has to outlive the call. Enumerations
 * cross as small integers, so both sides must agree on the numbering used here.
 */
#pragma once
// Plain-data interface between the fine kernels and their per-level bodies.
// The plain wrappers (highp.hpp, lowp.hpp, painters.hpp) check every
// precondition and size the spans; the bodies trust them.
#include <cstddef>
#include <cstdint>

namespace strata_cpu {

// A paint or layer mask; data holds at least width * height bytes.
struct MaskView {
    // Borrowed bytes: the view neither frees them nor records how long they stay valid.
    const std::uint8_t* data;
    std::uint32_t width, height;
};

// Gradient geometry: kind 0 linear, 1 radial, 2 strip, 3 focal, 4 sweep.
struct GradParams {
    // Affine from device to gradient space, kept in double: x' = a*x + c*y + e and y' = b*x + d*y
    // + f.
    double a, b, c, d, e, f;
    // Movement in gradient space for one pixel right (xa) and one pixel down (ya); the encoder
    // takes them from (a, b) and (c, d), and they are narrowed to float here.
    float xa[2], ya[2];
    int kind;
    // Which of the two is meaningful depends on kind: linear sets neither, strip only p0, and the
    // rest stay zero because the wrapper value-initialises the struct.
    float p0, p1;  // radial: bias, scale; strip: r0²; focal: fp0, fp1; sweep: start, inv delta
    // Set for kind 3 only, together with swapped; for the other kinds they are zero and false.
    float fr1, f_focal_x;
    bool swapped;
};

// Image sampling; texels hold width * height words (width, height >= 1).
struct ImgParams {
    // Points into the pixmap's own buffer, so that buffer must not be resized or freed while a
    // body runs.
    const std::uint32_t* texels;
    std::uint32_t width, height;
    double a, b, c, d, e, f;
    float xa[2], ya[2];
    // The run's start point before the transform. This differs from BlurRectParams, whose pos_x
    // and pos_y have already been mapped into local space.
    double sx, sy;
    // The Extend enumerators cast to bytes, one per axis; renumbering that enum changes what the
    // bodies receive.
    std::uint8_t x_extend, y_extend;
};

// Blurred rounded rectangle: constants of the closed-form coverage.
struct BlurRectParams {
    float exponent, recip_exponent, scale, std_dev_inv, min_edge, w, h, width, height, r1;
    bool invert;
    // Premultiplied colour, four channels.
    float color[4];
    double pos_x, pos_y;  // the run's start point in local space
    // The steps stay in double here, while the gradient and image structs narrow theirs to float.
    double xa[2], ya[2];
};

// Passed as a plain int to img_f32 and img_u8, hence the unscoped enum with fixed values. The
// float wrapper maps to the first four only; kPlainBilinearU8 goes to img_u8 alone.
enum ImgPainterKind : int { kPlainNN = 0, kNN = 1, kBilinear = 2, kBicubic = 3, kPlainBilinearU8 = 4 };

// One list of signatures, stamped into each level's namespace so that the levels can't drift
// apart. Counts come in different units: for the image functions cols counts columns of 4 pixels
// (16 values), n_px counts pixels, and steps8 counts groups of 8 pixels (32 values) even for
// bytes. Notes inside the macro must be block comments, since the trailing backslashes would make
// a line comment swallow the rest of the definition.
#define STRATA_FINE_DECL(ns)                                                                                          \
    namespace ns {                                                                                                    \
    void f32_copy_solid(float* d, std::size_t cols, const float* c4);                                                 \
    void f32_composite_solid(float* d, std::size_t cols, const float* c4);                                            \
    void f32_composite_solid_cov(float* d, std::size_t cols, const float* c4, const std::uint8_t* a);                 \
    void f32_composite_buffer(float* d, const float* s, std::size_t cols);                                            \
    void f32_composite_buffer_cov(float* d, const float* s, std::size_t cols, const std::uint8_t* a);                 \
    /* s: 16 floats per column, or one column repeated when s_repeat. */                                              \
    void f32_blend(float* d, const float* s, bool s_repeat, std::size_t cols, std::uint8_t mix, std::uint8_t compose, \
                   const std::uint8_t* a, const MaskView* m, std::uint16_t x, std::uint16_t y);                       \
    void f32_mix(const float* s, const float* b, std::uint8_t mix, std::uint8_t compose, float* out);                 \
    void f32_compose(const float* s, const float* b, const float* cov, std::uint8_t mix, std::uint8_t compose,        \
                     float* out);                                                                                     \
    void f32_scale(float* d, std::size_t cols, float v);                                                              \
    void f32_layer_mask(float* d, std::size_t cols, const MaskView& m, std::uint16_t x, std::uint16_t y);             \
    void f32_tint(float* d, std::size_t cols, const float* t4, bool alpha_mask);                                      \
    void t_vals(const GradParams& g, double sx, double sy, float* t, std::size_t n);                                  \
    void grad_f32(const float* t, std::size_t n_px, const float* lut, std::uint32_t entries, float scale,             \
                  std::uint8_t extend, bool has_undefined, float* out);                                               \
    void grad_u8(const float* t, std::size_t n_px, const std::uint8_t* lut, std::uint32_t entries, float scale,       \
                 std::uint8_t extend, std::uint8_t* out);                                                             \
    void grad_common_u8(const float* t, std::size_t n_px, const float* lut, std::uint32_t entries, float scale,       \
                        std::uint8_t extend, bool has_undefined, std::uint8_t* out);                                  \
    void blur_rect_f32(const BlurRectParams& p, float* out, std::size_t steps8);                                      \
    void blur_rect_u8(const BlurRectParams& p, std::uint8_t* out, std::size_t steps8);                                \
    void img_f32(const ImgParams& p, int kind, float* out, std::size_t cols);                                         \
    void img_u8(const ImgParams& p, int kind, std::uint8_t* out, std::size_t cols);                                   \
    void img_copy_u8(const std::uint32_t* const* rows, std::uint8_t* out, std::size_t cols);                          \
    void u8_composite_solid(std::uint8_t* d, std::size_t steps64, const std::uint8_t* c4);                            \
    void u8_composite_solid_cov(std::uint8_t* d, std::size_t chunks, const std::uint8_t* c4, const std::uint8_t* a);  \
    void u8_composite_buffer(std::uint8_t* d, const std::uint8_t* s, std::size_t chunks);                             \
    void u8_composite_buffer_cov(std::uint8_t* d, const std::uint8_t* s, std::size_t chunks, const std::uint8_t* a);  \
    void u8_blend(std::uint8_t* d, const std::uint8_t* s, bool s_repeat, std::size_t chunks, std::uint8_t mix,        \
                  std::uint8_t compose, const std::uint8_t* a, const MaskView* m, std::uint16_t x, std::uint16_t y);  \
    void u8_mix(const std::uint8_t* s, const std::uint8_t* b, std::uint8_t mix, std::uint8_t compose,                 \
                std::uint8_t* out);                                                                                   \
    void u8_compose(const std::uint8_t* s, const std::uint8_t* b, const std::uint8_t* cov, std::uint8_t mix,          \
                    std::uint8_t compose, std::uint8_t* out);                                                         \
    void u8_scale(std::uint8_t* d, std::size_t cols, std::uint8_t v);                                                 \
    void u8_pack4(const std::uint8_t* s, std::uint8_t* const* rows, std::size_t cols);                                \
    std::uint8_t u8_opacity_byte(float opacity);                                                                      \
    void u8_layer_mask(std::uint8_t* d, std::size_t cols, const MaskView& m, std::uint16_t x, std::uint16_t y);       \
    void u8_tint(std::uint8_t* d, std::size_t chunks, const std::uint8_t* t4, bool alpha_mask);                       \
    }
// A new level needs a line here as well as its own definitions of the whole list.
STRATA_FINE_DECL(fallback)
STRATA_FINE_DECL(sse42)
STRATA_FINE_DECL(avx2)
#undef STRATA_FINE_DECL

}  // namespace strata_cpu
