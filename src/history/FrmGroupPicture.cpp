/*
 * Shows one group's score statistics under a scale in a window, or those of all subjects, and
 * prints them. The constructor builds a summary label, a band table with a last row for incomplete
 * administrations, a histogram view and three buttons. showGroup reads GroupStatistics into
 * statistics_ and fills the widgets. reportHeading, reportLines and chartImage all derive from
 * statistics_ and group_, so the screen and the printed page agree. scale_ is held by reference,
 * so the Questionnaire must outlive the window.
 */
#include "history/FrmGroupPicture.h"

#include "history/HistoryCharts.h"
#include "history/RegistryTrail.h"
#include "questionnaire/Questionnaires.h"
#include "report/PrintResultReport.h"
#include "ui/Accessible.h"
#include "ui/ModalRun.h"
#include "ui/Notice.h"
#include "ui/StoreWords.h"

#include <QChart>
#include <QChartView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

// Delegates with the object Questionnaires::standard() returns, which is then held by reference.
FrmGroupPicture::FrmGroupPicture(QWidget* parent)
    : FrmGroupPicture(Questionnaires::standard(), parent)
{}

// Qt::Window makes this a window of its own even when it has a parent.
FrmGroupPicture::FrmGroupPicture(const Questionnaire& scale, QWidget* parent)
    : QWidget(parent, Qt::Window), scale_(scale)
{
    setObjectName(QStringLiteral("FrmGroupPicture"));
    setWindowTitle(QStringLiteral("تصویر گروه"));
    setAccessibleDescription(QStringLiteral("تصویر نمره‌های گروه"));
    resize(820, 600);
    auto* layout = new QVBoxLayout(this);
    summary_ = new QLabel(this);
    summary_->setObjectName(QStringLiteral("GroupSummary"));
    // Plain text, so a group name is never read as rich text.
    summary_->setTextFormat(Qt::PlainText);
    layout->addWidget(summary_);
    // A row per band, and one for the incomplete administrations, counted apart.
    bandTable_ = new QTableWidget(static_cast<int>(scale_.bands.size()) + 1, 2, this);
    bandTable_->setObjectName(QStringLiteral("BandTable"));
    Accessible::describe(
        bandTable_, QStringLiteral("شمار آزمودنی‌ها در هر نتیجه"),
        QStringLiteral(
            "جدولی که برای هر نتیجه آزمون شمار آزمودنی‌ها را نشان می‌دهد"));
    bandTable_->setHorizontalHeaderLabels({QStringLiteral("نتیجه"), QStringLiteral("شمار")});
    bandTable_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    bandTable_->setTabKeyNavigation(false); // Tab leaves the table; arrows move in it
    bandTable_->verticalHeader()->hide();
    // Both columns share the table's width equally.
    bandTable_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    layout->addWidget(bandTable_);
    chartView_ = new QChartView(this);
    chartView_->setObjectName(QStringLiteral("ScoreHistogram"));
    Accessible::describe(
        chartView_,
        QStringLiteral("نمودار شمار آزمودنی‌ها در هر نمره"),
        QStringLiteral(
            "ستون‌هایی که شمار آزمودنی‌های گروه را در هر نمره نشان می‌دهند"));
    // Stretch factor 1: the chart takes the height that the fixed-height table leaves.
    layout->addWidget(chartView_, 1);
    auto* buttons = new QHBoxLayout;
    auto* printButton = new QPushButton(QStringLiteral("چاپ"), this);
    printButton->setObjectName(QStringLiteral("GroupPrint"));
    Accessible::describe(
        printButton, QStringLiteral("چاپ تصویر گروه"),
        QStringLiteral(
            "جدول و نمودار گروه را روی یک صفحه چاپ می‌کند"));
    auto* trailButton = new QPushButton(QStringLiteral("ردپای تغییرات همه"), this);
    trailButton->setObjectName(QStringLiteral("GroupRegistryTrail"));
    Accessible::describe(
        trailButton, QStringLiteral("ردپای تغییرات همه آزمودنی‌ها"),
        QStringLiteral(
            "همه تغییرات ثبت‌شده در پرونده آزمودنی‌ها را، تازه‌ترین در بالا، نشان "
            "می‌دهد"));
    auto* closeButton = new QPushButton(QStringLiteral("بستن"), this);
    closeButton->setObjectName(QStringLiteral("GroupClose"));
    Accessible::describe(closeButton, QStringLiteral("بستن تصویر گروه"),
                         QStringLiteral("این پنجره را می‌بندد"));
    buttons->addWidget(printButton);
    buttons->addWidget(trailButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    connect(printButton, &QPushButton::clicked, this, &FrmGroupPicture::print);
    // Opens the registry trail with this window as owner; no group is passed to it.
    connect(trailButton, &QPushButton::clicked, this, [this] { ShowRegistryTrail(this); });
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

bool FrmGroupPicture::showGroup(const QString& group)
{
    Failure error;
    // On failure the warning carries StoreWords' wording of the error, and group_ and the widgets
    // are left as they were.
    if (!GroupStatistics::of(scale_, group, &statistics_, &error)) {
        Notice::warn(this,
                     QStringLiteral("تصویر گروه خوانده نشد.\n%1").arg(StoreWords::told(error)));
        return false;
    }
    group_ = group;
    const QStringList lines = reportLines();
    // The summary holds the heading and the first two report lines: count, mean and deviation,
    // then incomplete and unanswered. The per-band lines are shown by the table instead.
    summary_->setText(reportHeading() + QLatin1Char('\n') +
                      lines.mid(0, 2).join(QLatin1Char('\n')));
    const auto setRow = [this](int row, const QString& name, int count) {
        bandTable_->setItem(row, 0, new QTableWidgetItem(name));
        bandTable_->setItem(row, 1, new QTableWidgetItem(QString::number(count)));
    };
    const int bands = static_cast<int>(scale_.bands.size());
    // statistics_.perBand is read at each band's index. The row after the bands gets the
    // incomplete count, so three bands fill rows 0 to 2 and row 3 is incomplete.
    for (int band = 0; band < bands; ++band)
        setRow(band, scale_.bands[band].text, statistics_.perBand[band]);
    setRow(bands, incompleteCaption(), statistics_.incomplete);
    // As tall as its rows, whatever the text size: the chart takes the rest.
    bandTable_->resizeRowsToContents();
    // The fixed height adds the header, the frame on both sides and every row. The table then
    // shows all its rows without taking spare height.
    int height = bandTable_->horizontalHeader()->sizeHint().height() + 2 * bandTable_->frameWidth();
    for (int row = 0; row < bandTable_->rowCount(); ++row)
        height += bandTable_->rowHeight(row);
    bandTable_->setFixedHeight(height);
    // QChartView::setChart releases the chart it held without deleting it. Deleting the previous
    // one here keeps one chart per view across repeated calls.
    QChart* previous = chartView_->chart();
    chartView_->setChart(HistoryCharts::scoreHistogram(statistics_.perScore));
    delete previous;
    return true;
}

// Whose picture it is; an installed scale's picture also names the scale.
QString FrmGroupPicture::reportHeading() const
{
    // An empty group means all subjects.
    const QString whose = group_.isEmpty()
                              ? QStringLiteral("تصویر همه آزمودنی‌ها")
                              : QStringLiteral("تصویر گروه %1").arg(group_);
    // The built-in geriatric depression scale's heading leaves out the scale's title.
    if (scale_.id == Questionnaires::GeriatricDepressionId)
        return whose;
    return QStringLiteral("%1 در %2").arg(whose, scale_.title);
}

QStringList FrmGroupPicture::reportLines() const
{
    // Mean and deviation show two decimals, so 7.5 reads 7.50. One line per band with its count
    // follows these two lines.
    QStringList lines{
        QStringLiteral(
            "شمار آزمودنی‌ها: %1   میانگین نمره: %2   انحراف معیار: %3")
            .arg(statistics_.count)
            .arg(statistics_.mean, 0, 'f', 2)
            .arg(statistics_.standardDeviation, 0, 'f', 2),
        QStringLiteral("%1 (بیرون از میانگین و نمودار): %2   بدون پاسخ: %3")
            .arg(incompleteCaption())
            .arg(statistics_.incomplete)
            .arg(statistics_.unanswered)};
    for (int band = 0; band < scale_.bands.size(); ++band)
        lines
            << QStringLiteral("%1: %2").arg(scale_.bands[band].text).arg(statistics_.perBand[band]);
    return lines;
}

QImage FrmGroupPicture::chartImage(const QSize& size) const
{
    // Builds a fresh histogram from perScore at the size asked (900 by 450 by default), leaving
    // the chart on screen untouched.
    return HistoryCharts::image(HistoryCharts::scoreHistogram(statistics_.perScore), size);
}

QString FrmGroupPicture::incompleteCaption() const
{
    // The scale's item count is given as the number of answers below which an administration
    // counts as incomplete.
    return QStringLiteral("آزمون ناقص (کمتر از %1 پاسخ)").arg(scale_.itemCount());
}

void FrmGroupPicture::print()
{
    // No field lines are passed; the heading, report lines and chart image make the page.
    PrintTextAndPicture(this, scale_, reportHeading(), {}, reportLines(), chartImage());
}

void ShowGroupPicture(QWidget* owner, const Questionnaire& scale, const QString& group)
{
    // The window lives on the stack and is shown modally only when the group was read. A failure
    // returns right after the warning.
    FrmGroupPicture screen(scale, owner);
    if (screen.showGroup(group))
        runModal(&screen);
}
