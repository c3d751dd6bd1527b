#include "ui/Notice.h"

#include "text/LatinRuns.h"
#include "ui/Accessible.h"

#include <QAbstractButton>
#include <QKeySequence>
#include <QLabel>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

namespace {

// Each line of the shown text reads in the box's direction, also a line without letters (the
// list of unanswered items " 14   15  " starts on the right, its first number rightmost, under
// its heading), except the lines that read left to right, which keep their order and stand on
// the same side as the others. The text itself stays as given.
void layOutInBoxDirection(QLabel* shown)
{
    auto* document = shown->findChild<QTextDocument*>();
    if (!document)
        return;
    QTextOption option = document->defaultTextOption();
    option.setTextDirection(shown->layoutDirection());
    document->setDefaultTextOption(option);
    const Qt::Alignment side =
        (shown->layoutDirection() == Qt::RightToLeft ? Qt::AlignRight : Qt::AlignLeft) |
        Qt::AlignAbsolute;
    shown->sizeHint(); // the label fills its document with the text on its first measuring
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
        if (!readsLeftToRight(block.text()))
            continue;
        QTextBlockFormat format;
        format.setLayoutDirection(Qt::LeftToRight);
        format.setAlignment(side);
        QTextCursor(block).mergeBlockFormat(format);
    }
}

QString iconName(QMessageBox::Icon icon)
{
    switch (icon) {
    case QMessageBox::Information:
        return QStringLiteral("نماد آگاهی");
    case QMessageBox::Warning:
        return QStringLiteral("نماد هشدار");
    case QMessageBox::Critical:
        return QStringLiteral("نماد خطا");
    case QMessageBox::Question:
        return QStringLiteral("نماد پرسش");
    case QMessageBox::NoIcon:
        break;
    }
    return {};
}

// The message is named by its text; the icon beside it by the kind of message it marks.
void describeParts(QMessageBox& box, QMessageBox::Icon icon)
{
    if (auto* shown = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        Accessible::describe(shown, QString(), QStringLiteral("متن پیام"));
        layOutInBoxDirection(shown);
    }
    if (auto* mark = box.findChild<QLabel*>(QStringLiteral("qt_msgboxex_icon_label")))
        Accessible::describe(mark, iconName(icon),
                             QStringLiteral("نوع پیام را نشان می‌دهد"));
}

// The caption without its mnemonic marks ("&&" is a shown "&").
QString withoutMnemonic(const QString& caption)
{
    QString shown;
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption[i] == QLatin1Char('&') && i + 1 < caption.size())
            ++i;
        shown += caption[i];
    }
    return shown;
}

// Qt's Persian captions of the standard buttons carry a mnemonic ("&بله", "&نه"), and its
// underline breaks the joined letters of the word apart. Each caption is shown whole; the
// same key (Alt and that letter) still presses its button.
void keepLettersJoined(QMessageBox& box)
{
    for (QAbstractButton* button : box.buttons()) {
        const QKeySequence key = QKeySequence::mnemonic(button->text());
        if (key.isEmpty())
            continue;
        button->setText(withoutMnemonic(button->text()));
        button->setShortcut(key);
    }
}

} // namespace

namespace Notice {

QMessageBox::StandardButton ask(QWidget* owner, QMessageBox::Icon icon, const QString& title,
                                const QString& text, QMessageBox::StandardButtons buttons,
                                QMessageBox::StandardButton defaultButton)
{
    QMessageBox box(icon, title, text, buttons, owner);
    Accessible::describe(&box, title, text);
    describeParts(box, icon);
    keepLettersJoined(box);
    Accessible::describeDialogButtons(&box);
    if (defaultButton != QMessageBox::NoButton)
        box.setDefaultButton(defaultButton);
    return static_cast<QMessageBox::StandardButton>(box.exec());
}

void tell(QWidget* owner, QMessageBox::Icon icon, const QString& title, const QString& text)
{
    ask(owner, icon, title, text, QMessageBox::Ok);
}

void tell(QWidget* owner, const Message& message)
{
    if (!message.isEmpty())
        tell(owner, message.icon, message.title, message.text);
}

void warn(QWidget* owner, const QString& text)
{
    tell(owner, QMessageBox::Warning, ErrorTitle, text);
}

} // namespace Notice
