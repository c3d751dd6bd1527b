#pragma once

#include <QString>

// Text in Latin script inside right-to-left text — a phone number, a path, a file name, an
// extension — keeps its own left-to-right order when it is drawn: each such run is wrapped in
// a left-to-right isolate (U+2066 ... U+2069). A run goes from its first Latin letter or digit
// to its last, blanks and ASCII signs between them included, and takes in the ASCII signs that
// open it at the start of a word (the "/" of a path, the "*." of a file type). For drawing only:
// the text stored and compared stays as it is.
QString isolatedLatinRuns(const QString& text);

// Whether a line reads left to right in any surroundings: a path (which may hold Persian folder
// names), or a line whose first letter is Latin. A line with no letters (numbers only) does not.
bool readsLeftToRight(const QString& line);
