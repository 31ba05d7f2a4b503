#pragma once

#include <cstdint>
#include <optional>
#include <string>

// How much more memory this process can take. The joins ask before they start, so
// that one needing more than there is is refused at once rather than failing
// part-way or being killed; tests hand in a machine of their own.
class MachineMemory {
public:
    virtual ~MachineMemory() = default;
    // Bytes; none when nothing is known to limit it.
    virtual std::optional<std::uint64_t> availableBytes() const = 0;
};

// The machine this process runs on: the least of what the system has available (its
// free memory and swap, as /proc/meminfo counts them), what the process's limits on
// its address space and its data leave (`ulimit -v`, `ulimit -d`), and what the
// memory limits of its control group and those above it leave.
class SystemMemory final : public MachineMemory {
public:
    std::optional<std::uint64_t> availableBytes() const override;
};

// One SystemMemory, for callers that hand in no machine of their own.
const MachineMemory& systemMemory();

// The pieces, for tests. Each answers none when its figure is missing or unreadable.
namespace memoryfigures {

// MemAvailable plus SwapFree of /proc/meminfo's text, in bytes.
std::optional<std::uint64_t> systemAvailable(const std::string& meminfo);
// A field of /proc/self/status given in kB ("VmSize"), in bytes.
std::optional<std::uint64_t> statusField(const std::string& status, const std::string& field);
// Room below a limit: the limit less what is used, 0 when the use is above it.
// A limit of "max" (a control group's "no limit") is none.
std::optional<std::uint64_t> roomBelow(const std::string& limit, std::uint64_t used);

}  // namespace memoryfigures
