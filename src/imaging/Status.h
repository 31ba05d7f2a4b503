#pragma once

#include <iosfwd>
#include <string>
#include <utility>

// What went wrong, for code that must tell one failure from another (a truncated file
// from one that is too large) without reading the message. Every failure names one.
enum class StatusKind {
    None,         // not a failure: the kind of a success
    Truncated,    // the file (or the data in it) ends before the picture does
    Damaged,      // the data breaks its own format: a bad checksum, marker or value
    TooLarge,     // beyond a limit: a picture's size, the memory or work it may take
    Unsupported,  // a format, or a variant of one, that is not read
    OutOfMemory,  // the machine cannot give the memory the work needs
    InputOutput,  // the system refused (open, read, write, rename, sync), or the path
                  // names no regular file, or the file changed while it was read
    Internal,     // the program's own fault: a call out of order or beyond what it
                  // was given, or a library that failed for no reason the data gives
};

// The file's own bytes are at fault (truncated, damaged, too large, unsupported): a
// picture refused for one of these is refused again however often it is read.
bool isDataFault(StatusKind kind);

// "truncated", "too large", ...: for logs and test output.
const char* statusKindName(StatusKind kind);
std::ostream& operator<<(std::ostream& out, StatusKind kind);

// The outcome of an imaging call: success, or a failure with its kind and a message
// for people that names what failed and why (for example "cannot read picture
// 'a.png': bad CRC in IHDR"). A caller that wraps a failure in a message of its own
// keeps its kind. No exceptions cross the imaging core.
class [[nodiscard]] Status {
public:
    static Status success() { return Status(); }
    static Status failure(StatusKind kind, std::string message);

    bool ok() const { return m_failed == false; }
    explicit operator bool() const { return ok(); }
    StatusKind kind() const { return m_kind; }
    const std::string& message() const { return m_message; }

private:
    Status() = default;
    Status(StatusKind kind, std::string message)
        : m_failed(true), m_kind(kind), m_message(std::move(message)) {}
    bool m_failed = false;
    StatusKind m_kind = StatusKind::None;
    std::string m_message;
};
