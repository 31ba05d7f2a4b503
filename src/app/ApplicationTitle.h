#pragma once

#include "app/ProductInfo.h"

#include <QString>

// The title of message boxes and prompts that name no title of their own: the
// product title until the window's start-up sets its short form. One is made with
// the other services and shared by every command.
class ApplicationTitle {
public:
    const QString& text() const { return m_text; }
    void set(const QString& text) { m_text = text; }

private:
    QString m_text = QString::fromLatin1(ProductInfo::kProductTitle);
};
