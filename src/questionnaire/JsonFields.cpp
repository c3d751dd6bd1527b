/*
 * Reads typed members out of a scale definition's JSON objects and records only the first problem
 * met in problem_, named by the member's dotted path. A reader that fails still returns an empty
 * or default value, and later reads carry on. A caller can therefore read a whole object and ask
 * failed() once at the end. Each later fail() leaves that first problem as it was.
 */
#include "questionnaire/JsonFields.h"

#include <cmath>

using Kind = DefinitionProblem::Kind;

bool JsonFields::fail(Kind kind, const QString& field, const QString& detail)
{
    // Only an object that has not failed yet takes the problem, so the one reported is the
    // earliest met in reading order.
    if (!problem_.failed())
        problem_ = DefinitionProblem::of(kind, field, detail);
    return false;
}

QString JsonFields::path(const QString& parent, const QString& name)
{
    // For example, path("", "id") is "id" and path("items[2]", "text") is "items[2].text".
    return parent.isEmpty() ? name : parent + QLatin1Char('.') + name;
}

QString JsonFields::element(const QString& parent, qsizetype index)
{
    // Numbered from one for the reader of the message: index 0 under "items" gives "items[1]".
    return QStringLiteral("%1[%2]").arg(parent).arg(index + 1);
}

QString JsonFields::text(const QJsonObject& object, const QString& name, const QString& parent,
                         bool required, int maximumLength, bool lines)
{
    const QString field = path(parent, name);
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull()) {
        if (required)
            fail(Kind::Missing, field);
        return {};
    }
    if (!value.isString()) {
        fail(Kind::WrongType, field);
        return {};
    }
    const QString read = value.toString();
    // A required text of blanks only counts as missing, the same as an absent one.
    if (required && read.trimmed().isEmpty()) {
        fail(Kind::Missing, field);
        return {};
    }
    // The length counts UTF-16 code units, the size of the QString.
    if (read.size() > maximumLength) {
        fail(Kind::TooLong, field, QString::number(maximumLength));
        return {};
    }
    for (const QChar c : read) {
        // Refuses characters below U+0020 and U+007F; a tab or carriage return is refused even
        // where lines are allowed, so only a bare line feed passes. The detail names the
        // character, e.g. "U+0009".
        if ((c.unicode() < 0x20 && !(lines && c == QLatin1Char('\n'))) || c.unicode() == 0x7f) {
            fail(Kind::Invalid, field,
                 QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')));
            return {};
        }
    }
    return read;
}

std::optional<int> JsonFields::whole(const QJsonValue& value, const QString& field, int lowest,
                                     int highest)
{
    if (value.isUndefined() || value.isNull()) {
        fail(Kind::Missing, field);
        return std::nullopt;
    }
    if (!value.isDouble()) {
        fail(Kind::WrongType, field);
        return std::nullopt;
    }
    const double number = value.toDouble();
    // JSON numbers arrive as doubles, so 2.5, an infinity or anything out of range fails with the
    // range as detail, e.g. "0..10"; 3.0 passes, and the range keeps the cast from overflowing.
    if (!std::isfinite(number) || number != std::floor(number) || number < lowest ||
        number > highest) {
        fail(Kind::NotWholeNumber, field, QStringLiteral("%1..%2").arg(lowest).arg(highest));
        return std::nullopt;
    }
    return static_cast<int>(number);
}

std::optional<int> JsonFields::whole(const QJsonObject& object, const QString& name,
                                     const QString& parent, int lowest, int highest)
{
    return whole(object.value(name), path(parent, name), lowest, highest);
}

bool JsonFields::flag(const QJsonObject& object, const QString& name, const QString& parent)
{
    const QJsonValue value = object.value(name);
    // An absent or null flag is false; a non-boolean one records WrongType and also yields false.
    if (value.isUndefined() || value.isNull())
        return false;
    if (!value.isBool())
        return fail(Kind::WrongType, path(parent, name));
    return value.toBool();
}

QJsonArray JsonFields::array(const QJsonObject& object, const QString& name, const QString& parent,
                             bool required)
{
    const QJsonValue value = object.value(name);
    if (value.isUndefined() || value.isNull()) {
        if (required)
            fail(Kind::Missing, path(parent, name));
        return {};
    }
    if (!value.isArray()) {
        fail(Kind::WrongType, path(parent, name));
        return {};
    }
    return value.toArray();
}

QJsonObject JsonFields::object(const QJsonValue& value, const QString& field)
{
    if (!value.isObject()) {
        fail(Kind::WrongType, field);
        return {};
    }
    return value.toObject();
}

void JsonFields::onlyKnown(const QJsonObject& object, const QStringList& known,
                           const QString& parent)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Stops at the first unknown member, since only the first problem is kept anyway.
        if (!known.contains(it.key())) {
            fail(Kind::Unknown, path(parent, it.key()));
            return;
        }
    }
}
