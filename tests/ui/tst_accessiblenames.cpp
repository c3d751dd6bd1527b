// Every control a screen reader can reach, on every screen, panel and box, carries a Persian
// name and a Persian description of what it does.

#include "support/ScreenCatalogue.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QGroupBox>
#include <QRegularExpression>
#include <QTabWidget>
#include <QtTest>

namespace {

bool persian(const QString& text)
{
    static const QRegularExpression letters(QStringLiteral("[\\x{0600}-\\x{06FF}]"));
    return text.contains(letters);
}

// Controls the keyboard reaches, and boxes that gather them.
bool isControl(const QWidget* w)
{
    return w->focusPolicy() != Qt::NoFocus || qobject_cast<const QGroupBox*>(w) ||
           qobject_cast<const QTabWidget*>(w) || qobject_cast<const QAbstractItemView*>(w);
}

QString pathOf(const QWidget* w, const QWidget* window)
{
    QString path = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                             : w->objectName();
    for (const QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
        path.prepend(p->objectName() + QLatin1Char('/'));
    return path;
}

// The controls of the window lacking a Persian name or description.
QStringList unnamedControls(QWidget* window)
{
    QStringList faults;
    for (QWidget* w : window->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(window) || !isControl(w))
            continue;
        // The parts a list or box is made of speak through their owner.
        if (qobject_cast<QAbstractItemView*>(w->parentWidget()) ||
            qobject_cast<QTabWidget*>(w->parentWidget()) ||
            qobject_cast<QAbstractScrollArea*>(w->parentWidget()))
            continue;
        if (!persian(w->accessibleName()))
            faults << pathOf(w, window) + QStringLiteral(": no name");
        if (!persian(w->accessibleDescription()))
            faults << pathOf(w, window) + QStringLiteral(": no description");
    }
    return faults;
}

} // namespace

class AccessibleNamesTest : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase() { home_ = ScreenCatalogue::seededHome(); }

    void everyControlIsNamedAndDescribed_data()
    {
        QTest::addColumn<int>("entry");
        for (int i = 0; i < ScreenCatalogue::entries().size(); ++i) {
            // A larger text size shows the same controls under the same names.
            if (ScreenCatalogue::entries()[i].textSize == 100)
                QTest::addRow("%s", qPrintable(ScreenCatalogue::entries()[i].name)) << i;
        }
    }
    void everyControlIsNamedAndDescribed()
    {
        QFETCH(int, entry);
        QStringList faults;
        ScreenCatalogue::runRow(1, entry, [&](QWidget* window, const ScreenCatalogue::Entry&) {
            faults = unnamedControls(window);
        });
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

  private:
    std::unique_ptr<TestHome> home_;
};

QTEST_MAIN(AccessibleNamesTest)
#include "tst_accessiblenames.moc"
