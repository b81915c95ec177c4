#include "base/backtrace.hpp"

#include <fmt/format.h>

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace pennon {

std::vector<void*> capture_backtrace(int skip, int max_frames) {
    std::vector<void*> frames(static_cast<std::size_t>(max_frames + skip + 1));
    int n = ::backtrace(frames.data(), static_cast<int>(frames.size()));
    // Also leave out this function's own frame.
    int drop = std::min(n, skip + 1);
    frames.erase(frames.begin(), frames.begin() + drop);
    frames.resize(static_cast<std::size_t>(n - drop));
    return frames;
}

std::string format_backtrace(std::span<void* const> frames) {
    std::string out;
    int index = 0;
    for (void* pc : frames) {
        Dl_info info{};
        std::string name;
        std::uintptr_t offset = 0;
        // These are return addresses: the call itself is the byte before. After a
        // call to a [[noreturn]] function the return address can already be the
        // next function's first byte.
        auto* lookup = static_cast<char*>(pc) - 1;
        if (::dladdr(lookup, &info) != 0 && info.dli_sname != nullptr) {
            int status = 0;
            char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
            name = status == 0 && demangled != nullptr ? demangled : info.dli_sname;
            std::free(demangled);
            offset = reinterpret_cast<std::uintptr_t>(pc) - reinterpret_cast<std::uintptr_t>(info.dli_saddr);
        }
        if (!name.empty()) {
            out += fmt::format("  #{} {} {} + {:#x}\n", index, pc, name, offset);
        } else if (info.dli_fname != nullptr) {
            // Without a dynamic symbol (static functions, an executable built
            // without -rdynamic): the object and the offset in it, for addr2line.
            auto rel = reinterpret_cast<std::uintptr_t>(pc) - reinterpret_cast<std::uintptr_t>(info.dli_fbase);
            out += fmt::format("  #{} {} in {} + {:#x}\n", index, pc, info.dli_fname, rel);
        } else {
            out += fmt::format("  #{} {}\n", index, pc);
        }
        ++index;
    }
    return out;
}

}  // namespace pennon
