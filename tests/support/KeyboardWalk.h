#pragma once

// Walks a window as a keyboard user does: the controls Tab must reach, and the order in which
// it reaches them.

#include <QList>
#include <QString>

#include <functional>

class QWidget;

namespace KeyboardWalk {

// A control the Tab key must reach: it is shown, enabled and takes focus by Tab itself (the
// parts a list or box is made of take it through their owner).
bool tabStop(const QWidget* w, const QWidget* window);
// The controls of a window that Tab must reach, in no particular order.
QList<QWidget*> tabStops(QWidget* window);
// The control that has the focus, for a part (a combo box's typing line) its owner.
QWidget* focusedControl();
// The controls in the order Tab reaches them from the first one, until the walk comes back.
// After each control is reached, atStop (if given) sees it while it holds the focus, and
// afterTab (if given) sees it again once Tab has moved the focus on.
QList<QWidget*> tabWalk(QWidget* window, QWidget* first,
                        const std::function<void(QWidget*)>& atStop = {},
                        const std::function<void(QWidget*)>& afterTab = {});
// The object name of a control, or its class when it has none.
QString nameOf(const QWidget* w);

} // namespace KeyboardWalk
