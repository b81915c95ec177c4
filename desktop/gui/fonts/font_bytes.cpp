#include "desktop/gui/fonts/font_bytes.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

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

FontBytes::~FontBytes() {
    if (data_ && size_) ::munmap(data_, size_);
}

std::expected<std::shared_ptr<const FontBytes>, std::string> mmap_system_font(const std::string& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return std::unexpected(
            fmt::format("Couldn't open font file at {}: {}", quoted_font_path(path), font_os_error(errno)));
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        const int error = errno;
        ::close(fd);
        return std::unexpected(
            fmt::format("Failed to mmap font file at {}: {}", quoted_font_path(path), font_os_error(error)));
    }
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size == 0) {
        ::close(fd);
        return std::make_shared<const FontBytes>(nullptr, 0);
    }
    void* p = ::mmap(nullptr, size, PROT_READ, MAP_SHARED, fd, 0);
    const int error = errno;
    ::close(fd);
    if (p == MAP_FAILED)
        return std::unexpected(
            fmt::format("Failed to mmap font file at {}: {}", quoted_font_path(path), font_os_error(error)));
    return std::make_shared<const FontBytes>(p, size);
}

}  // namespace pennon_gui
