#pragma once

#include <QString>

#include <optional>

struct Questionnaire;

// The standard codes of a whole scale, for the scales that have them: the code of its panel
// (the form as a whole) and of its total score, both in one code system. The built-in GDS-15:
// LOINC 48543-3 (the short version's panel) and 48545-8 (its total score). An installed scale
// has none (its items carry their own codes).
struct ScaleCodes
{
    QString system;
    QString panel;
    QString total;

    static std::optional<ScaleCodes> of(const Questionnaire& scale);
};
