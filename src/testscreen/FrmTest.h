#pragma once

#include "data/Failure.h"

#include <QWidget>

#include <memory>

class QAbstractButton;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class ItemReader;
class ReadingLayout;
class TestSession;
struct Questionnaire;

// The test screen: puts the items of a scale to one subject, one at a time, through a test
// session that holds the answers and stores them. The item number box Text6 drives what is
// shown; the hidden answer buffer Text12 shows the session's answer to the item shown.
class FrmTest : public QWidget
{
    Q_OBJECT

  public:
    explicit FrmTest(QWidget* parent = nullptr);
    ~FrmTest() override;

    // Opens a session of the scale for the subject the typed code names and shows the subject
    // (the main window calls it before it shows the screen). NotFound when no subject has the
    // code; the screen is then as it was.
    Failure open(const QString& typedCode, const Questionnaire& scale);
    const TestSession& session() const { return *session_; }

    // The start state the main window puts a freshly loaded screen in after a run: the later
    // introduction (instruction, Start, subject panel, blank question; item number "0").
    void resetToStart();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void buildHiddenBoxes();
    void useScale(const Questionnaire& scale);
    bool offersYesNo() const;
    void placeAnswerOptions();
    int widestOptionLabel() const;
    void describeOptions();
    void showOptionsOf(int item);
    QStringList itemTexts() const;
    void showSubject();
    void buildIntroduction();
    void buildSubjectPanel();
    void buildAnswerPanel();
    void buildNavigation();
    void describeAnswering();
    void nameAnswerBox();
    void orderTabs();
    void focusAnswer();
    void buildReadAloud();
    void applyTextSize();
    QAbstractButton* button(const QString& name, const QString& caption, const QRect& place);

    void Form_Load();
    void Command1_Click();
    void Option_Click(int option);
    void CmdNext_Click();
    void CmdBack_Click();
    void Text6_Change();
    void ShowStoredAnswer();
    void Command5_Click();
    void CmdReadAloud_Click();
    void showReading(bool reading);
    void readingUnavailable(const QString& problem);

    void stepItem(int step);
    double itemValue() const;
    bool itemTextIsSound();
    void showItemAnswer();
    void clearAnswerButtons();
    void rejectKey();
    Failure saveSubject();
    void CmdRetest_Click();
    void showRetestWhenComplete();
    bool confirmCloseWithoutSaving(const Failure& failure);

    const Questionnaire* scale_;
    std::unique_ptr<TestSession> session_;

    QLabel* skinLabel3_ = nullptr;
    QLabel* skinLabel4_ = nullptr;
    QLabel* skinLbl5_ = nullptr;
    QAbstractButton* command1_ = nullptr;
    QAbstractButton* command5_ = nullptr;
    QAbstractButton* cmdBack_ = nullptr;
    QAbstractButton* cmdNext_ = nullptr;
    QAbstractButton* cmdRetest_ = nullptr;
    QAbstractButton* cmdReadAloud_ = nullptr;
    ItemReader* itemReader_ = nullptr;
    QLineEdit* text6_ = nullptr;
    QGroupBox* frame2_ = nullptr;
    // Option1 … Option7: option k of the item shown is button k (yes and no of the GDS-15 are
    // Option1 and Option2); the buttons an item does not offer are hidden.
    QList<QRadioButton*> options_;
    QLineEdit* text12_ = nullptr;
    QFrame* frame1_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QLineEdit* text5_ = nullptr;
    QLineEdit* text2_ = nullptr;
    QLineEdit* text15_ = nullptr;
    QLineEdit* text13_ = nullptr;
    std::unique_ptr<ReadingLayout> readingLayout_;

    // The item whose question is on screen (it stays there through the quiet zero).
    int shownItem_ = 1;
    // Set by Save and exit: the close that follows needs no save of its own.
    bool unloading_ = false;
};
