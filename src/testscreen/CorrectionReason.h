#pragma once

#include "data/Failure.h"

#include <functional>

class QWidget;
class TestSession;

// A save of the test screen that would change a signed result is refused until the operator
// says why: they are asked for the reason in an input box over owner, and the save is tried once
// more with it (the signature is then superseded, and the trail keeps the reason). Cancelled or
// left empty, the refusal stands and nothing is saved.
Failure saveWithCorrectionReason(QWidget* owner, TestSession& session,
                                 const std::function<Failure()>& save);
