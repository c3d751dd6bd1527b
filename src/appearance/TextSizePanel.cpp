/*
 * Builds a hidden panel with one checkable button per offered text size, stacked in rows, and an
 * exit button below them. The size buttons sit in a button group keyed by percent, so the stored
 * size's button is found by its id. A click hands the size to the clinic settings and reports a
 * failed store through the settings commit. It then re-checks whatever is stored, so the checked
 * button follows the stored value and not the click. open() refreshes that check before showing
 * the panel, and sizes the panel to the number of rows.
 */
#include "appearance/TextSizePanel.h"

#include "appearance/PanelButton.h"
#include "appearance/SettingsCommit.h"
#include "appearance/TextSize.h"
#include "data/ClinicSettings.h"
#include "ui/Accessible.h"
#include "ui/Twips.h"

#include <QButtonGroup>
#include <QPushButton>

namespace {

// Rows are 600 twips apart, and the first row starts 240 twips from the panel's top.
constexpr int rowHeight = 600;
constexpr int firstRow = 240;

} // namespace

TextSizePanel::TextSizePanel(QWidget* mainWindow)
    : QFrame(mainWindow), sizes_(new QButtonGroup(this))
{
    // Named as the main window's panels are, so that the themes draw it as they draw them.
    setObjectName(QStringLiteral("FrameTextSize"));
    setFrameShape(QFrame::StyledPanel);
    Accessible::describe(
        this, QStringLiteral("اندازهٔ متن صفحهٔ آزمون"),
        QStringLiteral(
            "اندازهٔ پرسش‌ها و دکمه‌های صفحهٔ آزمون را "
            "برای آزمودنی‌های کم‌بینا بزرگ‌تر می‌کند"));
    for (int row = 0; row < TextSize::choices().size(); ++row)
        addSizeButton(TextSize::choices().at(row), row);
    // With four choices the exit sits at 240 + 600 × 4 + 60 = 2700, just below the last size
    // button.
    const int exitTop = firstRow + rowHeight * static_cast<int>(TextSize::choices().size()) + 60;
    QPushButton* exit = panelButton(this, QStringLiteral("CmdTextSizeExit"), QStringLiteral("خروج"),
                                    twipsRect(720, exitTop, 1185, 435), [this] { hide(); });
    Accessible::describe(exit, QStringLiteral("خروج از اندازهٔ متن"),
                         QStringLiteral("این پنل را می‌بندد"));
    hide();
}

void TextSizePanel::addSizeButton(int percent, int row)
{
    QPushButton* button =
        panelButton(this, QStringLiteral("CmdTextSize%1").arg(percent), TextSize::caption(percent),
                    twipsRect(240, firstRow + rowHeight * row, 2145, 555),
                    [this, percent] { SizeButton_Click(percent); });
    button->setCheckable(true);
    // The percent is the button's id, which showStored() looks up. The group is exclusive by
    // default, so checking one button unchecks the others.
    sizes_->addButton(button, percent);
    Accessible::describe(
        button, QStringLiteral("اندازهٔ متن %1").arg(TextSize::caption(percent)),
        QStringLiteral(
            "متن صفحهٔ آزمون در این اندازه نشان داده می‌شود"));
}

void TextSizePanel::open()
{
    showStored();
    show();
    raise();
    // The height follows the same row count: 240 + 600 × 4 + 735 = 3375 with four choices.
    setGeometry(
        twipsRect(3420, 780, 2595,
                  firstRow + rowHeight * static_cast<int>(TextSize::choices().size()) + 735));
}

void TextSizePanel::showStored()
{
    const int stored = TextSize::fromStored(ClinicSettings::instance().textSize());
    // fromStored() only yields an offered size or Designed, and Designed is among the choices, so
    // a button is found for each stored text.
    if (QAbstractButton* button = sizes_->button(stored))
        button->setChecked(true);
}

// A size that was not stored is told (by the commit) and the stored one stays checked.
void TextSizePanel::SizeButton_Click(int percent)
{
    SettingsCommit::told(QStringLiteral("اندازهٔ متن ذخیره نشد."),
                         ClinicSettings::instance().storeTextSize(QString::number(percent)));
    // The clicked button is already checked by the click; re-checking the stored size moves the
    // check back when the store failed.
    showStored();
}
