/*
 * The registry is allocated once and never freed; removeAllAndHold() takes its lock and never
 * releases it.
 */
#include "imaging/PartialFiles.h"

#include <unistd.h>

PartialFiles& PartialFiles::instance() {
    static PartialFiles* const registry = new PartialFiles;
    return *registry;
}

void PartialFiles::removeAllAndHold() {
    m_mutex.lock();
    for (const std::string& path : m_paths) ::unlink(path.c_str());
    m_paths.clear();
}
