/*
 * Encodes packed pixel rows as PNG or JPEG into an EncodeOutput. The codec calls back to hand over
 * compressed bytes; when a write fails, the callback stores the reason in the state struct and
 * control jumps to the setjmp in png_run or jpeg_run, which frees the codec and returns false.
 * encode_png and encode_jpeg then report the stored reason, or Encoder when the codec itself gave
 * up. Bytes passed on before a failure are not taken back. The region functions prepare the rows
 * beforehand.
 */
#include "core/bitmap/encode.hpp"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

namespace pennon_bitmap {

namespace {

struct PngWriteState {
    EncodeOutput* out;
    std::optional<EncodeFailure> failure;
    std::jmp_buf jump;
};

void png_write_to_output(png_structp png, png_bytep data, png_size_t length) {
    auto* s = static_cast<PngWriteState*>(png_get_io_ptr(png));
    if (auto f = s->out->write(std::span<const std::uint8_t>(data, length))) {
        // png_error doesn't return, so the reason has to be stored first.
        s->failure = f;
        png_error(png, "write failed");
    }
}
// A null flush callback would install libpng's own, which treats the I/O pointer as a FILE.
void png_flush_nothing(png_structp) {}
void png_on_error(png_structp png, png_const_charp) {
    auto* s = static_cast<PngWriteState*>(png_get_error_ptr(png));
    std::longjmp(s->jump, 1);
}
void png_on_warning(png_structp, png_const_charp) {}

// Only plain data lives across the setjmp of these functions.
bool png_run(PngWriteState& s, std::span<const std::uint8_t> rows, std::uint32_t width, std::uint32_t height,
             int channels, bool fast) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &s, png_on_error, png_on_warning);
    if (png == nullptr) return false;
    png_infop info = png_create_info_struct(png);
    // A null info skips the setjmp and takes the same cleanup. libpng errors in the calls below
    // come back to this line with a non-zero value.
    if (info == nullptr || setjmp(s.jump) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &s, png_write_to_output, png_flush_nothing);
    png_set_IHDR(png, info, width, height, 8, channels == 4 ? PNG_COLOR_TYPE_RGBA : PNG_COLOR_TYPE_RGB,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_ALL_FILTERS);
    png_set_compression_level(png, fast ? Z_BEST_SPEED : 6);
    png_write_info(png, info);
    const std::size_t stride = std::size_t{width} * static_cast<std::size_t>(channels);
    // The rows have no padding, so the span must hold stride * height bytes.
    for (std::uint32_t y = 0; y < height; ++y) png_write_row(png, const_cast<png_bytep>(rows.data() + stride * y));
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return true;
}

constexpr std::size_t kJpegChunk = 64 * 1024;

// The 64 KiB buffer makes this large, so encode_jpeg puts it on the heap. dest and err must live
// as long as the compressor that points to them.
struct JpegWriteState {
    jpeg_destination_mgr dest;
    jpeg_error_mgr err;
    EncodeOutput* out;
    std::optional<EncodeFailure> failure;
    std::jmp_buf jump;
    std::uint8_t buffer[kJpegChunk];
};

// Replaces libjpeg's default error_exit, which ends the process.
void jpeg_fail(j_common_ptr c) {
    auto* s = reinterpret_cast<JpegWriteState*>(c->client_data);
    std::longjmp(s->jump, 1);
}
void jpeg_no_message(j_common_ptr) {}
void jpeg_dest_init(j_compress_ptr c) {
    auto* s = reinterpret_cast<JpegWriteState*>(c->client_data);
    s->dest.next_output_byte = s->buffer;
    s->dest.free_in_buffer = kJpegChunk;
}
// Called when the buffer is full. The whole buffer is written, whatever free_in_buffer says at
// that moment; TRUE tells libjpeg to go on filling from the start.
boolean jpeg_dest_empty(j_compress_ptr c) {
    auto* s = reinterpret_cast<JpegWriteState*>(c->client_data);
    if (auto f = s->out->write(std::span<const std::uint8_t>(s->buffer, kJpegChunk))) {
        s->failure = f;
        std::longjmp(s->jump, 1);
    }
    s->dest.next_output_byte = s->buffer;
    s->dest.free_in_buffer = kJpegChunk;
    return TRUE;
}
void jpeg_dest_term(j_compress_ptr c) {
    auto* s = reinterpret_cast<JpegWriteState*>(c->client_data);
    // Counts what was filled since the last full buffer: with 65000 bytes free, 65536 - 65000 =
    // 536 are left to write.
    const std::size_t n = kJpegChunk - s->dest.free_in_buffer;
    if (auto f = s->out->write(std::span<const std::uint8_t>(s->buffer, n))) {
        s->failure = f;
        std::longjmp(s->jump, 1);
    }
}

bool jpeg_run(JpegWriteState& s, jpeg_compress_struct& c, std::span<const std::uint8_t> rgb, std::uint32_t width,
              std::uint32_t height, int quality) {
    // The error manager and client_data go in before jpeg_create_compress, which can already fail.
    // It keeps these two and clears the rest of the struct, so dest is set after it.
    c.err = jpeg_std_error(&s.err);
    s.err.error_exit = jpeg_fail;
    s.err.output_message = jpeg_no_message;
    c.client_data = &s;
    if (setjmp(s.jump) != 0) {
        // encode_jpeg zeroed the struct, so this also works when creation failed early.
        jpeg_destroy_compress(&c);
        return false;
    }
    jpeg_create_compress(&c);
    s.dest.init_destination = jpeg_dest_init;
    s.dest.empty_output_buffer = jpeg_dest_empty;
    s.dest.term_destination = jpeg_dest_term;
    c.dest = &s.dest;
    c.image_width = width;
    c.image_height = height;
    c.input_components = 3;
    c.in_color_space = JCS_RGB;
    jpeg_set_defaults(&c);
    jpeg_set_quality(&c, quality, TRUE);
    // Full-resolution colour at the high qualities, where halving it would
    // be most of the loss.
    if (quality >= 90) {
        // jpeg_set_defaults gives luminance 2 x 2 samples against 1 x 1 for the colour channels;
        // making them equal has to follow the defaults and come before the start.
        c.comp_info[0].h_samp_factor = 1;
        c.comp_info[0].v_samp_factor = 1;
    }
    jpeg_start_compress(&c, TRUE);
    const std::size_t stride = std::size_t{width} * 3;
    while (c.next_scanline < c.image_height) {
        JSAMPROW row = const_cast<JSAMPROW>(rgb.data() + stride * c.next_scanline);
        jpeg_write_scanlines(&c, &row, 1);
    }
    // Ends by calling jpeg_dest_term, which passes on the last partial buffer; destroying alone
    // would lose it.
    jpeg_finish_compress(&c);
    jpeg_destroy_compress(&c);
    return true;
}

}  // namespace

std::optional<EncodeFailure> encode_png(std::span<const std::uint8_t> rows, std::uint32_t width, std::uint32_t height,
                                        int channels, bool fast, EncodeOutput& out) {
    PngWriteState s{&out, std::nullopt, {}};
    if (png_run(s, rows, width, height, channels, fast)) return std::nullopt;
    return s.failure ? s.failure : EncodeFailure::Encoder;
}

std::optional<EncodeFailure> encode_jpeg(std::span<const std::uint8_t> rgb, std::uint32_t width, std::uint32_t height,
                                         int quality, EncodeOutput& out) {
    auto s = std::make_unique<JpegWriteState>();
    s->out = &out;
    jpeg_compress_struct c{};
    if (jpeg_run(*s, c, rgb, width, height, quality)) return std::nullopt;
    return s->failure ? s->failure : EncodeFailure::Encoder;
}

// Stops at the first pixel that isn't opaque; an empty region counts as opaque.
bool region_is_opaque(const BitmapRawData& bd, const PixelRegion& region) {
    for (std::uint32_t y = region.y_min; y < region.y_max; ++y) {
        const Color* row = bd.at(region.x_min, y);
        for (std::uint32_t i = 0; i < region.width(); ++i)
            if (row[i].a != 255) return false;
    }
    return true;
}

// The output needs width * height * channels bytes: a 2 x 2 region as RGB takes 12.
void straight_rows(const BitmapRawData& bd, const PixelRegion& region, int channels, std::span<std::uint8_t> out) {
    std::size_t o = 0;
    for (std::uint32_t y = region.y_min; y < region.y_max; ++y) {
        const Color* row = bd.at(region.x_min, y);
        for (std::uint32_t i = 0; i < region.width(); ++i) {
            const Color c = unpremultiply(row[i]);
            out[o++] = c.r;
            out[o++] = c.g;
            out[o++] = c.b;
            if (channels == 4) out[o++] = c.a;
        }
    }
}

// Alpha is dropped and the channels stay as stored: a straight red of 200 at alpha 128 is written
// as 100.
void premultiplied_rgb_rows(const BitmapRawData& bd, const PixelRegion& region, std::span<std::uint8_t> out) {
    std::size_t o = 0;
    for (std::uint32_t y = region.y_min; y < region.y_max; ++y) {
        const Color* row = bd.at(region.x_min, y);
        for (std::uint32_t i = 0; i < region.width(); ++i) {
            out[o++] = row[i].r;
            out[o++] = row[i].g;
            out[o++] = row[i].b;
        }
    }
}

}  // namespace pennon_bitmap
