/*
 * Maps each embedded tool to the file name it is written under, and to the bytes placed between
 * its begin and end symbols.
 */
#include "join/EmbeddedTools.h"

// Laid down by the assembler file that src/join/CMakeLists.txt generates.
extern "C" {
extern const char ovinta_tool_nconvert_begin[];
extern const char ovinta_tool_nconvert_end[];
extern const char ovinta_tool_tavlomer_begin[];
extern const char ovinta_tool_tavlomer_end[];
}

QString embeddedToolFileName(EmbeddedTool tool) {
    return tool == EmbeddedTool::Converter ? QStringLiteral("nconvert")
                                           : QStringLiteral("tavlomer");
}

// Any tool other than Converter gets the joiner's bytes. The view spans end minus begin, so
// symbols at the same address give an empty view.
QByteArrayView embeddedToolBytes(EmbeddedTool tool) {
    if (tool == EmbeddedTool::Converter)
        return QByteArrayView(ovinta_tool_nconvert_begin, ovinta_tool_nconvert_end);
    return QByteArrayView(ovinta_tool_tavlomer_begin, ovinta_tool_tavlomer_end);
}
