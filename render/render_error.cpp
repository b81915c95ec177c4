/*
 * Renders an Error as text in two forms: display gives a readable sentence, and debug gives the
 * kind's name with the data it carries. Both choose by kind, which also decides whether detail or
 * handle is read.
 */
#include "render/render_error.hpp"

#include <fmt/format.h>

namespace pennon_render {

// The switch has no default, so compilers that warn about unhandled enumerators can point out a
// new kind; "?" covers values outside the enumeration. debug prints these names, so renaming one
// changes its output.
const char* error_kind_name(ErrorKind k) {
    switch (k) {
        case ErrorKind::TooLarge: return "TooLarge";
        case ErrorKind::UnknownType: return "UnknownType";
        case ErrorKind::InvalidZlibCompression: return "InvalidZlibCompression";
        case ErrorKind::InvalidJpeg: return "InvalidJpeg";
        case ErrorKind::InvalidPng: return "InvalidPng";
        case ErrorKind::InvalidGif: return "InvalidGif";
        case ErrorKind::EmptyGif: return "EmptyGif";
        case ErrorKind::UnknownHandle: return "UnknownHandle";
        case ErrorKind::Unimplemented: return "Unimplemented";
        case ErrorKind::OutOfMemory: return "OutOfMemory";
        case ErrorKind::DeviceLost: return "DeviceLost";
        case ErrorKind::NoMemory: return "NoMemory";
    }
    return "?";
}

namespace {
// An empty handle is tested before h->id() is reached and prints as "BitmapHandle(none)".
std::string handle_debug(const BitmapHandle& h) {
    return h ? fmt::format("BitmapHandle({})", h->id()) : std::string("BitmapHandle(none)");
}
}  // namespace

// The JPEG, PNG and GIF sentences leave detail out; debug is where it shows.
std::string Error::display() const {
    switch (kind) {
        case ErrorKind::TooLarge: return "Bitmap texture is larger than the rendering device supports";
        case ErrorKind::UnknownType: return "Unknown bitmap format";
        case ErrorKind::InvalidZlibCompression: return fmt::format("Invalid ZLIB compression: {}", detail);
        case ErrorKind::InvalidJpeg: return "Invalid JPEG";
        case ErrorKind::InvalidPng: return "Invalid PNG";
        case ErrorKind::InvalidGif: return "Invalid GIF";
        case ErrorKind::EmptyGif: return "Empty GIF";
        case ErrorKind::UnknownHandle: return fmt::format("Unknown handle {}", handle_debug(handle));
        case ErrorKind::Unimplemented: return fmt::format("Not yet implemented: {}", detail);
        case ErrorKind::OutOfMemory: return "Out of GPU memory for the bitmap";
        case ErrorKind::DeviceLost: return "The GPU stopped working and is being replaced";
        case ErrorKind::NoMemory: return "No memory for the bitmap's pixels now";
    }
    return "?";
}

std::string Error::debug() const {
    switch (kind) {
        case ErrorKind::InvalidZlibCompression:
        case ErrorKind::InvalidJpeg:
        case ErrorKind::InvalidPng:
        case ErrorKind::InvalidGif:
        // The {:?} format quotes and escapes detail, so a PNG error with detail bad "x" prints as
        // InvalidPng("bad \"x\"").
        case ErrorKind::Unimplemented: return fmt::format("{}({:?})", error_kind_name(kind), detail);
        case ErrorKind::UnknownHandle: return fmt::format("UnknownHandle({})", handle_debug(handle));
        // Kinds landing here print their bare name, so a new kind that carries data needs its own
        // case or the data is dropped.
        default: return error_kind_name(kind);
    }
}

}  // namespace pennon_render
