#include "joiner/ListFile.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <sys/stat.h>

Status readListFile(const std::string& path, std::string& text) {
    auto failure = [&path](const std::string& reason) {
        return Status::failure("cannot read list file '" + path + "': " + reason);
    };
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) return failure(std::strerror(errno));
    if (S_ISDIR(info.st_mode)) return failure("it is a folder");
    std::ifstream in(path, std::ios::binary);
    if (!in) return failure(std::strerror(errno));
    std::ostringstream content;
    content << in.rdbuf();
    if (in.bad()) return failure("read error");
    text = std::move(content).str();
    return Status::success();
}

std::vector<std::string> listFileEntries(const std::string& text) {
    static const std::string kByteOrderMark = "\xef\xbb\xbf";
    std::size_t start =
        text.compare(0, kByteOrderMark.size(), kByteOrderMark) == 0 ? kByteOrderMark.size() : 0;
    std::vector<std::string> entries;
    while (start <= text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string entry = text.substr(start, end - start);
        const std::size_t kept = entry.find_last_not_of(" \t\r\v\f");
        entry.erase(kept == std::string::npos ? 0 : kept + 1);
        if (!entry.empty()) entries.push_back(std::move(entry));
        start = end + 1;
    }
    return entries;
}
