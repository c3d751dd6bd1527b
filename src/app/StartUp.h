#pragma once

class Frm1;

// The start once the program folder and the databases are ready: the running-copy check, the
// day's automatic backup (never while another copy runs; a failure is told once and the start
// goes on) and then the main window.
namespace StartUp {
// The main window shown, or nullptr when the start was refused.
Frm1* openMainWindow();

// The start as the program makes it: with no account, the main window at once; once accounts
// exist, the sign-in window first, then the main window and the idle lock. False when nothing
// was opened (the start was refused, and the user told).
bool begin();
} // namespace StartUp
