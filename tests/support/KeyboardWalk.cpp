/*
 * Finds the controls Tab should reach and presses Tab through a window to record the order focus
 * actually takes. A combo box's or spin box's inner editor counts as its owner, so both lists name
 * the same widgets.
 */
#include "support/KeyboardWalk.h"

#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QTest>

namespace KeyboardWalk {

bool tabStop(const QWidget* w, const QWidget* window)
{
    // Parts of a combo box, spin box or scroll area, and widgets that hand focus to a proxy, are
    // never stops themselves.
    const QWidget* owner = w->parentWidget();
    if (qobject_cast<const QComboBox*>(owner) || qobject_cast<const QAbstractSpinBox*>(owner) ||
        qobject_cast<const QAbstractScrollArea*>(owner) || w->focusProxy())
        return false;
    return w->isVisibleTo(window) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus);
}

QList<QWidget*> tabStops(QWidget* window)
{
    QList<QWidget*> stops;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (tabStop(w, window))
            stops << w;
    }
    return stops;
}

QWidget* focusedControl()
{
    QWidget* focused = QApplication::focusWidget();
    if (focused && focused->parentWidget() &&
        (qobject_cast<QComboBox*>(focused->parentWidget()) ||
         qobject_cast<QAbstractSpinBox*>(focused->parentWidget())))
        return focused->parentWidget();
    return focused;
}

QList<QWidget*> tabWalk(QWidget* window, QWidget* first,
                        const std::function<void(QWidget*)>& atStop,
                        const std::function<void(QWidget*)>& afterTab)
{
    first->setFocus(Qt::TabFocusReason);
    // What a Tab key press marks on its window: the focus moves by keyboard from here on.
    window->setAttribute(Qt::WA_KeyboardFocusChange);
    QList<QWidget*> walked;
    // Ends when focus returns to a walked control, is lost, leaves the window, or after more than
    // 200 stops.
    for (QWidget* at = focusedControl(); at && !walked.contains(at); at = focusedControl()) {
        walked << at;
        if (atStop)
            atStop(at);
        // The key goes to the real focus widget, not its owner, as a typed Tab would.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        if (afterTab)
            afterTab(at);
        if (walked.size() > 200 || focusedControl() == nullptr ||
            focusedControl()->window() != window)
            break;
    }
    return walked;
}

QString nameOf(const QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                     : w->objectName();
}

} // namespace KeyboardWalk
