/*
 * Maps font files read-only into memory and shares each map among its users. mmap_system_font
 * looks for a live map under the path and otherwise has map_font_file make one. Callers own the
 * map through shared_ptr, while the table holds only weak_ptr, so the memory is unmapped when the
 * last caller lets go.
 */
#include "desktop/gui/fonts/font_bytes.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <map>
#include <mutex>

#include <fmt/format.h>

namespace pennon_gui {
namespace {

// The path as its debug form shows it: quoted, with quotes and backslashes escaped.
std::string quoted_font_path(const std::string& path) {
    std::string out = "\"";
    for (char c : path) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string font_os_error(int error) { return fmt::format("{} (os error {})", std::strerror(error), error); }

}  // namespace

// An empty file is held as a null pointer with size 0 and has nothing to unmap.
FontBytes::~FontBytes() {
    if (data_ && size_) ::munmap(data_, size_);
}

namespace {

// The maps still held, by path: the faces of one collection file (the CJK
// variants) share one open and one map.
struct HeldFontMaps {
    std::mutex mutex;
    std::map<std::string, std::weak_ptr<const FontBytes>> by_path;
};

HeldFontMaps& held_font_maps() {
    // Never deleted, so the table stays usable while other statics are destroyed at exit.
    static auto* held = new HeldFontMaps;
    return *held;
}

std::expected<std::shared_ptr<const FontBytes>, pennon::Error> map_font_file(const std::string& path);

}  // namespace

std::expected<std::shared_ptr<const FontBytes>, pennon::Error> mmap_system_font(const std::string& path) {
    HeldFontMaps& held = held_font_maps();
    // Held through the mapping too, so two threads asking for one path can't both map it.
    std::lock_guard lock(held.mutex);
    if (auto it = held.by_path.find(path); it != held.by_path.end()) {
        // An expired entry falls through to a new map, which then replaces it.
        if (auto bytes = it->second.lock()) return bytes;
    }
    auto mapped = map_font_file(path);
    // Failures are not remembered; the next call for that path tries the file again.
    if (mapped) held.by_path[path] = *mapped;
    // Entries of maps let go are dropped as others come.
    std::erase_if(held.by_path, [](const auto& entry) { return entry.second.expired(); });
    return mapped;
}

namespace {

std::expected<std::shared_ptr<const FontBytes>, pennon::Error> map_font_file(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(pennon::Error(
            fmt::format("Couldn't open font file at {}: {}", quoted_font_path(path), font_os_error(errno))));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        // close may overwrite errno, so the cause is saved first.
        const int error = errno;
        ::close(fd);
        return std::unexpected(pennon::Error(
            fmt::format("Failed to mmap font file at {}: {}", quoted_font_path(path), font_os_error(error))));
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    // mmap refuses a length of zero, so an empty file gets an empty FontBytes instead of an error.
    if (size == 0) {
        ::close(fd);
        return std::make_shared<const FontBytes>(nullptr, 0);
    }
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    // Read before close for the same reason, and used only if the map failed. A successful map
    // stays valid after its descriptor is closed.
    const int error = errno;
    ::close(fd);
    if (p == MAP_FAILED)
        return std::unexpected(pennon::Error(
            fmt::format("Failed to mmap font file at {}: {}", quoted_font_path(path), font_os_error(error))));
    return std::make_shared<const FontBytes>(p, size);
}

}  // namespace

}  // namespace pennon_gui
