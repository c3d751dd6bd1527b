#include "ui/DataFailureBox.h"

#include "data/ClinicSettings.h"
#include "ui/FailureText.h"
#include "ui/Notice.h"
#include "ui/StoreWords.h"

#include <QApplication>
#include <QPointer>

#include <utility>

namespace DataFailureBox {

void show(const QString& text)
{
    // The box may outlive the window it is shown over (a window closed meanwhile takes its
    // children with it): it is held by a guard, never owned by this frame.
    QPointer<QMessageBox> box =
        new QMessageBox(QMessageBox::Critical, Notice::ErrorTitle, StoreWords::withBusyNote(text),
                        QMessageBox::Ok, QApplication::activeWindow());
    box->exec();
    delete box.data();
}

void install()
{
    static bool installed = false;
    if (std::exchange(installed, true))
        return;
    QObject::connect(&ClinicSettings::instance(), &ClinicSettings::readFailed, qApp,
                     &FailureText::showRead);
}

} // namespace DataFailureBox
