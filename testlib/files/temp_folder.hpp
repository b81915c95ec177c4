#pragma once
// A fresh folder under /tmp for one test, removed with everything in it when
// the test ends; and a whole file read as bytes.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>

namespace testlib {

struct TempFolder {
    std::filesystem::path path;
    // `tag` names the folder ("/tmp/pennon-{tag}-XXXXXX"), so a leftover one
    // says which tests made it.
    explicit TempFolder(std::string_view tag = "test") {
        std::string pattern = "/tmp/pennon-" + std::string(tag) + "-XXXXXX";
        path = ::mkdtemp(pattern.data());
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

inline std::string read_file(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace testlib
