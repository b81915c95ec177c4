// flash.display.BitmapData.encode: a rectangle of the bitmap as PNG or JPEG
// into a ByteArray. The buffers are weighed by memory admission before they
// are taken, so a refused encode is Error #3699, never an abort.
#include <algorithm>

#include "core/avm2/builtin_bindings.hpp"
#include "core/avm2/byte_array_object.hpp"
#include "core/avm2/context.hpp"
#include "core/avm2/error.hpp"
#include "core/avm2/flash/display/bitmap_data.hpp"
#include "core/avm2/flash/player_machine.hpp"
#include "core/avm2/system_classes.hpp"
#include "core/bitmap/encode.hpp"
#include "core/player/update_context.hpp"
#include "core/scripting/stub.hpp"
#include "memory/admission.hpp"
#include "memory/alloc_admission.hpp"

namespace pennon_avm2_flash {

namespace pb = pennon_bitmap;
namespace adm = pennon_memory::admission;
namespace alloc = pennon_memory::alloc_admission;
using avm2::ErrorClass;

namespace {

// One mebibyte. Buffers below it are taken without being weighed, and up to this much unused room
// in the finished output is left alone.
constexpr std::uint64_t kBdeMib = 0x100000;
constexpr std::uint64_t kBdeByteArrayLimit = 0xFFFF'FFFFu;
// The longest side accepted for a JPEG. It is tested before any pixel is read, and a longer side
// ends in Error #3699.
constexpr std::uint32_t kBdeJpegSideLimit = 65500;

// The encoder's output: grows to max(2 x capacity, needed, 8) bytes, fallibly.
class BdeOutput final : public pb::EncodeOutput {
public:
    BdeOutput(adm::Buffer<std::uint8_t> buf, std::uint64_t start) : buf_(std::move(buf)), start_(start) {}
    std::optional<pb::EncodeFailure> write(std::span<const std::uint8_t> bytes) override {
        const std::uint64_t need = std::uint64_t{buf_.size()} + bytes.size();
        // The limit counts from the ByteArray position where the output will land, not from zero.
        // It is tested before anything is copied, so a refused write leaves the earlier bytes as
        // they were.
        if (start_ + need > kBdeByteArrayLimit) return pb::EncodeFailure::TooLarge;
        if (need > buf_.capacity()) {
            // With capacity 4096, size 4000 and 200 new bytes, need is 4200 and the buffer grows
            // to 8192. Doubling keeps many small writes from copying the whole output each time.
            const std::uint64_t grown = std::max<std::uint64_t>({std::uint64_t{buf_.capacity()} * 2, need, 8});
            adm::AdmitAllScope asked;
            auto bigger = adm::try_with_capacity_bytes(static_cast<std::size_t>(grown), "BitmapData.encode's output");
            if (!bigger) return pb::EncodeFailure::OutOfMemory;
            bigger->resize(buf_.size());
            std::copy(buf_.data(), buf_.data() + buf_.size(), bigger->data());
            // The old buffer is replaced only once its bytes are in the new one, so a failed
            // allocation above loses nothing.
            buf_ = std::move(*bigger);
        }
        const std::size_t at = buf_.size();
        buf_.resize(at + bytes.size());
        std::copy(bytes.begin(), bytes.end(), buf_.data() + at);
        return std::nullopt;
    }
    adm::Buffer<std::uint8_t>& bytes() { return buf_; }

private:
    adm::Buffer<std::uint8_t> buf_;
    std::uint64_t start_;
};

avm2::Error bde_failed() { return bitmap_error(ErrorClass::Error, 3699); }

// Used where memory is refused, since it also records the refusal with the region's size. Other
// failures call bde_failed directly and leave no such note.
avm2::Error bde_refused(std::uint32_t w, std::uint32_t h) {
    adm::note_refused("BitmapData.encode's buffers", w, h);
    return bde_failed();
}

Result<Value> bde_encode(Context& cx, Value self, Args args) {
    if (!self.is_object() || self.as_object().kind != avm2::ObjectKind::BitmapDataObject) return Value::null();
    const pb::BitmapData bd = avm2::payload_of<BitmapDataRecord>(self.as_object()).data;
    if (bd->disposed()) return avm2::fail(invalid_bitmap_data());
    const ParametersExt p(args);
    auto rect_obj = PENNON_TRY(p.get_object(0, "rect"));
    auto rect = PENNON_TRY(get_rectangle_x_y_width_height(cx, rect_obj));
    auto compressor = PENNON_TRY(p.get_object(1, "compressor"));
    const pb::PixelRegion region = pb::rect_to_region(rect, bd->width(), bd->height());
    // Both sizes are tested: a rectangle may have a positive size of its own and still yield an
    // empty region of the bitmap.
    if (rect.width < 1 || rect.height < 1 || region.width() == 0 || region.height() == 0)
        return avm2::fail(bitmap_error(ErrorClass::ArgumentError, 2006));
    const Value output_value = p.get_value(2);
    std::optional<avm2::Object> output;
    if (output_value.is_object()) output = output_value.as_object();

    const auto is = [&](avm2::SystemClassDef def) {
        const auto c = cx.class_defs.registered[static_cast<std::size_t>(def)];
        return c && avm2::is_of_type(compressor, c);
    };
    bool jpeg = false, fast = false;
    int quality = 0;
    if (is(avm2::SystemClassDef::flash_display_JPEGEncoderOptions)) {
        auto q = PENNON_TRY(slot_number(cx, compressor, 0));
        const std::uint32_t given = avm2::number_to_u32(q);
        // 100 is accepted and 101 is a RangeError; a quality of 0 passes here and is raised to 1
        // below.
        if (given > 100) return avm2::fail(bitmap_error(ErrorClass::RangeError, 2006));
        if (region.width() > kBdeJpegSideLimit || region.height() > kBdeJpegSideLimit) return avm2::fail(bde_failed());
        jpeg = true;
        quality = static_cast<int>(std::max<std::uint32_t>(given, 1));
    } else if (is(avm2::SystemClassDef::flash_display_PNGEncoderOptions)) {
        const auto& slots = compressor.ptr->slots;
        // Only a true Boolean in the first slot turns fast on. Any other value counts as false and
        // is not converted, so this branch cannot fail.
        fast = !slots.empty() && slots[0].kind() == Value::Kind::Bool && slots[0].as_bool();
    } else if (is(avm2::SystemClassDef::flash_display_JPEGXREncoderOptions)) {
        update_context(cx).stubs.encounter(
            pennon_core::Stub::avm2_method("flash.display.BitmapData", "encode", "with JPEGXREncoderOptions"));
        return Value::null();
    } else {
        return avm2::fail(bitmap_error(ErrorClass::ArgumentError, 2004));
    }
    // A ByteArray is made only after the rectangle and the compressor have been accepted. Encoding
    // 0 selects AMF0 and any other value AMF3.
    if (!output) {
        const auto encoding = cx.default_object_encoding == 0 ? avm2::ObjectEncoding::Amf0 : avm2::ObjectEncoding::Amf3;
        const avm2::ClassObject cls{cx.system_classes.get(avm2::SystemClass::flash_utils_ByteArray)};
        output = avm2::byte_array_from_storage(cx, cls, avm2::ByteArrayStorage(encoding));
    }

    auto& raw_store = bd.raw();
    // Must come before region_is_opaque and the row copies below, which all look at the pixels in
    // raw_store.
    raw_store.read_area(region, bitmap_renderer(cx));
    const std::uint32_t w = region.width(), h = region.height();
    // The condition groups as (jpeg || opaque) ? 3 : 4, so a PNG carries alpha only when the
    // region has some pixel that is not opaque.
    const int channels = jpeg || pb::region_is_opaque(raw_store, region) ? 3 : 4;
    const std::uint64_t raw = std::uint64_t{w} * h * static_cast<std::uint64_t>(channels);
    // Room for the pixels, one more byte per row, and some slack. For 1000 x 1000 with 4 channels
    // raw is 4000000 and out is 1000 + 3906 + 4000000 + 4096 = 4009002. The sums are 64-bit
    // because w * h can overflow 32 bits.
    const std::uint64_t out = h + raw / 1024 + raw + 4096;
    const bool weigh = !adm::admit_all();
    if (weigh) {
        // A PNG is weighed for rows and output together, 8009002 bytes in the example above; a
        // JPEG only for its rows here, its output being weighed further down.
        const std::uint64_t need = jpeg ? raw : raw + out;
        if (need >= kBdeMib && !alloc::admits_weighed(need, alloc::Kind::Working, "BitmapData.encode's buffers"))
            return avm2::fail(bde_refused(w, h));
    }
    std::optional<adm::Buffer<std::uint8_t>> rows;
    {
        adm::AdmitAllScope asked;
        rows = adm::try_with_capacity_bytes(static_cast<std::size_t>(raw), "BitmapData.encode's buffers");
    }
    if (!rows) {
        alloc::note_alloc_failed();
        return avm2::fail(bde_refused(w, h));
    }
    rows->resize(static_cast<std::size_t>(raw));
    if (weigh && out >= kBdeMib && !alloc::admits_weighed(out, alloc::Kind::Needed, "BitmapData.encode's output"))
        return avm2::fail(bde_refused(w, h));
    std::optional<adm::Buffer<std::uint8_t>> reserved;
    {
        adm::AdmitAllScope asked;
        reserved = adm::try_with_capacity_bytes(static_cast<std::size_t>(out), "BitmapData.encode's output");
    }
    if (!reserved) return avm2::fail(bde_refused(w, h));

    // JPEG has no alpha, so it takes the premultiplied colours; PNG stores colours that are not
    // multiplied by alpha.
    if (jpeg) pb::premultiplied_rgb_rows(raw_store, region, rows->span());
    else pb::straight_rows(raw_store, region, channels, rows->span());
    auto storage = avm2::byte_array_data_mut(cx.mc(), *output).storage.borrow_mut();
    BdeOutput sink(std::move(*reserved), storage->position());
    // A failure is only remembered here. It is raised at the very end, after the bytes have been
    // stored.
    const auto failure = jpeg ? pb::encode_jpeg(rows->span(), w, h, quality, sink)
                              : pb::encode_png(rows->span(), w, h, channels, fast, sink);
    // The raw rows are released before the trimming below may ask for another buffer.
    rows.reset();
    // What was written before a failure is kept.
    auto& bytes = sink.bytes();
    // A well compressed image can leave most of the reservation empty: 200000 bytes in 4009002
    // leave 3809002 unused, so they move to a buffer of exact size. If that cannot be had, the
    // large one is kept.
    if (bytes.capacity() - bytes.size() > kBdeMib) {
        adm::AdmitAllScope asked;
        if (auto tight = adm::try_with_capacity_bytes(bytes.size(), "BitmapData.encode's output")) {
            tight->resize(bytes.size());
            std::copy(bytes.data(), bytes.data() + bytes.size(), tight->data());
            bytes = std::move(*tight);
        }
    }
    // An empty ByteArray takes over the buffer without a copy. The size is read before the move,
    // and the position is set to the end, where a write would have left it.
    if (storage->length() == 0 && storage->position() == 0) {
        const std::size_t n = bytes.size();
        storage->replace_with(std::move(bytes));
        storage->set_position(n);
    } else if (!bytes.empty()) {
        if (auto r = storage->write_bytes(bytes.span()); !r) return avm2::fail(bde_failed());
    }
    if (failure) {
        // Output past the ByteArray limit is a RangeError; every other encoder failure is Error
        // #3699.
        if (*failure == pb::EncodeFailure::TooLarge) return avm2::fail(bitmap_error(ErrorClass::RangeError, 2006));
        return avm2::fail(bde_failed());
    }
    return Value::object(*output);
}

}  // namespace

}  // namespace pennon_avm2_flash

// The natives this file implements, declared in builtin_bindings.hpp.
namespace pennon_core::avm2::natives {
using namespace pennon_avm2_flash;
const NativeMethod flash_display_BitmapData::encode = &bde_encode;
}  // namespace pennon_core::avm2::natives
