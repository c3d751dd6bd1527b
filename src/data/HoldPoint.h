#pragma once

// A named moment inside long work where a test's kill must land: when SENVORA_HOLD_AT names
// it, the program stops itself there (SIGSTOP) until it is killed or continued. Without the
// variable it costs one look at the environment.
namespace HoldPoint {

void reach(const char* name);

} // namespace HoldPoint
