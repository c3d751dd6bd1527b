// A keyboard user sees where the focus is: on every screen, panel and box, in every theme, the
// control Tab has reached is drawn visibly apart from how it looks without the focus. Apart
// means a mark at least as large as a line of one pixel around the control, in which each pixel
// changes by a contrast of at least 3 to 1 (the level the web content guidelines ask of a focus
// indicator).

#include "support/ColourContrast.h"
#include "support/KeyboardWalk.h"
#include "support/ScreenCatalogue.h"
#include "support/TestSupport.h"

#include <QtTest>

namespace {

constexpr double least = 3.0;

// The window's picture around a control, margin included (a mark may be drawn just outside).
QImage around(QWidget* window, QWidget* control)
{
    const QRect place =
        QRect(control->mapTo(window, QPoint()), control->size()).adjusted(-3, -3, 3, 3) &
        window->rect();
    return window->grab(place).toImage().convertToFormat(QImage::Format_RGB32);
}

// How many pixels of the two pictures differ by the least contrast, in logical pixels.
int markedPixels(const QImage& focused, const QImage& unfocused)
{
    int marked = 0;
    for (int y = 0; y < focused.height(); ++y) {
        for (int x = 0; x < focused.width(); ++x) {
            if (contrastRatio(focused.pixel(x, y), unfocused.pixel(x, y)) >= least)
                ++marked;
        }
    }
    const double ratio = focused.devicePixelRatio();
    return static_cast<int>(marked / (ratio * ratio));
}

} // namespace

class VisibleFocusTest : public QObject
{
    Q_OBJECT

  private slots:
    void initTestCase() { home_ = ScreenCatalogue::seededHome(); }

    void focusedControlStandsOut_data() { ScreenCatalogue::addRowsForEveryTheme(); }
    void focusedControlStandsOut()
    {
        QFETCH(int, theme);
        QFETCH(int, entry);
        QStringList unseen;
        ScreenCatalogue::runRow(theme, entry, [&](QWidget* window, const ScreenCatalogue::Entry&) {
            window->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(window));
            const QList<QWidget*> stops = KeyboardWalk::tabStops(window);
            if (stops.isEmpty())
                return;
            QImage focused;
            KeyboardWalk::tabWalk(
                window, stops.first(), [&](QWidget* at) { focused = around(window, at); },
                [&](QWidget* at) {
                    if (KeyboardWalk::focusedControl() == at)
                        return; // the only control: the focus has nowhere else to go
                    // A ring of one pixel around the control, its corners rounded off.
                    const int ring = at->width() + at->height();
                    const int marked = markedPixels(focused, around(window, at));
                    if (marked < ring)
                        unseen << QStringLiteral("%1: %2 pixels marked, %3 wanted")
                                      .arg(KeyboardWalk::nameOf(at))
                                      .arg(marked)
                                      .arg(ring);
                });
        });
        QVERIFY2(unseen.isEmpty(), qPrintable(unseen.join(QLatin1Char('\n'))));
    }

  private:
    std::unique_ptr<TestHome> home_;
};

QTEST_MAIN(VisibleFocusTest)
#include "tst_visiblefocus.moc"
