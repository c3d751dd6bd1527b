#pragma once

#include "data/Failure.h"

#include <QString>

// The one place where a failure of the store or an action is worded for the user: the headline
// the screen gives (what did not happen), then what the kind of failure means and what to do,
// and last the technical detail.
namespace FailureText {

QString words(const QString& headline, const Failure& failure);

// A role as the user reads it, from its fixed key ("admin" → «مدیر»).
QString roleName(const QString& key);

// Shows the worded failure in the box of failed reads and writes.
void show(const QString& headline, const Failure& failure);

// Scoring and results: the headline and, on the lines under it, the store's own words, nothing
// added (as the scoring screen has always told its failed reads and writes).
void showDetail(const QString& headline, const Failure& failure);

} // namespace FailureText

// Failures of the settings and of the enrolment's reads.
namespace FailureText {

// A failed read told as the store tells the failure it follows from (StoreWords), nothing added,
// in the box of failed reads and writes.
void showRead(const Failure& failure);

// A setting that was not stored: the headline, then why (no settings row in the named store, or
// the store's words).
QString settingUnsaved(const QString& headline, const Failure& failure);

} // namespace FailureText
