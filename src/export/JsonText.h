#pragma once

#include <QByteArray>
#include <QLatin1StringView>
#include <QString>

#include <vector>

// JSON text written straight into a buffer, member by member, with no document tree in between:
// what a streamed export of many small resources needs. Commas are placed as members and
// elements follow each other; strings are escaped as RFC 8259 asks and written in UTF-8.
class JsonText
{
  public:
    explicit JsonText(QByteArray* out) : out_(out) {}

    JsonText& beginObject() { return begin('{'); }
    JsonText& endObject() { return end('}'); }
    JsonText& beginArray() { return begin('['); }
    JsonText& endArray() { return end(']'); }
    // The name of the member whose value comes next (fixed ASCII names only).
    JsonText& name(QLatin1StringView member);
    JsonText& value(const QString& text);
    JsonText& value(int number);
    // A member with a text value; left out when the text is empty and skipEmpty is set.
    JsonText& member(QLatin1StringView member, const QString& text, bool skipEmpty = false);

    // The text as JSON writes a string, quotes included.
    static void quote(const QString& text, QByteArray* out);

  private:
    JsonText& begin(char bracket);
    JsonText& end(char bracket);
    void separate();

    QByteArray* out_;
    std::vector<bool> first_; // per open object or array: nothing written in it yet
    bool afterName_ = false;
};
