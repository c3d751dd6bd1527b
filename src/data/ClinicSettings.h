#pragma once

#include "data/Failure.h"
#include "data/ServerChoice.h"

#include <QObject>
#include <QString>

#include <memory>

class RecordSet;

// The clinic's settings, one object for the whole program: the theme number and the size of the
// test screen's text (the settings file's row), the clinic's name and address (that row on a
// workstation of its own, the server's clinic row when the subjects are on a server: the store
// decides, not the caller) and the workstation's stored choice of server.
//
// The values are read once and kept; they are read again when the program folder or the chosen
// store changes, and when reload() asks for it (a new main window, a report that prints the
// clinic: another workstation may have changed the shared name). Every write goes through here,
// one transaction each, and each change is signalled once. Failures are values; the screens word
// them.
class ClinicSettings : public QObject
{
    Q_OBJECT

  public:
    static ClinicSettings& instance();
    ~ClinicSettings() override;

    // The stored texts as they are: the theme number's text (ApplyTheme reads it as a number),
    // the text size's, the clinic's name and address. Empty when there is no settings row.
    QString theme();
    QString textSize();
    QString clinicName();
    QString clinicAddress();

    // Reads every value from the store again and signals those that changed. On failure the
    // values read before stay, and the failure says why (detail: the store's own words).
    Failure reload();
    // The same for the clinic's name and address only.
    Failure reloadClinic();

    // Writes one value, in a transaction of its own; the kept values and the signals follow
    // only a write that was committed. No settings row to write into is Kind::Refused with the
    // step "settings-row" (detail: the store as messages name it).
    Failure storeTheme(const QString& number);
    Failure storeTextSize(const QString& percent);
    Failure storeClinic(const QString& name, const QString& address);

    // The store of the subjects and the workstation's choice of it.
    bool onServer() const;
    // The store as messages name it: the subject file's path, or the server.
    QString storeName() const;
    // The chosen server's URI (empty for the local file), and whether the environment made the
    // choice rather than the workstation.
    QString serverUri() const;
    bool serverOverridden() const;
    // Connects to the address once, with bounded waits: Kind::Server with the reason when it
    // does not answer.
    Failure probeServer(const ServerChoice::Address& address) const;
    // Stores the workstation's choice (an URI without password; empty: the local file). The
    // clinic's name and address are then read from the chosen store, and storeChanged() follows.
    Failure chooseServer(const QString& uri);

  signals:
    void themeChanged(const QString& theme);
    void textSizeChanged(const QString& textSize);
    void clinicChanged(const QString& name, const QString& address);
    void storeChanged();
    // Any of the above.
    void changed();
    // A read of the settings that a getter made failed (the getter gives the values kept before,
    // empty at first).
    void readFailed(const Failure& failure);

  private:
    ClinicSettings();

    struct Values
    {
        QString theme;
        QString textSize;
        QString name;
        QString address;
        bool operator==(const Values&) const = default;
    };

    // Reads the values when they were never read or belong to another folder or store.
    void ensureRead();
    QString storeKey() const;
    bool readSettingsRow(Values* into);
    bool readClinicRow(Values* into);
    Failure readFailure(bool read, const Failure& cause) const;
    Failure storeInto(RecordSet& row, const QList<std::pair<QString, QString>>& fields,
                      const QString& step);
    void adopt(const Values& read);

    std::unique_ptr<RecordSet> settings_;
    std::unique_ptr<RecordSet> clinic_;
    Values values_;
    QString readKey_;
};
