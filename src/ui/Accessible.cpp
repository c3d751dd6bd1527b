#include "ui/Accessible.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QWidget>

namespace Accessible {
namespace {

struct ButtonDescription
{
    QDialogButtonBox::StandardButton button;
    QString name;
    QString description;
};

const QList<ButtonDescription>& standardButtons()
{
    static const QList<ButtonDescription> all{
        {QDialogButtonBox::Ok, QStringLiteral("تأیید"),
         QStringLiteral(
             "پیام را می‌پذیرد و این پنجره را می‌بندد")},
        {QDialogButtonBox::Cancel, QStringLiteral("انصراف"),
         QStringLiteral("این پنجره را بدون هیچ کاری می‌بندد")},
        {QDialogButtonBox::Yes, QStringLiteral("بله"),
         QStringLiteral("پاسخ بله به پرسش این پنجره")},
        {QDialogButtonBox::No, QStringLiteral("خیر"), QStringLiteral("پاسخ خیر به پرسش این پنجره")},
    };
    return all;
}

} // namespace

void describe(QWidget* control, const QString& name, const QString& description)
{
    control->setAccessibleName(name);
    control->setAccessibleDescription(description);
    if (qobject_cast<QComboBox*>(control) || qobject_cast<QAbstractSpinBox*>(control)) {
        if (auto* line = control->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly)) {
            line->setAccessibleName(name);
            line->setAccessibleDescription(description);
        }
    }
}

void describeChildren(QWidget* window, std::initializer_list<Description> controls)
{
    for (const Description& control : controls) {
        auto* found = window->findChild<QWidget*>(QString::fromLatin1(control.objectName));
        Q_ASSERT_X(found, "Accessible::describeChildren", control.objectName);
        if (found)
            describe(found, control.name, control.description);
    }
}

void describeDialogButtons(QWidget* window)
{
    for (QDialogButtonBox* row : window->findChildren<QDialogButtonBox*>()) {
        for (const ButtonDescription& known : standardButtons()) {
            if (QPushButton* button = row->button(known.button))
                describe(button, known.name, known.description);
        }
    }
}

} // namespace Accessible
