#pragma once

class QLineEdit;

// The box reads its text in the text's own direction, as it changes: left to right for a path
// or a Latin name, right to left for a Persian name (a proposed file name). Its text stays as
// it is.
void followTextDirection(QLineEdit* box);
