#pragma once

// `senvora --verify-trail`: checks the audit trail's hash chain on the subject store of the
// working folder (the program folder) with no display.
namespace TrailCommand {

// 0 when the chain is whole (one line on standard output says so and how many rows it holds);
// 1 when it is broken, with one line on standard output naming the first row that breaks it;
// 2 when the trail cannot be read (one line on standard error). Each line is Persian and then
// English.
int run();

} // namespace TrailCommand
