/*
 * Decides whether a file found by a folder scan joins the list and, if it does, in what path form.
 */
#include "scan/FolderFiles.h"

#include "app/Helpers.h"
#include "platform/FileAttributes.h"
#include "platform/FileListing.h"

namespace {

constexpr int kHiddenArchive = FileAttribute::kHidden | FileAttribute::kArchive;

}  // namespace

std::optional<QString> collectedPath(const QString& folder, const QString& name) {
    if (name.startsWith(QLatin1Char('~'))) return std::nullopt;
    const QString full = folder + QLatin1Char('/') + name;
    if (!FileExists(full)) return std::nullopt;
    const std::optional<int> attributes = fileAttributes(full);
    // Only the exact value hidden plus archive is left out; a hidden file with any other bit set
    // is kept.
    if (!attributes || *attributes == kHiddenArchive) return std::nullopt;
    return NormalizePath(full);
}
