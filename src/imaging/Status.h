#pragma once

#include <string>
#include <utility>

// The outcome of an imaging call: success, or a message that names what failed and
// why (for example "cannot read picture 'a.png': bad CRC in IHDR"). No exceptions
// cross the imaging core.
class [[nodiscard]] Status {
public:
    static Status success() { return Status(); }
    static Status failure(std::string message) { return Status(std::move(message)); }

    bool ok() const { return m_failed == false; }
    explicit operator bool() const { return ok(); }
    const std::string& message() const { return m_message; }

private:
    Status() = default;
    explicit Status(std::string message) : m_failed(true), m_message(std::move(message)) {}
    bool m_failed = false;
    std::string m_message;
};
