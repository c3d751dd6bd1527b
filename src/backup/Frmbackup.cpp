/*
 * Builds the backup screen and runs its two jobs: the upper row writes a backup of the subject
 * data to a chosen file, and the lower row restores a backup over that data. Each action button
 * goes through guarded, which turns a thrown std::exception into a message box. MakeBackup or
 * RestoreBackup then checks the path and the operator's answers before handing the work to
 * runCopy. runCopy holds the other controls and shows the bar while the work reports progress, and
 * a success ends the application through ApplicationEnd. The date and time labels and the proposed
 * file name read the moment from now(), which setClock can replace.
 */
#include "backup/Frmbackup.h"

#include "actions/Backup.h"
#include "actions/Restore.h"
#include "appearance/ApplyTheme.h"
#include "appearance/ThemeBox.h"
#include "backup/BackupWords.h"
#include "backup/CopyFileInBlocks.h"
#include "backup/CopyProgressBar.h"
#include "backup/SubjectRestore.h"
#include "calendar/SolarHijriDate.h"
#include "data/ClinicSettings.h"
#include "data/ProgramPaths.h"
#include "ui/Accessible.h"
#include "ui/ApplicationEnd.h"
#include "ui/InputBox.h"
#include "ui/LineDirection.h"
#include "ui/Notice.h"
#include "ui/Twips.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <exception>

namespace {

// The title of every box that has none of its own.
const QString defaultTitle = QStringLiteral("Senvora");
// Title of the boxes that report a missing path, differing passphrases or a failed restore.
const QString errorTitle = QStringLiteral("خطا");

// The replaceable clock is a function-local static, so it is built on first use. It starts empty,
// which makes now() fall back to the system clock.
std::function<QDateTime()>& clockSource()
{
    static std::function<QDateTime()> clock;
    return clock;
}

QString timeText(const QDateTime& moment)
{
    // Gives the hour without a leading zero, then a dot and two-digit minutes: 9:05 gives 9.05 and
    // 14:30 gives 14.30. This text also becomes part of the proposed file name.
    return moment.time().toString(u"H.mm");
}

QString backupFilter()
{
    // Yields "Database Backup (*.mdbB)", so the dialog lists only files matching *.mdbB.
    return QStringLiteral("Database Backup ") + QStringLiteral("(") + QStringLiteral("*.mdbB") +
           QStringLiteral(")");
}

} // namespace

Frmbackup::Frmbackup(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("Frmbackup"));
    setWindowTitle(QStringLiteral("Back up ...  Reastor"));
    // Every control below is placed by absolute geometry, so the window is given a fixed size
    // instead of a layout.
    setFixedSize(twips(6480), twips(5520));
    // Order matters: the controls must exist before describeControls finds them by object name and
    // before Form_Load fills the labels and starts the timer.
    buildControls();
    buildRows();
    buildPassphraseRows();
    describeControls();
    Form_Load();
}

Frmbackup::~Frmbackup() = default;

void Frmbackup::setClock(std::function<QDateTime()> clock)
{
    // The clock is static and shared by every Frmbackup, including any already open, not just the
    // next one built.
    clockSource() = std::move(clock);
}

QDateTime Frmbackup::now()
{
    return clockSource() ? clockSource()() : QDateTime::currentDateTime();
}

QString Frmbackup::proposedFileName() const
{
    // Built from the date label as Form_Load set it and the time label as the timer last updated
    // it. With the time label at 9.05, the name ends in " ساعت)9.05).mdbB".
    return QStringLiteral("در تاريخ") + label3_->text() + QStringLiteral(" ساعت)") +
           label2_->text() + QStringLiteral(")") + QStringLiteral(".mdbB");
}

QPushButton* Frmbackup::button(const QString& name, const QString& caption, const QRect& place)
{
    // Parented to the window, so the window deletes it along with itself.
    auto* created = new QPushButton(caption, this);
    created->setObjectName(name);
    created->setGeometry(place);
    return created;
}

void Frmbackup::buildControls()
{
    text3_ = themeBox(this, QStringLiteral("Text3"));

    const auto label = [this](const char* name, const QRect& place) {
        auto* created = new QLabel(this);
        created->setObjectName(QString::fromLatin1(name));
        created->setGeometry(place);
        created->setTextFormat(Qt::PlainText);
        created->setAlignment(Qt::AlignCenter);
        return created;
    };
    label1_ = label("Label1", twipsRect(3360, 120, 2880, 375));
    label2_ = label("Label2", twipsRect(240, 120, 2880, 375));
    label3_ = label("Label3", twipsRect(2160, 1200, 4080, 375));

    command1_ =
        button(QStringLiteral("Command1"), QStringLiteral("خروج"), twipsRect(240, 2340, 1200, 450));
    connect(command1_, &QPushButton::clicked, this, &Frmbackup::Command1_Click);

    progressBar1_ = new CopyProgressBar(this);
    progressBar1_->setObjectName(QStringLiteral("ProgressBar1"));
    progressBar1_->setGeometry(twipsRect(1560, 2415, 4680, 300));
    // The bar runs from 0 to 1000, so follow can map bytes onto it in tenths of a percent: 512 of
    // 2048 bytes gives 250.
    progressBar1_->setRange(0, 1000);
    progressBar1_->setTextVisible(false);
    // Hidden until runCopy shows it for the length of a copy.
    progressBar1_->hide();

    timer1_ = new QTimer(this);
    timer1_->setObjectName(QStringLiteral("Timer1"));
    // Ticks once a second to refresh only the time label; Form_Load starts it.
    timer1_->setInterval(1000);
    connect(timer1_, &QTimer::timeout, this, &Frmbackup::Timer1_Timer);

    commonDialog1_ = new QFileDialog(this);
    commonDialog1_->setObjectName(QStringLiteral("CommonDialog1"));
    // Qt's own dialog is used, not the platform's, so findChild below can reach its inner widgets
    // by name. Overwrite is not confirmed here because MakeBackup asks for itself when the file
    // exists.
    commonDialog1_->setOptions(QFileDialog::DontUseNativeDialog |
                               QFileDialog::DontConfirmOverwrite);
    // Its folder, file name and file list show paths: those read left to right.
    for (const char* part : {"lookInCombo", "fileNameEdit", "listView", "treeView"}) {
        // A part the dialog lacks is simply skipped.
        if (auto* shown = commonDialog1_->findChild<QWidget*>(QString::fromLatin1(part)))
            shown->setLayoutDirection(Qt::LeftToRight);
    }
    followTextDirection(commonDialog1_->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")));
}

// The upper row makes a backup, the lower one restores: path box, browse button, action.
void Frmbackup::buildRows()
{
    const auto pathBox = [this](const char* name, int top) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(twipsRect(2160, top, 4080, 420));
        // A path reads left to right, the proposed Persian name right to left.
        followTextDirection(box);
        return box;
    };
    text1_ = pathBox("Text1", 660);
    b1_ = button(QStringLiteral("b1"), QStringLiteral("---"), twipsRect(1560, 660, 480, 420));
    visualButtonEx2_ = button(QStringLiteral("VisualButtonEx2"), QStringLiteral("BACKUP"),
                              twipsRect(240, 660, 1275, 420));
    text2_ = pathBox("Text2", 1680);
    b2_ = button(QStringLiteral("b2"), QStringLiteral("---"), twipsRect(1560, 1680, 480, 420));
    visualButtonEx3_ = button(QStringLiteral("VisualButtonEx3"), QStringLiteral("REASTOR"),
                              twipsRect(240, 1680, 1275, 420));
    // b1_ fills text1_ through a save dialog; b2_ fills text2_ through an open dialog.
    connect(b1_, &QPushButton::clicked, this, &Frmbackup::b1_Click);
    connect(b2_, &QPushButton::clicked, this, &Frmbackup::b2_Click);
    connect(visualButtonEx2_, &QPushButton::clicked, this, &Frmbackup::VisualButtonEx2_Click);
    connect(visualButtonEx3_, &QPushButton::clicked, this, &Frmbackup::VisualButtonEx3_Click);
}

// Below the buttons: the passphrase that seals a backup, twice, its strength and what losing
// it means. Left empty, the backup is the plain one.
void Frmbackup::buildPassphraseRows()
{
    const auto label = [this](const char* name, const QString& text, const QRect& place) {
        auto* created = new QLabel(text, this);
        created->setObjectName(QString::fromLatin1(name));
        created->setGeometry(place);
        created->setTextFormat(Qt::PlainText);
        created->setWordWrap(true);
        return created;
    };
    const auto secret = [this](const char* name, int top) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QString::fromLatin1(name));
        box->setGeometry(twipsRect(240, top, 3840, 420));
        box->setEchoMode(QLineEdit::Password);
        // Both boxes redraw the hint on every keystroke, so the strength and agreement shown
        // always follow both texts.
        connect(box, &QLineEdit::textChanged, this, &Frmbackup::showPassphraseHint);
        return box;
    };
    label("LblPassphrase", BackupWords::passphraseCaption(), twipsRect(4200, 2940, 2040, 420))
        ->setBuddy(txtPassphrase_ = secret("TxtPassphrase", 2940));
    label("LblPassphrase2", BackupWords::passphraseAgainCaption(), twipsRect(4200, 3420, 2040, 420))
        ->setBuddy(txtPassphrase2_ = secret("TxtPassphrase2", 3420));
    lblStrength_ = label("LblStrength", {}, twipsRect(240, 3900, 6000, 480));
    label("LblPassphraseWarning", BackupWords::lostPassphraseWarning(),
          twipsRect(240, 4440, 6000, 960));
    // Called once so the hint is shown before anything is typed, since textChanged does not fire
    // for the empty starting text.
    showPassphraseHint();
}

void Frmbackup::showPassphraseHint()
{
    lblStrength_->setText(
        BackupWords::passphraseHint(txtPassphrase_->text(), txtPassphrase2_->text()));
}

// An empty passphrase makes the plain backup; a passphrase must be typed the same twice.
bool Frmbackup::passphraseConfirmed()
{
    // Two empty boxes also pass this test, which is how the plain backup gets through.
    if (txtPassphrase_->text() == txtPassphrase2_->text())
        return true;
    message(QMessageBox::Warning, errorTitle, BackupWords::passphrasesDiffer());
    return false;
}

// A sealed backup's passphrase, asked in an input box; false when none was given.
bool Frmbackup::askRestorePassphrase(const QString& source, QString* passphrase)
{
    // An unsealed backup needs no passphrase: this returns true and leaves passphrase as the
    // caller's empty string.
    if (!Restore::isSealed(source))
        return true;
    *passphrase = secretBox(this, defaultTitle, BackupWords::restorePassphrasePrompt(),
                            BackupWords::passphraseCaption());
    // An empty answer counts as a refusal, so RestoreBackup stops before touching the data.
    return !passphrase->isEmpty();
}

void Frmbackup::describeControls()
{
    // Each description is matched to its control by the object name set in the build methods, so a
    // renamed control must be renamed here too.
    Accessible::describeChildren(
        this,
        {{"Command1", QStringLiteral("خروج"),
          QStringLiteral("صفحه پشتیبان‌گیری را می‌بندد")},
         {"Text1", QStringLiteral("پرونده پشتیبان تازه"),
          QStringLiteral(
              "مسیر و نام پرونده‌ای که نسخه پشتیبان در آن نوشته می‌شود")},
         {"b1", QStringLiteral("انتخاب پرونده پشتیبان تازه"),
          QStringLiteral(
              "پنجره انتخاب پوشه و نام پرونده پشتیبان را باز می‌کند")},
         {"VisualButtonEx2", QStringLiteral("BACKUP، تهیه نسخه پشتیبان"),
          QStringLiteral(
              "از داده‌های آزمودنی‌ها در پرونده برگزیده نسخه پشتیبان می‌سازد")},
         {"Text2", QStringLiteral("پرونده پشتیبان برای بازگردانی"),
          QStringLiteral(
              "مسیر و نام نسخه پشتیبانی که داده‌ها از آن بازگردانده می‌شوند")},
         {"b2", QStringLiteral("انتخاب پرونده پشتیبان برای بازگردانی"),
          QStringLiteral(
              "پنجره انتخاب نسخه پشتیبان برای بازگردانی را باز می‌کند")},
         {"VisualButtonEx3", QStringLiteral("REASTOR، بازگردانی نسخه پشتیبان"),
          QStringLiteral(
              "داده‌های آزمودنی‌ها را با نسخه پشتیبان برگزیده جایگزین می‌کند")},
         {"TxtPassphrase", QStringLiteral("گذرواژه نسخه پشتیبان"),
          QStringLiteral(
              "با گذرواژه، نسخه پشتیبان رمزگذاری می‌شود؛ خالی بماند، "
              "نسخه پشتیبان ساده ساخته می‌شود")},
         {"TxtPassphrase2", QStringLiteral("تکرار گذرواژه نسخه پشتیبان"),
          QStringLiteral("همان گذرواژه را دوباره بنویسید")}});
}

void Frmbackup::Form_Load()
{
    ApplyTheme(this, ClinicSettings::instance().theme(), ThemeTable::Backup);
    const QDateTime moment = now();
    label2_->setText(timeText(moment));
    // label1_ and label3_ take the same date once. Only the time label is refreshed later, so the
    // date stays as it was when the screen opened.
    label1_->setText(SolarHijriDate(moment, 4));
    label3_->setText(label1_->text());
    timer1_->start();
}

void Frmbackup::Timer1_Timer()
{
    label2_->setText(timeText(now()));
}

QMessageBox::StandardButton Frmbackup::message(QMessageBox::Icon icon, const QString& title,
                                               const QString& text,
                                               QMessageBox::StandardButtons buttons)
{
    // Every box of this screen goes through here, with this window as its parent.
    return Notice::ask(this, icon, title, text, buttons);
}

void Frmbackup::guarded(const std::function<void()>& handler,
                        const std::function<void(const QString&)>& onError)
{
    // Only std::exception is caught; anything else thrown by handler passes on to the caller.
    try {
        handler();
    } catch (const std::exception& error) {
        onError(QString::fromLocal8Bit(error.what()));
    }
}

// Shows the one file dialog in the backup folder with the name it holds; the name changes
// only when the operator confirms a file.
void Frmbackup::showCommonDialog(bool forSaving)
{
    // One dialog serves both rows, so its mode, file mode, folder and filter are reset on every
    // use.
    commonDialog1_->setAcceptMode(forSaving ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    commonDialog1_->setFileMode(forSaving ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    commonDialog1_->setDirectory(ProgramPaths::backupFolder());
    commonDialog1_->setNameFilter(backupFilter());
    // Only the file-name part of the kept name is preselected; the folder always comes from the
    // line above.
    commonDialog1_->selectFile(QFileInfo(dialogFileName_).fileName());
    // On cancel, dialogFileName_ keeps what it held, so browseInto writes that older or proposed
    // name back into the box.
    if (commonDialog1_->exec() == QDialog::Accepted && !commonDialog1_->selectedFiles().isEmpty())
        dialogFileName_ = commonDialog1_->selectedFiles().constFirst();
}

void Frmbackup::browseInto(QLineEdit* box, bool forSaving)
{
    guarded(
        [&] {
            // For a backup, the proposal replaces whatever the last dialog chose, so each save
            // dialog starts at the current date-and-time name.
            if (forSaving)
                dialogFileName_ = proposedFileName();
            showCommonDialog(forSaving);
            if (!dialogFileName_.isEmpty())
                box->setText(dialogFileName_);
        },
        [this](const QString& error) {
            message(QMessageBox::Warning, QStringLiteral("Error"), error);
        });
}

void Frmbackup::b1_Click()
{
    browseInto(text1_, true);
}

void Frmbackup::b2_Click()
{
    browseInto(text2_, false);
}

void Frmbackup::VisualButtonEx2_Click()
{
    guarded([this] { MakeBackup(); },
            [this](const QString& error) {
                // A backup error is shown with no icon; a restore error (below) is shown as a
                // warning with a Persian line appended about closing the other forms.
                message(QMessageBox::NoIcon, QStringLiteral("Error"), error);
            });
}

void Frmbackup::VisualButtonEx3_Click()
{
    guarded([this] { RestoreBackup(); },
            [this](const QString& error) {
                message(QMessageBox::Warning, errorTitle,
                        error +
                            QStringLiteral("تمامي فرم ها را ببندبد به جز فرم اصلي و اين پنجره"));
            });
}

void Frmbackup::MakeBackup()
{
    // The checks run in this order: an empty path, then differing passphrases, then an existing
    // file. Each one stops before anything is written.
    const QString target = text1_->text();
    if (target.isEmpty()) {
        message(QMessageBox::Warning, errorTitle,
                QStringLiteral("لطفا مسير تهيه نسخه پشتيبان را وارد کنيد"));
        return;
    }
    if (!passphraseConfirmed())
        return;
    // Declining the overwrite is still reported to the operator as a failed backup.
    if (QFileInfo::exists(target) &&
        message(
            QMessageBox::NoIcon, defaultTitle,
            QStringLiteral(
                "فايل پشتيباني با اين نام قبلا ايجاد شده آيا ميخواهيد اين فايل را جايگزين کنيد؟"),
            QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes) {
        message(QMessageBox::Information, defaultTitle,
                QStringLiteral("عدم موفقيت در تهيه نسخه پشتيبان"));
        return;
    }
    // A snapshot of every confirmed row, whoever else has the data open.
    FileFailure untrailed;
    if (!runCopy([&](const CopyProgress& progress) {
            Backup backup(target);
            // The backup reports through the bar and gives up when the application ends.
            backup.followProgress(progress, ApplicationEnd::isEnding);
            // An empty passphrase here gives the plain backup.
            backup.sealWith(txtPassphrase_->text());
            const FileFailure failure = backup.run();
            untrailed = backup.untrailed();
            // While the application is ending the problem is left empty, and copyFailure then
            // returns an empty message, so no box is shown.
            const QString problem =
                ApplicationEnd::isEnding() ? QString() : BackupWords::problem(failure);
            // The failure is told inside the copy, so runCopy only needs true or false.
            Notice::tell(QApplication::activeWindow(), copyFailure(problem, target));
            return !failure;
        }))
        return;
    message(QMessageBox::NoIcon, defaultTitle, QStringLiteral("نسخه پشتيبان تهيه گرديد"));
    if (untrailed)
        message(QMessageBox::Warning, defaultTitle, BackupWords::problem(untrailed));
    // Every successful backup ends the application, after the success box and any warning from
    // untrailed.
    ApplicationEnd::endNow();
}

void Frmbackup::RestoreBackup()
{
    const QString source = text2_->text();
    if (source.isEmpty()) {
        message(QMessageBox::Warning, errorTitle,
                QStringLiteral("لطفا مسير فايل مربوطه را وارد کنيد"));
        return;
    }
    QString passphrase;
    // The passphrase is asked only after the operator says yes; refusing either question ends in
    // the same failure box.
    if (message(QMessageBox::NoIcon, defaultTitle,
                QStringLiteral("آيا ميخواهيد اطلاعات را بازيابي کنيد؟"),
                QMessageBox::Yes | QMessageBox::No) != QMessageBox::Yes ||
        !askRestorePassphrase(source, &passphrase)) {
        message(QMessageBox::NoIcon, defaultTitle,
                QStringLiteral("عدم موفقيت در بازيابي اطلاعات "));
        return;
    }
    if (!runCopy([&](const CopyProgress& progress) {
            // now() names the safety copy of the current data. The confirm callback's default
            // button is No, so a backup with a broken trail is restored only on an explicit yes.
            const SubjectRestore::Outcome outcome = SubjectRestore::place(
                source, now(), progress,
                [this](const QString& warning) {
                    return Notice::ask(this, QMessageBox::Warning, defaultTitle, warning,
                                       QMessageBox::Yes | QMessageBox::No,
                                       QMessageBox::No) == QMessageBox::Yes;
                },
                passphrase);
            // SubjectRestore::failure gives an empty message on success or while the application
            // is ending.
            Notice::tell(this, SubjectRestore::failure(outcome));
            return outcome.placed;
        }))
        return;
    message(QMessageBox::NoIcon, defaultTitle, QStringLiteral("بازيابي اطلاعات انجام شد"));
    ApplicationEnd::endNow();
}

// Runs a copy with the progress bar shown and the other buttons held, so that no second copy
// can start meanwhile. Exit and closing the window still end the application, which drops the
// copy. False when the copy failed or the screen is gone.
bool Frmbackup::runCopy(const std::function<bool(const CopyProgress&)>& copy)
{
    // The copy lets the event loop run, so the window can be closed and deleted meanwhile. The
    // QPointer then turns null and nothing of this window is touched afterwards.
    QPointer<Frmbackup> self(this);
    const auto hold = [this](bool holding) {
        for (QWidget* control :
             {static_cast<QWidget*>(text1_), static_cast<QWidget*>(text2_),
              static_cast<QWidget*>(b1_), static_cast<QWidget*>(b2_),
              static_cast<QWidget*>(visualButtonEx2_), static_cast<QWidget*>(visualButtonEx3_),
              static_cast<QWidget*>(txtPassphrase_), static_cast<QWidget*>(txtPassphrase2_)})
            control->setEnabled(!holding);
        // The bar is reset to zero both when shown and when hidden, so the next copy does not
        // start where the last one ended.
        progressBar1_->setValue(0);
        progressBar1_->setVisible(holding);
    };
    hold(true);
    // The progress callback captures the QPointer, not this, so a report that arrives after the
    // window is gone does nothing.
    const bool copied = copy([self](qint64 done, qint64 total) {
        if (self)
            self->progressBar1_->follow(done, total);
    });
    if (!self)
        return false;
    hold(false);
    // A copy that succeeded while the application began to end still counts as failed, so no
    // success box follows.
    return copied && !ApplicationEnd::isEnding();
}

void Frmbackup::Command1_Click()
{
    close();
}

void Frmbackup::closeEvent(QCloseEvent* event)
{
    // The check keeps a close caused by the application's own end from asking it to end again. Any
    // other close ends the application, and a close is never refused.
    if (!ApplicationEnd::isEnding())
        ApplicationEnd::endNow();
    event->accept();
}
