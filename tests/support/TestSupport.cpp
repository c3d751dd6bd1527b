/*
 * Provides shared test scaffolding. TestHome switches to a fresh working folder and restores the
 * old one and the store variable on destruction. When the SENVORA_TEST_SERVER variable is set, it
 * also sets up a throwaway database on the test cluster. WorkstationLogin creates a restricted
 * role for the duration of a test and points the store variable at it. ModalDriver serves modal
 * windows in the order its steps were queued by polling the active modal widget. Fixture reads and
 * writes rows with direct SQL. Reports reads generated PDFs through the poppler command-line
 * tools. CodePrompt supplies data rows and driver steps for refused code prompts.
 */
#include "support/TestSupport.h"

#include "data/ClinicSettings.h"
#include "data/Columns.h"
#include "data/Database.h"
#include "data/Schema.h"
#include "data/ServerStore.h"
#include "ui/ApplicationEnd.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QMouseEvent>

#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>
#include <QUrl>
#include <QUuid>

bool TestServerDatabase::wanted()
{
    // Only whether the variable is set matters here; its value is the path of the state file that
    // uriOf reads.
    return qEnvironmentVariableIsSet("SENVORA_TEST_SERVER");
}

QString TestServerDatabase::uriOf(const QString& database)
{
    QFile state(qEnvironmentVariable("SENVORA_TEST_SERVER"));
    if (!state.open(QIODevice::ReadOnly))
        qFatal("the test cluster is not running (%s missing)", qPrintable(state.fileName()));
    // The state file holds a single URL. Its path is replaced with the wanted database, so "…/x"
    // becomes "…/postgres" for the administrative connection.
    QUrl url(QString::fromUtf8(state.readAll()).trimmed());
    url.setPath(QLatin1Char('/') + database);
    return url.toString();
}

bool TestServerDatabase::administer(const QString& statement)
{
    // The database handle lives in an inner scope so that every copy is gone before
    // removeDatabase; otherwise Qt warns that the connection is still in use.
    const QString name = QStringLiteral("test-administration");
    bool ok = false;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        ServerStore::Address address;
        Failure problem;
        // Administrative statements connect to the "postgres" database, because the test database
        // they create or drop cannot be their own connection.
        if (!ServerStore::parse(uriOf(QStringLiteral("postgres")), &address, &problem))
            qFatal("the test cluster's address is not read: %s", qPrintable(problem.step));
        db.setHostName(address.host); // a socket folder, or 127.0.0.1 of a cluster on TCP
        if (address.port > 0)
            db.setPort(address.port);
        db.setUserName(address.user);
        db.setDatabaseName(address.database);
        // The statement is not tried when the connection fails to open; both failures return false
        // with a warning.
        ok = db.open() && QSqlQuery(db).exec(statement);
        if (!ok)
            qWarning("%s: %s", qPrintable(statement), qPrintable(db.lastError().text()));
        db.close();
    }
    QSqlDatabase::removeDatabase(name);
    return ok;
}

// The role name is a prefix plus twelve hex characters of a fresh UUID, so each instance gets its
// own role. owner_ keeps the current store address so the destructor can restore it.
WorkstationLogin::WorkstationLogin()
    : login_(QStringLiteral("senvora_ws_") + QUuid::createUuid().toString(QUuid::Id128).left(12)),
      owner_(qgetenv(ServerStore::Variable))
{
    // If the role cannot be created, the constructor returns early and ready_ is never set.
    if (!TestServerDatabase::administer(QStringLiteral("CREATE ROLE %1 LOGIN").arg(login_)))
        return;
    // The grants are issued through the owner's connection, before the store variable is switched
    // to the new login.
    QSqlDatabase db = Database::connection(Database::File::Subjects);
    const QString database = db.databaseName();
    // README's grants, word for word.
    const QStringList grants{
        QStringLiteral("REVOKE ALL ON DATABASE %2 FROM PUBLIC"),
        QStringLiteral("GRANT CONNECT, TEMPORARY ON DATABASE %2 TO %1"),
        QStringLiteral("GRANT USAGE ON SCHEMA public TO %1"),
        QStringLiteral("REVOKE CREATE ON SCHEMA public FROM PUBLIC"),
        QStringLiteral("GRANT SELECT, INSERT, UPDATE, DELETE ON \"IDE\", \"Answer\", \"Print1\", "
                       "\"ScaleAdministration\", \"ScaleAnswer\", \"Scale\", \"Clinic\", "
                       "\"ExportSecret\", \"Signature\" TO %1"),
        QStringLiteral("GRANT SELECT ON \"Administration\" TO %1"),
        QStringLiteral("GRANT SELECT, INSERT, UPDATE ON \"Accounts\", \"SignIn\" TO %1"),
        QStringLiteral("GRANT SELECT, INSERT ON \"AuditTrail\" TO %1"),
        QStringLiteral("GRANT SELECT ON \"SenvoraSchema\" TO %1"),
        QStringLiteral("GRANT USAGE, SELECT, UPDATE ON SEQUENCE \"IDE_ID_seq\", \"Answer_ID_seq\", "
                       "\"Print1_ID_seq\", \"ScaleAdministration_ID_seq\", \"ScaleAnswer_ID_seq\", "
                       "\"Scale_ID_seq\", \"Clinic_ID_seq\", \"Accounts_ID_seq\", "
                       "\"ExportSecret_ID_seq\", \"Signature_ID_seq\" TO %1"),
        QStringLiteral("GRANT USAGE ON SEQUENCE \"AuditTrail_ID_seq\" TO %1")};
    for (const QString& grant : grants) {
        QSqlQuery query(db);
        // %1 and %2 are replaced on a copy with QString::replace, so every occurrence in a
        // statement gets the role name or database name. The first failing grant stops the loop
        // with ready_ still unset.
        if (!query.exec(QString(grant)
                            .replace(QLatin1String("%1"), login_)
                            .replace(QLatin1String("%2"), database))) {
            qWarning("%s: %s", qPrintable(grant), qPrintable(query.lastError().text()));
            return;
        }
    }
    // The new address is the owner's URL with only the user name swapped for the new login.
    QUrl uri(QString::fromUtf8(owner_));
    uri.setUserName(login_);
    // Open connections are closed so that the next connection is made with the new address.
    Database::closeAll();
    qputenv(ServerStore::Variable, uri.toString().toUtf8());
    ready_ = true;
}

WorkstationLogin::~WorkstationLogin()
{
    // Connections made as the login are closed and the owner's address is restored first. DROP
    // OWNED then runs as the owner in the subjects database and removes the login's grants there,
    // which must happen before the role can be dropped from the cluster.
    Database::closeAll();
    qputenv(ServerStore::Variable, owner_);
    QSqlQuery(Database::connection(Database::File::Subjects))
        .exec(QStringLiteral("DROP OWNED BY %1").arg(login_));
    TestServerDatabase::administer(QStringLiteral("DROP ROLE IF EXISTS %1").arg(login_));
}

// The database name is a prefix plus sixteen hex characters of a fresh UUID, so parallel runs do
// not collide on the cluster.
TestServerDatabase::TestServerDatabase()
    : name_(QStringLiteral("senvora_test_") + QUuid::createUuid().toString(QUuid::Id128).left(16)),
      previous_(qgetenv(ServerStore::Variable))
{
    if (!administer(QStringLiteral("CREATE DATABASE %1").arg(name_)))
        qFatal("the test database was not made on the cluster");
    // From here on, every store connection in the test uses the new database.
    qputenv(ServerStore::Variable, uri().toUtf8());
}

TestServerDatabase::~TestServerDatabase()
{
    Database::closeAll();
    qputenv(ServerStore::Variable, previous_);
    // WITH (FORCE) ends any sessions still attached, so a leftover connection cannot block the
    // drop.
    administer(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(name_));
}

TestHome::TestHome() : previous_(QDir::currentPath())
{
    // Connections are closed before the switch so that none stays bound to the previous folder or
    // database.
    Database::closeAll();
    if (TestServerDatabase::wanted())
        server_ = std::make_unique<TestServerDatabase>();
    QDir::setCurrent(dir_.path());
    ApplicationEnd::setQuitsEventLoop(false);
    ApplicationEnd::reset();
}

TestHome::~TestHome()
{
    // Windows are closed, and their pending events processed, while the databases are still open.
    // The server database is dropped only after every connection is closed.
    for (QWidget* window : QApplication::topLevelWidgets())
        window->close();
    QApplication::processEvents();
    Database::closeAll();
    server_.reset();
    ApplicationEnd::reset();
    QDir::setCurrent(previous_);
}

ModalDriver::ModalDriver()
{
    // Polling every 5 ms catches modal windows that the Show filter below misses.
    timer_.setInterval(5);
    connect(&timer_, &QTimer::timeout, this, &ModalDriver::poll);
    timer_.start();
    qApp->installEventFilter(this);
}

ModalDriver::~ModalDriver()
{
    qApp->removeEventFilter(this);
}

// A window that is shown is served as soon as the event loop turns, not at the next poll.
bool ModalDriver::eventFilter(QObject* watched, QEvent* event)
{
    // Only a Show event of a top-level widget queues a poll. The filter returns false, so the
    // event still reaches the window.
    if (event->type() == QEvent::Show && watched->isWidgetType() &&
        static_cast<QWidget*>(watched)->isWindow())
        QMetaObject::invokeMethod(this, &ModalDriver::poll, Qt::QueuedConnection);
    return false;
}

ModalDriver& ModalDriver::box(QMessageBox::StandardButton button)
{
    // Matches any message box. NoButton presses the default button; a button missing from the box
    // falls back to the first one. A box with no buttons is left untouched.
    steps_.append({[](QWidget* w) { return qobject_cast<QMessageBox*>(w) != nullptr; },
                   [button](QWidget* w) {
                       auto* box = static_cast<QMessageBox*>(w);
                       QAbstractButton* target =
                           button == QMessageBox::NoButton
                               ? static_cast<QAbstractButton*>(box->defaultButton())
                               : box->button(button);
                       if (!target && !box->buttons().isEmpty())
                           target = box->buttons().first();
                       if (target)
                           target->click();
                   }});
    return *this;
}

ModalDriver& ModalDriver::notice(bool waitForTimer)
{
    steps_.append({[](QWidget* w) {
                       auto* box = qobject_cast<QMessageBox*>(w);
                       // Only a message box with exactly this title counts as a notice. With
                       // waitForTimer the box is recorded but left open for the program to close.
                       return box && box->windowTitle() == QStringLiteral("پيام");
                   },
                   [waitForTimer](QWidget* w) {
                       if (!waitForTimer)
                           static_cast<QMessageBox*>(w)->button(QMessageBox::Ok)->click();
                   }});
    return *this;
}

ModalDriver& ModalDriver::input(const QString& text)
{
    steps_.append({[](QWidget* w) { return qobject_cast<QInputDialog*>(w) != nullptr; },
                   [text](QWidget* w) {
                       auto* dialog = static_cast<QInputDialog*>(w);
                       dialog->setTextValue(text);
                       dialog->accept();
                   }});
    return *this;
}

ModalDriver& ModalDriver::cancelInput()
{
    steps_.append({[](QWidget* w) { return qobject_cast<QInputDialog*>(w) != nullptr; },
                   [](QWidget* w) { static_cast<QInputDialog*>(w)->reject(); }});
    return *this;
}

ModalDriver& ModalDriver::then(std::function<void(QWidget*)> action)
{
    // An unnamed then() step matches whatever modal window becomes active next.
    steps_.append({[](QWidget*) { return true; }, std::move(action)});
    return *this;
}

ModalDriver& ModalDriver::then(const QString& objectName, std::function<void(QWidget*)> action)
{
    steps_.append(
        {[objectName](QWidget* w) { return w->objectName() == objectName; }, std::move(action)});
    return *this;
}

QStringList ModalDriver::texts() const
{
    QStringList all;
    for (const Box& box : boxes_)
        all << box.text;
    return all;
}

void ModalDriver::record(QWidget* modal)
{
    // Only message boxes are recorded, with their title, text and icon; prompts and screens leave
    // no trace in boxes().
    if (auto* box = qobject_cast<QMessageBox*>(modal))
        boxes_.append({box->windowTitle(), box->text(), box->icon()});
}

void ModalDriver::poll()
{
    QWidget* modal = QApplication::activeModalWidget();
    // lastHandled_ stops a window that is still active after its step was taken from being served
    // again. A window that does not match the first step is left alone; later steps are never
    // tried ahead of it.
    if (!modal || !modal->isVisible() || modal == lastHandled_ || steps_.isEmpty())
        return;
    if (!steps_.first().matches(modal))
        return;
    // The step is taken out of the queue before it runs, so an action that queues more steps or
    // triggers another poll cannot see it again.
    const Step step = steps_.takeFirst();
    lastHandled_ = modal;
    record(modal);
    // Act from a timer of its own: an action that opens a nested modal window blocks, and the
    // polling timer must stay free to serve that window.
    QPointer<QWidget> target(modal);
    // The QPointer skips the action if the window was destroyed before the zero-delay timer fired.
    QTimer::singleShot(0, this, [step, target] {
        if (target)
            step.act(target);
    });
}

void hoverOver(QWidget* widget)
{
    // The move is placed 3,3 pixels inside the widget's top-left corner and sent directly, so it
    // does not depend on the real cursor.
    QMouseEvent move(QEvent::MouseMove, QPointF(3, 3), widget->mapToGlobal(QPointF(3, 3)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(widget, &move);
}

void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        // Printable ASCII is typed as real key clicks. Every other character, such as Persian
        // letters, is sent as Key_unknown carrying the character as its text.
        if (c.unicode() < 0x7f && c.isPrint())
            QTest::keyClick(widget, c.toLatin1());
        else
            QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

namespace Fixture {

static QSqlQuery run(const QString& sql, const QVariantList& values,
                     Database::File file = Database::File::Subjects)
{
    // Values are bound positionally in list order, and any failure ends the run through qFatal, so
    // callers never see a failed query.
    QSqlQuery query(Database::connection(file));
    query.prepare(sql);
    for (const QVariant& value : values)
        query.addBindValue(value);
    if (!query.exec())
        qFatal("fixture query failed: %s", qPrintable(query.lastError().text()));
    return query;
}

static QVariant textOrNull(const QString& text)
{
    // Turns an empty string into SQL NULL, so blank fixture fields are stored as missing, not as
    // ''.
    return text.isEmpty() ? QVariant() : QVariant(text);
}

void enrol(const Subject& s)
{
    // Age, sex, marital status, education, date and time are fixed; only the code, names and group
    // come from the subject.
    run(QStringLiteral(
            "INSERT INTO \"IDE\" (\"Code\", \"FName\", \"LName\", \"Sen\", \"Jens\", "
            "\"Taahol\", \"Tahsil\", \"Date\", \"Time\", \"Group\") VALUES (?, ?, ?, '70', 'مرد', 'متأهل', 'دیپلم', "
            "'1403/01/01', '10:00', ?)"),
        {s.code, s.firstName, s.familyName, s.group});
    QVariantList answerValues{s.code, s.group};
    QStringList columns;
    for (int item = 1; item <= 15; ++item) {
        columns << Schema::quoted(QString::number(item));
        // For example, answers "10" stores "1" for item 1 and "0" for item 2, and null for items 3
        // to 15. A space at a position is trimmed to empty and also stored as null.
        const QString answer = item <= s.answers.size() ? s.answers.mid(item - 1, 1) : QString();
        answerValues << textOrNull(answer.trimmed());
    }
    // The statement binds seventeen values: the code, the group, and one placeholder for each of
    // the fifteen quoted item columns.
    run(QStringLiteral("INSERT INTO \"Answer\" (\"Code\", \"Group\", %1) VALUES (?, ?%2)")
            .arg(columns.join(QStringLiteral(", ")), QStringLiteral(", ?").repeated(15)),
        answerValues);
    run(QStringLiteral("INSERT INTO \"Print1\" (\"Code\", \"FName\", \"LName\", \"Group\", "
                       "\"Score\", \"Comment\") "
                       "VALUES (?, ?, ?, ?, ?, ?)"),
        {s.code, s.firstName, s.familyName, s.group, textOrNull(s.score), textOrNull(s.comment)});
}

QString columnOf(const QString& table, const QString& code, const QString& column)
{
    // When the code has several rows, the one with the lowest row key is used. A missing row and a
    // null value both come back as an empty string.
    QSqlQuery query = run(QStringLiteral("SELECT %1 FROM %2 WHERE \"Code\" = ? ORDER BY %3")
                              .arg(Schema::quoted(column), Schema::quoted(table),
                                   Database::rowKey(Database::File::Subjects)),
                          {code});
    return query.next() ? query.value(0).toString() : QString();
}

EnrolmentStore::NewSubject newSubject(const QString& code)
{
    return {.code = code,
            .firstName = QStringLiteral("مریم"),
            .lastName = QStringLiteral("کاظمی"),
            .age = QStringLiteral("72"),
            .sex = QStringLiteral("زن"),
            .marital = QStringLiteral("متأهل"),
            .education = QStringLiteral("دیپلم"),
            .date = QStringLiteral("1403/02/05"),
            .time = QStringLiteral("10:15:00"),
            .group = QStringLiteral("C")};
}

QString answerOf(const QString& code, int item)
{
    return columnOf(QStringLiteral("Answer"), code, QString::number(item));
}

int rowCount(const QString& table)
{
    QSqlQuery query = run(QStringLiteral("SELECT COUNT(*) FROM %1").arg(Schema::quoted(table)), {});
    // COUNT(*) always returns one row, so -1 appears only if reading that row fails.
    return query.next() ? query.value(0).toInt() : -1;
}

// The clinic's name and address live on the server when the subjects do; the rest of the row
// stays in the settings file.
static Database::File storeOfSetting(const QString& column)
{
    return column == SettingsColumn::Name || column == SettingsColumn::Address
               ? Database::File::Clinic
               : Database::File::Settings;
}

static QString settingsTable(Database::File file)
{
    // The server's clinic table name comes from storedTable; the settings table always has the
    // fixed settings name.
    return Schema::quoted(file == Database::File::Clinic
                              ? Database::storedTable(file, TableName::Clinic)
                              : TableName::Settings);
}

QString setting(const QString& column)
{
    const Database::File file = storeOfSetting(column);
    QSqlQuery query =
        run(QStringLiteral("SELECT %1 FROM %2 ORDER BY %3 LIMIT 1")
                .arg(Schema::quoted(column), settingsTable(file), Database::rowKey(file)),
            {}, file);
    return query.next() ? query.value(0).toString() : QString();
}

void setSetting(const QString& column, const QString& value)
{
    const Database::File file = storeOfSetting(column);
    // Only the row with the lowest key is changed, the same row that setting() reads. With an
    // empty table the update changes nothing.
    run(QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = (SELECT MIN(%3) FROM %1)")
            .arg(settingsTable(file), Schema::quoted(column), Database::rowKey(file)),
        {textOrNull(value)}, file);
    ClinicSettings::instance()
        .reload(); // the program reads its settings anew, as a new window does
}

// A statement that the server cannot prepare (its definitions), run as it is.
static void execute(const QString& sql, Database::File file)
{
    // Unlike run(), nothing is prepared or bound, and a failure is still fatal.
    QSqlQuery query(Database::connection(file));
    if (!query.exec(sql))
        qFatal("fixture statement failed: %s", qPrintable(query.lastError().text()));
}

void refuseWrites(Database::File file, const QString& table, const QString& event)
{
    if (Database::isServer(file)) {
        // CREATE OR REPLACE lets the shared function be defined again on each call. Only the
        // trigger is tied to the table and the event.
        execute(
            QStringLiteral("CREATE OR REPLACE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql "
                           "AS $$BEGIN RAISE EXCEPTION 'refused'; END$$"),
            file);
        execute(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 FOR EACH ROW "
                               "EXECUTE FUNCTION refuse()")
                    .arg(event, Schema::quoted(table)),
                file);
    } else {
        // In SQLite a trigger name belongs to the whole database, so only one table per file can
        // be refused at a time.
        execute(QStringLiteral("CREATE TRIGGER refuse BEFORE %1 ON %2 "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .arg(event, Schema::quoted(table)),
                file);
    }
}

void allowWrites(Database::File file, const QString& table)
{
    // SQLite drops the trigger by name alone, so the table argument matters only on the server.
    execute(Database::isServer(file)
                ? QStringLiteral("DROP TRIGGER refuse ON %1").arg(Schema::quoted(table))
                : QStringLiteral("DROP TRIGGER refuse"),
            file);
}

} // namespace Fixture

namespace Reports {

QStringList files()
{
    // The Reports folder is looked up in the current working folder. QDir::Time with Reversed
    // lists the oldest file first and the newest last.
    QDir folder(QDir::current().filePath(QStringLiteral("Reports")));
    QStringList paths;
    const QFileInfoList found =
        folder.entryInfoList({QStringLiteral("*.pdf")}, QDir::Files, QDir::Time | QDir::Reversed);
    for (const QFileInfo& file : found)
        paths << file.absoluteFilePath();
    return paths;
}

QString plain(const QString& text)
{
    // NFKC folds presentation and compatibility forms. Zero-width characters and direction marks
    // are then removed, Arabic yeh and kaf become their Persian forms, and runs of spaces and tabs
    // collapse to one space while newlines stay.
    QString folded = text.normalized(QString::NormalizationForm_KC);
    folded.remove(QRegularExpression(QStringLiteral("[\\x{200B}-\\x{200F}\\x{202A}-\\x{202E}]")));
    folded.replace(QChar(0x064A), QChar(0x06CC)).replace(QChar(0x0643), QChar(0x06A9));
    for (char16_t digit = 0; digit < 10; ++digit) // Arabic-Indic digits as Persian ones
        folded.replace(QChar(0x0660 + digit), QChar(0x06F0 + digit));
    folded.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
    return folded;
}

QString text(const QString& path, bool layout)
{
    QProcess process;
    QStringList arguments;
    if (layout)
        arguments << QStringLiteral("-layout");
    arguments << path << QStringLiteral("-");
    // The "-" argument sends the text to standard output. A run that is still going after 60
    // seconds, or that exits with an error, ends the test through qFatal.
    process.start(QStringLiteral("pdftotext"), arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("pdftotext failed on %s", qPrintable(path));
    return plain(QString::fromUtf8(process.readAllStandardOutput()));
}

QImage firstPage(const QString& path, int dpi)
{
    const QTemporaryDir folder;
    const QString prefix = folder.filePath(QStringLiteral("page"));
    QProcess process;
    process.start(QStringLiteral("pdftoppm"),
                  {QStringLiteral("-r"), QString::number(dpi), QStringLiteral("-png"),
                   QStringLiteral("-singlefile"), path, prefix});
    if (!process.waitForFinished(60000) || process.exitCode() != 0)
        qFatal("pdftoppm failed on %s", qPrintable(path));
    return QImage(prefix + QStringLiteral(".png"));
}

QList<QPair<int, QString>> detailLines(const QString& layoutText)
{
    // A line matches when it ends in a capital letter with digits, a space, then a number, each
    // optionally followed by non-space characters. For example, "… A12 3" yields (3, "A12").
    static const QRegularExpression line(QStringLiteral("([A-Z]\\d+)\\S* (\\d+)\\S*\\s*$"));
    QList<QPair<int, QString>> lines;
    for (const QString& printed : layoutText.split(QLatin1Char('\n'))) {
        const QRegularExpressionMatch match = line.match(printed);
        if (match.hasMatch())
            lines.append({match.captured(2).toInt(), match.captured(1)});
    }
    return lines;
}

QList<QPair<int, QString>> detailLinesOf(const QString& path)
{
    return detailLines(text(path, true));
}

} // namespace Reports

namespace CodePrompt {

void addRefusals(const QStringList& unknownCodes)
{
    // refuse() reads these columns with QFETCH, so a test that calls it must add its data rows
    // with this function.
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("notice");
    const QString noCode = QStringLiteral("شما بايد شماره آزمودني مورد نظر را وارد كنيد");
    // Both a cancelled prompt and an empty code expect the same notice text; each unknown code
    // expects the other notice.
    QTest::newRow("cancelled") << true << QString() << noCode;
    QTest::newRow("empty") << false << QString() << noCode;
    for (const QString& code : unknownCodes)
        QTest::addRow("unknown %s", qPrintable(code))
            << false << code << QStringLiteral("فردي با اين مشخصات وجود ندارد");
}

void refuse(ModalDriver& driver)
{
    QFETCH(bool, cancel);
    QFETCH(QString, code);
    if (cancel)
        driver.cancelInput();
    else
        driver.input(code);
    // Whichever way the prompt is answered, the program is expected to show a notice, which is
    // closed with its OK button.
    driver.notice();
}

} // namespace CodePrompt
