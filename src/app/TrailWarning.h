#pragma once

class QWidget;

// Tells the admin, once per server login on this workstation, that the login could rewrite the
// trail (it should only add to it), and what to do about it.
namespace TrailWarning {

// Shown only to an admin signed in (told after the sign-in that opens the main window or ends
// the idle lock).
void tellAdminOnce(QWidget* owner);

} // namespace TrailWarning
