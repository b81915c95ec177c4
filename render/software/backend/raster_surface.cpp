/*
 * Creates pixel surfaces without letting a failed allocation escape as an exception. Each factory
 * checks the sizes first, then gets its words through alloc_words or takes over the caller's, and
 * only then calls the private constructor, so a Surface starts with exactly width × height words.
 */
#include "render/software/backend/raster_surface.hpp"

#include <cstring>
#include <new>
#include <stdexcept>

#include "memory/alloc_admission.hpp"
#include "memory/reserve_alloc.hpp"
#include "render/software/bitmaps/surface_alloc_internal.hpp"

namespace pennon_render_software::raster {

// Value-initialised words are zero, which makes a new surface transparent. A refused size gives
// none, and nothing is reported.
std::optional<std::vector<std::uint32_t>> alloc_words_quietly(std::size_t count) noexcept {
    std::optional<std::vector<std::uint32_t>> words;
    try {
        words.emplace(count);
    } catch (const std::bad_alloc&) {
        words.reset();
    } catch (const std::length_error&) {
        words.reset();
    }
    return words;
}

std::optional<std::vector<std::uint32_t>> alloc_words(std::size_t count) {
    auto& reserve = pennon_memory::alloc_reserve::PROCESS;
    // Compared afterwards, since an allocation can succeed and still have used up the reserve.
    const std::uint32_t before = reserve.releases.load();
    auto words = alloc_words_quietly(count);
    // Had only by spending the reserve (or not at all): the admission must know.
    if (reserve.releases.load() != before) pennon_memory::alloc_admission::note_alloc_failed();
    return words;
}

namespace {

// Only the width has an upper limit; it keeps width × 4 below 2^31.
bool sizes_hold(std::uint32_t width, std::uint32_t height) noexcept {
    return width != 0 && height != 0 && width < WIDTH_LIMIT;
}

}  // namespace

std::optional<Surface> Surface::zeroed(std::uint32_t width, std::uint32_t height) {
    if (!sizes_hold(width, height)) return std::nullopt;
    auto words = alloc_words(std::size_t{width} * height);
    if (!words) return std::nullopt;
    return Surface(width, height, std::move(*words));
}

std::optional<Surface> Surface::from_pixels(std::uint32_t width, std::uint32_t height,
                                            std::vector<std::uint32_t> pixels) {
    if (!sizes_hold(width, height) || pixels.size() != std::size_t{width} * height) return std::nullopt;
    return Surface(width, height, std::move(pixels));
}

std::optional<Surface> Surface::from_bytes(std::uint32_t width, std::uint32_t height,
                                           std::span<const std::uint8_t> bytes) {
    // Dividing drops a remainder, so that is checked apart: for 2 × 2 pixels, 17 bytes also give 4
    // words but are refused.
    if (!sizes_hold(width, height) || bytes.size() / 4 != std::size_t{width} * height || bytes.size() % 4 != 0)
        return std::nullopt;
    auto words = alloc_words(std::size_t{width} * height);
    if (!words) return std::nullopt;
    std::memcpy(words->data(), bytes.data(), bytes.size());
    return Surface(width, height, std::move(*words));
}

}  // namespace pennon_render_software::raster
