#pragma once
// Internal: a ZIP archive opened once over its file, read one entry at a time.
#include <fmt/format.h>  // defines the string formatter's format, which this one calls

#include <cstddef>
#include <expected>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

struct zip;

namespace pennon_frontend {

// Why the file is not a readable archive, in the reader's words.
struct ZipOpenError {
    std::string reader_text;
};

class ZipSource {
public:
    static std::expected<std::shared_ptr<ZipSource>, ZipOpenError> open_fd(int fd);
    // The same over bytes in memory (the fuzz target's way in).
    static std::expected<std::shared_ptr<ZipSource>, ZipOpenError> open_bytes(std::vector<std::byte> bytes);
    ~ZipSource();
    ZipSource(const ZipSource&) = delete;
    ZipSource& operator=(const ZipSource&) = delete;

    // The entry of exactly this name, whole; an entry inflating past
    // `limit` bytes fails with an I/O error instead of growing.
    std::expected<std::vector<std::byte>, std::error_code> read(std::string_view name, std::size_t limit) const;

private:
    ZipSource() = default;
    zip* archive_ = nullptr;
    std::vector<std::byte> bytes_;
    mutable std::mutex use_;
};

}  // namespace pennon_frontend

template <>
struct fmt::formatter<pennon_frontend::ZipOpenError> : fmt::formatter<fmt::string_view> {
    template <class FormatContext>
    typename FormatContext::iterator format(const pennon_frontend::ZipOpenError& e, FormatContext& ctx) const {
        return fmt::formatter<fmt::string_view>::format(fmt::string_view(e.reader_text), ctx);
    }
};
