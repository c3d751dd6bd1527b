/*
 * Computes a contrast ratio from each colour's relative luminance, which linearises every channel
 * and weights green most.
 */
#include "support/ColourContrast.h"

#include <algorithm>
#include <cmath>

namespace {

double luminance(QRgb colour)
{
    const auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(qRed(colour)) + 0.7152 * channel(qGreen(colour)) +
           0.0722 * channel(qBlue(colour));
}

} // namespace

double contrastRatio(QRgb a, QRgb b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    // Black against white gives (1 + 0.05) / (0 + 0.05) = 21, and equal colours give 1, whichever
    // argument is lighter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}
