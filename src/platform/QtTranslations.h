#pragma once

class QLocale;
class QTranslator;

// Loads Qt's own translations (qtbase_<language>.qm, from Qt's translations folder)
// for the first of the locale's languages that has them, and installs them in the
// application: the buttons of message boxes and the file and folder dialogs then
// speak the user's language. The program's own texts are not translated. Returns
// false, and installs nothing, when no file fits (English needs none).
bool installQtTranslations(QTranslator& translator, const QLocale& locale);
