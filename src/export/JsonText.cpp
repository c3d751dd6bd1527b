/*
 * Writes JSON tokens into the caller's buffer, keeping only whether each open container is still
 * empty (first_) and whether a member name was just written (afterName_). Every token first calls
 * separate(), which puts a comma before all but the first item of a container and none right after
 * a name. Callers pair each begin with an end and follow each name with exactly one value or
 * container.
 */
#include "export/JsonText.h"

JsonText& JsonText::name(QLatin1StringView member)
{
    separate();
    out_->append('"').append(member.data(), member.size()).append("\":", 2);
    afterName_ = true;
    return *this;
}

JsonText& JsonText::value(const QString& text)
{
    separate();
    quote(text, out_);
    return *this;
}

JsonText& JsonText::value(int number)
{
    separate();
    out_->append(QByteArray::number(number));
    return *this;
}

JsonText& JsonText::member(QLatin1StringView member, const QString& text, bool skipEmpty)
{
    if (skipEmpty && text.isEmpty())
        return *this;
    return name(member).value(text);
}

void JsonText::quote(const QString& text, QByteArray* out)
{
    static const char hex[] = "0123456789abcdef";
    const QByteArray utf8 = text.toUtf8();
    out->reserve(out->size() + utf8.size() + 2);
    out->append('"');
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out->append('\\').append(c);
        } else if (byte >= 0x20) {
            out->append(c);
        } else if (c == '\n') {
            out->append("\\n", 2);
        } else if (c == '\r') {
            out->append("\\r", 2);
        } else if (c == '\t') {
            out->append("\\t", 2);
        } else if (c == '\b') {
            out->append("\\b", 2);
        } else if (c == '\f') {
            out->append("\\f", 2);
        } else {
            const char escaped[] = {'\\', 'u', '0', '0', hex[byte >> 4], hex[byte & 0xf]};
            out->append(escaped, sizeof escaped);
        }
    }
    out->append('"');
}

JsonText& JsonText::begin(char bracket)
{
    separate();
    out_->append(bracket);
    first_.push_back(true);
    return *this;
}

JsonText& JsonText::end(char bracket)
{
    out_->append(bracket);
    first_.pop_back();
    afterName_ = false;
    return *this;
}

void JsonText::separate()
{
    if (afterName_) {
        afterName_ = false;
        return;
    }
    if (first_.empty())
        return;
    if (!first_.back())
        out_->append(',');
    first_.back() = false;
}
