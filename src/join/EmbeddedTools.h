#pragma once

#include <QByteArrayView>
#include <QString>

// The two console tools carried inside the program: the converter and the joiner.
enum class EmbeddedTool { Converter, Joiner };

// The file name a tool is written under in the temporary folder.
QString embeddedToolFileName(EmbeddedTool tool);

// The tool's executable as built into the program; empty when this build carries
// none.
QByteArrayView embeddedToolBytes(EmbeddedTool tool);
