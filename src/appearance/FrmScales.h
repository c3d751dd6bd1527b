#pragma once

#include "data/ScaleStore.h"
#include "questionnaire/Questionnaire.h"

#include <QDialog>

#include <optional>

class QAbstractButton;
class QLineEdit;
class QListWidget;
class QTableWidget;

// The scales screen (a dialog, themed as the other dialogs), opened from the settings menu: every
// scale with its id, version, number of items and status (the built-in GDS-15 first, always on); a
// definition file previewed (items, options, bands, alerts) before it is installed; an installed
// scale switched off or on (never deleted: its administrations stay readable); a definition shown
// or saved to a file. Installing and switching are an admin's (the action refuses anyone else; the
// screen greys them out).
class FrmScales : public QDialog
{
    Q_OBJECT

  public:
    explicit FrmScales(QWidget* parent = nullptr);

  private:
    void buildList();
    void buildFileRow();
    void buildPreview();
    void describeControls();
    void refresh();
    void showSelection();
    // The selected row: 0 the built-in scale, then the installed rows; -1 when none.
    int selectedRow() const;
    const ScaleStore::Row* selectedInstalled() const;
    std::optional<QByteArray> selectedDefinition();

    void CmdBrowse_Click();
    void CmdPreview_Click();
    void CmdInstall_Click();
    void CmdSwitch_Click();
    void CmdShow_Click();
    void CmdSave_Click();
    void fileChanged();

    QTableWidget* grid_ = nullptr;
    QLineEdit* txtFile_ = nullptr;
    QListWidget* txtPreview_ = nullptr;
    QAbstractButton* cmdBrowse_ = nullptr;
    QAbstractButton* cmdPreview_ = nullptr;
    QAbstractButton* cmdInstall_ = nullptr;
    QAbstractButton* cmdSwitch_ = nullptr;
    QAbstractButton* cmdShow_ = nullptr;
    QAbstractButton* cmdSave_ = nullptr;
    QAbstractButton* cmdClose_ = nullptr;

    QList<ScaleStore::Row> installed_;
    std::optional<Questionnaire> previewed_; // the file checked by Preview, ready to install
    bool mayChange_ = false;                 // whether the person signed in may install and switch
};
