#include "ui/OptionHandlers.h"

#include "app/SettingsStore.h"

#include <QLineEdit>
#include <QRadioButton>
#include <QSlider>

OptionHandlers::OptionHandlers(SettingsStore& settings, const Form1Controls& controls,
                               QObject* parent)
    : QObject(parent), m_settings(settings), m_controls(controls) {
    connect(m_controls.option1, &QRadioButton::clicked, this, &OptionHandlers::formationClicked);
    connect(m_controls.option2, &QRadioButton::clicked, this, &OptionHandlers::formationClicked);
    connect(m_controls.option6, &QRadioButton::clicked, this, &OptionHandlers::sizeClicked);
    connect(m_controls.option7, &QRadioButton::clicked, this, &OptionHandlers::sizeClicked);
    connect(m_controls.slider2, &QSlider::valueChanged, this, [this](int value) {
        m_settings.save(QStringLiteral("Slider2"), QString::number(value));
    });
    connect(m_controls.text1, &QLineEdit::textChanged, this,
            [this](const QString& text) { m_settings.save(QStringLiteral("Text1"), text); });
}

void OptionHandlers::formationClicked() {
    saveOption(*m_controls.option1);
    saveOption(*m_controls.option2);
}

void OptionHandlers::sizeClicked() {
    saveOption(*m_controls.option6);
    saveOption(*m_controls.option7);
}

void OptionHandlers::restoreOption(QRadioButton& option, bool selected) {
    if (option.isChecked() == selected) return;
    if (!selected) {
        // An exclusive option cannot be cleared directly: the stored state may
        // leave both options of a group cleared, and nothing corrects that.
        // Clearing is no click, so nothing is stored: storing the pair here would
        // overwrite the other option's key before start-up reads it.
        option.setAutoExclusive(false);
        option.setChecked(false);
        option.setAutoExclusive(true);
        return;
    }
    option.setChecked(true);
    if (&option == m_controls.option1 || &option == m_controls.option2) {
        formationClicked();
    } else {
        sizeClicked();
    }
}

void OptionHandlers::saveOption(const QRadioButton& option) {
    m_settings.save(option.objectName(), booleanText(option.isChecked()));
}
