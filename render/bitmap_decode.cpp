/*
 * Turns the bytes of an image tag into a Bitmap and inflates zlib data. The format is found from
 * the leading bytes, not from what the tag claims, and JPEG, PNG and GIF each go through their own
 * library to Rgb or premultiplied Rgba pixels. Large buffers are put to the memory admission
 * before they are made, and a refusal comes back as NoMemory. The JPEG and PNG libraries report
 * errors by a long jump, so their state lives on the heap and each function that calls into them
 * for decoding sets its own jump target first.
 */
#include "render/bitmap_decode.hpp"

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <new>

#include <gif_lib.h>
#include <jpeglib.h>
#include <png.h>
#include <zlib.h>

#include "base/log.hpp"
#include "base/try.hpp"
#include "memory/admission.hpp"
#include "memory/alloc_admission.hpp"
#include "memory/reserve_alloc.hpp"

namespace pennon_render::utils {

namespace {
constexpr const char* kBitmapDecodeTarget = "render::utils";

// The admission question the fallible constructors ask for a bitmap's bytes;
// the bytes themselves then live in the Bitmap's vector.
bool admit_bytes(std::size_t size) {
    // In this mode nothing is refused; the size is only noted as held.
    if (pennon_memory::admission::admit_all()) {
        pennon_memory::alloc_admission::note_held(size);
        return true;
    }
    // Sizes under 1 MiB pass without being asked about.
    return size < (std::size_t{1} << 20) ||
           pennon_memory::alloc_admission::admits_weighed(size, pennon_memory::alloc_admission::Kind::Needed,
                                                          "a bitmap's pixels");
}

// A zero-filled vector, or none when memory can't be had.
std::optional<std::vector<std::uint8_t>> zeroed(std::size_t size) {
    try {
        return std::vector<std::uint8_t>(size);
    } catch (const std::bad_alloc&) {
        pennon_memory::alloc_admission::note_alloc_failed();
        return std::nullopt;
    }
}

// Data shorter than the pattern doesn't match, so callers may test input of any length.
bool starts(Bytes d, std::initializer_list<std::uint8_t> p) {
    return d.size() >= p.size() && std::equal(p.begin(), p.end(), d.begin());
}
}  // namespace

TagImageFormat determine_jpeg_tag_format(Bytes d) {
    if (d.size() < 2) return TagImageFormat::Unknown;
    if (starts(d, {0xFF, 0xD8})) return TagImageFormat::Jpeg;
    if (d.size() < 4) return TagImageFormat::Unknown;
    if (starts(d, {0x49, 0x49, 0xBC, 0x01})) return TagImageFormat::JpegXr;
    // An end marker and a start marker ahead of the real picture still count as JPEG;
    // remove_invalid_jpeg_data cuts them off before decoding.
    if (starts(d, {0xFF, 0xD9, 0xFF, 0xD8})) return TagImageFormat::Jpeg;
    if (starts(d, {0x89, 0x50, 0x4E, 0x47, 0x0D, 0x0A, 0x1A, 0x0A})) return TagImageFormat::Png;
    if (starts(d, {'G', 'I', 'F', '8', '7', 'a'}) || starts(d, {'G', 'I', 'F', '8', '9', 'a'}))
        return TagImageFormat::Gif;
    return TagImageFormat::Unknown;
}

// Removes a stray end-and-start marker pair and makes sure the data ends with an end marker. The
// result borrows the caller's bytes where it can and copies only when bytes must be cut from the
// middle or added, so the input has to outlive the result.
JpegData remove_invalid_jpeg_data(Bytes d) {
    JpegData out;
    out.borrowed = d;
    if (starts(d, {0xFF, 0xD9, 0xFF, 0xD8})) {
        out.borrowed = d.subspan(4);
    } else {
        std::size_t pos = 0;
        // Walks the segments from the start of the data. pos never exceeds the size here, because
        // the break after the length step ends the walk first, so the subtraction can't wrap.
        while (d.size() - pos >= 4 && d[pos] == 0xFF) {
            std::uint8_t m = d[pos + 1];
            if (m == 0xD9 && d[pos + 2] == 0xFF && d[pos + 3] == 0xD8) {
                // Room for the data without the four bytes cut, plus the two of an end marker that
                // may be added below.
                out.owned.reserve(d.size() - 4 + 2);
                out.owned.assign(d.begin(), d.begin() + static_cast<std::ptrdiff_t>(pos));
                out.owned.insert(out.owned.end(), d.begin() + static_cast<std::ptrdiff_t>(pos + 4), d.end());
                out.is_owned = true;
                break;
            }
            // Markers without a length field: start, end and the restart markers D0 to D7.
            if (m == 0xD8 || m == 0xD9 || (m >= 0xD0 && m <= 0xD7)) {
                pos += 2;
            } else if (m == 0xC0) {
                // The frame header ends the search; a marker pair after it is left alone.
                break;
            } else {
                // The big-endian length counts its own two bytes but not the marker: FF E0 00 10
                // moves pos by 2 + 16 = 18.
                pos += 2 + ((std::size_t{d[pos + 2]} << 8) | d[pos + 3]);
                if (pos > d.size()) break;
            }
        }
    }
    Bytes cur = out.bytes();
    if (cur.size() < 2 || cur[cur.size() - 2] != 0xFF || cur[cur.size() - 1] != 0xD9) {
        PENNON_WARN(kBitmapDecodeTarget, "JPEG is missing EOI marker and may not decode properly");
        // Borrowed bytes can't be extended, so they are copied first. cur still points at the
        // caller's data then, not into owned.
        if (!out.is_owned) {
            out.owned.assign(cur.begin(), cur.end());
            out.is_owned = true;
        }
        out.owned.push_back(0xFF);
        out.owned.push_back(0xD9);
    }
    return out;
}

// ---- zlib ----

namespace {

// Prefers zlib's own message. Callers take the text before inflateEnd, while the stream state is
// still there.
std::string zlib_error_text(int code, const z_stream& zs) {
    if (zs.msg != nullptr) return zs.msg;
    switch (code) {
        case Z_BUF_ERROR: return "unexpected end of stream";
        case Z_MEM_ERROR: return "out of memory";
        case Z_NEED_DICT: return "a preset dictionary is needed";
        default: return "corrupt deflate stream";
    }
}

// Inflates into out[0..cap); the count written, or the stream's error. With
// `exact`, a stream that ends before `cap` bytes is an error.
std::expected<std::size_t, Error> inflate_raw(Bytes in, std::uint8_t* out, std::size_t cap, bool exact) {
    // next_in is set once and zlib moves it on; only avail_in is refilled. A zero-filled z_stream
    // also selects zlib's default allocator.
    z_stream zs{};
    if (inflateInit(&zs) != Z_OK) return std::unexpected(Error::of(ErrorKind::InvalidZlibCompression, "init"));
    zs.next_in = const_cast<Bytef*>(in.data());
    std::size_t in_left = in.size(), out_done = 0;
    int rc = Z_OK;
    // Ends when the output is full or the stream ends. With the output full, whatever the stream
    // still holds, its checksum included, is not read, and a cap of 0 succeeds without looking at
    // the input.
    while (out_done < cap) {
        if (zs.avail_in == 0 && in_left > 0) {
            // zlib counts in 32-bit units, so input and output go in steps of at most 1 GiB; 2.5
            // GiB of input takes three refills.
            std::size_t n = std::min<std::size_t>(in_left, 1u << 30);
            zs.avail_in = static_cast<uInt>(n);
            in_left -= n;
        }
        std::size_t want = std::min<std::size_t>(cap - out_done, 1u << 30);
        zs.next_out = out + out_done;
        zs.avail_out = static_cast<uInt>(want);
        rc = ::inflate(&zs, Z_NO_FLUSH);
        out_done += want - zs.avail_out;
        if (rc == Z_STREAM_END) break;
        // No progress and no input left means the data was cut short. This is an error even
        // without `exact`, which only concerns a stream that ends properly but early.
        if (rc == Z_BUF_ERROR && zs.avail_in == 0 && in_left == 0) {
            inflateEnd(&zs);
            return std::unexpected(Error::of(ErrorKind::InvalidZlibCompression, "unexpected end of stream"));
        }
        // Z_BUF_ERROR with input still waiting isn't fatal: the next turn refills the input or
        // offers more output space.
        if (rc != Z_OK && rc != Z_BUF_ERROR) {
            std::string text = zlib_error_text(rc, zs);
            inflateEnd(&zs);
            return std::unexpected(Error::of(ErrorKind::InvalidZlibCompression, text));
        }
    }
    inflateEnd(&zs);
    if (exact && out_done < cap)
        return std::unexpected(Error::of(ErrorKind::InvalidZlibCompression, "unexpected end of stream"));
    return out_done;
}

}  // namespace

// `size` is an upper limit: a shorter stream gives a shorter vector, and a longer one is cut off
// without an error. The full size is allocated before inflating.
std::expected<std::vector<std::uint8_t>, Error> inflate(Bytes zlib, std::size_t size) {
    if (!admit_bytes(size)) return std::unexpected(Error::of(ErrorKind::NoMemory));
    auto buf = zeroed(size);
    if (!buf) return std::unexpected(Error::of(ErrorKind::NoMemory));
    std::vector<std::uint8_t> out = std::move(*buf);
    auto n = PENNON_TRY(inflate_raw(zlib, out.data(), size, false));
    out.resize(n);
    return out;
}

// The stream has to fill `out` completely. On failure `out` may already hold the bytes inflated so
// far.
std::expected<void, Error> inflate_into(Bytes zlib, std::span<std::uint8_t> out) {
    if (out.empty()) return {};
    PENNON_TRY_VOID(inflate_raw(zlib, out.data(), out.size(), true));
    return {};
}

// A complete stream may be shorter than `out`; the returned count tells how much was written, and
// the rest of `out` keeps its old content.
std::expected<std::size_t, Error> inflate_into_prefix(Bytes zlib, std::span<std::uint8_t> out) {
    if (out.empty()) return 0;
    return inflate_raw(zlib, out.data(), out.size(), false);
}

// Makes room for one byte more than expected, so a stream that is too long shows in the result's
// size. With 100 expected, a stream of 150 gives 101 bytes and one of 100 gives 100. No admission
// is asked for.
std::expected<std::vector<std::uint8_t>, Error> inflate_unweighed(Bytes zlib, std::size_t expected) {
    // The one value for which expected + 1 would wrap to 0.
    if (expected == SIZE_MAX) return std::unexpected(Error::of(ErrorKind::NoMemory));
    auto buf = zeroed(expected + 1);
    if (!buf) return std::unexpected(Error::of(ErrorKind::NoMemory));
    std::vector<std::uint8_t> out = std::move(*buf);
    auto n = PENNON_TRY(inflate_raw(zlib, out.data(), out.size(), false));
    out.resize(n);
    return out;
}

// ---- alpha ----

void premultiply_alpha_rgba(std::span<std::uint8_t> p) {
    // Fractions are cut, not rounded: 200 with alpha 128 becomes 100. Bytes after the last whole
    // pixel are left as they are.
    for (std::size_t i = 0; i + 4 <= p.size(); i += 4) {
        float a = static_cast<float>(p[i + 3]) / 255.0f;
        for (int k = 0; k < 3; ++k)
            p[i + k] = static_cast<std::uint8_t>(std::clamp(static_cast<float>(p[i + k]) * a, 0.0f, 255.0f));
    }
}

void unmultiply_alpha_rgba(std::span<std::uint8_t> p) {
    for (std::size_t i = 0; i + 4 <= p.size(); i += 4) {
        // Clear pixels are skipped, since dividing by a zero alpha has no answer.
        if (p[i + 3] == 0) continue;
        // Not an exact inverse of premultiply_alpha_rgba: 100 with alpha 128 gives 199, where 200
        // went in. A colour above its alpha, such as 200 with alpha 100, would give 510 and is
        // held at 255.
        float a = static_cast<float>(p[i + 3]) / 255.0f;
        for (int k = 0; k < 3; ++k)
            p[i + k] = static_cast<std::uint8_t>(std::clamp(static_cast<float>(p[i + k]) / a, 0.0f, 255.0f));
    }
}

// ---- JPEG ----

namespace {

// mgr has to stay the first member: jpeg_error_exit gets a pointer to it and casts that to the
// whole JpegErr.
struct JpegErr {
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
    char text[JMSG_LENGTH_MAX];
};

// libjpeg expects this handler not to return. The message is formatted first, as it is built from
// the codec's state, and the jump lands in the setjmp of jpeg_header or jpeg_pixels.
void jpeg_error_exit(j_common_ptr cinfo) {
    auto* e = reinterpret_cast<JpegErr*>(cinfo->err);
    (*cinfo->err->format_message)(cinfo, e->text);
    std::longjmp(e->jump, 1);
}
// Keeps libjpeg's warnings and trace messages from being printed; a decode carries on past damage
// it only warns about.
void jpeg_quiet(j_common_ptr, int) {}

// One decompressor on the heap so that nothing with a destructor lives across
// the long jumps.
struct Jpeg {
    // Zero-filled, so jpeg_destroy_decompress can be called even if creation failed. cinfo points
    // at err in the same object, so a Jpeg must not be copied or moved.
    jpeg_decompress_struct cinfo{};
    JpegErr err{};
    Jpeg() {
        // jpeg_std_error fills in all handlers, so the two replacements have to come after it.
        cinfo.err = jpeg_std_error(&err.mgr);
        err.mgr.error_exit = jpeg_error_exit;
        err.mgr.emit_message = jpeg_quiet;
        err.text[0] = 0;
    }
};

// Reads the header; false with the codec's text on error.
bool jpeg_header(Jpeg& j, Bytes data) {
    // A jump target is valid only while the function that set it is running, so jpeg_pixels sets
    // its own. The caller destroys the decompressor on either result.
    if (setjmp(j.err.jump)) return false;
    jpeg_create_decompress(&j.cinfo);
    // The source reads straight from `data`, which must therefore live until decoding has ended.
    jpeg_mem_src(&j.cinfo, data.data(), static_cast<unsigned long>(data.size()));
    jpeg_read_header(&j.cinfo, TRUE);
    // Reading the header picks a default output colour space, so the choice of RGB comes after it,
    // and the output dimensions after that.
    j.cinfo.out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(&j.cinfo);
    return true;
}

// `out` needs output_height rows of `stride` bytes. jpeg_header must have succeeded on the same
// Jpeg.
bool jpeg_pixels(Jpeg& j, std::uint8_t* out, std::size_t stride) {
    if (setjmp(j.err.jump)) return false;
    jpeg_start_decompress(&j.cinfo);
    while (j.cinfo.output_scanline < j.cinfo.output_height) {
        JSAMPROW row = out + std::size_t{j.cinfo.output_scanline} * stride;
        // Each call moves output_scanline on, which is what ends the loop.
        jpeg_read_scanlines(&j.cinfo, &row, 1);
    }
    jpeg_finish_decompress(&j.cinfo);
    return true;
}

std::expected<std::pair<std::uint32_t, std::uint32_t>, Error> jpeg_dimensions(Bytes data) {
    auto j = std::make_unique<Jpeg>();
    JpegData fixed = remove_invalid_jpeg_data(data);
    bool ok = jpeg_header(*j, fixed.bytes());
    // Size and message are copied before the decompressor is destroyed; after a failed header the
    // size is dropped.
    std::pair<std::uint32_t, std::uint32_t> size{j->cinfo.output_width, j->cinfo.output_height};
    std::string text = j->err.text;
    jpeg_destroy_decompress(&j->cinfo);
    if (!ok) return std::unexpected(Error::of(ErrorKind::InvalidJpeg, text));
    return size;
}

// Decodes to Rgb, or with alpha data to Rgba. A failing JPEG or a broken alpha stream is an error,
// but an alpha stream of the wrong length only costs the alpha: the opaque picture is returned.
std::expected<Bitmap, Error> decode_jpeg(Bytes data, std::optional<Bytes> alpha) {
    JpegData fixed = remove_invalid_jpeg_data(data);
    auto j = std::make_unique<Jpeg>();
    if (!jpeg_header(*j, fixed.bytes())) {
        std::string text = j->err.text;
        jpeg_destroy_decompress(&j->cinfo);
        return std::unexpected(Error::of(ErrorKind::InvalidJpeg, text));
    }
    std::uint32_t w = j->cinfo.output_width, h = j->cinfo.output_height;
    std::size_t comps = static_cast<std::size_t>(j->cinfo.output_components);
    // Multiplied in 64 bits and checked before the pixel buffer is made, so a huge declared size
    // allocates nothing here.
    if (std::uint64_t{w} * h >= kMaxPixels) {
        jpeg_destroy_decompress(&j->cinfo);
        return std::unexpected(Error::of(ErrorKind::TooLarge));
    }
    auto buf = zeroed(std::size_t{w} * h * comps);
    if (!buf) {
        jpeg_destroy_decompress(&j->cinfo);
        return std::unexpected(Error::of(ErrorKind::NoMemory));
    }
    std::vector<std::uint8_t> rgb = std::move(*buf);
    bool ok = jpeg_pixels(*j, rgb.data(), std::size_t{w} * comps);
    std::string text = j->err.text;
    jpeg_destroy_decompress(&j->cinfo);
    if (!ok) return std::unexpected(Error::of(ErrorKind::InvalidJpeg, text));
    Bitmap bmp = Bitmap::make(w, h, BitmapFormat::Rgb, std::move(rgb));
    if (!alpha) return bmp;
    std::size_t pixels = std::size_t{w} * h;
    auto a = PENNON_TRY(inflate_unweighed(*alpha, pixels));
    // inflate_unweighed reads at most one byte too many, which is enough to notice an alpha plane
    // that is too long.
    if (a.size() != pixels) {
        PENNON_ERROR(kBitmapDecodeTarget, "Size mismatch in DefineBitsJPEG3 alpha data");
        return bmp;
    }
    auto rgba_buf = admit_bytes(pixels * 4) ? zeroed(pixels * 4) : std::nullopt;
    if (!rgba_buf) return std::unexpected(Error::of(ErrorKind::NoMemory));
    std::vector<std::uint8_t> rgba = std::move(*rgba_buf);
    for (std::size_t i = 0; i < pixels; ++i) {
        std::uint8_t av = a[i];
        // The colours count as already multiplied by alpha, so they are capped rather than scaled:
        // 200 with alpha 128 becomes 128, and 90 stays 90.
        rgba[i * 4] = std::min(bmp.data[i * 3], av);
        rgba[i * 4 + 1] = std::min(bmp.data[i * 3 + 1], av);
        rgba[i * 4 + 2] = std::min(bmp.data[i * 3 + 2], av);
        rgba[i * 4 + 3] = av;
    }
    return Bitmap{std::move(rgba), w, h, BitmapFormat::Rgba};
}

// ---- PNG ----

struct PngRead {
    Bytes data;
    std::size_t pos = 0;
    std::jmp_buf jump;
    char text[256] = {0};
    // What libpng may still allocate for this decode. A chunk is never longer
    // than the tag, so a length that lies (libpng only warns of it, then
    // allocates and clears it) finds no memory instead of taking gigabytes.
    std::size_t budget = 0;
};

// libpng's allocations, each behind its size, within the decode's budget.
constexpr std::size_t kPngBlockHead = 16;

png_voidp png_budget_alloc(png_structp png, png_alloc_size_t size) {
    auto* r = static_cast<PngRead*>(png_get_mem_ptr(png));
    // Two steps, so that adding the head can't overflow. With a budget of 100, 84 bytes pass and
    // 90 are refused, as the head needs 16 more.
    if (size > r->budget || r->budget - size < kPngBlockHead) return nullptr;
    auto* block = static_cast<std::uint8_t*>(pennon_memory::c_alloc::png_alloc(png, size + kPngBlockHead));
    if (block == nullptr) return nullptr;
    r->budget -= size + kPngBlockHead;
    // The size goes in front of the block because libpng's free call doesn't pass it. A head of 16
    // bytes also keeps the usual alignment of what follows.
    std::memcpy(block, &size, sizeof size);
    return block + kPngBlockHead;
}

// Steps back to the true start of the block and returns its size and head to the budget, so the
// budget limits what is held at one time, not the total over the decode.
void png_budget_free(png_structp png, png_voidp ptr) {
    if (ptr == nullptr) return;
    auto* r = static_cast<PngRead*>(png_get_mem_ptr(png));
    auto* block = static_cast<std::uint8_t*>(ptr) - kPngBlockHead;
    png_alloc_size_t size;
    std::memcpy(&size, block, sizeof size);
    r->budget += size + kPngBlockHead;
    pennon_memory::c_alloc::png_free(png, block);
}

// libpng's own structures, the inflate state and the chunk buffers of a tag
// of `bytes` bytes; row buffers are added once the width is known.
std::size_t png_base_budget(std::size_t bytes) { return 2 * bytes + (std::size_t{1} << 20); }

// Deflate gives at most 1032 bytes a byte: an image whose rows need more than
// its tag could inflate to can't be there.
constexpr std::uint64_t kDeflateMost = 1033;

void png_read_fn(png_structp png, png_bytep out, png_size_t len) {
    auto* r = static_cast<PngRead*>(png_get_io_ptr(png));
    // pos never passes the end, so the subtraction can't wrap. png_error doesn't return, so the
    // copy below runs only with enough data.
    if (r->data.size() - r->pos < len) png_error(png, "unexpected end of file");
    std::memcpy(out, r->data.data() + r->pos, len);
    r->pos += len;
}
// libpng expects this handler not to return. The message is copied first, cut to fit the buffer,
// and the jump lands in whichever of png_open and png_pixels is running.
void png_error_fn(png_structp png, png_const_charp msg) {
    auto* r = static_cast<PngRead*>(png_get_error_ptr(png));
    std::snprintf(r->text, sizeof r->text, "%s", msg);
    std::longjmp(r->jump, 1);
}
void png_warn_fn(png_structp, png_const_charp) {}

// 64 MiB, the most libpng may take for one chunk.
constexpr png_alloc_size_t kPngMemoryLimit = 67108864;

// Describes the rows as they come out after the transforms set in png_open, not as the file stores
// them.
struct PngHeader {
    std::uint32_t width = 0, height = 0;
    int channels = 0;
    int color_type = 0;
};

// Reads up to the pixel data and sets the output form. False leaves the message in r.text.
bool png_open(png_structp png, png_infop info, PngRead& r, PngHeader& h) {
    if (setjmp(r.jump)) return false;
    png_set_read_fn(png, &r, png_read_fn);
    // Lifts libpng's own limits on width and height, so the pixel limit of decode_png decides
    // instead.
    png_set_user_limits(png, 0x7FFFFFFF, 0x7FFFFFFF);
    png_set_chunk_malloc_max(png, kPngMemoryLimit);
    png_read_info(png, info);
    {
        const std::uint64_t w = png_get_image_width(png, info), rows = png_get_image_height(png, info);
        const std::uint64_t bits = std::uint64_t{png_get_bit_depth(png, info)} * png_get_channels(png, info);
        // Each row is rounded up to whole bytes and has a filter byte in front: 10 pixels of 1 bit
        // take 2 + 1 = 3 bytes.
        const std::uint64_t raw = ((w * bits + 7) / 8 + 1) * rows;
        // Past the pixel limit the caller's TooLarge says more.
        if (w * rows < kMaxPixels && raw > kDeflateMost * r.data.size())
            png_error(png, "image larger than its data could hold");
        // Two rows of up to 8 bytes a pixel, each way of the transforms.
        r.budget += static_cast<std::size_t>(4 * (8 * w + 64));
    }
    png_set_expand(png);  // palettes and low bit depths to 8 bits, tRNS to alpha
    png_set_strip_16(png);
    // Only the request matters; png_read_image goes through all the passes itself.
    int passes = png_set_interlace_handling(png);
    (void)passes;
    // Applies the transforms to the info, so the queries below see the output: a palette picture
    // has 3 channels, or 4 with tRNS, and grey with alpha has 2.
    png_read_update_info(png, info);
    h.width = png_get_image_width(png, info);
    h.height = png_get_image_height(png, info);
    h.channels = png_get_channels(png, info);
    h.color_type = png_get_color_type(png, info);
    return true;
}

// The rows vector belongs to the caller, so a long jump out of libpng skips no destructor here. On
// failure some rows may already be written.
bool png_pixels(png_structp png, png_infop info, PngRead& r, std::vector<png_bytep>& rows) {
    if (setjmp(r.jump)) return false;
    png_read_image(png, rows.data());
    (void)info;
    return true;
}

// Destroying the handles frees through png_budget_free, which uses the PngRead. Declare the
// PngRead first so that it goes last.
struct PngHandles {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ~PngHandles() { png_destroy_read_struct(&png, info ? &info : nullptr, nullptr); }
};

std::expected<PngHeader, Error> png_header_only(PngHandles& hs, PngRead& r) {
    // Set before the read struct is created, because that already allocates from the budget.
    // r.data must be filled in by then.
    r.budget = png_base_budget(r.data.size());
    hs.png = png_create_read_struct_2(PNG_LIBPNG_VER_STRING, &r, png_error_fn, png_warn_fn, &r, png_budget_alloc,
                                      png_budget_free);
    if (hs.png == nullptr) return std::unexpected(Error::of(ErrorKind::InvalidPng, "init"));
    hs.info = png_create_info_struct(hs.png);
    if (hs.info == nullptr) return std::unexpected(Error::of(ErrorKind::InvalidPng, "init"));
    PngHeader h;
    if (!png_open(hs.png, hs.info, r, h)) return std::unexpected(Error::of(ErrorKind::InvalidPng, r.text));
    return h;
}

std::expected<Bitmap, Error> decode_png(Bytes data) {
    auto r = std::make_unique<PngRead>();
    r->data = data;
    PngHandles hs;
    auto h = PENNON_TRY(png_header_only(hs, *r));
    std::uint64_t pixels = std::uint64_t{h.width} * h.height;
    if (pixels >= kMaxPixels) return std::unexpected(Error::of(ErrorKind::TooLarge));
    // Asked after png_open has updated the info, so this is the output row size. The check below
    // ensures one byte a channel, which the channel cases rely on.
    std::size_t stride = png_get_rowbytes(hs.png, hs.info);
    if (stride != std::size_t{h.width} * static_cast<std::size_t>(h.channels))
        return std::unexpected(Error::of(ErrorKind::InvalidPng, "unexpected row size"));
    std::size_t total = stride * h.height;
    auto zbuf = admit_bytes(total) ? zeroed(total) : std::nullopt;
    if (!zbuf) return std::unexpected(Error::of(ErrorKind::NoMemory));
    std::vector<std::uint8_t> buf = std::move(*zbuf);
    std::vector<png_bytep> rows(h.height);
    for (std::uint32_t y = 0; y < h.height; ++y) rows[y] = buf.data() + std::size_t{y} * stride;
    if (!png_pixels(hs.png, hs.info, *r, rows)) {
        // Damaged pixel data doesn't fail the decode: the result is a fully transparent picture of
        // the size in the header. A bad header has already been returned as an error.
        PENNON_WARN(kBitmapDecodeTarget, "Malformed PNG: {}", r->text);
        auto blank = admit_bytes(pixels * 4) ? zeroed(pixels * 4) : std::nullopt;
        if (!blank) return std::unexpected(Error::of(ErrorKind::NoMemory));
        return Bitmap{std::move(*blank), h.width, h.height, BitmapFormat::Rgba};
    }
    switch (h.channels) {
        case 3: return Bitmap{std::move(buf), h.width, h.height, BitmapFormat::Rgb};
        // PNG stores straight alpha, while an Rgba result here is premultiplied.
        case 4: premultiply_alpha_rgba(buf); return Bitmap{std::move(buf), h.width, h.height, BitmapFormat::Rgba};
        case 1: {
            std::vector<std::uint8_t> rgb(pixels * 3);
            // Grey is repeated into r, g and b.
            for (std::size_t i = 0; i < pixels; ++i) rgb[i * 3] = rgb[i * 3 + 1] = rgb[i * 3 + 2] = buf[i];
            return Bitmap{std::move(rgb), h.width, h.height, BitmapFormat::Rgb};
        }
        case 2: {
            std::vector<std::uint8_t> rgba(pixels * 4);
            for (std::size_t i = 0; i < pixels; ++i) {
                std::uint8_t g = buf[i * 2], a = buf[i * 2 + 1];
                // Premultiplied in whole numbers, fraction cut: grey 200 with alpha 128 gives
                // 25600 / 255 = 100.
                std::uint8_t v = static_cast<std::uint8_t>(unsigned{g} * a / 255);
                rgba[i * 4] = rgba[i * 4 + 1] = rgba[i * 4 + 2] = v;
                rgba[i * 4 + 3] = a;
            }
            return Bitmap{std::move(rgba), h.width, h.height, BitmapFormat::Rgba};
        }
        default: return std::unexpected(Error::of(ErrorKind::InvalidPng, "unexpected channel count"));
    }
}

// ---- GIF ----

struct GifSource {
    Bytes data;
    std::size_t pos = 0;
};

// Gives fewer bytes than asked at the end of the data, which is how giflib learns of it. A
// negative length counts as 0.
int gif_read_fn(GifFileType* gif, GifByteType* out, int len) {
    auto* s = static_cast<GifSource*>(gif->UserData);
    std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max(len, 0)), s->data.size() - s->pos);
    std::memcpy(out, s->data.data() + s->pos, n);
    s->pos += n;
    return static_cast<int>(n);
}

// The open file keeps a pointer to its GifSource, so the source is declared before the handle
// wherever both are used.
struct GifHandle {
    GifFileType* gif = nullptr;
    ~GifHandle() {
        int err = 0;
        if (gif) DGifCloseFile(gif, &err);
    }
};

Error gif_error(int code) {
    // GifErrorString gives null for codes it doesn't know.
    const char* t = GifErrorString(code);
    return Error::of(ErrorKind::InvalidGif, t ? t : "GIF error");
}

struct GifFrame {
    std::uint32_t width = 0, height = 0;
    int transparent = -1;
};

// Walks to the first image description; the transparent index of its control block.
std::expected<GifFrame, Error> gif_first_frame(GifHandle& g, GifSource& src) {
    int err = 0;
    g.gif = DGifOpen(&src, gif_read_fn, &err);
    if (g.gif == nullptr) return std::unexpected(gif_error(err));
    GifFrame f;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(g.gif, &type) == GIF_ERROR) return std::unexpected(gif_error(g.gif->Error));
        // The file ended before any picture.
        if (type == TERMINATE_RECORD_TYPE) return std::unexpected(Error::of(ErrorKind::EmptyGif));
        if (type == IMAGE_DESC_RECORD_TYPE) {
            if (DGifGetImageDesc(g.gif) == GIF_ERROR) return std::unexpected(gif_error(g.gif->Error));
            f.width = static_cast<std::uint32_t>(std::max(g.gif->Image.Width, 0));
            f.height = static_cast<std::uint32_t>(std::max(g.gif->Image.Height, 0));
            // The stream now stands at the first picture's pixel data, where decode_gif goes on
            // reading. The size is the picture's own, not the logical screen's.
            return f;
        }
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* ext = nullptr;
            if (DGifGetExtension(g.gif, &code, &ext) == GIF_ERROR) return std::unexpected(gif_error(g.gif->Error));
            // ext[0] is the length of the block and its data follows; a control block needs four
            // bytes. When several come before the picture, the last valid one counts.
            if (code == GRAPHICS_EXT_FUNC_CODE && ext != nullptr && ext[0] >= 4) {
                GraphicsControlBlock gcb;
                if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) f.transparent = gcb.TransparentColor;
            }
            // The remaining sub-blocks must be read through, until ext becomes null, before the
            // next record can be asked for.
            while (ext != nullptr)
                if (DGifGetExtensionNext(g.gif, &ext) == GIF_ERROR) return std::unexpected(gif_error(g.gif->Error));
        }
    }
}

// Counts the RGBA output, so pictures of up to 12,500,000 pixels pass.
constexpr std::uint64_t kGifMemoryLimit = 50000000;

std::expected<Bitmap, Error> decode_gif(Bytes data) {
    GifSource src{data};
    GifHandle g;
    auto f = PENNON_TRY(gif_first_frame(g, src));
    std::uint64_t pixels = std::uint64_t{f.width} * f.height;
    if (pixels >= kMaxPixels) return std::unexpected(Error::of(ErrorKind::TooLarge));
    if (pixels * 4 > kGifMemoryLimit) return std::unexpected(Error::of(ErrorKind::InvalidGif, "image too large"));
    if (!admit_bytes(static_cast<std::size_t>(pixels * 4))) return std::unexpected(Error::of(ErrorKind::NoMemory));
    std::vector<GifPixelType> idx(static_cast<std::size_t>(pixels));
    // The picture's own colour table goes before the file's shared one; both may be absent, which
    // leaves map null.
    const ColorMapObject* map = g.gif->Image.ColorMap ? g.gif->Image.ColorMap : g.gif->SColorMap;
    std::uint32_t w = f.width, h = f.height;
    auto read_row = [&](std::uint32_t y) {
        return DGifGetLine(g.gif, idx.data() + std::size_t{y} * w, static_cast<int>(w));
    };
    if (g.gif->Image.Interlace) {
        // Interlaced rows come in four passes. For 10 rows the order is 0, 8, then 4, then 2, 6,
        // then 1, 3, 5, 7, 9; each is stored at its final place.
        const std::uint32_t start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int p = 0; p < 4; ++p)
            for (std::uint32_t y = start[p]; y < h; y += step[p])
                if (read_row(y) == GIF_ERROR) return std::unexpected(gif_error(g.gif->Error));
    } else {
        for (std::uint32_t y = 0; y < h; ++y)
            if (read_row(y) == GIF_ERROR) return std::unexpected(gif_error(g.gif->Error));
    }
    auto zrgba = zeroed(static_cast<std::size_t>(pixels * 4));
    if (!zrgba) return std::unexpected(Error::of(ErrorKind::NoMemory));
    std::vector<std::uint8_t> rgba = std::move(*zrgba);
    for (std::size_t i = 0; i < pixels; ++i) {
        int c = idx[i];
        // These pixels keep the zeros of the new buffer. Without a colour table the whole picture
        // stays transparent, and an index past the table's end is never looked up.
        if (c == f.transparent || map == nullptr || c >= map->ColorCount) continue;  // transparent
        rgba[i * 4] = map->Colors[c].Red;
        rgba[i * 4 + 1] = map->Colors[c].Green;
        rgba[i * 4 + 2] = map->Colors[c].Blue;
        rgba[i * 4 + 3] = 255;
    }
    premultiply_alpha_rgba(rgba);
    return Bitmap{std::move(rgba), w, h, BitmapFormat::Rgba};
}

}  // namespace

// Reads only the headers, so a size from here doesn't promise that the pixels decode, and the
// pixel limit isn't applied.
std::expected<std::pair<std::uint32_t, std::uint32_t>, Error> decode_define_bits_jpeg_dimensions(Bytes data) {
    switch (determine_jpeg_tag_format(data)) {
        case TagImageFormat::Jpeg: return jpeg_dimensions(data);
        case TagImageFormat::Png: {
            auto r = std::make_unique<PngRead>();
            r->data = data;
            PngHandles hs;
            auto h = PENNON_TRY(png_header_only(hs, *r));
            return std::pair{h.width, h.height};
        }
        case TagImageFormat::Gif: {
            GifSource src{data};
            GifHandle g;
            auto f = PENNON_TRY(gif_first_frame(g, src));
            return std::pair{f.width, f.height};
        }
        case TagImageFormat::JpegXr:
            return std::unexpected(Error::of(ErrorKind::Unimplemented, "JPEG-XR decoding not compiled"));
        case TagImageFormat::Unknown: break;
    }
    return std::unexpected(Error::of(ErrorKind::UnknownType));
}

std::expected<Bitmap, Error> decode_define_bits_jpeg_sized(
    Bytes data, std::optional<Bytes> alpha, std::optional<std::pair<std::uint32_t, std::uint32_t>> size) {
    // `size` serves only to weigh the memory; the result's dimensions come from the picture
    // itself.
    TagImageFormat format = determine_jpeg_tag_format(data);
    if (!pennon_memory::admission::admit_all()) {
        // Asked by the declared size before anything is allocated; without a
        // ceiling set the machine's own default still weighs it.
        if (!size) {
            auto d = decode_define_bits_jpeg_dimensions(data);
            // If the header can't be read there is nothing to weigh, and the decoder below reports
            // the error.
            if (d) size = *d;
        }
        if (size) {
            std::uint64_t per = format == TagImageFormat::JpegXr ? 12 : 8;
            // 512x256 at 8 bytes a pixel is 1,048,576 and is asked about; 400x300 gives 960,000
            // and isn't.
            std::uint64_t working = std::uint64_t{size->first} * size->second * per;
            if (working >= 1048576 &&
                !pennon_memory::alloc_admission::admits_weighed(working, pennon_memory::alloc_admission::Kind::Working,
                                                                "an image decode's buffers"))
                return std::unexpected(Error::of(ErrorKind::NoMemory));
        }
    }
    if (alpha && format != TagImageFormat::Jpeg) {
        PENNON_WARN(kBitmapDecodeTarget, "DefineBitsJPEG contains non-JPEG data with alpha; probably incorrect");
        // Only decode_jpeg takes separate alpha data; PNG and GIF bring their own transparency.
        alpha.reset();
    }
    switch (format) {
        case TagImageFormat::Jpeg: return decode_jpeg(data, alpha);
        case TagImageFormat::Png: return decode_png(data);
        case TagImageFormat::Gif: return decode_gif(data);
        case TagImageFormat::JpegXr:
            return std::unexpected(Error::of(ErrorKind::Unimplemented, "JPEG-XR decoding not compiled"));
        case TagImageFormat::Unknown: break;
    }
    return std::unexpected(Error::of(ErrorKind::UnknownType));
}

}  // namespace pennon_render::utils
