/*
 * Creates the hidden box, fills it with the stored theme, and connects the settings' theme-change
 * signal so that the box's text follows later changes.
 */
#include "appearance/ThemeBox.h"

#include "data/ClinicSettings.h"
#include "ui/HiddenBox.h"

#include <QLineEdit>

QLineEdit* themeBox(QWidget* screen, const QString& boxName)
{
    QLineEdit* box = hiddenBox(screen, boxName);
    ClinicSettings& settings = ClinicSettings::instance();
    box->setText(settings.theme());
    QObject::connect(&settings, &ClinicSettings::themeChanged, box, &QLineEdit::setText);
    return box;
}
