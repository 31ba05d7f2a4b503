#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <ostream>

// Readable GoogleTest output for Qt texts: a failed comparison shows the texts
// themselves instead of their bytes. Found by argument-dependent lookup.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toUtf8().toStdString() << '"';
}

inline void PrintTo(const QStringList& texts, std::ostream* os) {
    *os << '{';
    for (qsizetype i = 0; i < texts.size(); ++i) {
        if (i > 0) *os << ", ";
        PrintTo(texts.at(i), os);
    }
    *os << '}';
}

// Bytes as hexadecimal pairs, so control codes and codes above 127 stay visible.
inline void PrintTo(const QByteArray& bytes, std::ostream* os) {
    *os << '[' << bytes.toHex(' ').toStdString() << ']';
}
