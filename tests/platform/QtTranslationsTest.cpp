// Qt's own texts in the user's language: message-box buttons and dialog texts come
// from Qt's translations, found for the user's locale.
#include "platform/QtTranslations.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLocale>
#include <QPushButton>
#include <QTranslator>

namespace {

QString cancelCaption() {
    QDialogButtonBox box(QDialogButtonBox::Cancel | QDialogButtonBox::Yes);
    return box.button(QDialogButtonBox::Cancel)->text().remove(u'&');
}

TEST(QtTranslations, ButtonsOfQtsOwnBoxesSpeakTheUsersLanguage) {
    struct Case {
        const char* locale;
        const char* cancel;  // Qt's own word for "Cancel" in that language
    };
    const Case cases[] = {{"de_DE", "Abbrechen"}, {"fr_FR", "Annuler"}, {"es_ES", "Cancelar"}};
    for (const Case& c : cases) {
        QTranslator translator;
        ASSERT_TRUE(installQtTranslations(translator, QLocale(QLatin1String(c.locale))))
            << c.locale << ": Qt's translations (package qt6-translations-l10n) not found";
        EXPECT_EQ(cancelCaption(), QLatin1String(c.cancel)) << c.locale;
        QCoreApplication::removeTranslator(&translator);
    }
    EXPECT_EQ(cancelCaption(), QStringLiteral("Cancel"));
}

// A language Qt has no texts for installs nothing and leaves Qt's English.
TEST(QtTranslations, ALanguageWithoutQtTextsKeepsEnglish) {
    for (const char* locale : {"sw_KE", "C"}) {
        QTranslator translator;
        EXPECT_FALSE(installQtTranslations(translator, QLocale(QLatin1String(locale)))) << locale;
        EXPECT_EQ(cancelCaption(), QStringLiteral("Cancel")) << locale;
    }
    QTranslator english;
    installQtTranslations(english, QLocale(QStringLiteral("en_US")));
    EXPECT_EQ(cancelCaption(), QStringLiteral("Cancel"));
    QCoreApplication::removeTranslator(&english);
}

}  // namespace
