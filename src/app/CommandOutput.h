#pragma once

#include <QString>

#include <cstdio>

// What the headless commands write: one line at a time in UTF-8, flushed at once, and a refusal
// as one line holding the Persian and then the English.
namespace CommandOutput {

void printLine(std::FILE* stream, const QString& text);

// A refusal as the command line tells it: one line, the Persian and then the English after a
// dash, line breaks within either folded into blanks.
QString refusal(const QString& persian, const QString& english);

// Tells the refusal on standard error and returns status, the exit status it calls for.
int refuse(const QString& persian, const QString& english, int status = 1);

} // namespace CommandOutput
