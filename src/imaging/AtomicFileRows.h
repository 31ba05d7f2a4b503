#pragma once

#include "imaging/AtomicFile.h"

#include <cstdint>
#include <string>

// The file of a picture written row by row: an AtomicFile that knows how many rows
// the picture has, refuses more, refuses to finish with fewer, and after any failure
// stays failed with its temporary file gone.
class AtomicFileRows {
public:
    // Names the target and the picture's size; refuses an empty picture.
    Status declare(const std::string& path, std::uint32_t width, std::uint32_t height);
    // Creates the temporary file, once the writer has checked everything else.
    Status create();
    // Before `rowCount` more rows are taken.
    Status admit(std::uint32_t rowCount);
    void rowsDone(std::uint32_t rowCount) { m_rowsWritten += rowCount; }
    std::uint32_t rowsWritten() const { return m_rowsWritten; }
    std::uint32_t height() const { return m_height; }
    // Before the end of the file is written: every row must have come.
    Status checkComplete();
    // Puts the complete file in place; nothing more is taken afterwards.
    Status commit();
    // Records a failure: the temporary file goes, and `status` is handed back.
    Status fail(Status status);

    AtomicFile& file() { return m_file; }
    // "cannot write '<path>': <reason>" before the file is open, too.
    Status failure(StatusKind kind, const std::string& reason) const;
    // "<width> x <height> pixels", for messages about the picture's size.
    std::string sizeText() const;

private:
    AtomicFile m_file;
    std::string m_path;
    std::uint32_t m_width = 0;
    std::uint32_t m_height = 0;
    std::uint32_t m_rowsWritten = 0;
    bool m_failed = true;
};
