/*
 * Sorts the kinds into those the file's own bytes cause and the rest, names each kind for logs,
 * and builds failures, which always carry a kind other than None along with their message.
 */
#include "imaging/Status.h"

#include <cassert>
#include <ostream>

bool isDataFault(StatusKind kind) {
    return kind == StatusKind::Truncated || kind == StatusKind::Damaged ||
           kind == StatusKind::TooLarge || kind == StatusKind::Unsupported;
}

const char* statusKindName(StatusKind kind) {
    switch (kind) {
        case StatusKind::None:
            return "none";
        case StatusKind::Truncated:
            return "truncated";
        case StatusKind::Damaged:
            return "damaged";
        case StatusKind::TooLarge:
            return "too large";
        case StatusKind::Unsupported:
            return "unsupported";
        case StatusKind::OutOfMemory:
            return "not enough memory";
        case StatusKind::InputOutput:
            return "input/output";
        case StatusKind::Internal:
            return "internal";
    }
    // Reached only for a value outside the named kinds, such as one cast from an integer, since
    // every named kind returns inside the switch.
    return "unknown";
}

std::ostream& operator<<(std::ostream& out, StatusKind kind) { return out << statusKindName(kind); }

Status Status::failure(StatusKind kind, std::string message) {
    // A failure always fails, whatever it is given; None is the kind of a success.
    assert(kind != StatusKind::None);
    return Status(kind, std::move(message));
}
