#include "ui/ScaleChoice.h"

#include "questionnaire/Questionnaires.h"
#include "ui/Accessible.h"

#include <QComboBox>
#include <QInputDialog>

namespace {

// The names the box lists, one per scale in the registry's order: the title, with the id beside
// a title that two scales share.
QStringList shownNames(const QList<const Questionnaire*>& scales)
{
    QStringList titles;
    for (const Questionnaire* scale : scales)
        titles << scale->title;
    QStringList names;
    for (const Questionnaire* scale : scales) {
        names << (titles.count(scale->title) > 1
                      ? QStringLiteral("%1 (%2)").arg(scale->title, scale->id)
                      : scale->title);
    }
    return names;
}

} // namespace

const Questionnaire* chooseScale(QWidget* owner, const QString& prompt)
{
    const QList<const Questionnaire*> scales = Questionnaires::all();
    if (scales.size() <= 1)
        return &Questionnaires::standard();
    const QStringList names = shownNames(scales);
    QInputDialog box(owner);
    box.setObjectName(QStringLiteral("ScaleChoice"));
    box.setWindowTitle(QStringLiteral("انتخاب مقیاس"));
    box.setLabelText(prompt.isEmpty() ? QStringLiteral("مقیاس را انتخاب کنید:") : prompt);
    box.setComboBoxItems(names);
    box.setComboBoxEditable(false);
    box.setTextValue(names.first());
    if (auto* list = box.findChild<QComboBox*>())
        Accessible::describe(
            list, QStringLiteral("مقیاس"),
            QStringLiteral(
                "مقیاسی را که با آن کار می‌کنید انتخاب کنید"));
    box.okButtonText(); // builds the box's button row, otherwise made only when it is shown
    Accessible::describeDialogButtons(&box);
    if (box.exec() != QDialog::Accepted)
        return nullptr;
    const qsizetype chosen = names.indexOf(box.textValue());
    return chosen < 0 ? nullptr : scales.at(chosen);
}
