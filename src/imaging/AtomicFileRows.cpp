/*
 * Tracks the rows of a picture written through an AtomicFile. declare records the target and size,
 * and create opens the temporary file. admit checks each batch against the rows still missing, and
 * checkComplete and commit demand every row before the rename. m_failed blocks every step before
 * create succeeds, after any failure and after commit, and fail discards the temporary file, so
 * the target changes only through a successful commit.
 */
#include "imaging/AtomicFileRows.h"

Status AtomicFileRows::failure(StatusKind kind, const std::string& reason) const {
    return Status::failure(kind, "cannot write '" + m_path + "': " + reason);
}

std::string AtomicFileRows::sizeText() const {
    return std::to_string(m_width) + " x " + std::to_string(m_height) + " pixels";
}

Status AtomicFileRows::declare(const std::string& path, std::uint32_t width, std::uint32_t height) {
    // Drops any temporary file of an earlier picture; the writer then stays failed until create
    // succeeds.
    m_file.discard();
    m_path = path;
    m_width = width;
    m_height = height;
    m_rowsWritten = 0;
    m_failed = true;
    if (width == 0 || height == 0)
        return failure(StatusKind::Internal, "the picture is empty (" + sizeText() + ")");
    return Status::success();
}

Status AtomicFileRows::create() {
    if (Status s = m_file.open(m_path); !s) return s;
    m_failed = false;
    return Status::success();
}

Status AtomicFileRows::admit(std::uint32_t rowCount) {
    if (m_failed) return failure(StatusKind::Internal, "the writer is not open");
    // Comparing with the rows left instead of adding rowCount to the count cannot overflow: with a
    // height of 10 and 7 rows written, 4 more are refused since 4 > 3.
    if (rowCount > m_height - m_rowsWritten)
        return fail(failure(StatusKind::Internal,
                            "more rows than the " + std::to_string(m_height) + " of the picture"));
    return Status::success();
}

Status AtomicFileRows::checkComplete() {
    if (m_failed) return failure(StatusKind::Internal, "the writer is not open");
    if (m_rowsWritten != m_height)
        return fail(failure(StatusKind::Internal, "only " + std::to_string(m_rowsWritten) + " of " +
                                                      std::to_string(m_height) +
                                                      " rows were given"));
    return Status::success();
}

Status AtomicFileRows::commit() {
    if (Status s = checkComplete(); !s) return s;
    if (Status s = m_file.commit(); !s) return fail(s);
    m_failed = true;  // finished: nothing more may be written
    return Status::success();
}

Status AtomicFileRows::fail(Status status) {
    m_failed = true;
    m_file.discard();
    return status;
}
