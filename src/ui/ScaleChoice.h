#pragma once

#include <QString>

class QWidget;
struct Questionnaire;

// Which scale the operator works with. With more than one scale switched on, a modal input box
// over owner lists their titles (the built-in scale first) and the one chosen is given; null when
// the box is cancelled. With only one, that one, and nothing is asked. The prompt says what the
// scale is chosen for.
const Questionnaire* chooseScale(QWidget* owner, const QString& prompt = {});
