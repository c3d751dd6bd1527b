#pragma once

#include <QWidget>

#include <functional>
#include <memory>

class ClinicPanel;
class EnrolmentPanel;
struct Failure;
class FrmTest;
class QAbstractButton;
class QFrame;
class QLabel;
class QLineEdit;
class ServerPanel;
struct Questionnaire;
class SettingsMenu;
class TextSizePanel;
class ThemePanel;

// The main window: the menu of actions, the clinic-name header, the hover help and the four
// panels that open inside it.
class Frm1 : public QWidget
{
    Q_OBJECT

  public:
    explicit Frm1(QWidget* parent = nullptr);
    ~Frm1() override;

    // Creates and shows a new main window that deletes itself when closed; none when start-up
    // found another running copy.
    static Frm1* openNew();

    // Whether start-up found another running copy (the window must then not be shown).
    bool startRefused() const { return startRefused_; }

    // Hides the four panels (a pending enrolment is dropped with its panel) and, once subjects
    // were seen, reads the store again; false when that read failed (the user has been told): an
    // action that reads next stops there rather than tell it again.
    bool HidePanels();

    EnrolmentPanel* enrolmentPanel() const { return frame10_; }
    SettingsMenu* settingsMenu() const { return frame8_; }
    ClinicPanel* clinicPanel() const { return frame9_; }
    ThemePanel* themePanel() const { return frame6_; }
    ServerPanel* serverPanel() const { return serverPanel_; }
    TextSizePanel* textSizePanel() const { return textSizePanel_; }

    static QString siteAddress();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildHiddenBoxes();
    void buildMenu();
    void describeMenu();
    void buildHeaderAndBanner();
    void buildPanels();
    void Form_Load();
    void Form_Unload();
    void Command1_Click();
    void Command2_Click();
    void Command3_Click();
    void Command4_Click();
    void Command5_Click();
    void Command6_Click();
    void Command9_Click();
    void Command11_Click();
    void showScalesScreen();
    void Text2_Change(const QString& text);
    void Picture1_Click();
    void showHoverHelp(QObject* button);
    void clearHoverHelp();
    bool hasAnswerRows() const;
    bool subjectsStillReadable();
    bool readForTest(const Failure& failure);
    QString askForCode();
    const Questionnaire* askForScale();
    void showExitPrompt(int leftTwips, int topTwips);
    void themeStored();
    void showClosingMode();
    void storeChanged();
    QAbstractButton* menuButton(const QString& name, const QString& caption, int slot);

    QFrame* frame7_ = nullptr;
    QLabel* skinLabel1_ = nullptr;
    QLabel* skinLabel2_ = nullptr;
    QLabel* picture1_ = nullptr;
    QLineEdit* text1_ = nullptr;
    QLineEdit* text3_ = nullptr;
    EnrolmentPanel* frame10_ = nullptr;
    SettingsMenu* frame8_ = nullptr;
    TextSizePanel* textSizePanel_ = nullptr;
    ClinicPanel* frame9_ = nullptr;
    ThemePanel* frame6_ = nullptr;
    ServerPanel* serverPanel_ = nullptr;
    std::unique_ptr<FrmTest> testScreen_;
    bool startRefused_ = false;
    // Whether a subject was seen in the store: from then on Run test, Scoring and Show subject
    // code act without asking it again.
    mutable bool subjectsSeen_ = false;
    // Whether the window closes for a theme change (silently) rather than for an exit; Text3
    // shows it as "1" or "2".
    bool closingForTheme_ = false;
};
