#include "frontend-utils/navigator/cache/body_file.hpp"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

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

// Unmaps the file when the last body viewing it goes.
struct KeptMapping {
    void* at;
    std::size_t size;
    KeptMapping(void* a, std::size_t n) : at(a), size(n) {}
    KeptMapping(const KeptMapping&) = delete;
    KeptMapping& operator=(const KeptMapping&) = delete;
    ~KeptMapping() { ::munmap(at, size); }
};

}  // namespace

std::optional<pennon_core::Body> read_body_file(const std::filesystem::path& path) {
    OpenBodyFile file(path);
    if (file.fd() < 0) return std::nullopt;
    struct stat st {};
    if (::fstat(file.fd(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const auto size = static_cast<std::size_t>(st.st_size);
    if (size == 0) return pennon_core::Body();
    // Populated now, on the blocking pool, so the player never waits for the
    // disk when it reads the bytes. The mapping holds the file's inode: a
    // rename over it or an unlink leaves these bytes as they were. A file cut
    // short in place by someone else (the cache never does that) would raise
    // SIGBUS when the pages past its new end are read, and one rewritten in
    // place would change under the body.
    void* mapped = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE | MAP_POPULATE, file.fd(), 0);
    if (mapped == MAP_FAILED) return std::nullopt;
    std::shared_ptr<const KeptMapping> keeper;
    try {
        keeper = std::make_shared<const KeptMapping>(mapped, size);
    } catch (const std::bad_alloc&) {
        ::munmap(mapped, size);
        return std::nullopt;
    }
    return pennon_core::Body::viewing({static_cast<const std::uint8_t*>(mapped), size}, std::move(keeper));
}

}  // namespace pennon_navigator::cache
