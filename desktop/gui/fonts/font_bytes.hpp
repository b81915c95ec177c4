#pragma once
// The bytes of a font file that the GUI holds: a read-only shared memory map
// of the file, unmapped when the last holder lets go.
#include <cstdint>
#include <expected>
#include <memory>
#include <span>
#include <string>

#include "base/error.hpp"

namespace pennon_gui {

class FontBytes {
public:
    FontBytes(void* mapping, std::size_t size) : data_(mapping), size_(size) {}
    ~FontBytes();
    FontBytes(const FontBytes&) = delete;
    FontBytes& operator=(const FontBytes&) = delete;
    std::span<const std::uint8_t> bytes() const { return {static_cast<const std::uint8_t*>(data_), size_}; }

private:
    void* data_;
    std::size_t size_;
};

// Maps the file read-only and shared (an empty file gives empty bytes) and
// closes its descriptor; a file still mapped for another holder is shared,
// not opened again. "Couldn't open font file at {}: {}" when it can't be
// opened, "Failed to mmap font file at {}: {}" when its length can't be read
// or it can't be mapped.
std::expected<std::shared_ptr<const FontBytes>, pennon::Error> mmap_system_font(const std::string& path);

}  // namespace pennon_gui
