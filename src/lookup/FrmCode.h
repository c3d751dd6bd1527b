#pragma once

#include "data/SubjectPages.h"

#include <QList>
#include <QWidget>

class QComboBox;
class QLineEdit;
class QTableView;
class SubjectGridModel;
struct Questionnaire;

// The code finder: the enrolled subjects in a grid, narrowed to the exact first name, family
// name or group that the operator last chose, the result report of one group, and the export
// of the administrations to a file; results and pictures by the scale given.
class FrmCode : public QWidget
{
    Q_OBJECT

  public:
    // By the standard scale.
    explicit FrmCode(QWidget* parent = nullptr);
    explicit FrmCode(const Questionnaire& scale, QWidget* parent = nullptr);
    ~FrmCode() override;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildHiddenBoxes();
    void buildGrid();
    void buildSelectors();
    void buildButtons();
    void buildHistoryButtons();
    void describeControls();
    void CmdHistory_Click();
    void CmdGroupPicture_Click();
    QComboBox* selector(const QString& name, const QString& caption, const QString& labelName,
                        int top);
    void setUpNameList(QComboBox* combo, const QString& column);
    void whenChosen(QComboBox* combo, void (FrmCode::*handler)(), bool onClick);
    void Form_Load();
    void Combo3_Change();
    void DataCombo1_Change();
    void DataCombo6_Change();
    void Command1_Click();
    void Command6_Click();
    void CmdExport_Click();
    void filterGrid(const QString& column, const QString& value);
    void rebindGrid();
    void showFirstResult();
    void showReadFailure(const Failure& failure);
    static void blank(QComboBox* combo);

    const Questionnaire& scale_;
    SubjectPages::Rows subjects_; // the grid's rows, as the selector last used chose them
    QLineEdit* text1_ = nullptr;
    QLineEdit* text2_ = nullptr; // shows the ID of the grid's first row
    QLineEdit* text3_ = nullptr; // shows the ID of the first result row
    QTableView* dataGrid1_ = nullptr;
    SubjectGridModel* gridModel_ = nullptr;
    QComboBox* dataCombo6_ = nullptr;
    QComboBox* dataCombo1_ = nullptr;
    QComboBox* combo3_ = nullptr;
};
