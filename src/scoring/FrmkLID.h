#pragma once

#include "actions/Scoring.h"

#include <QWidget>

#include <optional>

class QAbstractButton;
class QGroupBox;
class QLabel;
class QLineEdit;
struct Questionnaire;

// The scoring screen: finds a subject by code, shows the subject's details and answers, warns
// about unanswered items, counts the answers into a score with its band text, stores both in the
// subject's result row, shows the clinician the alerts the answers raise and prints the result
// report. With more than one scale switched on, a search first asks for the scale. The scoring
// itself is the Scoring action's; the boxes show what it found and stored.
class FrmkLID : public QWidget
{
    Q_OBJECT

  public:
    // By the standard scale.
    explicit FrmkLID(QWidget* parent = nullptr);
    explicit FrmkLID(const Questionnaire& scale, QWidget* parent = nullptr);

    // The search marker: shows the code of the subject found by the last search, empty before a
    // search and after a print.
    QLineEdit* searchMarker() const { return text5_; }

  private:
    void buildHiddenBoxes();
    void buildSubjectPanel();
    void buildAnswerBoxes();
    QWidget* answerBoxesInScrollArea();
    QLineEdit* addAnswerBox(QWidget* parent, int item, int left, int top);
    bool chooseScaleForSearch();
    void useScale(const Questionnaire& scale);
    void showAlerts(const ScoringOutcome& found);
    void buildScoreArea();
    void buildButtons();
    void Form_Load();
    void Command1_Click();
    void Command6_Click();
    void Command4_Click();
    void SearchSubject();
    void warnAboutUnansweredItems(const ScoringOutcome& found);
    void storeScore(ScoringOutcome& found);
    void Txt6_Change();
    void showAnswers(const QStringList& answers);
    void showSubject(const ResultStore::Sheet& sheet);
    void showStoredResult(const ResultStore::Sheet& sheet);
    void showBand(const QString& bandText);
    void setSearched(const QString& code);

    const Questionnaire* scale_;
    std::optional<Scoring> scoring_;
    QList<QWidget*> answerWidgets_;  // the answer boxes and their numbers, made for the scale
    QLabel* scoreHeading_ = nullptr; // SkinLabel1(1)
    QString searched_;   // the code of the subject found by the last search, until a print
    QString resultCode_; // the code of the result row shown, which a typed score is stored in
    QLineEdit* text1_ = nullptr;
    QLineEdit* text5_ = nullptr;
    QLineEdit* text13_ = nullptr;
    QLineEdit* text16_ = nullptr;
    QList<QLineEdit*> txt3_;
    QLineEdit* txt6_ = nullptr;
    QLabel* bandLabel_ = nullptr; // SkinLabel1(2)
    QLabel* label1_ = nullptr;
    QGroupBox* frame5_ = nullptr;
    QList<QLineEdit*> subjectBoxes_; // in the order of subjectFields()
    QAbstractButton* history_ = nullptr;
    QString shownSubject_; // the code of the subject the last successful search shows
};
