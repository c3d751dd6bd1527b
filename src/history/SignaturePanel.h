#pragma once

#include "data/Signatures.h"

#include <QWidget>

#include <functional>

class QPushButton;
class QTableWidget;

// The signatures of a subject's administrations of one scale, under the history's list: one row
// per signature (the administration's number, its state, who signed, when, what it means, the
// scale's version and checksum), and, when the registry has accounts, the button that signs the
// chosen administration's result with the password entered again.
class SignaturePanel : public QWidget
{
    Q_OBJECT

  public:
    // chosenNumber gives the number of the administration chosen in the history's list (0: none).
    SignaturePanel(const QString& scale, std::function<int()> chosenNumber,
                   QWidget* parent = nullptr);

    // Reads the subject's signatures; the failure when they could not be read.
    Failure showSubject(const QString& code);

    const QList<Signatures::Administration>& administrations() const { return administrations_; }

  private:
    void fill();
    void signChosen();
    const Signatures::Administration* chosen() const;

    QString scale_;
    QString code_;
    std::function<int()> chosenNumber_;
    QList<Signatures::Administration> administrations_;
    QTableWidget* table_ = nullptr;
    QPushButton* sign_ = nullptr;
};
