#include "history/FrmHistory.h"

#include "calendar/SolarHijriDate.h"
#include "data/AuditTrail.h"
#include "data/Columns.h"
#include "history/HistoryCharts.h"
#include "history/RegistryTrail.h"
#include "history/SignaturePanel.h"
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
#include <QPainter>
#include <QPushButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {

QTableWidget* readOnlyTable(const QString& name, const QStringList& headers, QWidget* parent)
{
    auto* table = new QTableWidget(0, static_cast<int>(headers.size()), parent);
    table->setObjectName(name);
    table->setHorizontalHeaderLabels(headers);
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setTabKeyNavigation(false); // Tab leaves the table; arrows move in it
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    table->verticalHeader()->hide();
    return table;
}

void setRow(QTableWidget* table, int row, const QStringList& cells)
{
    for (int column = 0; column < cells.size(); ++column)
        table->setItem(row, column, new QTableWidgetItem(cells[column]));
}

QString answerText(const QString& answer)
{
    if (answer == Questionnaire::Yes)
        return QStringLiteral("بله");
    if (answer == Questionnaire::No)
        return QStringLiteral("خیر");
    return answer.isEmpty() ? QStringLiteral("-") : answer;
}

QString subjectName(const QString& code)
{
    const SubjectHistory::SubjectDetails details = SubjectHistory::subjectDetails(code);
    return QStringList{details.value(1), details.value(2)}.join(QLatin1Char(' ')).trimmed();
}

} // namespace

FrmHistory::FrmHistory(QWidget* parent) : FrmHistory(Questionnaires::standard(), parent) {}

FrmHistory::FrmHistory(const Questionnaire& scale, QWidget* parent)
    : QWidget(parent, Qt::Window), scale_(scale)
{
    setObjectName(QStringLiteral("FrmHistory"));
    setWindowTitle(QStringLiteral("سابقه آزمودنی"));
    setAccessibleDescription(
        QStringLiteral("سابقه آزمون‌ها و تغییرات آزمودنی"));
    resize(980, 640);
    auto* layout = new QVBoxLayout(this);
    subject_ = new QLabel(this);
    subject_->setObjectName(QStringLiteral("HistorySubject"));
    subject_->setTextFormat(Qt::PlainText);
    layout->addWidget(subject_);
    tabs_ = new QTabWidget(this);
    tabs_->setObjectName(QStringLiteral("HistoryTabs"));
    Accessible::describe(tabs_, QStringLiteral("برگه‌های سابقه"),
                         QStringLiteral("برگه اجراهای آزمون و برگه ردپای تغییرات آزمودنی"));
    layout->addWidget(tabs_, 1);
    buildAdministrationTab();
    buildTrailTab();
    auto* buttons = new QHBoxLayout;
    auto* printButton = new QPushButton(QStringLiteral("چاپ"), this);
    printButton->setObjectName(QStringLiteral("HistoryPrint"));
    Accessible::describe(
        printButton, QStringLiteral("چاپ سابقه آزمودنی"),
        QStringLiteral(
            "جدول اجراها و نمودار نمره را روی یک صفحه چاپ می‌کند"));
    auto* closeButton = new QPushButton(QStringLiteral("بستن"), this);
    closeButton->setObjectName(QStringLiteral("HistoryClose"));
    Accessible::describe(closeButton, QStringLiteral("بستن سابقه آزمودنی"),
                         QStringLiteral("این پنجره را می‌بندد"));
    buttons->addWidget(printButton);
    buttons->addStretch();
    buttons->addWidget(closeButton);
    layout->addLayout(buttons);
    connect(printButton, &QPushButton::clicked, this, &FrmHistory::print);
    connect(closeButton, &QPushButton::clicked, this, &QWidget::close);
}

void FrmHistory::buildAdministrationTab()
{
    auto* page = new QWidget(tabs_);
    auto* layout = new QVBoxLayout(page);
    QStringList headers{QStringLiteral("اجرا"), QStringLiteral("تاریخ")};
    for (int item = 1; item <= scale_.itemCount(); ++item)
        headers << QString::number(item);
    headers << QStringLiteral("پاسخ‌داده") << QStringLiteral("نمره")
            << QStringLiteral("نتیجه");
    administrationTable_ = readOnlyTable(QStringLiteral("AdministrationTable"), headers, page);
    Accessible::describe(
        administrationTable_, QStringLiteral("جدول اجراهای آزمون"),
        QStringLiteral(
            "هر ردیف یک اجرای آزمون است با تاریخ، پاسخ‌ها، نمره و نتیجه"));
    chartView_ = new QChartView(page);
    chartView_->setObjectName(QStringLiteral("ScoreChart"));
    Accessible::describe(chartView_, QStringLiteral("نمودار نمره در گذر زمان"),
                         QStringLiteral("نمره آزمودنی در هر اجرا به ترتیب تاریخ"));
    chartView_->setRenderHint(QPainter::Antialiasing);
    chartView_->setMinimumHeight(260);
    signatures_ = new SignaturePanel(
        scale_.id,
        [this] {
            const QModelIndexList chosen = administrationTable_->selectionModel()->selectedRows();
            const int row = chosen.isEmpty() ? -1 : chosen.first().row();
            return row >= 0 && row < administrations_.size() ? administrations_[row].number : 0;
        },
        page);
    layout->addWidget(administrationTable_, 1);
    layout->addWidget(signatures_, 1);
    layout->addWidget(chartView_, 2);
    tabs_->addTab(page, QStringLiteral("اجراها"));
}

void FrmHistory::buildTrailTab()
{
    trailTable_ = readOnlyTable(QStringLiteral("AuditTable"), TrailRows::headers(false), tabs_);
    Accessible::describe(
        trailTable_, QStringLiteral("ردپای تغییرات آزمودنی"),
        QStringLiteral("هر ردیف یک تغییر است با زمان، کاربر، ستون و مقدار پیشین و تازه"));
    tabs_->addTab(trailTable_, QStringLiteral("ردپای تغییرات"));
}

bool FrmHistory::showSubject(const QString& code)
{
    Failure error;
    code_ = code;
    administrations_ = SubjectHistory::administrations(code, scale_, &error);
    const QList<AuditTrail::Entry> trail =
        error ? QList<AuditTrail::Entry>() : AuditTrail::entries(code, &error);
    if (!error)
        error = signatures_->showSubject(code);
    if (error) {
        Notice::warn(this,
                     QStringLiteral("سابقه آزمودنی خوانده نشد.\n%1").arg(StoreWords::told(error)));
        return false;
    }
    name_ = subjectName(code);
    subject_->setText(QStringLiteral("کد آزمودنی: %1    نام: %2").arg(code, name_));
    fillAdministrations();
    trailTable_->setRowCount(static_cast<int>(trail.size()));
    for (int row = 0; row < trail.size(); ++row)
        setRow(trailTable_, row, TrailRows::cells(trail[row], false));
    trailTable_->resizeColumnsToContents();
    return true;
}

void FrmHistory::fillAdministrations()
{
    administrationTable_->setRowCount(static_cast<int>(administrations_.size()));
    for (int row = 0; row < administrations_.size(); ++row) {
        const SubjectHistory::Administration& one = administrations_[row];
        QStringList cells{QString::number(one.number),
                          SubjectHistory::shownMoment(one.administeredAt)};
        for (const QString& answer : one.answers)
            cells << answerText(answer);
        const int score = scale_.score(one.answers);
        cells << QString::number(scale_.answeredCount(one.answers)) << QString::number(score)
              << scale_.bandText(score);
        setRow(administrationTable_, row, cells);
    }
    // Measured once, now that the cells are in, rather than at every layout pass of the window.
    administrationTable_->resizeColumnsToContents();
    chartPending_ = true;
    if (isVisible())
        placeChart();
}

// The chart is laid out (its labels measured, its legend fitted) once, at the size it is shown
// at: before the window is first shown its view has no size of its own yet.
void FrmHistory::placeChart()
{
    chartPending_ = false;
    QChart* previous = chartView_->chart();
    chartView_->setChart(HistoryCharts::scoreOverTime(scale_, administrations_));
    delete previous;
}

void FrmHistory::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (chartPending_)
        placeChart();
}

QImage FrmHistory::chartImage(const QSize& size) const
{
    return HistoryCharts::image(HistoryCharts::scoreOverTime(scale_, administrations_), size);
}

QString FrmHistory::reportHeading() const
{
    return QStringLiteral("سابقه آزمون‌های آزمودنی");
}

QStringList FrmHistory::reportLines() const
{
    QStringList lines;
    for (const SubjectHistory::Administration& one : administrations_) {
        const int score = scale_.score(one.answers);
        QStringList answers;
        for (const QString& answer : one.answers)
            answers << (answer.isEmpty() ? QStringLiteral("-") : answer);
        lines
            << QStringLiteral(
                   "اجرای %1   تاریخ %2   پاسخ‌ها %3   پاسخ‌داده %4   نمره %5   %6")
                   .arg(one.number)
                   .arg(SubjectHistory::shownMoment(one.administeredAt),
                        answers.join(QLatin1Char(' ')))
                   .arg(scale_.answeredCount(one.answers))
                   .arg(score)
                   .arg(scale_.bandText(score));
    }
    return lines;
}

void FrmHistory::print()
{
    PrintTextAndPicture(this, scale_, reportHeading(),
                        {{QStringLiteral("کد آزمودنی:"), code_}, {QStringLiteral("نام:"), name_}},
                        reportLines(), chartImage());
}

void ShowSubjectHistory(QWidget* owner, const Questionnaire& scale, const QString& code)
{
    FrmHistory screen(scale, owner);
    if (screen.showSubject(code))
        runModal(&screen);
}
