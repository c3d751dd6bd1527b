#pragma once

#include "data/SubjectHistory.h"

#include <QImage>
#include <QWidget>

class QChartView;
class QLabel;
class QTableWidget;
class QTabWidget;
class SignaturePanel;
struct Questionnaire;

// One subject over time: a tab with the administrations of the scale given (number, Solar Hijri
// date, the answers, how many were answered, score, band and the version of the definition it was
// given under) and the chart of the score over time with the scale's bands; a tab like it for
// every other scale the subject was given; and a tab with the subject's audit trail. Prints the
// administrations of every scale and the chart of the scale shown as one page.
class FrmHistory : public QWidget
{
    Q_OBJECT

  public:
    explicit FrmHistory(const Questionnaire& scale, QWidget* parent = nullptr);
    // By the standard scale.
    explicit FrmHistory(QWidget* parent = nullptr);

    // Reads the subject's history; false (with a Persian notice) when it cannot be read.
    bool showSubject(const QString& code);

    // The chart as drawn on screen (and on the printed page).
    QImage chartImage(const QSize& size = QSize(900, 450)) const;
    // The lines the printed page carries under its heading.
    QStringList reportLines() const;
    QString reportHeading() const;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    // The administrations of one scale: its table and chart, on a tab of their own.
    struct ScalePage
    {
        const Questionnaire* scale = nullptr;
        QList<SubjectHistory::Administration> administrations;
        QWidget* page = nullptr;
        QLabel* title = nullptr;
        QTableWidget* table = nullptr;
        QChartView* chart = nullptr;
        bool chartPending = false;
    };

    ScalePage buildAdministrationTab(const Questionnaire& scale, const QString& suffix);
    void buildTrailTab();
    bool readOtherScales(Failure* error);
    void fillAdministrations(ScalePage& page);
    void placeChart(ScalePage& page);
    void placeShownChart();
    const ScalePage& pageShown() const;
    void print();

    const Questionnaire& scale_;
    QString code_;
    QString name_;
    ScalePage given_;              // the scale given: the first tab
    QList<ScalePage> otherScales_; // every other scale the subject was given, in install order
    QLabel* subject_ = nullptr;
    QTabWidget* tabs_ = nullptr;
    QTableWidget* administrationTable_ = nullptr; // the scale given's (given_.table)
    QTableWidget* trailTable_ = nullptr;
    QChartView* chartView_ = nullptr;      // the scale given's (given_.chart)
    SignaturePanel* signatures_ = nullptr; // the scale given's signatures
};

// Opens the history of the subject by the scale modally over owner; returns when it is closed.
void ShowSubjectHistory(QWidget* owner, const Questionnaire& scale, const QString& code);
