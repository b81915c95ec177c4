// Lock-file lines and socket lines come from other processes of the user, and
// page texts end up in script literals: none may crash the launcher, and the
// literal must stay one well-formed string.
#include "desktop/launcher/entry/quoted.hpp"
#include "desktop/launcher/single_instance/lock.hpp"
#include "desktop/launcher/single_instance/protocol.hpp"

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pennon_launcher::single_instance;
    std::string_view text(reinterpret_cast<const char*>(data), size);

    if (auto line = parse_holder_line(text); line && line->start == 0 && text.find('0') == std::string_view::npos)
        std::abort();
    if (auto triple = version_numbers(text); triple && text.find_first_of("0123456789") == std::string_view::npos)
        std::abort();

    std::string literal = pennon_launcher::quoted_literal(text);
    if (literal.size() < 2 || literal.front() != '"' || literal.back() != '"') std::abort();
    // Only escaped quotes inside, and no raw line breaks.
    for (std::size_t i = 1; i + 1 < literal.size(); ++i) {
        if (literal[i] == '\\') ++i;
        else if (literal[i] == '"' || literal[i] == '\n' || literal[i] == '\r') std::abort();
    }

    if (size <= 4096) {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) return 0;
        (void)!::write(fds[0], data, size);
        ::close(fds[0]);
        for (;;) {
            auto line = read_line(fds[1]);
            if (!line || !*line) break;
            if ((*line)->size() > 64 * 3) std::abort();
        }
        ::close(fds[1]);
    }
    return 0;
}
