/*
 * Tests the account command by running the built executable as a child process, with SENVORA_HOME
 * pointing at a fresh TestHome. The password is fed on standard input, and the exit code, standard
 * output and standard error are read back as UTF-8. The same store is then read inside this
 * process, through Accounts and through direct SQL on the Accounts table. That table lives in the
 * Subjects database when Subjects is on a server and in Settings otherwise.
 */
#include "data/Accounts.h"
#include "data/Database.h"
#include "support/TestSupport.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>

#include <signal.h>

// `senvora --add-user` through the built program on the program folder of the test (and, in the
// run against the server, the server's database): the password from standard input, the
// refusals, and a kill in the middle that never leaves a half-made account.
class TestUserCommand : public QObject
{
    Q_OBJECT

  private slots:
    void addsAnAccountWhosePasswordSignsIn();
    void refusals_data();
    void refusals();
    void aKillLeavesNoHalfMadeAccount();

  private:
    struct Run
    {
        // -1 stands for a run that timed out or did not exit normally, so a test comparing the
        // status with 0 or 2 fails in those cases.
        int status = -1;
        QString out;
        QString err;
    };
    static void start(QProcess& program, const TestHome& home, const QStringList& arguments)
    {
        // The system environment is copied so the child keeps the rest of it, with only the home
        // added.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("SENVORA_HOME"), home.path());
        program.setProcessEnvironment(environment);
        // SENVORA_EXECUTABLE is a path macro supplied by the build.
        program.start(QStringLiteral(SENVORA_EXECUTABLE), arguments);
    }
    static Run run(const TestHome& home, const QStringList& arguments, const QByteArray& input)
    {
        QProcess program;
        start(program, home, arguments);
        // The input is written and the channel closed before waiting, so the program sees end of
        // input after the password. An empty input gives end of file at once, which is the
        // no-password case.
        program.write(input);
        program.closeWriteChannel();
        Run done;
        // A run still going after 60 seconds returns status -1 with no output.
        if (!program.waitForFinished(60000))
            return done;
        // exitCode is only used after a normal exit; a killed or crashed run keeps -1.
        done.status = program.exitStatus() == QProcess::NormalExit ? program.exitCode() : -1;
        done.out = QString::fromUtf8(program.readAllStandardOutput());
        done.err = QString::fromUtf8(program.readAllStandardError());
        return done;
    }
    static QStringList add(const QString& name, const QString& role)
    {
        // The argument list is --add-user, name, --role, role; refusals_data reuses it with a
        // blank-padded name.
        return {QStringLiteral("--add-user"), name, QStringLiteral("--role"), role};
    }
};

void TestUserCommand::addsAnAccountWhosePasswordSignsIn()
{
    TestHome home;
    // 5000 copies of one letter, then an emoji and words with a trailing space. Length, a
    // character outside the basic plane and the trailing space must all come through standard
    // input whole.
    const QString password = QString(5000, QChar(0x06A9)) + QStringLiteral("😀 و فاصله ");
    const Run made = run(home, add(QStringLiteral("دکتر احمدی"), QStringLiteral("admin")),
                         password.toUtf8() + "\n");
    QCOMPARE(made.status, 0);
    QVERIFY2(made.out.contains(QStringLiteral("account \"دکتر احمدی\" (admin) added")),
             qPrintable(made.out));
    // The password is echoed on neither stream.
    QVERIFY(!made.out.contains(password) && !made.err.contains(password));

    using Result = Accounts::Attempt::Result;
    QCOMPARE(Accounts::check(QStringLiteral("دکتر احمدی"), password).result, Result::Accepted);
    // The trimmed form is refused, so the trailing space was kept as part of the password and not
    // taken as line-end whitespace.
    QCOMPARE(Accounts::check(QStringLiteral("دکتر احمدی"), password.trimmed()).result,
             Result::Wrong);
    // A second person, the line ending of another system taken off.
    QCOMPARE(run(home, add(QStringLiteral("op"), QStringLiteral("operator")), "xyz\r\n").status, 0);
    // "xyz" is accepted, so the whole "\r\n" was removed; the role text "operator" maps to
    // Role::Operator.
    QCOMPARE(Accounts::check(QStringLiteral("op"), QStringLiteral("xyz")).role,
             Accounts::Role::Operator);
}

void TestUserCommand::refusals_data()
{
    // Each row gives the arguments of a first run that must succeed (empty for none), the refused
    // run's arguments and input, and the English text expected on standard error.
    QTest::addColumn<QStringList>("first");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("input");
    QTest::addColumn<QString>("english");
    // An admin named "a" is made first in the rows that need an existing account.
    const QStringList admin = add(QStringLiteral("a"), QStringLiteral("admin"));
    QTest::newRow("first not an admin")
        << QStringList() << add("b", "clinician") << QByteArray("p\n")
        << "the first account must be an admin";
    QTest::newRow("unknown role") << QStringList() << add("b", "root") << QByteArray("p\n")
                                  << "unknown role \"root\"";
    // " a " is compared after trimming, so it clashes with the existing "a".
    QTest::newRow("name taken") << admin << add(" a ", "operator") << QByteArray("p\n")
                                << "an account named \"a\" exists";
    QTest::newRow("no password") << admin << add("b", "operator") << QByteArray()
                                 << "no password on standard input";
    // Bytes that are not valid UTF-8 are reported the same way as an empty input.
    QTest::newRow("not utf-8") << admin << add("b", "operator") << QByteArray("\xff\xfe\n")
                               << "no password on standard input";
    // --role without --add-user leaves the name empty.
    QTest::newRow("role without a name")
        << admin << QStringList{QStringLiteral("--role"), QStringLiteral("admin")}
        << QByteArray("p\n") << "the name is empty";
}

void TestUserCommand::refusals()
{
    QFETCH(QStringList, first);
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, input);
    QFETCH(QString, english);
    TestHome home;
    if (!first.isEmpty())
        QCOMPARE(run(home, first, "first\n").status, 0);
    const Run refused = run(home, arguments, input);
    // A refusal exits with status 2 and writes exactly one line to standard error.
    QCOMPARE(refused.status, 2);
    QVERIFY2(refused.err.contains(english), qPrintable(refused.err));
    QCOMPARE(refused.err.count(QLatin1Char('\n')), 1);
    // Nothing more was made.
    QSqlQuery count(Database::connection(Database::isServer(Database::File::Subjects)
                                             ? Database::File::Subjects
                                             : Database::File::Settings));
    QVERIFY(count.exec(QStringLiteral("SELECT count(*) FROM \"Accounts\"")) && count.next());
    // The count is 0 when there was no first run and 1 when there was: the refused run added
    // nothing.
    QCOMPARE(count.value(0).toInt(), first.isEmpty() ? 0 : 1);
}

void TestUserCommand::aKillLeavesNoHalfMadeAccount()
{
    TestHome home;
    // An admin is made first so that each later run only adds a clinician.
    QCOMPARE(run(home, add(QStringLiteral("admin"), QStringLiteral("admin")), "a\n").status, 0);
    // Collects the names whose run exited normally with status 0.
    QStringList finished{QStringLiteral("admin")};
    for (int round = 0; round < 12; ++round) {
        const QString name = QStringLiteral("person %1").arg(round);
        QProcess program;
        start(program, home, add(name, QStringLiteral("clinician")));
        QVERIFY(program.waitForStarted());
        // Taken while it runs: once the program has ended, processId() is 0, and a kill of 0
        // would end this test's whole process group.
        const pid_t pid = pid_t(program.processId());
        QVERIFY(pid > 0);
        program.write("secret\n");
        program.closeWriteChannel();
        // Killed at a moment drawn at random, unless it has ended by then.
        if (!program.waitForFinished(int(QRandomGenerator::global()->bounded(40, 400))))
            ::kill(pid, SIGKILL);
        // Collects the child, whether killed or still finishing, for up to ten seconds.
        program.waitForFinished(10000);
        // Only a normal exit with 0 counts as reported success. A killed run may or may not have
        // left its account, and the checks below allow both.
        if (program.exitStatus() == QProcess::NormalExit && program.exitCode() == 0)
            finished << name;
    }
    // The open connections are closed; Database::connection below serves the following queries.
    Database::closeAll();
    // Every account there is whole (name, role, a hash that checks), and every command that
    // reported success left its account.
    const Database::File store = Database::isServer(Database::File::Subjects)
                                     ? Database::File::Subjects
                                     : Database::File::Settings;
    QSqlQuery rows(Database::connection(store));
    QVERIFY(rows.exec(QStringLiteral("SELECT \"Name\", \"Role\", \"PasswordHash\", \"Created\" "
                                     "FROM \"Accounts\"")));
    QStringList present;
    while (rows.next()) {
        present << rows.value(0).toString();
        QVERIFY(Accounts::roleOf(rows.value(1).toString()));
        // Each stored hash must be in the argon2id format.
        QVERIFY(rows.value(2).toString().startsWith(QLatin1String("$argon2id$")));
        QVERIFY(!rows.value(3).toString().isEmpty());
    }
    // Every run that reported success left its account.
    for (const QString& name : std::as_const(finished))
        QVERIFY2(present.contains(name), qPrintable(name));
    // Every account present accepts its password: "a" for the admin and "secret" for each
    // clinician.
    for (const QString& name : std::as_const(present)) {
        const QString password =
            name == QLatin1String("admin") ? QStringLiteral("a") : QStringLiteral("secret");
        QCOMPARE(Accounts::check(name, password).result, Accounts::Attempt::Result::Accepted);
    }
}

QTEST_MAIN(TestUserCommand)
#include "tst_usercommand.moc"
