#pragma once
// A /proc file the tick reads again and again: opened once and read from the
// start each time (pread), into a buffer kept between reads, so a read costs
// one system call and no allocation once the buffer has grown to the file.
#include <optional>
#include <string>
#include <string_view>

namespace pennon_window {

class KeptProcFile {
public:
    explicit KeptProcFile(std::string path) : path_(std::move(path)) {}
    ~KeptProcFile();
    KeptProcFile(const KeptProcFile&) = delete;
    KeptProcFile& operator=(const KeptProcFile&) = delete;

    // The file's text as of now (valid until the next read); none when it
    // can't be opened or read.
    std::optional<std::string_view> read();

private:
    std::string path_;
    int fd_ = -1;
    bool opened_ = false;
    std::string buffer_;
};

}  // namespace pennon_window
