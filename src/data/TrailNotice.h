#pragma once

#include "data/Failure.h"

// On a server, the workstations' login should only add rows to the trail. Whether the login this
// workstation uses could also change, delete or empty them (it owns the trail, or was given those
// rights), and the admin has not been told so yet on this workstation for this login: told once
// per login per workstation, kept in the workstation's settings file.
namespace TrailNotice {

// Sets *tell when the admin should be told now, and records that they were. Never on the files.
Failure untold(bool* tell);

} // namespace TrailNotice
