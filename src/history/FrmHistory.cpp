/*
 * Shows one subject's administrations under every scale they were given, with scores over time,
 * signatures and the audit trail, and prints them. The constructor builds the given scale's tab
 * (with a SignaturePanel) and the trail tab. showSubject reads administrations, other scales, the
 * trail and signatures in that order, stopping at the first error, and fills the widgets only once
 * all reads have succeeded. Each scale's tab is a ScalePage holding its widgets and rows. Charts
 * are built lazily through chartPending and placeShownChart when their tab is on screen. Printing
 * uses every page's rows but only the shown page's chart.
 */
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

// Every table here is read-only, selects whole rows and hides row numbers; callers set the row
// count and fill the rows.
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

// Sets only as many cells as given, into a row the caller has already made room for.
void setRow(QTableWidget* table, int row, const QStringList& cells)
{
    for (int column = 0; column < cells.size(); ++column)
        table->setItem(row, column, new QTableWidgetItem(cells[column]));
}

// Questionnaire::Yes and No become Persian words and an empty answer becomes a dash; any other
// text stays as it is.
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
    // Joins entries 1 and 2 of the details with a space; trimming drops that space when either
    // entry is empty.
    const SubjectHistory::SubjectDetails details = SubjectHistory::subjectDetails(code);
    return QStringList{details.value(1), details.value(2)}.join(QLatin1Char(' ')).trimmed();
}

} // namespace

// Delegates with the object Questionnaires::standard() returns, held by reference from then on.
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
    // An empty suffix marks the given scale's page, with plain object names and the signature
    // panel. It needs tabs_ to exist, since each page is made its child.
    given_ = buildAdministrationTab(scale_, QString());
    administrationTable_ = given_.table;
    chartView_ = given_.chart;
    tabs_->addTab(given_.page, QStringLiteral("اجراها"));
    // Built after the administrations tab so the trail is last. readOtherScales inserts before the
    // last tab on that basis.
    buildTrailTab();
    // Choosing a tab lays out that tab's chart if it is still pending.
    connect(tabs_, &QTabWidget::currentChanged, this, &FrmHistory::placeShownChart);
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

// A tab of a scale's administrations: its title and versions above its table, the chart of the
// score over time below. The scale given names its table and chart plainly; another scale's carry
// its id in brackets.
FrmHistory::ScalePage FrmHistory::buildAdministrationTab(const Questionnaire& scale,
                                                         const QString& suffix)
{
    ScalePage built;
    built.scale = &scale;
    built.page = new QWidget(tabs_);
    auto* layout = new QVBoxLayout(built.page);
    built.title = new QLabel(built.page);
    built.title->setObjectName(QStringLiteral("ScaleTitle") + suffix);
    built.title->setTextFormat(Qt::PlainText);
    layout->addWidget(built.title);
    QStringList headers{QStringLiteral("اجرا"), QStringLiteral("تاریخ")};
    // The columns are number and date, one per item, then answered count, score, band and version,
    // so 15 items give 21 columns.
    for (int item = 1; item <= scale.itemCount(); ++item)
        headers << QString::number(item);
    headers << QStringLiteral("پاسخ‌داده") << QStringLiteral("نمره")
            << QStringLiteral("نتیجه") << QStringLiteral("نسخه");
    built.table =
        readOnlyTable(QStringLiteral("AdministrationTable") + suffix, headers, built.page);
    Accessible::describe(
        built.table,
        suffix.isEmpty() ? QStringLiteral("جدول اجراهای آزمون")
                         : QStringLiteral("جدول اجراهای %1").arg(scale.title),
        QStringLiteral(
            "هر ردیف یک اجرای آزمون است با تاریخ، پاسخ‌ها، نمره، نتیجه و نسخه مقیاس"));
    built.chart = new QChartView(built.page);
    built.chart->setObjectName(QStringLiteral("ScoreChart") + suffix);
    Accessible::describe(built.chart,
                         suffix.isEmpty()
                             ? QStringLiteral("نمودار نمره در گذر زمان")
                             : QStringLiteral("نمودار نمره %1 در گذر زمان").arg(scale.title),
                         QStringLiteral("نمره آزمودنی در هر اجرا به ترتیب تاریخ"));
    built.chart->setRenderHint(QPainter::Antialiasing);
    built.chart->setMinimumHeight(260);
    layout->addWidget(built.table, 1);
    if (suffix.isEmpty()) {
        // The signatures of the scale given's results, for the administration chosen above.
        signatures_ = new SignaturePanel(
            scale.id,
            [this] {
                // The panel asks on demand for the chosen administration's number. It gets 0 when
                // no row is chosen or the row lies beyond the administrations.
                const QModelIndexList chosen = given_.table->selectionModel()->selectedRows();
                const int row = chosen.isEmpty() ? -1 : chosen.first().row();
                return row >= 0 && row < given_.administrations.size()
                           ? given_.administrations[row].number
                           : 0;
            },
            built.page);
        layout->addWidget(signatures_, 1);
    }
    // With these stretch factors, the table and the signatures get one share each and the chart
    // gets two.
    layout->addWidget(built.chart, 2);
    return built;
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
    // code_ is set first because readOtherScales reads it.
    code_ = code;
    given_.administrations = SubjectHistory::administrations(code, scale_, &error);
    // Each read runs only while no earlier one failed, so error holds the first failure.
    if (!error)
        readOtherScales(&error);
    const QList<AuditTrail::Entry> trail =
        error ? QList<AuditTrail::Entry>() : AuditTrail::entries(code, &error);
    // The signature panel's failure joins the same check as the other reads.
    if (!error)
        error = signatures_->showSubject(code);
    if (error) {
        Notice::warn(this,
                     QStringLiteral("سابقه آزمودنی خوانده نشد.\n%1").arg(StoreWords::told(error)));
        return false;
    }
    // Every read succeeded by here, so all widgets are filled together.
    name_ = subjectName(code);
    subject_->setText(QStringLiteral("کد آزمودنی: %1    نام: %2").arg(code, name_));
    fillAdministrations(given_);
    for (ScalePage& other : otherScales_)
        fillAdministrations(other);
    trailTable_->setRowCount(static_cast<int>(trail.size()));
    for (int row = 0; row < trail.size(); ++row)
        setRow(trailTable_, row, TrailRows::cells(trail[row], false));
    trailTable_->resizeColumnsToContents();
    return true;
}

// Every other scale the subject was given (the built-in one first, then the installed ones, on or
// off), each on a tab of its own before the trail's (the one offered of each, else the latest
// version installed); with any, each tab is named by its scale. The installed scales are the
// registry's: their definitions were read and checked once, when it was given them.
bool FrmHistory::readOtherScales(Failure* error)
{
    // Pages from an earlier subject are deleted, which also takes their tabs off tabs_.
    for (const ScalePage& other : std::as_const(otherScales_))
        delete other.page;
    otherScales_.clear();
    const QList<const Questionnaire*> installed = Questionnaires::installed();
    QStringList ids;
    // The built-in scale comes first unless it is the given one. Installed ids follow, once each,
    // skipping the given scale.
    if (scale_.id != Questionnaires::GeriatricDepressionId)
        ids << Questionnaires::GeriatricDepressionId;
    for (const Questionnaire* each : installed) {
        if (each->id != scale_.id && !ids.contains(each->id))
            ids << each->id;
    }
    for (const QString& id : std::as_const(ids)) {
        const Questionnaire* scale = Questionnaires::byId(id);
        // When Questionnaires::byId finds no scale for the id, the last installed entry with that
        // id is taken, searching from the end.
        for (qsizetype i = installed.size() - 1; !scale && i >= 0; --i) {
            if (installed[i]->id == id)
                scale = installed[i];
        }
        if (!scale)
            continue;
        QList<SubjectHistory::Administration> given =
            SubjectHistory::administrations(code_, *scale, error);
        // A read failure stops here. Pages already added stay in otherScales_, and showSubject
        // shows the warning.
        if (*error)
            return false;
        // A scale with no administrations for this subject gets no tab.
        if (given.isEmpty())
            continue;
        ScalePage page = buildAdministrationTab(*scale, QStringLiteral("(%1)").arg(id));
        page.administrations = std::move(given);
        // Inserted just before the trail tab, which so stays last.
        tabs_->insertTab(tabs_->count() - 1, page.page, scale->title);
        otherScales_ << page;
    }
    // The first tab is named by its scale only when other scales' tabs stand beside it.
    tabs_->setTabText(0, otherScales_.isEmpty() ? QStringLiteral("اجراها") : scale_.title);
    return true;
}

void FrmHistory::fillAdministrations(ScalePage& page)
{
    const Questionnaire& scale = *page.scale;
    QStringList versions;
    // Distinct versions are kept in order of first appearance, so versions v1, v1, v2 give "v1،
    // v2" in the title. With no administrations, the scale's own version is shown.
    for (const SubjectHistory::Administration& one : std::as_const(page.administrations)) {
        if (!versions.contains(one.version))
            versions << one.version;
    }
    page.title->setText(
        QStringLiteral("%1 (%2)   نسخه: %3")
            .arg(scale.title, scale.id,
                 versions.isEmpty() ? scale.version : versions.join(QStringLiteral("، "))));
    page.table->setRowCount(static_cast<int>(page.administrations.size()));
    for (int row = 0; row < page.administrations.size(); ++row) {
        const SubjectHistory::Administration& one = page.administrations[row];
        // Each administration is scored and banded by the definition HistoryCharts::definitionOf
        // returns for this scale and that administration.
        const Questionnaire& definition = HistoryCharts::definitionOf(scale, one);
        QStringList cells{QString::number(one.number),
                          SubjectHistory::shownMoment(one.administeredAt)};
        for (const QString& answer : one.answers)
            cells << answerText(answer);
        const int score = definition.score(one.answers);
        cells << QString::number(definition.answeredCount(one.answers)) << QString::number(score)
              << definition.bandText(score) << one.version;
        setRow(page.table, row, cells);
    }
    // Measured once, now that the cells are in, rather than at every layout pass of the window.
    page.table->resizeColumnsToContents();
    // The chart is marked pending and is built now only if this page is on screen.
    page.chartPending = true;
    placeShownChart();
}

// The chart is laid out (its labels measured, its legend fitted) once, at the size it is shown
// at: before the window is first shown its view has no size of its own yet.
void FrmHistory::placeChart(ScalePage& page)
{
    // The flag is cleared first so a later tab change does not build the chart again. The replaced
    // chart is deleted because QChartView releases it without deleting it.
    page.chartPending = false;
    QChart* previous = page.chart->chart();
    page.chart->setChart(HistoryCharts::scoreOverTime(*page.scale, page.administrations));
    delete previous;
}

// The chart of the tab shown, once the window is: another tab's chart is laid out when its tab is
// first chosen, so that opening the window lays out one chart only.
void FrmHistory::placeShownChart()
{
    // Nothing is built while the window is hidden; showEvent calls this again once the window is
    // shown.
    if (!isVisible())
        return;
    // Only the current tab's page is built, and only if it is pending.
    if (tabs_->currentWidget() == given_.page && given_.chartPending)
        placeChart(given_);
    for (ScalePage& other : otherScales_) {
        if (tabs_->currentWidget() == other.page && other.chartPending)
            placeChart(other);
    }
}

void FrmHistory::showEvent(QShowEvent* event)
{
    // Runs on each show so that the tab on screen gets its chart.
    QWidget::showEvent(event);
    placeShownChart();
}

// The scale of the tab shown; the scale given's when the trail is shown.
const FrmHistory::ScalePage& FrmHistory::pageShown() const
{
    for (const ScalePage& other : otherScales_) {
        if (tabs_->currentWidget() == other.page)
            return other;
    }
    return given_;
}

QImage FrmHistory::chartImage(const QSize& size) const
{
    // Builds a fresh chart for the image, leaving the one on screen as it is.
    const ScalePage& shown = pageShown();
    return HistoryCharts::image(HistoryCharts::scoreOverTime(*shown.scale, shown.administrations),
                                size);
}

QString FrmHistory::reportHeading() const
{
    return QStringLiteral("سابقه آزمون‌های آزمودنی");
}

// Every scale's administrations, each scale under a line naming it.
QStringList FrmHistory::reportLines() const
{
    QStringList lines;
    QList<const ScalePage*> pages{&given_};
    for (const ScalePage& other : otherScales_)
        pages << &other;
    for (const ScalePage* page : std::as_const(pages)) {
        lines << QStringLiteral("%1 (%2)").arg(page->scale->title, page->scale->id);
        for (const SubjectHistory::Administration& one : page->administrations) {
            const Questionnaire& definition = HistoryCharts::definitionOf(*page->scale, one);
            const int score = definition.score(one.answers);
            QStringList answers;
            for (const QString& answer : one.answers)
                answers << (answer.isEmpty() ? QStringLiteral("-") : answer);
            // Each administration takes one line: number, moment, answers, answered count, score,
            // band and version.
            lines
                << QStringLiteral(
                       "اجرای %1   تاریخ %2   پاسخ‌ها %3   پاسخ‌داده %4   "
                       "نمره %5   %6   نسخه %7")
                       .arg(one.number)
                       .arg(SubjectHistory::shownMoment(one.administeredAt),
                            answers.join(QLatin1Char(' ')))
                       .arg(definition.answeredCount(one.answers))
                       .arg(score)
                       .arg(definition.bandText(score), one.version);
        }
    }
    return lines;
}

void FrmHistory::print()
{
    // Code and name go as the two field lines above the report, and the image is the chart of the
    // tab shown.
    PrintTextAndPicture(this, scale_, reportHeading(),
                        {{QStringLiteral("کد آزمودنی:"), code_}, {QStringLiteral("نام:"), name_}},
                        reportLines(), chartImage());
}

void ShowSubjectHistory(QWidget* owner, const Questionnaire& scale, const QString& code)
{
    // Shown modally only when every read succeeded; otherwise the warning is all the user sees.
    FrmHistory screen(scale, owner);
    if (screen.showSubject(code))
        runModal(&screen);
}
