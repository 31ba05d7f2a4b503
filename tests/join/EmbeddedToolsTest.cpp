#include "join/EmbeddedTools.h"

#include <gtest/gtest.h>

#include <QFile>

// The program carries the tools exactly as they were last built, so a rebuilt
// tool must be embedded again.
TEST(EmbeddedTools, BytesAreTheBuiltToolsExactly) {
    for (const EmbeddedTool tool : {EmbeddedTool::Converter, EmbeddedTool::Joiner}) {
        const QString name = embeddedToolFileName(tool);
        QFile built(QStringLiteral(OVINTA_BIN_DIR "/") + name);
        ASSERT_TRUE(built.open(QIODevice::ReadOnly)) << name.toStdString();
        const QByteArray bytes = built.readAll();
        const QByteArrayView embedded = embeddedToolBytes(tool);
        EXPECT_EQ(embedded.size(), bytes.size()) << name.toStdString();
        EXPECT_TRUE(embedded == QByteArrayView(bytes)) << name.toStdString();
    }
    EXPECT_EQ(embeddedToolFileName(EmbeddedTool::Converter), QStringLiteral("nconvert"));
    EXPECT_EQ(embeddedToolFileName(EmbeddedTool::Joiner), QStringLiteral("tavlomer"));
}
