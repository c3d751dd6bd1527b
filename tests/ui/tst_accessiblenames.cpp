// What a screen reader gets, on every screen, panel and box: every control carries a Persian
// name and a Persian description of what it does; a control that shows text is named by that
// text as shown, so a user who says what they see finds it; a window is a window or a dialog;
// a caption labels its box and is read without its colon.

#include "app/Frm1.h"
#include "support/ScreenCatalogue.h"
#include "support/TestSupport.h"
#include "testscreen/FrmTest.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAccessible>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTextDocumentFragment>
#include <QtTest>

namespace {

bool persian(const QString& text)
{
    static const QRegularExpression letters(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    return text.contains(letters);
}

QAccessibleInterface* accessible(QObject* object)
{
    return QAccessible::queryAccessibleInterface(object);
}

QString spokenName(QObject* object)
{
    QAccessibleInterface* face = accessible(object);
    return face ? face->text(QAccessible::Name) : QString();
}

// What a screen reader says a control is: its name, or, for a list whose name is its value,
// the labels it is labelled by.
QString spokenNameOrLabel(QObject* object)
{
    QString spoken = spokenName(object);
    for (const auto& label : accessible(object)->relations(QAccessible::Label))
        spoken += QLatin1Char(' ') + label.first->text(QAccessible::Name);
    return spoken;
}

bool isImage(const QWidget* w)
{
    const auto* label = qobject_cast<const QLabel*>(w);
    return label && label->text().isEmpty() && !label->pixmap().isNull();
}

// Controls the keyboard reaches, boxes that gather them, text boxes (shown for reading too)
// and pictures.
bool isControl(const QWidget* w)
{
    return w->focusPolicy() != Qt::NoFocus || qobject_cast<const QGroupBox*>(w) ||
           qobject_cast<const QTabWidget*>(w) || qobject_cast<const QAbstractItemView*>(w) ||
           qobject_cast<const QLineEdit*>(w) || isImage(w);
}

QString pathOf(const QWidget* w, const QWidget* window)
{
    QString path = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                             : w->objectName();
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        path.prepend(p->objectName() + QLatin1Char('/'));
    return path;
}

// The widgets of the window shown to the user.
QList<QWidget*> shownWidgets(QWidget* window)
{
    QList<QWidget*> shown;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (w->isVisibleTo(window))
            shown << w;
    }
    return shown;
}

// The controls of the window lacking a Persian name or description.
QStringList unnamedControls(QWidget* window)
{
    QStringList faults;
    for (QWidget* w : shownWidgets(window)) {
        if (!isControl(w))
            continue;
        // The parts a list or box is made of speak through their owner.
        if (qobject_cast<QAbstractItemView*>(w->parentWidget()) ||
            qobject_cast<QTabWidget*>(w->parentWidget()) ||
            qobject_cast<QAbstractScrollArea*>(w->parentWidget()))
            continue;
        if (!persian(spokenNameOrLabel(w)))
            faults << pathOf(w, window) + QStringLiteral(": no name");
        if (!persian(accessible(w)->text(QAccessible::Description)))
            faults << pathOf(w, window) + QStringLiteral(": no description");
    }
    return faults;
}

// A text as a label or button shows it: a mnemonic's '&' is not drawn ("&&" draws one).
QString withoutMnemonic(const QString& text)
{
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i) == QLatin1Char('&') && i + 1 < text.size())
            ++i;
        shown += text.at(i);
    }
    return shown;
}

// The words of a caption, as a user says them: without the blanks and the colon it is drawn
// with (" :نام" reads "نام").
QString captionWords(const QString& caption)
{
    static const QRegularExpression ends(QStringLiteral("^[\\s:]+|[\\s:]+$"));
    return QString(caption).remove(ends);
}

bool isCaption(const QLabel* label)
{
    return label->text().trimmed().startsWith(QLatin1Char(':'));
}

QString drawnText(const QWidget* w)
{
    if (w->isWindow())
        return w->windowTitle();
    if (const auto* button = qobject_cast<const QAbstractButton*>(w))
        return withoutMnemonic(button->text());
    if (const auto* group = qobject_cast<const QGroupBox*>(w))
        return withoutMnemonic(group->title());
    if (const auto* label = qobject_cast<const QLabel*>(w)) {
        QString text = label->text();
        if (label->textFormat() == Qt::RichText ||
            (label->textFormat() == Qt::AutoText && Qt::mightBeRichText(text)))
            text = QTextDocumentFragment::fromHtml(text).toPlainText();
        return label->buddy() ? withoutMnemonic(text) : text;
    }
    return {};
}

// The text a control shows of its own, as a user would say it (without the colon it may end
// or start with); empty when it shows none or only signs ("---").
QString shownText(const QWidget* w)
{
    static const QRegularExpression sayable(QStringLiteral("[\\p{L}\\p{N}]"));
    const QString words = captionWords(drawnText(w));
    return words.contains(sayable) ? words : QString();
}

// A name that a screen reader would start with a colon or a direction mark.
bool readsBadlyFirst(const QString& name)
{
    const QString spoken = name.trimmed();
    if (spoken.isEmpty())
        return false;
    const QChar first = spoken.front();
    return first == QLatin1Char(':') || first.category() == QChar::Other_Format;
}

// The window and its shown widgets whose name leaves out the text they show or starts badly.
QStringList namesApartFromShownText(QWidget* window)
{
    QStringList faults;
    QList<QWidget*> all = shownWidgets(window);
    all.prepend(window);
    for (QWidget* w : std::as_const(all)) {
        const QString name = spokenName(w);
        const QString shown = shownText(w);
        if (!name.contains(shown))
            faults
                << QStringLiteral("%1: shows «%2», named «%3»").arg(pathOf(w, window), shown, name);
        if (readsBadlyFirst(name))
            faults << QStringLiteral("%1: named «%2», read from its first sign")
                          .arg(pathOf(w, window), name);
    }
    return faults;
}

bool related(QAccessibleInterface* face, QAccessible::Relation relation, QObject* other)
{
    const auto relations = face->relations(relation);
    return std::any_of(relations.begin(), relations.end(),
                       [other](const auto& r) { return r.first && r.first->object() == other; });
}

// Captions not tied to their box both ways, or whose box is named apart from them.
QStringList loneCaptions(QWidget* window)
{
    QStringList faults;
    for (QWidget* w : shownWidgets(window)) {
        auto* label = qobject_cast<QLabel*>(w);
        if (!label || !isCaption(label))
            continue;
        const QString path = pathOf(label, window);
        QWidget* box = label->buddy();
        if (!box) {
            faults << path + QStringLiteral(": labels no box");
            continue;
        }
        if (!related(accessible(box), QAccessible::Label, label))
            faults << path + QStringLiteral(": its box is not labelled by it");
        if (!related(accessible(label), QAccessible::Labelled, box))
            faults << path + QStringLiteral(": does not say it labels its box");
        // A list's name is its value; the label names it.
        const QString words = captionWords(label->text());
        if (!qobject_cast<QComboBox*>(box) && !spokenName(box).contains(words))
            faults << QStringLiteral("%1: box named «%2» without «%3»")
                          .arg(path, spokenName(box), words);
    }
    return faults;
}

// A screen reader lists windows by role: a window of its own is a frame, one that waits over
// another is a dialog, a message box an alert; a plain panel ("filler") is passed over.
QStringList notAWindow(QWidget* window)
{
    const QAccessible::Role role = accessible(window)->role();
    if (role == QAccessible::Window || role == QAccessible::Dialog ||
        role == QAccessible::AlertMessage)
        return {};
    return {QStringLiteral("%1: role %2").arg(pathOf(window, nullptr)).arg(role)};
}

using Check = QStringList (*)(QWidget* window);
const QList<std::pair<const char*, Check>>& checks()
{
    static const QList<std::pair<const char*, Check>> all{
        {"every control named and described", unnamedControls},
        {"names say the shown text", namesApartFromShownText},
        {"captions label their boxes", loneCaptions},
        {"a window or a dialog", notAWindow},
    };
    return all;
}

QAbstractButton* buttonOf(QWidget* window, const char* name)
{
    return window->findChild<QAbstractButton*>(QString::fromLatin1(name));
}

} // namespace

class AccessibleNamesTest : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase() { home_ = ScreenCatalogue::seededHome(); }

    // Each check on every entry at the usual text size (a larger size shows the same controls
    // under the same names).
    void screenReaderSeesEveryScreen_data()
    {
        QTest::addColumn<int>("check");
        QTest::addColumn<int>("entry");
        for (int check = 0; check < checks().size(); ++check) {
            for (int i = 0; i < ScreenCatalogue::entries().size(); ++i) {
                if (ScreenCatalogue::entries()[i].textSize == 100)
                    QTest::addRow("%s: %s", checks()[check].first,
                                  qPrintable(ScreenCatalogue::entries()[i].name))
                        << check << i;
            }
        }
    }
    void screenReaderSeesEveryScreen()
    {
        QFETCH(int, check);
        QFETCH(int, entry);
        QStringList faults;
        ScreenCatalogue::runRow(1, entry, [&](QWidget* window, const ScreenCatalogue::Entry&) {
            faults = checks()[check].second(window);
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void modalScreensAreDialogs()
    {
        Frm1 window;
        window.show();
        QCOMPARE(accessible(&window)->role(), QAccessible::Window);
        QAccessible::Role shown = QAccessible::NoRole;
        ModalDriver driver;
        driver.then([&shown](QWidget* modal) {
            shown = accessible(modal)->role();
            modal->close();
        });
        buttonOf(&window, "Command11")->click();
        QVERIFY(driver.done());
        QCOMPARE(shown, QAccessible::Dialog);
    }

    // The question labels the box of its two answers, and the box the answers.
    void theQuestionLabelsItsAnswers()
    {
        FrmTest screen;
        screen.show();
        buttonOf(&screen, "Command1")->click();
        auto* question = screen.findChild<QLabel*>(QStringLiteral("SkinLbl5"));
        auto* answers = screen.findChild<QGroupBox*>(QStringLiteral("Frame2"));
        QVERIFY(related(accessible(answers), QAccessible::Label, question));
        QVERIFY(related(accessible(question), QAccessible::Labelled, answers));
        for (const char* answer : {"Option1", "Option2"})
            QVERIFY(related(accessible(buttonOf(&screen, answer)), QAccessible::Label, answers));
        // The box is named by the item number it shows, also after Next.
        buttonOf(&screen, "CmdNext")->click();
        QCOMPARE(answers->title(), QStringLiteral("2"));
        QVERIFY2(spokenName(answers).contains(QStringLiteral("2")),
                 qPrintable(spokenName(answers)));
    }

  private:
    std::unique_ptr<TestHome> home_;
};

QTEST_MAIN(AccessibleNamesTest)
#include "tst_accessiblenames.moc"
