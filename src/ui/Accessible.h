#pragma once

#include <QString>

#include <initializer_list>

class QWidget;

namespace Accessible {

// What a screen reader says for the control: its name and what it does. The typing line of a
// drop-down list or a spin box says the same as its box.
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

// Describes the standard buttons (OK, Cancel, Yes, No) of the window's button rows.
void describeDialogButtons(QWidget* window);

} // namespace Accessible
