#pragma once
// Script output: trace lines and warnings meant for the movie's author.
#include <string_view>

namespace pennon_core {

class LogBackend {
public:
    virtual ~LogBackend() = default;
    virtual void avm_trace(std::string_view text) = 0;
    virtual void avm_warning(std::string_view text) = 0;
};

// Not silent: lines go to the program's log under "avm_trace" and "avm_warning".
class NullLogBackend final : public LogBackend {
public:
    void avm_trace(std::string_view text) override;
    void avm_warning(std::string_view text) override;
};

}  // namespace pennon_core
