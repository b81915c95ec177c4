#pragma once
// An I/O error as the socket lines name it: the system's code, its own text,
// and the name of the class of errors it falls into ("ConnectionReset").
#include <boost/system/error_code.hpp>

#include <string>

namespace pennon_navigator::tcp {

struct IoError {
    boost::system::error_code code;
    // The code's text, or a text of our own ("host has no address").
    std::string text;

    static IoError of(const boost::system::error_code& code);
    // "{kind}: {text}".
    std::string words() const;
    bool timed_out() const;
};

// "ConnectionRefused", "TimedOut", ... ("Uncategorized" for codes outside the classes).
const char* kind_name(const boost::system::error_code& code);

// The system's description followed by its error number, as the socket
// error words carry it: "Connection reset by peer (os error 104)".
std::string system_text(const boost::system::error_code& code);

}  // namespace pennon_navigator::tcp
