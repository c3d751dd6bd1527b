/*
 * Gives controls accessible names and descriptions, and gives the program's own top-level windows
 * a role for screen readers. installWindowRoles registers a factory that Qt asks about an object's
 * classes; it answers only for plain top-level windows, and reports them as a dialog when they are
 * modal or have a parent. describe also names the line edit inside combo and spin boxes.
 * describeChildren finds controls by object name, and describeDialogButtons gives fixed
 * descriptions to the standard buttons of every button box in a window.
 */
#include "ui/Accessible.h"

#include <QAbstractSpinBox>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QDialog>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPushButton>
#include <QWidget>

namespace Accessible {
namespace {

struct ButtonDescription
{
    QDialogButtonBox::StandardButton button;
    QString description;
};

const QList<ButtonDescription>& standardButtons()
{
    // Only these four standard buttons get a description; any other button in a box is left as it
    // is.
    static const QList<ButtonDescription> all{
        {QDialogButtonBox::Ok,
         QStringLiteral(
             "پیام را می‌پذیرد و این پنجره را می‌بندد")},
        {QDialogButtonBox::Cancel,
         QStringLiteral("این پنجره را بدون هیچ کاری می‌بندد")},
        {QDialogButtonBox::Yes, QStringLiteral("پاسخ بله به پرسش این پنجره")},
        {QDialogButtonBox::No, QStringLiteral("پاسخ خیر به پرسش این پنجره")},
    };
    return all;
}

class ScreenWindow : public QAccessibleWidget
{
  public:
    explicit ScreenWindow(QWidget* window) : QAccessibleWidget(window, QAccessible::Window) {}

    QAccessible::Role role() const override
    {
        const QWidget* window = widget();
        // Worked out on every ask, so a window made modal or given a parent after it was created
        // reports the new role.
        return window->isModal() || window->parentWidget() ? QAccessible::Dialog
                                                           : QAccessible::Window;
    }
};

// Asked for each class of an object, its own first: a window of a class of ours that Qt has no
// interface for (dialogs, main windows, popups and tooltips keep Qt's).
QAccessibleInterface* screenWindows(const QString& className, QObject* object)
{
    auto* window = qobject_cast<QWidget*>(object);
    if (!window || !window->isWindow() || qobject_cast<QDialog*>(window) ||
        qobject_cast<QMainWindow*>(window))
        return nullptr;
    // windowType() == Qt::Window leaves out popups, tooltips and other window kinds. Matching the
    // object's own class answers on the first ask, for the most derived class, and returns null
    // for base class names.
    if (window->windowType() != Qt::Window ||
        className != QLatin1String(object->metaObject()->className()))
        return nullptr;
    return new ScreenWindow(window);
}

} // namespace

void installWindowRoles()
{
    QAccessible::installFactory(screenWindows);
}

void describe(QWidget* control, const QString& name, const QString& description)
{
    control->setAccessibleName(name);
    control->setAccessibleDescription(description);
    if (qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractSpinBox*>(control)) {
        // The text field that a combo or spin box holds as a direct child gets the same name and
        // description, so the part that takes typing is described too.
        if (auto* line = control->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
            line->setAccessibleName(name);
            line->setAccessibleDescription(description);
        }
    }
}

void describeChildren(QWidget* window, std::initializer_list<Description> controls)
{
    for (const Description& control : controls) {
        auto* found = window->findChild<QWidget*>(QString::fromLatin1(control.objectName));
        // A debug build stops here on an object name that matches no child. A release build skips
        // that control.
        Q_ASSERT_X(found, "Accessible::describeChildren", control.objectName);
        if (found)
            describe(found, control.name, control.description);
    }
}

void describeDialogButtons(QWidget* window)
{
    for (QDialogButtonBox* row : window->findChildren<QDialogButtonBox*>()) {
        for (const ButtonDescription& known : standardButtons()) {
            if (QPushButton* button = row->button(known.button))
                describe(button, QString(), known.description);
        }
    }
}

} // namespace Accessible
