#pragma once

#include <QRgb>

// The contrast ratio of two colours as the web content guidelines define it: from 1 (the same
// lightness) to 21 (black on white).
double contrastRatio(QRgb a, QRgb b);
