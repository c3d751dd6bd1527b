#pragma once

#include "data/ServerChoice.h"

#include <QFrame>

#include <array>

class QLabel;
class QLineEdit;
class QPushButton;

// The server panel of the main window, opened from the settings menu: the address of the
// store's server (host, port, database, user, password or none), a test of it, switching this
// workstation to it and switching back to the local file. The choice is the workstation's own
// (ClinicSettings::chooseServer); a password goes to the user's password file (PasswordFile),
// never beside it.
class ServerPanel : public QFrame
{
    Q_OBJECT

  public:
    explicit ServerPanel(QWidget* mainWindow);

    // Shows the panel at its place, the boxes holding the chosen server's address.
    void open();

  signals:
    // The store the subjects are read from has changed: what the screens show is to be read anew.
    void storeChanged();

  private:
    QLineEdit* entryBox(const QString& name, const QString& caption, const QString& spoken,
                        int row);
    // The typed address; false with the Persian reason when it is not complete.
    bool typed(ServerChoice::Address* address, QString* problem) const;
    // Connects to the typed address (a bounded wait); empty text when it answers.
    QString probe(const ServerChoice::Address& address) const;
    // Connects to the address with no password given, as the workstation will: the client
    // library takes it from the password file. Empty text when it answers.
    QString loginThroughFile(ServerChoice::Address address) const;
    void showCurrentStore();
    void testClicked();
    void useServerClicked();
    void useLocalFileClicked();
    bool refusedForRole();
    // Shows the text whole below the boxes: the result grows to the height its text needs and
    // the buttons and the panel follow it.
    void tell(const QString& text);
    void placeResult();

    QLineEdit* host_;
    QLineEdit* port_;
    QLineEdit* database_;
    QLineEdit* user_;
    QLineEdit* password_;
    QLabel* result_;
    std::array<QPushButton*, 4> buttons_{};
};
