#pragma once

class QPushButton;

// A button whose place is narrow for its caption: the theme's side padding is left out, so the
// caption keeps clear room inside the border in every theme (the border and the other looks of
// the theme stay).
void keepCaptionRoom(QPushButton* button);
