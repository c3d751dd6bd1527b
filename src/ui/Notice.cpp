#include "ui/Notice.h"

#include "ui/Accessible.h"

#include <QLabel>
#include <QTextDocument>
#include <QTextOption>

namespace {

// Each line of the shown text reads in the box's direction, also a line without letters (the
// list of unanswered items " 14   15  " starts on the right, its first number rightmost, under
// its heading); the text itself stays as given.
void layOutInBoxDirection(QLabel* shown)
{
    if (auto* document = shown->findChild<QTextDocument*>()) {
        QTextOption option = document->defaultTextOption();
        option.setTextDirection(shown->layoutDirection());
        document->setDefaultTextOption(option);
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
    if (auto* shown = box.findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        Accessible::describe(shown, QStringLiteral("متن پیام"), text);
        layOutInBoxDirection(shown);
    }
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
