#include "backup/BackupWords.h"

#include "data/Database.h"

#include <QDir>
#include <QHash>

namespace BackupWords {

namespace {

// The words of each step: %1 the file it concerns, %2 the technical detail.
const QHash<QString, QString>& stepWords()
{
    static const QHash<QString, QString> words{
        {QStringLiteral("target-folder"), QStringLiteral("«%1» یک پوشه است، نه پرونده.")},
        {QStringLiteral("copy-open"), QStringLiteral("پرونده «%1» باز نشد: %2")},
        {QStringLiteral("temporary"),
         QStringLiteral("در پوشه «%1» پرونده‌ای ساخته نشد: %2")},
        {QStringLiteral("copy-read"), QStringLiteral("خواندن پرونده «%1» ناتمام ماند: %2")},
        {QStringLiteral("copy-write"), QStringLiteral("نوشتن نسخه «%1» ناتمام ماند: %2")},
        {QStringLiteral("place"), QStringLiteral("پرونده «%1» جایگزین نشد: %2")},
        {QStringLiteral("snapshot-missing"), QStringLiteral("پرونده «%1» پیدا نشد.")},
        {QStringLiteral("snapshot-open"), QStringLiteral("پرونده «%1» باز نشد: %2")},
        {QStringLiteral("snapshot-read"), QStringLiteral("از پرونده «%1» نسخه برداشته نشد: %2")},
        {QStringLiteral("snapshot-standalone"), QStringLiteral("نسخه «%1» آماده نشد: %2")},
        {QStringLiteral("snapshot-check"),
         QStringLiteral("نسخه ساخته‌شده «%1» سالم نبود: %2")},
        {QStringLiteral("snapshot-mark"),
         QStringLiteral("نسخه ساخته‌شده نشان‌گذاری نشد: %2")},
        {QStringLiteral("snapshot-create"), QStringLiteral("پرونده «%1» ساخته نشد: %2")},
        {QStringLiteral("restore-history"),
         QStringLiteral(
             "سابقه آزمون‌های آزمودنی‌ها ساخته نشد: %2")},
        {QStringLiteral("restore-trail"),
         QStringLiteral("ردیف بازیابی در سابقه تغییرات نوشته نشد: %2")},
        // The store's own words (a server's failure, a file another program holds).
        {QStringLiteral("server-snapshot"), QStringLiteral("%2")},
        {QStringLiteral("restore-release"), QStringLiteral("%2")}};
    return words;
}

// The words that go before a nested step's, each on a line of its own.
const QHash<QString, QString>& outerWords()
{
    static const QHash<QString, QString> words{
        {QStringLiteral("restore-stage"), QStringLiteral("بازیابی اطلاعات انجام نشد.")},
        {QStringLiteral("server-replace"), QStringLiteral("بازیابی اطلاعات انجام نشد.")},
        {QStringLiteral("restore-foreign"),
         QStringLiteral(
             "پرونده «%1» نسخه پشتیبان اطلاعات آزمودنی‌ها نیست و بازیابی نشد.")},
        {QStringLiteral("restore-safety"),
         QStringLiteral("بازیابی انجام نشد، چون از اطلاعات فعلی نسخه ایمنی ساخته نشد.")}};
    return words;
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

QString wordsOf(const QString& step, const FileFailure& failure)
{
    if (step == QLatin1String("snapshot-busy"))
        return QStringLiteral("برنامه دیگری پرونده «%1» را برای نوشتن در دست گرفته و پس از %2 "
                              "ثانیه هم رها نکرد. پس از پایان کار آن برنامه دوباره تلاش کنید.")
            .arg(shown(failure.file), QString::number(Database::BusyTimeoutMs / 1000));
    const QString words = stepWords().value(step, QStringLiteral("%2"));
    return QString(words)
        .replace(QLatin1String("%1"), shown(failure.file))
        .replace(QLatin1String("%2"), failure.failure.detail);
}

} // namespace

QString problem(const FileFailure& failure)
{
    if (!failure || failure.wasStopped())
        return {};
    const QStringList steps = failure.failure.step.split(QLatin1Char('/'));
    const auto outer = [&failure](const QString& step) {
        return QString(outerWords().value(step)).replace(QLatin1String("%1"), shown(failure.file));
    };
    QStringList lines;
    for (qsizetype i = 0; i + 1 < steps.size(); ++i)
        lines << outer(steps[i]);
    if (outerWords().contains(steps.last())) // an outer step on its own: the detail says why
        lines << outer(steps.last()) << failure.failure.detail;
    else
        lines << wordsOf(steps.last(), failure);
    return lines.join(QLatin1Char('\n'));
}

Notice::Message restoreFailure(const FileFailure& failure)
{
    const QString text = problem(failure);
    if (text.isEmpty())
        return {};
    const QString outer = failure.failure.step.section(QLatin1Char('/'), 0, 0);
    const bool refused =
        outer == QLatin1String("restore-foreign") || outer == QLatin1String("restore-safety");
    return {refused ? QMessageBox::Warning : QMessageBox::Critical, Notice::ErrorTitle,
            text + QStringLiteral("\n") + QStringLiteral("اطلاعات فعلی برنامه دست نخورده ماند.")};
}

} // namespace BackupWords
