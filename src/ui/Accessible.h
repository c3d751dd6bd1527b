#pragma once

#include <QString>

#include <initializer_list>

class QWidget;

namespace Accessible {

// What a screen reader says for the control: its name and what it does. The typing line of a
// drop-down list or a spin box says the same as its box. A control that shows text (a button's
// caption, a box's title) is named by it as shown, so a user who says what they see finds it:
// give it no name, or one that contains that text.
void describe(QWidget* control, const QString& name, const QString& description);

// A control found by its object name, with what a screen reader says for it.
struct Description
{
    const char* objectName;
    QString name;
    QString description;
};

// Describes the named controls among the children of the window.
void describeChildren(QWidget* window, std::initializer_list<Description> controls);

// Describes the standard buttons (OK, Cancel, Yes, No) of the window's button rows; each is
// named by its caption.
void describeDialogButtons(QWidget* window);

// Makes a screen reader see each of our screens as a window: a frame when it stands on its
// own, a dialog while it waits over or belongs to another window (a plain widget made a window
// would otherwise be a nameless panel). Called once, when the application starts.
void installWindowRoles();

} // namespace Accessible
