#pragma once

#include "ui/Form1Controls.h"

#include <QObject>

class QRadioButton;
class SettingsStore;

// The handlers of the option buttons, the slider and the output-folder box: each
// change is stored at once, because nothing is saved when the program ends.
class OptionHandlers : public QObject {
    Q_OBJECT

public:
    OptionHandlers(SettingsStore& settings, const Form1Controls& controls, QObject* parent);

    // A click on either formation option stores "Option1" then "Option2", each
    // from its own button.
    void formationClicked();
    // A click on either size option stores "Option6" then "Option7".
    void sizeClicked();

    // Gives `option` the restored state. Selecting it is a click like the user's
    // and runs its group's handler; clearing it leaves its group without a choice.
    void restoreOption(QRadioButton& option, bool selected);

private:
    void saveOption(const QRadioButton& option);

    SettingsStore& m_settings;
    Form1Controls m_controls;
};
