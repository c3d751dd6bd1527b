/*
 * Builds the built-in fifteen-item scale once and hands out the same instance, with its items,
 * three score bands, answer choices and identifying texts.
 */
#include "questionnaire/GeriatricDepression.h"

namespace Questionnaires {

namespace {

// Item n, stored under linkId "n"; an item keyed "no" scores in reverse.
QuestionnaireItem item(int number, const QString& text, bool keyedNo)
{
    // The item number becomes both its position in the list and its linkId, so item 9 is stored
    // under "9".
    return {text, {}, QString::number(number), {}, {}, {}, keyedNo};
}

} // namespace

// The fifteen-item geriatric depression scale: yes (1) and no (0), one point for the keyed
// answer of each item.
const Questionnaire& geriatricDepression()
{
    // A function-local static, so the scale is built on the first call and later calls return the
    // same object. Five items are keyed "no" (1, 5, 7, 11, 13) and ten are keyed "yes". Someone
    // answering yes to all fifteen therefore scores 10, which falls in the third band. The bands
    // 0–4, 5–9 and 10–15 cover every total from 0 to 15 without a gap.
    static const Questionnaire scale{
        GeriatricDepressionId,
        QStringLiteral("GDS"),
        QStringLiteral("مقياس افسردگي سالمندان"),
        QStringLiteral("( GDS )گزارش نتيجه تست  مقياس افسردگي سالمندان "),
        {
            item(1, QStringLiteral(" آيا بطور کلي از زندگيتان راضي هستيد؟"), true),
            item(2, QStringLiteral(" آيا از بسياري از فعاليتها  و علائقتان صرفنظر کرده ايد ؟ "),
                 false),
            item(3, QStringLiteral(" آيا احساس مي کنيد که زندگيتان پوچ است ؟"), false),
            item(4, QStringLiteral(" آيا اغلب اوقات کسل مي شويد ؟ "), false),
            item(5, QStringLiteral(" آيا اکثر اوقات روحيه خوبي داريد ؟ "), true),
            item(6, QStringLiteral(" آيا مي ترسيد که اتفاق بدي برايتان بيفتد ؟ "), false),
            item(7, QStringLiteral(" آيا اکثر اوقات شاد هستيد ؟ "), true),
            item(8, QStringLiteral(" آيا اغلب اوقات احساس درماندگي مي کنيد ؟ "), false),
            item(
                9,
                QStringLiteral(
                    "آيا بيشتر ترجيح مي دهيد در خانه بمانيد تا اين که بيرون برويد و کارهاي تازه اي انجام دهيد ؟ "),
                false),
            item(10,
                 QStringLiteral(" آيا احساس مي کنيد که مشکل حافظه شما از اکثر مردم بيشتر است ؟ "),
                 false),
            item(11, QStringLiteral(" آيا از اين که زنده هستيد احساس خيلي خوبي داريد ؟  "), true),
            item(12, QStringLiteral(" آيا فکر مي کنيد اينطور که هستيد، هيچ ارزشي نداريد ؟ "),
                 false),
            item(13, QStringLiteral(" آيا احساس مي کنيد که سرشار از انرژي هستيد ؟ "), true),
            item(14, QStringLiteral(" آيا احساس مي کنيد که موقعيت  شما مأيوس کننده است؟ "), false),
            item(15, QStringLiteral("آيا فکر مي کنيد که حال و روز اکثر مردم از شما بهتر است ؟ "),
                 false),
        },
        {
            {0, 4, QStringLiteral(" بدون افسردگي ")},
            {5, 9, QStringLiteral(" احتمال افسردگي وجود دارد ، ولي اين احتمال کم است ")},
            {10, 15, QStringLiteral("احتمال افسردگي وجود دارد و اين احتمال زياد است ")},
        },
        QStringLiteral("1"),
        QStringLiteral("1beab5c13624ca3f89aec83e6b86068aee2b2ccfe702902c8b9f565f72a2f01e"),
        QString(),
        Questionnaire::yesNo(),
        {},
    };
    return scale;
}

} // namespace Questionnaires
