#pragma once

#include <QString>

// The box that shows a failed read or write of the databases.
namespace DataFailureBox {

// A box titled "خطا" with the critical icon over the active window. A failure because another
// program holds the file says so, and that nothing was stored half-way.
void show(const QString& text);

// Shows the settings' failed reads (those its getters make) in this box; once, however often it
// is called.
void install();

} // namespace DataFailureBox
