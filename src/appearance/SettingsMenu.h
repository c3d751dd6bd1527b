#pragma once

#include <QFrame>

class QAbstractButton;

// Panel Frame8 of the main window: the settings menu, which asks for the theme panel, the
// clinic panel, the text size panel or the server panel beside itself. Each request starts from
// a main window with no panel open; the menu then shows itself again before the chosen panel
// opens. The menu keeps its designed size and buttons; the entries added later stand in a row of
// their own just below it (Frame8Added), and the scales screen's button under that row's right
// end (Frame8Scales, clear of the banner), shown and hidden with it.
class SettingsMenu : public QFrame
{
    Q_OBJECT

  public:
    explicit SettingsMenu(QWidget* mainWindow);

    // Shows the menu at its place in the main window.
    void open();

  signals:
    void panelsHideRequested();
    void themePanelRequested();
    void clinicPanelRequested();
    void textSizePanelRequested();
    void serverPanelRequested();
    // The scales screen, which opens over the main window.
    void scalesScreenRequested();

  protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

  private:
    void Command68_Click();
    void Command67_Click();
    void Command69_Click();
    void buildAddedRow(QWidget* mainWindow);
    void buildPeopleButton();
    void buildScalesRow(QWidget* mainWindow);
    void reopenBeside();

    QFrame* added_ = nullptr; // the row of added entries below the menu
    QAbstractButton* people_ = nullptr;
    QFrame* scales_ = nullptr; // the scales screen's button below that row
};
