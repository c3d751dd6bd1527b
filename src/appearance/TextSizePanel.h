#pragma once

#include <QFrame>

class QButtonGroup;

// A panel of the main window beside the settings menu: the size of the test screen's text,
// one button per size (the stored one checked) and the panel's exit. A click stores its size
// at once; the next test screen shown follows it.
class TextSizePanel : public QFrame
{
    Q_OBJECT

  public:
    explicit TextSizePanel(QWidget* mainWindow);

    // Shows the panel at its place, the stored size checked.
    void open();

  private:
    void addSizeButton(int percent, int row);
    void showStored();
    void SizeButton_Click(int percent);

    QButtonGroup* sizes_;
};
