#pragma once

#include "data/Failure.h"

#include <QString>

// The Persian words of what the accounts refuse (a name empty or taken, a first account that is
// no admin, a name that is no account, the last active admin), for the people screen and the
// command line alike.
namespace PeopleWords {

// The refusal's reason; empty when the failure is no refusal of the accounts.
QString refused(const Failure& failure);

// The headline, then why: the refusal's reason, or the failure as FailureText words it.
QString failed(const QString& headline, const Failure& failure);

} // namespace PeopleWords
