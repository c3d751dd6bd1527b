/*
 * Turns the store's failures into the Persian text the user is told. Each failure carries a step,
 * its fields, a detail and an optional cause. told looks the step up in a table of wordings built
 * once, and passes it the failure and its reason. The reason is the cause, told the same way, or
 * else the detail. Unknown steps tell only the reason. serverFailure, unsaved and technicalLine
 * shape the server and save messages. They share the NothingChanged words, so that unsaved can
 * tell whether a cause has already said that nothing changed.
 */
#include "ui/StoreWords.h"

#include "data/DataFailure.h"
#include "data/SubjectHistory.h"

#include <QHash>

#include <functional>

namespace StoreWords {

namespace {

// The words with which a failure says that nothing changed.
const QString NothingChanged = QStringLiteral("هیچ تغییری");

// The words with %1, %2… in one pass, so that a value holding "%1" stays as it is; a number with
// no value is left out.
QString filled(const QString& words, const QStringList& values)
{
    // Walks the words once, so that a value that itself holds "%1" is copied and never filled
    // again.
    QString text;
    for (qsizetype i = 0; i < words.size(); ++i) {
        // Only one digit is read after %, so "%12" becomes the first value followed by "2". A lone
        // % at the end, or a % before a non-digit, is kept as written.
        if (words[i] == QLatin1Char('%') && i + 1 < words.size() && words[i + 1].isDigit()) {
            // QStringList::value gives an empty string for an index out of range: "%3" with two
            // values, or "%0" (index -1), adds nothing.
            text += values.value(words[i + 1].digitValue() - 1);
            ++i;
        } else {
            text += words[i];
        }
    }
    return text;
}

// One step's words: the things the failure names, and the reason (the failure it follows from,
// else the detail), where the words place them.
using Wording = std::function<QString(const Failure& failure, const QString& reason)>;

// Words that take the fields as %1, %2… and the reason after them.
Wording plain(const QString& words)
{
    return [words](const Failure& failure, const QString& reason) {
        // The reason is appended as the last value, so it takes the number after the fields. With
        // the one field {"DB2.mdb"}, file-unusable fills %1 with the file name and %2 with the
        // reason.
        return filled(words, failure.fields + QStringList{reason});
    };
}

// A failure of the server: the headline of the step, then serverFailure's advice and the detail.
Wording ofServer(const QString& headline)
{
    return [headline](const Failure& failure, const QString&) {
        // The reason is ignored; the driver's detail goes to serverFailure, which adds it as the
        // technical line.
        return serverFailure(filled(headline, failure.fields), failure.detail);
    };
}

// The words of a step, with the driver's words as the last line.
Wording withTechnicalLine(const QString& words)
{
    return [words](const Failure& failure, const QString&) {
        QStringList values = failure.fields;
        // Field 1 is the user named in the message. When it is present but empty, it is worded as
        // the system's account; with one field or none, nothing is replaced.
        if (values.size() > 1 && values[1].isEmpty())
            values[1] = QStringLiteral("کاربر سیستم"); // no user named: the system's account
        // Any cause is left out here; the driver's detail alone follows, as the technical line.
        return filled(words, values) + technicalLine(failure.detail);
    };
}

// A read or a save of the store: the headline, then on a file the driver's words, on a server
// what serverFailure tells.
Wording ofStatement(const QString& headline)
{
    return [headline](const Failure& failure, const QString& reason) {
        const QString told = filled(headline, failure.fields);
        // A server failure ignores the reason and words the detail as serverFailure does.
        if (failure.kind == Failure::Kind::Server)
            return serverFailure(told, failure.detail);
        // With no reason, the headline stands alone; otherwise the reason follows on its own line.
        return reason.isEmpty() ? told : told + QLatin1Char('\n') + reason;
    };
}

// Words naming a signature: %1 who signed, %2 when, as the screens show a stored moment.
Wording signedBy(const QString& words)
{
    return [words](const Failure& failure, const QString&) {
        // Only fields 0 and 1 are used, and field 1 is passed through shownMoment so the moment
        // reads as the screens show a stored one.
        return filled(
            words, {failure.fields.value(0), SubjectHistory::shownMoment(failure.fields.value(1))});
    };
}

const QHash<QString, Wording>& wordings()
{
    // A function-local static, so the table is built on the first call and shared after that. Each
    // key is a failure's step, and each value words that step.
    static const QHash<QString, Wording> table = {
        // A server's address.
        {QStringLiteral("uri-scheme"), plain(QStringLiteral("باید با postgresql:// آغاز شود."))},
        {QStringLiteral("uri-port"), plain(QStringLiteral("درگاه «%1» عدد نیست."))},
        {QStringLiteral("uri-option"), plain(QStringLiteral("گزینه «%1» شناخته نیست."))},
        {QStringLiteral("uri-database"),
         plain(QStringLiteral("نام پایگاه داده در آن نیامده است."))},
        {QStringLiteral("port-out-of-range"),
         plain(QStringLiteral("درگاه باید عددی از ۱ تا ۶۵۵۳۵ باشد."))},
        {QStringLiteral("ports-per-server"),
         plain(QStringLiteral("برای هر سرور یک درگاه بنویسید، به همان ترتیب سرورها."))},
        {QStringLiteral("server-address"),
         [](const Failure& failure, const QString& reason) {
             // Field 0 says where the address came from: "variable" words field 1 as an
             // environment variable's name, and any other value words it as a file.
             const QString origin =
                 failure.fields.value(0) == QLatin1String("variable")
                     ? QStringLiteral("متغیر %1").arg(failure.fields.value(1))
                     : QStringLiteral("پرونده «%1»").arg(failure.fields.value(1));
             return QStringLiteral("نشانی سرور پایگاه داده در %1 درست نیست: %2")
                 .arg(origin, reason);
         }},
        // Small files from outside.
        {QStringLiteral("small-file-not-regular"),
         plain(QStringLiteral("«%1» پرونده معمولی نیست (پوشه، لوله یا دستگاه است) و خوانده نشد."))},
        {QStringLiteral("small-file-too-large"),
         plain(QStringLiteral(
             "پرونده «%1» بزرگ‌تر از %2 بایت است و خوانده نشد."))},
        {QStringLiteral("small-file-unread"), plain(QStringLiteral("پرونده «%1» خوانده نشد: %2"))},
        // The password file.
        {QStringLiteral("password-unfit"),
         plain(QStringLiteral(
             "گذرواژه شکست سطر یا نویسه‌ای ناپیدا دارد که در پرونده گذرواژه‌ها "
             "نمی‌گنجد. گذرواژه را بی آن دوباره بنویسید."))},
        {QStringLiteral("password-file-unread"), plain(QStringLiteral("گذرواژه نوشته نشد. %1"))},
        {QStringLiteral("password-unwritten"),
         plain(QStringLiteral("گذرواژه در «%1» نوشته نشد: %2"))},
        // The server: its choice, its login, its tables.
        {QStringLiteral("server-choice-unread"),
         plain(QStringLiteral("انتخاب سرور این ایستگاه خوانده نشد. %1 در صفحه سرور، "
                              "سرور یا پرونده محلی را دوباره انتخاب کنید."))},
        {QStringLiteral("server-choice-unwritten"),
         plain(QStringLiteral("انتخاب این ایستگاه در «%1» نوشته نشد. %2"))},
        {QStringLiteral("server-password-missing"),
         withTechnicalLine(QStringLiteral(
             "سرور پایگاه داده «%1» برای کاربر «%2» گذرواژه می‌خواهد و گذرواژه‌ای "
             "برای آن در دست نیست. گذرواژه را در صفحه سرور بنویسید و «کار با این سرور» "
             "را بزنید."))},
        {QStringLiteral("server-password-refused"),
         withTechnicalLine(QStringLiteral(
             "سرور پایگاه داده «%1» گذرواژه کاربر «%2» را نپذیرفت: گذرواژه یا نام کاربر "
             "درست نیست. گذرواژه درست را در صفحه سرور بنویسید."))},
        {QStringLiteral("server-unreachable"),
         ofServer(QStringLiteral("اتصال به سرور پایگاه داده «%1» برقرار نشد."))},
        {QStringLiteral("server-lost"),
         ofServer(QStringLiteral("اتصال به سرور پایگاه داده «%1» قطع شد."))},
        {QStringLiteral("server-statement"),
         ofServer(QStringLiteral("کار با سرور پایگاه داده انجام نشد."))},
        {QStringLiteral("server-unusable"),
         [](const Failure& failure, const QString& reason) {
             const QString headline = QStringLiteral("پایگاه داده سرور «%1» قابل استفاده نیست.\n%2")
                                          .arg(failure.fields.value(0), reason);
             // Without a detail, the message is the headline and the reason; with one,
             // serverFailure adds the advice and the technical line.
             return failure.detail.isEmpty() ? headline : serverFailure(headline, failure.detail);
         }},
        {QStringLiteral("server-table-missing"),
         plain(QStringLiteral("جدول «%1» در پایگاه داده سرور نیست."))},
        {QStringLiteral("server-column-missing"),
         plain(QStringLiteral("ستون «%1» در جدول «%2» سرور نیست."))},
        {QStringLiteral("server-foreign-tables"),
         plain(QStringLiteral(
             "این پایگاه داده جدول‌هایی دارد که این برنامه نساخته است؛ "
             "برای سنوورا یک پایگاه داده خالی بسازید."))},
        {QStringLiteral("server-newer-layout"),
         plain(QStringLiteral(
             "پایگاه داده سرور را نسخه تازه‌تری از برنامه ساخته است "
             "(نسخه %1 جدول‌ها؛ این برنامه نسخه %2 را می‌شناسد). "
             "این ایستگاه را به‌روز کنید."))},
        {QStringLiteral("server-tables-unmade"),
         plain(
             QStringLiteral("جدول‌های برنامه روی سرور ساخته نشد."))},
        {QStringLiteral("server-layout-unchanged"),
         plain(QStringLiteral(
             "جدول‌های برنامه روی سرور از نسخه %1 به نسخه %2 به‌روز نشد؛ "
             "پایگاه داده همان نسخه %1 مانده است."))},
        {QStringLiteral("server-tables-unread"),
         plain(QStringLiteral(
             "جدول‌های برنامه روی سرور خوانده نشد."))},
        {QStringLiteral("server-tables-refused"),
         plain(QStringLiteral(
             "سرور جدول‌های برنامه را نپذیرفت و چیزی در آن تغییر نکرد."))},
        // The files of the program folder and those brought in.
        {QStringLiteral("file-unusable"),
         plain(QStringLiteral(
             "پرونده پایگاه داده «%1» قابل استفاده نیست.\n%2\n"
             "برنامه این پرونده را تغییر نمی‌دهد تا بتوانید آن را بازیابی "
             "کنید."))},
        {QStringLiteral("file-unmade"),
         [](const Failure& failure, const QString& reason) {
             // An empty reason is replaced by a fixed sentence about writing in the folder, so the
             // second line is never blank.
             return QStringLiteral("پرونده پایگاه داده «%1» ساخته نشد.\n%2")
                 .arg(failure.fields.value(0),
                      reason.isEmpty() ? QStringLiteral("نوشتن در پوشه ممکن نیست.") : reason);
         }},
        {QStringLiteral("file-not-database"),
         plain(QStringLiteral("این پرونده پایگاه داده نیست یا آسیب دیده است."))},
        {QStringLiteral("file-damaged"),
         plain(QStringLiteral("این پرونده ناقص یا آسیب دیده است."))},
        {QStringLiteral("file-empty"), plain(QStringLiteral("این پرونده خالی است."))},
        {QStringLiteral("file-missing"), plain(QStringLiteral("پرونده پیدا نشد."))},
        {QStringLiteral("file-is-folder"),
         plain(QStringLiteral(
             "به جای پرونده، پوشه‌ای با این نام هست."))},
        {QStringLiteral("file-not-readable"),
         plain(QStringLiteral("اجازه خواندن این پرونده نیست."))},
        {QStringLiteral("file-newer-layout"),
         plain(QStringLiteral(
             "این پرونده را نسخه تازه‌تری از برنامه ساخته است "
             "(نسخه %1 جدول‌ها؛ این برنامه نسخه %2 را می‌شناسد). "
             "این ایستگاه را به‌روز کنید."))},
        {QStringLiteral("table-missing"), plain(QStringLiteral("جدول «%1» در این پرونده نیست."))},
        {QStringLiteral("column-missing"), plain(QStringLiteral("ستون «%1» در جدول «%2» نیست."))},
        {QStringLiteral("history-unmade"),
         plain(QStringLiteral(
             "سابقه آزمون‌های آزمودنی‌ها ساخته نشد: %1"))},
        {QStringLiteral("safety-copy-unmade"),
         plain(QStringLiteral("نسخه ایمنی این پرونده در پوشه Back ساخته نشد. %1"))},
        {QStringLiteral("file-held"),
         plain(QStringLiteral("پرونده «%1» در دست برنامه دیگری است."))},
        {QStringLiteral("file-still-written"),
         plain(QStringLiteral(
             "برنامه دیگری هنوز در پرونده «%1» می‌نویسد."))},
        {QStringLiteral("rows-unfit"),
         plain(QStringLiteral(
             "ردیف‌های جدول «%1» در جدول‌های برنامه نمی‌گنجند: %2"))},
        {QStringLiteral("code-twice"),
         plain(QStringLiteral("کد «%1» در این پرونده بیش از یک بار آمده است؛ "
                              "آزمودنی‌های آن از هم جدا نمی‌شوند."))},
        {QStringLiteral("fresh-file-unmade"), plain(QStringLiteral("پرونده تازه ساخته نشد: %1"))},
        // Reads and saves.
        {QStringLiteral("store-read"),
         ofStatement(QStringLiteral("خواندن اطلاعات از «%1» ممکن نشد."))},
        {QStringLiteral("store-write"),
         ofStatement(QStringLiteral("ذخیره اطلاعات در «%1» انجام نشد."))},
        {QStringLiteral("store-nul"),
         plain(QStringLiteral("ذخیره اطلاعات در «%1» انجام نشد.") + QLatin1Char('\n') +
               QStringLiteral(
                   "سرور پایگاه داده متنی را که نویسه صفر (NUL) دارد "
                   "نمی‌پذیرد؛ آن نویسه را از متن بردارید."))},
        {QStringLiteral("store-begin"),
         [](const Failure& failure, const QString& reason) {
             // Outside the server, only the reason is told, with no headline of this step.
             if (failure.kind != Failure::Kind::Server)
                 return reason;
             return serverFailure(
                 QStringLiteral("ذخیره اطلاعات در «%1» آغاز نشد.").arg(failure.fields.value(0)),
                 failure.detail);
         }},
        {QStringLiteral("store-commit"),
         [](const Failure& failure, const QString& reason) {
             // The headline is kept without a full stop because unsaved adds its own. The server
             // branch adds the stop itself before calling serverFailure.
             const QString headline =
                 QStringLiteral("ذخیره اطلاعات در «%1» انجام نشد").arg(failure.fields.value(0));
             return failure.kind == Failure::Kind::Server
                        ? serverFailure(headline + QLatin1Char('.'), failure.detail)
                        : unsaved(headline, reason);
         }},
        // Electronic signatures: the person and the moment (as stored) of the signature named.
        {QStringLiteral("signature-read"),
         ofStatement(QStringLiteral("امضاهای نتیجه‌ها خوانده نشد."))},
        {QStringLiteral("signature-write"), ofStatement(QStringLiteral("امضا ثبت نشد."))},
        {QStringLiteral("signature-taken"),
         signedBy(QStringLiteral(
             "این نتیجه را پیش‌تر %1 در %2 امضا کرده است."))},
        {QStringLiteral("signature-reason"),
         signedBy(QStringLiteral(
             "این نتیجه را %1 در %2 امضا کرده است؛ تغییر آن تنها با "
             "نوشتن دلیل اصلاح ممکن است و امضا را باطل می‌کند."))},
        {QStringLiteral("signature-changed"),
         plain(QStringLiteral("این اجرا پس از نمایش آن تغییر کرده است. سابقه را دوباره باز "
                              "کنید و نتیجه را پیش از امضا بازبینی کنید."))},
        {QStringLiteral("signature-administration-gone"),
         plain(QStringLiteral("این اجرا دیگر در پایگاه داده نیست."))},
        {QStringLiteral("signature-no-person"),
         plain(QStringLiteral("امضا تنها پس از ورود با حساب کاربری ممکن است."))},
        {QStringLiteral("signature-password"), plain(QStringLiteral("گذرواژه درست نیست."))},
        {QStringLiteral("signature-wait"),
         [](const Failure& failure, const QString&) {
             // The detail holds the seconds to wait, put in by arg.
             return QStringLiteral("پس از چند گذرواژه نادرست باید %1 ثانیه صبر کنید و "
                                   "دوباره تلاش کنید.")
                 .arg(failure.detail);
         }},
        {QStringLiteral("copy-unsound"),
         plain(QStringLiteral(
             "پرونده ساخته‌شده از این نسخه سالم نیست."))},
    };
    // The same table is returned on every call; callers look steps up and never change it.
    return table;
}

} // namespace

QString told(const Failure& failure)
{
    // The reason is worked out first, and it recurses down the cause chain. Each cause is told
    // with its own step's wording before it is placed in this one.
    const QString why = reason(failure);
    const auto wording = wordings().constFind(failure.step);
    // A step missing from the table tells only its reason: the told cause, else the raw detail.
    return wording == wordings().cend() ? why : (*wording)(failure, why);
}

QString reason(const Failure& failure)
{
    // When a cause is set, it is worded in full by told; otherwise the detail is used as it
    // stands.
    return failure.cause ? told(*failure.cause) : failure.detail;
}

QString technicalLine(const QString& detail)
{
    // simplified turns every run of whitespace, line breaks included, into one space, so a
    // multi-line driver message stays on one last line.
    const QString words = detail.simplified();
    // A detail that is blank after simplifying gives an empty string, so no empty "technical
    // detail" line is added.
    return words.isEmpty() ? QString() : QLatin1Char('\n') + TechnicalDetail + words;
}

QString serverFailure(const QString& headline, const QString& detail)
{
    // trimmed drops any trailing line break of the headline before the newline is added. The
    // sentence after it starts with NothingChanged, the same words unsaved looks for, so a save
    // failing on the server does not say twice that nothing changed.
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
    // The clause that nothing was recorded is added only when the cause lacks NothingChanged. A
    // cause made by serverFailure already holds it, so the headline then just ends with a full
    // stop.
    if (!cause.contains(NothingChanged))
        text += QStringLiteral(" و ") + NothingChanged + QStringLiteral(" ثبت نشد");
    text += QLatin1Char('.');
    // An empty cause leaves the headline and its clause alone, with no trailing line break.
    return cause.isEmpty() ? text : text + QLatin1Char('\n') + cause;
}

QString withBusyNote(const QString& text)
{
    // DataFailure::isBusy judges the text itself; only a text it reports as busy gets the note
    // about the other program.
    if (!DataFailure::isBusy(text))
        return text;
    return text +
           QStringLiteral(
               "\nپایگاه داده را برنامه دیگری در دست دارد و در چند ثانیه آزاد نشد. "
               "چیزی نیمه‌کاره ذخیره نشده است؛ پس از بستن آن برنامه دوباره "
               "تلاش کنید.");
}

} // namespace StoreWords
