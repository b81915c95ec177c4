/*
 * Turns Boost error codes into the words used for socket errors. An IoError pairs a code with a
 * text, and words() puts the name of the code's class in front of it. The name is worked out from
 * the code alone and the text is stored apart, so an IoError built with a text of its own still
 * gets its name from its code.
 */
#include "frontend-utils/navigator/tcp/io_error.hpp"

#include <fmt/format.h>
#include <boost/asio/error.hpp>

#include <cerrno>

namespace pennon_navigator::tcp {

// The order of the tests matters, because an error number has a meaning only within its category.
// The errno values in the switch are compared only for system and generic codes.
const char* kind_name(const boost::system::error_code& code) {
    // Asio keeps eof in a category of its own, so the next test would call it "Other".
    if (code == boost::asio::error::eof) return "UnexpectedEof";
    if (code.category() != boost::system::system_category() && code.category() != boost::system::generic_category() &&
        code.category() != boost::asio::error::get_netdb_category())
        return "Other";
    // Resolver codes have to leave before the switch, since their small numbers overlap with
    // errno: host_not_found is 1, which is also EPERM, and would come out as "PermissionDenied".
    if (code.category() == boost::asio::error::get_netdb_category()) return "Uncategorized";
    switch (code.value()) {
        case ENOENT: return "NotFound";
        case EPERM:
        case EACCES: return "PermissionDenied";
        case ECONNREFUSED: return "ConnectionRefused";
        case ECONNRESET: return "ConnectionReset";
        case EHOSTUNREACH: return "HostUnreachable";
        case ENETUNREACH: return "NetworkUnreachable";
        case ECONNABORTED: return "ConnectionAborted";
        case ENOTCONN: return "NotConnected";
        case EADDRINUSE: return "AddrInUse";
        case EADDRNOTAVAIL: return "AddrNotAvailable";
        case ENETDOWN: return "NetworkDown";
        case EPIPE: return "BrokenPipe";
        case EEXIST: return "AlreadyExists";
        // On Linux EWOULDBLOCK is the same number as EAGAIN, so this label covers both and a
        // second one would not compile.
        case EAGAIN: return "WouldBlock";
        case ENOTDIR: return "NotADirectory";
        case EISDIR: return "IsADirectory";
        case ENOTEMPTY: return "DirectoryNotEmpty";
        case EROFS: return "ReadOnlyFilesystem";
        case ELOOP: return "FilesystemLoop";
        case ESTALE: return "StaleNetworkFileHandle";
        case EINVAL: return "InvalidInput";
        case ETIMEDOUT: return "TimedOut";
        case ENOSPC: return "StorageFull";
        case ESPIPE: return "NotSeekable";
        case EDQUOT: return "QuotaExceeded";
        case EFBIG: return "FileTooLarge";
        case EBUSY: return "ResourceBusy";
        case ETXTBSY: return "ExecutableFileBusy";
        case EDEADLK: return "Deadlock";
        case EXDEV: return "CrossesDevices";
        case EMLINK: return "TooManyLinks";
        case ENAMETOOLONG: return "InvalidFilename";
        case E2BIG: return "ArgumentListTooLong";
        case EINTR: return "Interrupted";
        case ENOSYS:
        case EOPNOTSUPP: return "Unsupported";
        case ENOMEM: return "OutOfMemory";
        case EINPROGRESS: return "InProgress";
        case EMFILE: return "TooManyOpenFiles";
        // Also reached by value 0, a code that holds no error.
        default: return "Uncategorized";
    }
}

// Only system and generic values are errno numbers, so only they get the suffix; a resolver error
// or eof gives its bare message.
std::string system_text(const boost::system::error_code& code) {
    if (code.category() == boost::system::system_category() || code.category() == boost::system::generic_category())
        return fmt::format("{} (os error {})", code.message(), code.value());
    return code.message();
}

IoError IoError::of(const boost::system::error_code& code) { return IoError{code, system_text(code)}; }

std::string IoError::words() const { return fmt::format("{}: {}", kind_name(code), text); }

// The first comparison needs the system category exactly. The second compares by condition, so
// ETIMEDOUT in the generic category counts too. The text plays no part, and may be empty.
bool IoError::timed_out() const {
    return code == boost::asio::error::timed_out || code == boost::system::errc::timed_out;
}

}  // namespace pennon_navigator::tcp
