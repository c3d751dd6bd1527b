#pragma once

#include <QFrame>
#include <QList>

class QComboBox;
class QKeyEvent;
class QLineEdit;
class QPushButton;
struct Failure;

namespace EnrolmentStore {
struct NewSubject;
}

// The subject enrolment panel Frame10 of the main window: the entries of a new subject; Save
// hands them to the enrolment action, which checks them and the code and writes the subject's
// rows together, and shows what it answers. Its notices are shown over the main window; when it
// is done it asks for the main window's panels to be hidden.
class EnrolmentPanel : public QFrame
{
    Q_OBJECT

  public:
    explicit EnrolmentPanel(QWidget* mainWindow);

    // Shows the panel at its place with empty entries, today's date and the time.
    void open();

  signals:
    void panelsHideRequested();
    // A subject was enrolled: the store holds at least one subject now.
    void subjectEnrolled();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    struct EntryCheck
    {
        QString message;
        QWidget* focus;
    };

    void buildControls();
    void describeControls();
    void buildLayout();
    void setTabOrder();
    QLineEdit* textBox(const QString& name, Qt::Alignment alignment);
    QLineEdit* hiddenBox(const QString& name);
    QComboBox* dropDown(const QString& name, const QStringList& items);

    void Command8_Click();
    void Command10_Click();
    void Combo1_Change();
    void Combo2_Change();
    void Combo3_Change();
    bool Text5_KeyPress(const QKeyEvent& key);

    EnrolmentStore::NewSubject entries() const;
    // Tells why the save stopped, as the step that stopped it does.
    void tellMissing(int checkIndex);
    void tellFailure(const Failure& failure);
    void clearEntries();
    void showEnrolled(const EnrolmentStore::NewSubject& subject);

    QWidget* mainWindow_;
    QLineEdit* text11_ = nullptr;
    QLineEdit* text6_ = nullptr;
    QLineEdit* text4_ = nullptr;
    QLineEdit* text5_ = nullptr;
    QLineEdit* text8_ = nullptr;
    QLineEdit* text9_ = nullptr;
    QLineEdit* text7_ = nullptr;
    QLineEdit* text15_ = nullptr;
    QLineEdit* text16_ = nullptr;
    QLineEdit* text17_ = nullptr;
    QLineEdit* text13_ = nullptr;
    QLineEdit* text12_ = nullptr;
    QLineEdit* text10_ = nullptr;
    QComboBox* combo1_ = nullptr;
    QComboBox* combo2_ = nullptr;
    QComboBox* combo3_ = nullptr;
    QPushButton* command8_ = nullptr;
    QPushButton* command10_ = nullptr;
    QList<EntryCheck> checks_;
};
