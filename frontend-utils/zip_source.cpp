/*
 * Opens a ZIP archive from a descriptor or from bytes in memory, then inflates single entries into
 * vectors under a size limit. Both ways in yield a shared ZipSource that owns the libzip handle
 * until its destructor discards it. Reads share that one handle, so a mutex lets them through one
 * at a time.
 */
#include "frontend-utils/zip_source.hpp"

#include <zip.h>

#include <unistd.h>

namespace pennon_frontend {

namespace {

ZipOpenError error_text(zip_error_t* e) {
    // The message belongs to the error object, so it is copied before the fini below releases it.
    ZipOpenError out{zip_error_strerror(e)};
    zip_error_fini(e);
    return out;
}

}  // namespace

std::expected<std::shared_ptr<ZipSource>, ZipOpenError> ZipSource::open_fd(int fd) {
    int err = 0;
    zip* z = zip_fdopen(fd, ZIP_RDONLY | ZIP_CHECKCONS, &err);
    // libzip takes the descriptor over only on success; closing it here means open_fd consumes fd
    // either way.
    if (!z) {
        ::close(fd);
        zip_error_t e;
        zip_error_init_with_code(&e, err);
        return std::unexpected(error_text(&e));
    }
    std::shared_ptr<ZipSource> s(new ZipSource);
    s->archive_ = z;
    return s;
}

std::expected<std::shared_ptr<ZipSource>, ZipOpenError> ZipSource::open_bytes(std::vector<std::byte> bytes) {
    std::shared_ptr<ZipSource> s(new ZipSource);
    // The buffer is neither copied nor freed by libzip (the 0 below), so the bytes move to their
    // final home before the source points at them.
    s->bytes_ = std::move(bytes);
    zip_error_t e;
    zip_error_init(&e);
    zip_source_t* src = zip_source_buffer_create(s->bytes_.data(), s->bytes_.size(), 0, &e);
    if (!src) return std::unexpected(error_text(&e));
    zip* z = zip_open_from_source(src, ZIP_RDONLY | ZIP_CHECKCONS, &e);
    if (!z) {
        // A failed open leaves the source with the caller; a successful one hands it to the
        // archive.
        zip_source_free(src);
        return std::unexpected(error_text(&e));
    }
    zip_error_fini(&e);
    s->archive_ = z;
    return s;
}

ZipSource::~ZipSource() {
    // Null when open_bytes failed midway. The body runs before bytes_ is destroyed, so the archive
    // goes before its buffer.
    if (archive_) zip_discard(archive_);
}

std::expected<std::vector<std::byte>, std::error_code> ZipSource::read(std::string_view name, std::size_t limit) const {
    std::lock_guard lock(use_);
    std::string key(name);
    zip_int64_t index = zip_name_locate(archive_, key.c_str(), ZIP_FL_ENC_RAW);
    if (index < 0) return std::unexpected(std::make_error_code(std::errc::no_such_file_or_directory));
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive_, static_cast<zip_uint64_t>(index), 0, &st) != 0)
        return std::unexpected(std::make_error_code(std::errc::io_error));
    // The declared size may lie: it refuses early, and an entry inflating past
    // it is damaged, so a lying bomb stops at its first chunk.
    const bool sized = (st.valid & ZIP_STAT_SIZE) != 0;
    if (sized && st.size > limit) return std::unexpected(std::make_error_code(std::errc::file_too_large));
    // With limit 100, a declared 40 gives bound 40 and no declared size gives 100; a declared 101
    // was refused above.
    const std::size_t bound = sized ? static_cast<std::size_t>(st.size) : limit;
    zip_file_t* f = zip_fopen_index(archive_, static_cast<zip_uint64_t>(index), 0);
    if (!f) return std::unexpected(std::make_error_code(std::errc::io_error));
    std::vector<std::byte> out;
    if (sized) out.reserve(bound);
    std::byte chunk[64 * 1024];
    for (;;) {
        zip_int64_t n = zip_fread(f, chunk, sizeof chunk);
        if (n < 0) {
            zip_fclose(f);
            return std::unexpected(std::make_error_code(std::errc::io_error));
        }
        if (n == 0) break;
        // Checked before appending, so out never grows past bound.
        if (out.size() + static_cast<std::size_t>(n) > bound) {
            zip_fclose(f);
            return std::unexpected(std::make_error_code(sized ? std::errc::io_error : std::errc::file_too_large));
        }
        out.insert(out.end(), chunk, chunk + n);
    }
    if (zip_fclose(f) != 0) return std::unexpected(std::make_error_code(std::errc::io_error));
    return out;
}

}  // namespace pennon_frontend
