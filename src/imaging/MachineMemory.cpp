/*
 * Works out how many more bytes the process can take as the least of figures read from /proc, /sys
 * and getrlimit(). Each source yields none when its file is missing, its figure unreadable or its
 * limit unlimited. keepLeast() skips those, so availableBytes() is none only when every source is.
 */
#include "imaging/MachineMemory.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include <sys/resource.h>

namespace {

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    return text.str();
}

// Reads only the leading decimal digits and stops at the first other character, so "1234\n" and
// "1234 kB" both give 1234. Text with no leading digit, such as "max" or "", gives none, as does a
// number that could overflow 64 bits.
std::optional<std::uint64_t> parseNumber(const std::string& text) {
    std::uint64_t value = 0;
    std::size_t digits = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') break;
        if (value > (UINT64_MAX - 9) / 10) return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        ++digits;
    }
    if (digits == 0) return std::nullopt;
    return value;
}

// "Name:   1234 kB" lines, as /proc/meminfo and /proc/self/status write them.
std::optional<std::uint64_t> kilobyteField(const std::string& text, const std::string& field) {
    std::istringstream lines(text);
    for (std::string line; std::getline(lines, line);) {
        // Only the first line that starts with the field name and a colon counts, so "VmSize" does
        // not match "VmSizeX:". "MemAvailable:   2048 kB" gives 2048 * 1024 = 2097152 bytes.
        if (line.compare(0, field.size() + 1, field + ":") != 0) continue;
        const std::size_t number = line.find_first_not_of(" \t", field.size() + 1);
        if (number == std::string::npos) return std::nullopt;
        const std::optional<std::uint64_t> kilobytes = parseNumber(line.substr(number));
        if (!kilobytes || *kilobytes > UINT64_MAX / 1024) return std::nullopt;
        return *kilobytes * 1024;
    }
    return std::nullopt;
}

void keepLeast(std::optional<std::uint64_t>& least, std::optional<std::uint64_t> value) {
    if (value) least = least ? std::min(*least, *value) : *value;
}

// Room below a process limit, given what the process already uses of it.
std::optional<std::uint64_t> rlimitRoom(int resource, std::optional<std::uint64_t> used) {
    rlimit limit{};
    // A failing call or an unlimited limit gives none. A use that cannot be read counts as 0,
    // which leaves the whole limit as room.
    if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) return std::nullopt;
    return memoryfigures::roomBelow(std::to_string(limit.rlim_cur), used.value_or(0));
}

// The least room below the memory limits of this process's control group (version 2)
// and of the groups above it.
std::optional<std::uint64_t> controlGroupRoom() {
    const std::string membership = fileText("/proc/self/cgroup");
    // The version 2 line reads "0::" followed by the group's path, e.g. "0::/user.slice/a";
    // without it there is no figure.
    const std::size_t at = membership.find("0::");
    if (at == std::string::npos) return std::nullopt;
    std::string group = membership.substr(at + 3);
    group.erase(std::min(group.find('\n'), group.size()));
    std::optional<std::uint64_t> least;
    for (;;) {
        const std::string folder = "/sys/fs/cgroup" + (group == "/" ? std::string() : group);
        const std::optional<std::uint64_t> used = parseNumber(fileText(folder + "/memory.current"));
        const std::string limit = fileText(folder + "/memory.max");
        if (used && !limit.empty()) keepLeast(least, memoryfigures::roomBelow(limit, *used));
        // Walks up by cutting off the last path element: "/user.slice/a", then "/user.slice", then
        // "", which reads the root folder and stops. A folder with no readable memory.current, or
        // whose memory.max is "max", adds nothing.
        if (group.empty() || group == "/") break;
        group.erase(group.rfind('/'));
    }
    return least;
}

}  // namespace

namespace memoryfigures {

std::optional<std::uint64_t> systemAvailable(const std::string& meminfo) {
    const std::optional<std::uint64_t> available = kilobyteField(meminfo, "MemAvailable");
    if (!available) return std::nullopt;
    // Swap that is still free counts as room; without a SwapFree line only MemAvailable counts.
    return *available + kilobyteField(meminfo, "SwapFree").value_or(0);
}

std::optional<std::uint64_t> statusField(const std::string& status, const std::string& field) {
    return kilobyteField(status, field);
}

std::optional<std::uint64_t> roomBelow(const std::string& limit, std::uint64_t used) {
    const std::optional<std::uint64_t> bytes = parseNumber(limit);
    if (!bytes) return std::nullopt;
    return *bytes > used ? *bytes - used : 0;
}

}  // namespace memoryfigures

std::optional<std::uint64_t> SystemMemory::availableBytes() const {
    std::optional<std::uint64_t> least = memoryfigures::systemAvailable(fileText("/proc/meminfo"));
    const std::string status = fileText("/proc/self/status");
    // An address-space limit also counts what is reserved and never used: the malloc
    // arena of each thread that allocates (64 MiB each) and the threads' stacks. A
    // tool's few threads reserve up to about 230 MB so (VmPeak less VmHWM, measured).
    constexpr std::uint64_t kReservedAddressSpace = std::uint64_t{256} << 20;
    const std::optional<std::uint64_t> addressRoom =
        rlimitRoom(RLIMIT_AS, memoryfigures::statusField(status, "VmSize"));
    if (addressRoom)
        keepLeast(least,
                  *addressRoom > kReservedAddressSpace ? *addressRoom - kReservedAddressSpace : 0);
    keepLeast(least, rlimitRoom(RLIMIT_DATA, memoryfigures::statusField(status, "VmData")));
    keepLeast(least, controlGroupRoom());
    return least;
}

const MachineMemory& systemMemory() {
    // Built on the first call; a function-local static is initialised once even when threads reach
    // it together.
    static const SystemMemory machine;
    return machine;
}
