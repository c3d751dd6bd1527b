#include "data/DataFailure.h"

#include "data/ServerLine.h"

#include <QDebug>
#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>

#include <utility>

namespace DataFailure {

namespace {
Collector* activeCollector = nullptr;
Handler handler;
} // namespace

Collector::Collector() : outer_(activeCollector)
{
    activeCollector = this;
}

Collector::~Collector()
{
    activeCollector = outer_;
}

void Collector::note(const QString& message)
{
    if (message_.isEmpty())
        message_ = message;
}

void setHandler(Handler shower)
{
    handler = std::move(shower);
}

void report(const QString& message)
{
    if (activeCollector)
        activeCollector->note(message);
    else
        show(message);
}

bool readOrTell(const QString& headline, const std::function<bool()>& read)
{
    Collector failures;
    if (read())
        return true;
    show(headline + QLatin1Char('\n') + failures.message());
    return false;
}

bool isBusy(const QString& detail)
{
    return detail.contains(QLatin1String("database is locked")) ||
           detail.contains(QLatin1String("database table is locked")) ||
           detail.contains(QLatin1String("database schema is locked"));
}

QString technicalLine(const QString& detail)
{
    const QString words = detail.simplified();
    return words.isEmpty() ? QString() : QLatin1Char('\n') + TechnicalDetail + words;
}

namespace {
// The words with which a failure says that nothing changed.
const QString NothingChanged = QStringLiteral("هیچ تغییری");
} // namespace

QString serverFailure(const QString& headline, const QString& detail)
{
    return headline.trimmed() + QLatin1Char('\n') + NothingChanged +
           QStringLiteral(
               " نیمه‌کاره ثبت نشد و اطلاعاتی از دست نرفت. "
               "اتصال شبکه و روشن بودن سرور پایگاه داده را بررسی کنید و "
               "دوباره تلاش کنید.") +
           technicalLine(detail);
}

QString unsaved(const QString& headline, const QString& cause)
{
    QString text = headline;
    if (!cause.contains(NothingChanged))
        text += QStringLiteral(" و ") + NothingChanged + QStringLiteral(" ثبت نشد");
    text += QLatin1Char('.');
    return cause.isEmpty() ? text : text + QLatin1Char('\n') + cause;
}

QString ofStatement(const QSqlQuery& query)
{
    const QString words = query.lastError().text();
    if (!query.driver() || (query.driver()->dbmsType() != QSqlDriver::PostgreSQL &&
                            !ServerLine::isServerLine(query.driver())))
        return words;
    return serverFailure(QStringLiteral("کار با سرور پایگاه داده انجام نشد."), words);
}

void show(const QString& message)
{
    QString text = message;
    if (isBusy(message))
        text += QStringLiteral(
            "\nپایگاه داده را برنامه دیگری در دست دارد و در چند ثانیه آزاد نشد. "
            "چیزی نیمه‌کاره ذخیره نشده است؛ پس از بستن آن برنامه دوباره "
            "تلاش کنید.");
    if (!handler) {
        qWarning().noquote() << text;
        return;
    }
    // While the failure is being shown, failures elsewhere (a timer, another screen) are
    // shown, not noted into a collector of the interrupted action that would never tell them.
    Collector* interrupted = activeCollector;
    activeCollector = nullptr;
    handler(text);
    activeCollector = interrupted;
}

} // namespace DataFailure
