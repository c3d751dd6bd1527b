#include "backup/Frmbackup.h"
#include "lookup/ExportDialog.h"
#include "questionnaire/Questionnaires.h"
#include "scoring/FrmkLID.h"
#include "support/TestSupport.h"
#include "text/LatinRuns.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QGlyphRun>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QtTest>

#include <algorithm>

namespace {

const QString address = QStringLiteral("تهران، خیابان آزادی، تلفن 021-88001122");

// The characters of a laid-out text in the order they stand on the line, left to right (each at
// the x of its glyph; direction marks and characters without a glyph of their own left out).
QString visualOrder(const QTextLayout& layout)
{
    const QString text = layout.text();
    QList<std::pair<qreal, QChar>> placed;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i].category() == QChar::Other_Format)
            continue;
        const QList<QGlyphRun> runs = layout.glyphRuns(i, 1);
        if (!runs.isEmpty() && !runs.first().positions().isEmpty())
            placed.append({runs.first().positions().first().x(), text[i]});
    }
    std::stable_sort(placed.begin(), placed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    QString order;
    for (const auto& [x, c] : placed)
        order += c;
    return order;
}

// The order of text as drawn on one line in a paragraph of the given direction.
QString visualOrder(const QString& text, Qt::LayoutDirection direction, const QFont& font)
{
    QTextLayout layout(text, font);
    QTextOption option;
    option.setTextDirection(direction);
    layout.setTextOption(option);
    layout.beginLayout();
    layout.createLine().setLineWidth(1e6);
    layout.endLayout();
    return visualOrder(layout);
}

QString withoutIsolates(QString text)
{
    return text.remove(QChar(0x2066)).remove(QChar(0x2069));
}

} // namespace

// Latin runs inside Persian text (a phone number, a path, a file type) are drawn in their own
// left-to-right order, on paper and on screen; the texts themselves stay as they are.
class TestLatinRuns : public QObject
{
    Q_OBJECT

  private slots:
    void isolatedRunsKeepTheirOrder_data();
    void isolatedRunsKeepTheirOrder();
    void reportAddressAndSavedNotice();
    void exportTypesShowTheirExtension();
    void proposedBackupNameReadsRightToLeft();
};

void TestLatinRuns::isolatedRunsKeepTheirOrder_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("run");
    QTest::newRow("phone number") << address << "021-88001122";
    QTest::newRow("postcode and phone")
        << QStringLiteral("کد پستی 1234567890 و تلفن 021-88001122 داخلی 12") << "021-88001122";
    QTest::newRow("path in a sentence")
        << QStringLiteral("گزارش در «/tmp/Reports/GDS-1403.9.22.pdf» ذخیره شد")
        << "/tmp/Reports/GDS-1403.9.22.pdf";
    QTest::newRow("extension in brackets") << QStringLiteral("اکسل (.xlsx)") << ".xlsx";
    QTest::newRow("file pattern") << QStringLiteral("اکسل (*.xlsx)") << "*.xlsx";
    QTest::newRow("Latin words") << QStringLiteral("کلینیک Mehr Clinic، واحد 2") << "Mehr Clinic";
}

void TestLatinRuns::isolatedRunsKeepTheirOrder()
{
    QFETCH(QString, text);
    QFETCH(QString, run);
    const QString drawn = isolatedLatinRuns(text);
    QCOMPARE(withoutIsolates(drawn), text);
    const QString order = visualOrder(drawn, Qt::RightToLeft, QFont());
    QVERIFY2(order.contains(run), qPrintable(order));
}

// The scoring screen prints to a PDF (no printer): the address's phone number keeps its order on
// the page, and the notice shows the file's path left to right.
void TestLatinRuns::reportAddressAndSavedNotice()
{
    TestHome home;
    Fixture::setSetting(QStringLiteral("Adress"), address);
    Fixture::enrol({.code = QStringLiteral("S1"), .answers = QString(15, QLatin1Char('0'))});
    FrmkLID screen;
    screen.show();
    ModalDriver search;
    search.input(QStringLiteral("S1"));
    screen.findChild<QPushButton*>(QStringLiteral("Command1"))->click();
    QVERIFY(search.done());

    QString shownPath;
    QString pathOrder;
    ModalDriver saved;
    saved.then([&](QWidget* box) {
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        auto* document = label->findChild<QTextDocument*>();
        QVERIFY(document);
        const QTextBlock path = document->lastBlock();
        shownPath = path.text();
        pathOrder = visualOrder(shownPath, path.textDirection(), label->font());
        qobject_cast<QDialog*>(box)->accept();
    });
    screen.findChild<QPushButton*>(QStringLiteral("Command6"))->click();
    QVERIFY(saved.done());
    const QStringList files = Reports::files();
    QCOMPARE(files.size(), 1);
    QCOMPARE(shownPath, QDir::toNativeSeparators(files.first()));
    QCOMPARE(pathOrder, shownPath);

    // The page, read back: the address as stored, and its phone number drawn left to right.
    QVERIFY(Reports::text(files.first()).contains(QStringLiteral("021-88001122")));
    QProcess boxes;
    boxes.start(QStringLiteral("pdftotext"),
                {QStringLiteral("-bbox"), files.first(), QStringLiteral("-")});
    QVERIFY(boxes.waitForFinished(60000));
    const QString words = QString::fromUtf8(boxes.readAllStandardOutput());
    static const QRegularExpression word(
        QStringLiteral(R"re(<word xMin="([0-9.]+)"[^>]*>([^<]*)<)re"));
    qreal first = -1;
    qreal second = -1;
    for (const QRegularExpressionMatch& match : word.globalMatch(words)) {
        if (match.captured(2).contains(QStringLiteral("021")))
            first = match.captured(1).toDouble();
        if (match.captured(2).contains(QStringLiteral("88001122")))
            second = match.captured(1).toDouble();
    }
    QVERIFY2(first >= 0 && second >= 0, qPrintable(words));
    QVERIFY2(first <= second, qPrintable(QStringLiteral("%1 %2").arg(first).arg(second)));
}

// The type list of the export and the file dialog's type: each extension reads as written.
void TestLatinRuns::exportTypesShowTheirExtension()
{
    TestHome home;
    QStringList orders;
    ModalDriver driver;
    driver
        .then([&](QWidget* modal) {
            auto* types = modal->findChild<QComboBox*>(QStringLiteral("ExportFormat"));
            for (int i = 0; i < types->count(); ++i)
                orders << visualOrder(types->itemText(i), types->layoutDirection(), types->font());
            types->setCurrentIndex(1);
            qobject_cast<QDialog*>(modal)->accept();
        })
        .then([&](QWidget* modal) {
            auto* dialog = qobject_cast<QFileDialog*>(modal);
            QVERIFY(dialog);
            auto* type = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
            QVERIFY(type);
            orders << visualOrder(type->currentText(), type->layoutDirection(), type->font());
            dialog->reject();
        });
    QWidget owner;
    ExportFlow::run(&owner, QString(), Questionnaires::standard());
    QVERIFY(driver.done());
    QCOMPARE(orders.size(), 5);
    const QStringList extensions{".csv", ".xlsx", ".sav", ".json", "*.xlsx"};
    for (int i = 0; i < orders.size(); ++i)
        QVERIFY2(orders[i].contains(extensions[i]), qPrintable(orders[i]));
}

// The proposed backup name is Persian and reads right to left in the boxes that show it: the
// date first (rightmost), the extension last; a chosen path reads left to right.
void TestLatinRuns::proposedBackupNameReadsRightToLeft()
{
    TestHome home;
    QVERIFY(QDir(home.path()).mkdir(QStringLiteral("Back")));
    Frmbackup::setClock([] { return QDateTime(QDate(2014, 11, 2), QTime(9, 5, 40)); });
    Frmbackup screen;
    screen.show();
    const auto readsRightToLeft = [](QLineEdit* box) {
        const QString order = visualOrder(box->text(), box->layoutDirection(), box->font());
        return order.indexOf(QStringLiteral("mdbB")) < order.indexOf(QStringLiteral("1393.8.11"));
    };
    bool inDialog = false;
    ModalDriver driver;
    driver.then([&](QWidget* modal) {
        auto* name = modal->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        QVERIFY(name);
        inDialog = readsRightToLeft(name);
        qobject_cast<QDialog*>(modal)->reject();
    });
    screen.findChild<QPushButton*>(QStringLiteral("b1"))->click();
    QVERIFY(driver.done());
    Frmbackup::setClock({});
    auto* text1 = screen.findChild<QLineEdit*>(QStringLiteral("Text1"));
    QCOMPARE(text1->text(), QStringLiteral("در تاريخ1393.8.11 ساعت)9.05).mdbB"));
    QVERIFY(inDialog);
    QVERIFY(readsRightToLeft(text1));
    text1->setText(home.file(QStringLiteral("Back/copy.mdbB")));
    QCOMPARE(visualOrder(text1->text(), text1->layoutDirection(), text1->font()), text1->text());
}

QTEST_MAIN(TestLatinRuns)
#include "tst_latinruns.moc"
