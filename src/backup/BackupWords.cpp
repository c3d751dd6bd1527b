/*
 * Turns a FileFailure from backup, restore, server and sealing work into Persian text for the
 * user, and supplies the captions and hints of the passphrase fields. A failure's step is a
 * slash-separated path. Each part but the last adds an outer line from one table, and the last
 * part is worded by a special case, a server headline or the step table. In the step table's words
 * the file fills %1 and the reason fills %2. restoreFailure() wraps that text in a message whose
 * icon tells refusals apart from other failures.
 */
#include "backup/BackupWords.h"

#include "data/SealedBackup.h"
#include "data/ServerSnapshot.h"
#include "data/Store.h"
#include "ui/FailureText.h"
#include "ui/StoreWords.h"

#include <QDir>
#include <QHash>
#include <QSet>

#include <cmath>

namespace BackupWords {

namespace {

// The words of each step: %1 the file it concerns, %2 the technical detail.
const QHash<QString, QString>& stepWords()
{
    // Keyed by the last part of a failure's step. A step missing here falls back to plain "%2" in
    // wordsOf(), so only the reason shows.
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
        {QStringLiteral("restore-trail-broken"),
         QStringLiteral("زنجیرهٔ ردپای تغییرات در پرونده «%1» از ردیف %2 گسسته است: ردپای این "
                        "نسخه پس از ساخته شدن دست خورده است. این نسخه بازیابی نشد.")},
        {QStringLiteral("server-fill"),
         QStringLiteral("نسخه اطلاعات سرور در «%1» نوشته نشد و چیزی تغییر نکرد. جای خالی پوشه "
                        "و اتصال به سرور را بررسی کنید و دوباره تلاش کنید.")},
        {QStringLiteral("server-place"), QStringLiteral("پرونده «%1» نوشته نشد: %2")},
        {QStringLiteral("server-open"), QStringLiteral("پرونده «%1» باز نشد: %2")},
        {QStringLiteral("seal-read"),
         QStringLiteral(
             "نسخه برداشته‌شده «%1» برای رمزگذاری خوانده نشد: %2")},
        {QStringLiteral("seal-key"), QStringLiteral("برای ساختن کلید از گذرواژه حافظه کافی نبود.")},
        {QStringLiteral("seal-write"),
         QStringLiteral(
             "نسخه پشتیبان رمزگذاری‌شده در «%1» نوشته نشد: %2")},
        {QStringLiteral("backup-trail"),
         QStringLiteral("نسخه پشتیبان در «%1» ساخته شد، اما ردیف آن در ردپای تغییرات نوشته "
                        "نشد: %2")},
        {QStringLiteral("unseal-needed"),
         QStringLiteral(
             "پرونده «%1» نسخه پشتیبان رمزگذاری‌شده است و بی گذرواژه‌اش باز "
             "نمی‌شود.")},
        {QStringLiteral("unseal-passphrase"),
         QStringLiteral("گذرواژه نادرست است، یا آغاز پرونده «%1» دست خورده است. نسخه پشتیبان "
                        "باز نشد.")},
        {QStringLiteral("unseal-damaged"),
         QStringLiteral("پرونده «%1» پس از ساخته شدن دست خورده یا آسیب دیده است: بخشی از آن "
                        "با آنچه رمزگذاری شده بود نمی‌خواند.")},
        {QStringLiteral("unseal-short"),
         QStringLiteral(
             "پرونده «%1» ناتمام است: پایان آن نیست (شاید نوشتن یا رونوشت آن نیمه‌کاره "
             "ماند).")},
        {QStringLiteral("unseal-header"),
         QStringLiteral(
             "سرآغاز نسخه پشتیبان رمزگذاری‌شده «%1» درست نیست، یا بیش از توان این "
             "برنامه حافظه می‌خواهد.")},
        {QStringLiteral("unseal-key"),
         QStringLiteral("برای ساختن کلید از گذرواژه حافظه کافی نبود.")},
        {QStringLiteral("unseal-read"), QStringLiteral("پرونده «%1» خوانده نشد: %2")},
        {QStringLiteral("unseal-write"), QStringLiteral("نسخه بازشده در «%1» نوشته نشد: %2")},
        // The store's own words (why the server was not reached, a file another program holds).
        {QStringLiteral("server-connect"), QStringLiteral("%2")},
        {QStringLiteral("restore-release"), QStringLiteral("%2")}};
    return words;
}

// The words that go before a nested step's, each on a line of its own.
const QHash<QString, QString>& outerWords()
{
    // These head the message. When one of them is itself the last step, problem() adds the reason
    // on the line after it.
    static const QHash<QString, QString> words{
        {QStringLiteral("restore-stage"), QStringLiteral("بازیابی اطلاعات انجام نشد.")},
        {QStringLiteral("server-replace"), QStringLiteral("بازیابی اطلاعات انجام نشد.")},
        {QStringLiteral("server-safety"),
         QStringLiteral("از اطلاعات فعلی سرور نسخه ایمنی ساخته نشد.")},
        {QStringLiteral("restore-foreign"),
         QStringLiteral(
             "پرونده «%1» نسخه پشتیبان اطلاعات آزمودنی‌ها نیست و بازیابی نشد.")},
        {QStringLiteral("restore-safety"),
         QStringLiteral("بازیابی انجام نشد، چون از اطلاعات فعلی نسخه ایمنی ساخته نشد.")}};
    return words;
}

// Failures of the server told as every failure of the server is: what failed, then what it
// means and what to do, and last the driver's words.
const QHash<QString, QString>& serverHeadlines()
{
    // These go through StoreWords::serverFailure with the failure's detail rather than through
    // filled(), so no file name is put in.
    static const QHash<QString, QString> words{
        {QStringLiteral("server-begin"), QStringLiteral("کار با اطلاعات سرور آغاز نشد.")},
        {QStringLiteral("server-commit"), QStringLiteral("سرور تغییرها را نپذیرفت.")},
        {QStringLiteral("server-load"), QStringLiteral("اطلاعات پرونده در سرور نوشته نشد.")},
        {QStringLiteral("server-trail"),
         QStringLiteral("ردپای تغییرات بازیابی در سرور نوشته نشد.")},
        {QStringLiteral("server-lock"),
         QStringLiteral(
             "جدول‌های سرور در دست ایستگاه دیگری است.")}};
    return words;
}

QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// A text holding NUL on its way into a server: the subject and the field are named.
QString nulWords(const QString& detail)
{
    // The detail's first field fills the column and the second fills the table. section(..., 2)
    // takes everything after the second separator for the subject code.
    const QChar separator = ServerSnapshot::NulDetailSeparator;
    return QStringLiteral(
               "در این پرونده، ستون «%1» جدول «%2» در ردیف آزمودنی با کد «%3» نویسه NUL "
               "(نویسه شماره صفر) دارد که سرور پایگاه داده آن را نمی‌پذیرد. "
               "آن نویسه را در ایستگاهی که با پرونده محلی کار می‌کند از آن متن بردارید، "
               "پشتیبان تازه بگیرید و آن را بازیابی کنید.")
        .arg(detail.section(separator, 0, 0), detail.section(separator, 1, 1),
             detail.section(separator, 2));
}

// The words with the file in %1 and the reason (the store's failure it follows from, else the
// detail) in %2, each where the words have it.
QString filled(const QString& words, const FileFailure& failure)
{
    // Only the placeholders the words hold are filled. "snapshot-mark" has %2 alone, so it gets
    // just the reason; "snapshot-missing" has %1 alone, so it gets just the file.
    const bool namesFile = words.contains(QLatin1String("%1"));
    const bool tellsDetail = words.contains(QLatin1String("%2"));
    const QString reason = StoreWords::reason(failure.failure);
    if (namesFile && tellsDetail)
        return words.arg(shown(failure.file), reason);
    if (namesFile)
        return words.arg(shown(failure.file));
    return tellsDetail ? words.arg(reason) : words;
}

QString wordsOf(const QString& step, const FileFailure& failure)
{
    // Steps needing values beyond the file and the reason are worded first: the busy wait in
    // seconds, the format number taken from the detail, and the place of a NUL.
    if (step == QLatin1String("snapshot-busy"))
        return QStringLiteral("برنامه دیگری پرونده «%1» را برای نوشتن در دست گرفته و پس از %2 "
                              "ثانیه هم رها نکرد. پس از پایان کار آن برنامه دوباره تلاش کنید.")
            .arg(shown(failure.file), QString::number(Store::BusyWaitSeconds));
    if (step == QLatin1String("unseal-version"))
        return QStringLiteral(
                   "پرونده «%1» نسخه پشتیبان رمزگذاری‌شده با قالب شماره %2 است که "
                   "این برنامه آن را نمی‌خواند (این برنامه قالب شماره %3 را می‌خواند).")
            .arg(shown(failure.file), failure.failure.detail,
                 QString::number(SealedBackup::FormatVersion));
    if (step == QLatin1String("server-nul"))
        return nulWords(failure.failure.detail);
    if (serverHeadlines().contains(step))
        return StoreWords::serverFailure(serverHeadlines().value(step), failure.failure.detail);
    // The words of "server-fill" hold only %1, so the driver's detail is appended after them as a
    // technical line.
    if (step == QLatin1String("server-fill"))
        return filled(stepWords().value(step), failure) +
               StoreWords::technicalLine(failure.failure.detail);
    // An unknown step becomes plain "%2", so the user still sees the store's reason.
    return filled(stepWords().value(step, QStringLiteral("%2")), failure);
}

} // namespace

QString problem(const FileFailure& failure)
{
    // No failure, or one that was stopped, gives the empty text, and callers here take empty as
    // nothing to tell.
    if (!failure || failure.wasStopped())
        return {};
    // A refusal for lack of permission gets FailureText's general wording, whatever the step.
    if (failure.failure.kind == Failure::Kind::NotAllowed)
        return FailureText::words(QStringLiteral("این کار انجام نشد."), failure.failure);
    // For example, "restore-stage/snapshot-open" gives two lines: the outer restore line, then the
    // open failure with its file and reason.
    const QStringList steps = failure.failure.step.split(QLatin1Char('/'));
    const auto outer = [&failure](const QString& step) {
        return filled(outerWords().value(step), failure);
    };
    QStringList lines;
    for (qsizetype i = 0; i + 1 < steps.size(); ++i)
        lines << outer(steps[i]);
    // For example, a step of just "restore-safety" has no inner part, so the store's reason
    // follows on a line of its own.
    if (outerWords().contains(steps.last())) // an outer step on its own: the detail says why
        lines << outer(steps.last()) << StoreWords::reason(failure.failure);
    else
        lines << wordsOf(steps.last(), failure);
    return lines.join(QLatin1Char('\n'));
}

namespace {

// A rough count of the guesses a passphrase takes, in bits: its length (a letter repeated over
// and over counts little) by the kinds of letters it draws on.
double passphraseBits(const QString& passphrase)
{
    // Counted in code points, so a character outside the basic plane counts once, not as two
    // UTF-16 units.
    const QList<uint> letters = passphrase.toUcs4();
    const QSet<uint> distinct(letters.cbegin(), letters.cend());
    bool digit = false, lower = false, upper = false, persian = false, other = false;
    for (const uint letter : letters) {
        const QChar::Script script = QChar::script(letter);
        digit = digit || QChar::isDigit(letter);
        lower = lower || (script == QChar::Script_Latin && QChar::isLower(letter));
        upper = upper || (script == QChar::Script_Latin && QChar::isUpper(letter));
        persian = persian || (script == QChar::Script_Arabic && QChar::isLetter(letter));
        other = other || !(QChar::isLetterOrNumber(letter));
    }
    // Each kind the passphrase draws on adds its fixed size to the pool once, however many of its
    // characters appear.
    const int pool = (digit ? 10 : 0) + (lower ? 26 : 0) + (upper ? 26 : 0) + (persian ? 32 : 0) +
                     (other ? 33 : 0);
    // Length is capped at twice the distinct characters. "aaaaaaaa" (8 characters, 1 distinct)
    // counts 2, and with a pool of 26 it scores 2 × log2 26 ≈ 9.4 bits.
    const qsizetype counted = std::min<qsizetype>(letters.size(), 2 * distinct.size());
    // An empty text, or one made only of letters from other scripts, has a pool of 0 and scores 0
    // bits.
    return pool < 2 ? 0.0 : double(counted) * std::log2(double(pool));
}

} // namespace

QString passphraseCaption()
{
    return QStringLiteral("گذرواژه (اختیاری)");
}

QString passphraseAgainCaption()
{
    return QStringLiteral("تکرار گذرواژه");
}

QString lostPassphraseWarning()
{
    return QStringLiteral(
        "با گذرواژه، نسخه پشتیبان رمزگذاری می‌شود. اگر گذرواژه فراموش شود، "
        "نسخه پشتیبان از دست رفته است: هیچ‌کس و هیچ راهی آن را باز نمی‌کند.");
}

QString passphraseHint(const QString& passphrase, const QString& again)
{
    // Both fields empty means no encryption, so the hint says so instead of rating anything.
    if (passphrase.isEmpty() && again.isEmpty())
        return QStringLiteral(
            "بی گذرواژه، نسخه پشتیبان ساده (بی رمز) ساخته می‌شود.");
    // A mismatch is told only once the repeat field has text, so typing in the first field alone
    // still gets a rating.
    if (!again.isEmpty() && again != passphrase)
        return passphrasesDiffer();
    const double bits = passphraseBits(passphrase);
    // For example, "correct horse" has 13 characters, 8 of them distinct (cap 16), and draws on
    // lowercase (26) and other (33). That gives 13 × log2 59 ≈ 76.5 bits, which rates as good.
    if (bits < 45)
        return QStringLiteral("گذرواژه ضعیف است: بلندترش کنید، مثلاً چند واژه با فاصله.");
    if (bits < 70)
        return QStringLiteral(
            "گذرواژه متوسط است: یک واژه دیگر آن را بهتر می‌کند.");
    return QStringLiteral("گذرواژه خوب است.");
}

QString passphrasesDiffer()
{
    return QStringLiteral("دو گذرواژه یکی نیستند: گذرواژه را دو بار یکسان بنویسید.");
}

QString restorePassphrasePrompt()
{
    return QStringLiteral("این نسخه پشتیبان رمزگذاری شده است. گذرواژه آن را بنویسید:");
}

Notice::Message restoreFailure(const FileFailure& failure)
{
    // An empty problem text (no failure, or a stopped one) gives an empty Message, meaning nothing
    // to show.
    const QString text = problem(failure);
    if (text.isEmpty())
        return {};
    // Both the first and the last part of the step are checked, so
    // "restore-stage/unseal-passphrase" still counts as refused.
    const QString outer = failure.failure.step.section(QLatin1Char('/'), 0, 0);
    static const QStringList refusedSteps{
        QStringLiteral("restore-foreign"),      QStringLiteral("restore-safety"),
        QStringLiteral("restore-trail-broken"), QStringLiteral("unseal-needed"),
        QStringLiteral("unseal-passphrase"),    QStringLiteral("unseal-damaged"),
        QStringLiteral("unseal-short"),         QStringLiteral("unseal-version"),
        QStringLiteral("unseal-header")};
    const QString inner = failure.failure.step.section(QLatin1Char('/'), -1);
    const bool refused = refusedSteps.contains(outer) || refusedSteps.contains(inner);
    // Refused restores get a warning icon and other failures a critical one. Either way a closing
    // line is appended stating that the program's current data stayed untouched.
    return {refused ? QMessageBox::Warning : QMessageBox::Critical, Notice::ErrorTitle,
            text + QStringLiteral("\n") + QStringLiteral("اطلاعات فعلی برنامه دست نخورده ماند.")};
}

} // namespace BackupWords
