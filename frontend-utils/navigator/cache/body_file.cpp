#include "frontend-utils/navigator/cache/body_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include "frontend-utils/navigator/fetch/huge_pages.hpp"

namespace pennon_navigator::cache {
namespace {

class OpenBodyFile {
public:
    explicit OpenBodyFile(const std::filesystem::path& path) : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenBodyFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenBodyFile(const OpenBodyFile&) = delete;
    OpenBodyFile& operator=(const OpenBodyFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::optional<std::vector<std::uint8_t>> read_body_file(const std::filesystem::path& path) {
    OpenBodyFile file(path);
    if (file.fd() < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size == 0) return std::vector<std::uint8_t>();
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.fd(), 0);
    if (mapped == MAP_FAILED) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> bytes;
    try {
        bytes = fetch::reserved_bytes(size);
        // A file cut short under the mapping faults with SIGBUS: it is only
        // ever replaced by a rename, never truncated in place.
        const auto* p = static_cast<const std::uint8_t*>(mapped);
        bytes->assign(p, p + size);
    } catch (const std::bad_alloc&) {
        bytes.reset();
    }
    ::munmap(mapped, size);
    return bytes;
}

}  // namespace pennon_navigator::cache
