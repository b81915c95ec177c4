#pragma once
// ActionScript 3 URLLoader loads: the answer goes into the loader's `data`
// as text, bytes or variables, with open, progress, httpStatus and complete
// (ioError on failure). The loader's slots are reached by number.
#include <cstdint>
#include <span>
#include <vector>

#include "core/backend/navigator.hpp"
#include "gc/gc.hpp"

namespace pennon_core {
struct UpdateContext;
}

namespace pennon_loading {

inline constexpr std::uint32_t kUrlLoaderDataSlot = 2;
inline constexpr std::uint32_t kUrlLoaderFormatSlot = 3;
inline constexpr std::uint32_t kUrlLoaderBytesLoadedSlot = 4;
inline constexpr std::uint32_t kUrlLoaderBytesTotalSlot = 5;

pennon::Future<pennon_core::LoadResult> load_data_into_url_loader(pennon_core::UpdateContext& ctx,
                                                                  pennon_gc::GcErased loader,
                                                                  pennon_core::Request request);

// Stores a body into the loader's byte counts and `data` as its dataFormat
// says; a binary one is handed to the ByteArray and let go of at once.
void set_url_loader_data(pennon_core::UpdateContext& ctx, pennon_gc::GcErased loader, pennon_core::Body body);

}  // namespace pennon_loading
