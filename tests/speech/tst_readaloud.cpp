// Reading the question aloud: the Persian voice makes speech of a length that fits the text;
// the test screen's button never holds the screen up, tells once when there is no voice or no
// sound device, stops when the screen is left, and survives damaged voice data that crashes or
// hangs the speech library: the answers on screen stay and are saved.

#include "data/RecordSet.h"
#include "questionnaire/Questionnaires.h"
#include "speech/engine/SpeechSynthesis.h"
#include "support/TestSupport.h"
#include "testscreen/FrmTest.h"

#include <QAbstractButton>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QtTest>

#include <espeak-ng/espeak_ng.h>

#include <cmath>
#include <csignal>
#include <sys/stat.h>

namespace {

const QString code = QStringLiteral("A1001");
const QString readCaption = QStringLiteral("خواندن پرسش");
const QString stopCaption = QStringLiteral("توقف خواندن");
// ALSA's sink that takes sound and plays nothing: a sound device on any machine, heard nowhere.
const QByteArray silentDevice = "null";

// The share of 20 ms frames loud enough to be voice rather than silence.
double voicedShare(const Speech::Audio& audio)
{
    const qsizetype frame = audio.sampleRate / 50;
    int frames = 0;
    int voiced = 0;
    for (qsizetype at = 0; at + frame <= audio.samples.size(); at += frame) {
        double energy = 0;
        for (qsizetype i = at; i < at + frame; ++i)
            energy += double(audio.samples[i]) * audio.samples[i];
        ++frames;
        if (std::sqrt(energy / frame) > 500)
            ++voiced;
    }
    return frames ? double(voiced) / frames : 0;
}

// Environment variables set for one test, put back afterwards.
class ScopedEnvironment
{
  public:
    void set(const char* name, const QByteArray& value)
    {
        saved_.append({name, qgetenv(name), qEnvironmentVariableIsSet(name)});
        qputenv(name, value);
    }
    ~ScopedEnvironment()
    {
        for (const auto& [name, value, wasSet] : saved_) {
            if (wasSet)
                qputenv(name, value);
            else
                qunsetenv(name);
        }
    }

  private:
    struct Saved
    {
        const char* name;
        QByteArray value;
        bool wasSet;
    };
    QList<Saved> saved_;
};

// The test screen of an enrolled subject, started at its first item.
struct StartedScreen
{
    TestHome home;
    std::unique_ptr<FrmTest> screen;

    StartedScreen()
    {
        Fixture::enrol({.code = code});
        screen = std::make_unique<FrmTest>();
        screen->open(code, Questionnaires::standard());
        screen->show();
        button("Command1")->click();
    }
    QAbstractButton* button(const char* name) const
    {
        return screen->findChild<QAbstractButton*>(QString::fromLatin1(name));
    }
    QString question() const
    {
        return screen->findChild<QLabel*>(QStringLiteral("SkinLbl5"))->text();
    }
    // The id of the reading program of the reading under way.
    qint64 readerId() const
    {
        const QProcess* reader = screen->findChild<QProcess*>();
        return reader ? reader->processId() : 0;
    }
};

// Whether a process of that id still exists (a zombie not yet collected counts).
bool processExists(qint64 id)
{
    return ::kill(static_cast<pid_t>(id), 0) == 0;
}

// The installed voice's files that the Persian voice reads, copied into a folder of their own
// and then damaged as the test asks.
class VoiceCopy
{
  public:
    VoiceCopy()
    {
        espeak_ng_InitializePath(nullptr);
        const char* installed = nullptr;
        espeak_Info(&installed);
        const QDir from(QFile::decodeName(installed));
        const QDir to(dir_.path());
        ok_ = to.mkpath(QStringLiteral("lang/ira"));
        for (const char* name :
             {"phontab", "phonindex", "phondata", "intonations", "fa_dict", "lang/ira/fa"})
            ok_ = ok_ &&
                  QFile::copy(from.filePath(QLatin1String(name)), to.filePath(QLatin1String(name)));
    }
    bool ok() const { return ok_; }
    QString path() const { return dir_.path(); }
    QString file(const QString& name) const { return QDir(dir_.path()).filePath(name); }

  private:
    QTemporaryDir dir_;
    bool ok_ = false;
};

using Damage = std::function<bool(const VoiceCopy&)>;

bool resize(const QString& path, qint64 size)
{
    QFile file(path);
    return file.resize(size);
}

bool replaceWithFolder(const QString& path)
{
    return QFile::remove(path) && QDir().mkdir(path);
}

bool replaceWithPipe(const QString& path)
{
    return QFile::remove(path) && ::mkfifo(QFile::encodeName(path).constData(), 0600) == 0;
}

bool fillWithNoise(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray noise(file.size(), Qt::Uninitialized);
    QRandomGenerator random(1);
    for (char& byte : noise)
        byte = static_cast<char>(random.bounded(256));
    file.seek(0);
    return file.write(noise) == noise.size();
}

using Leave = std::function<void(StartedScreen&)>;

// The reading has ended: with no notice and the button on, or with the notice told once and
// the button off, saying why.
void expectReadingEnded(const QAbstractButton* read, const ModalDriver& driver,
                        const QString& notice)
{
    QTRY_COMPARE(read->text(), readCaption);
    if (notice.isEmpty()) {
        QVERIFY(driver.boxes().isEmpty());
        QVERIFY(read->isEnabled());
    } else {
        QTRY_VERIFY(driver.done());
        QCOMPARE(driver.texts(), QStringList{notice});
        QVERIFY(!read->isEnabled());
        QCOMPARE(read->toolTip(), notice);
    }
}

} // namespace

Q_DECLARE_METATYPE(Damage)
Q_DECLARE_METATYPE(Leave)

class TestReadAloud : public QObject
{
    Q_OBJECT

  private slots:
    void itemBecomesSpeechOfFittingLength_data();
    void itemBecomesSpeechOfFittingLength();
    void stoppedSynthesisGivesNoSound();
    void buttonReadsWithoutHoldingTheScreen_data();
    void buttonReadsWithoutHoldingTheScreen();
    void damagedVoiceLeavesTheTestAsItWas_data();
    void damagedVoiceLeavesTheTestAsItWas();
    void hungReadingIsLeftAtOnce_data();
    void hungReadingIsLeftAtOnce();
};

void TestReadAloud::itemBecomesSpeechOfFittingLength_data()
{
    QTest::addColumn<int>("item");
    const Questionnaire& scale = Questionnaires::standard();
    int shortest = 1;
    int longest = 1;
    for (int item = 1; item <= scale.itemCount(); ++item) {
        if (scale.itemText(item).size() < scale.itemText(shortest).size())
            shortest = item;
        if (scale.itemText(item).size() > scale.itemText(longest).size())
            longest = item;
    }
    QTest::addRow("shortest item, %d", shortest) << shortest;
    QTest::addRow("longest item, %d", longest) << longest;
    QTest::newRow("first item") << 1;
}

// Speech at an ordinary pace: between 5 and 25 letters a second, voiced most of the time.
void TestReadAloud::itemBecomesSpeechOfFittingLength()
{
    QFETCH(int, item);
    const QString text = Questionnaires::standard().itemText(item);
    Speech::Audio audio;
    const std::atomic_bool stop = false;
    QCOMPARE(Speech::synthesise(text, &audio, stop), Speech::Outcome::Done);
    QVERIFY(audio.sampleRate >= 8000);
    const double letters = QString(text).remove(QLatin1Char(' ')).size();
    QVERIFY2(audio.seconds() > letters / 25 && audio.seconds() < letters / 5 + 0.5,
             qPrintable(QStringLiteral("%1 s for %2 letters").arg(audio.seconds()).arg(letters)));
    QVERIFY2(voicedShare(audio) > 0.4, qPrintable(QString::number(voicedShare(audio))));
}

void TestReadAloud::stoppedSynthesisGivesNoSound()
{
    Speech::Audio audio;
    const std::atomic_bool stop = true;
    QCOMPARE(Speech::synthesise(QStringLiteral("آیا از زندگی خود راضی هستید؟"), &audio, stop),
             Speech::Outcome::Stopped);
    QVERIFY(audio.samples.isEmpty());
}

void TestReadAloud::buttonReadsWithoutHoldingTheScreen_data()
{
    QTest::addColumn<bool>("voiceInstalled");
    QTest::addColumn<QByteArray>("device");
    QTest::addColumn<QString>("notice");
    QTest::newRow("read to the end") << true << silentDevice << QString();
    QTest::newRow("no Persian voice")
        << false << silentDevice << Speech::problem(Speech::Outcome::NoVoice);
    QTest::newRow("no sound device") << true << QByteArray("senvora-no-such-device")
                                     << Speech::problem(Speech::Outcome::NoAudioDevice);
}

// The click returns while the reading is still under way; a missing voice or device is told
// once and the button stays off; the test goes on either way.
void TestReadAloud::buttonReadsWithoutHoldingTheScreen()
{
    QFETCH(bool, voiceInstalled);
    QFETCH(QByteArray, device);
    QFETCH(QString, notice);
    StartedScreen started;
    QTemporaryDir emptyVoiceFolder;
    ScopedEnvironment environment;
    if (!voiceInstalled)
        environment.set("SENVORA_SPEECH_DATA", emptyVoiceFolder.path().toUtf8());
    environment.set("SENVORA_AUDIO_DEVICE", device);
    QAbstractButton* read = started.button("CmdReadAloud");
    QVERIFY(read->isVisible());
    QCOMPARE(read->text(), readCaption);

    ModalDriver driver;
    driver.box();
    read->click();
    // The click returned with the reading under way.
    QCOMPARE(read->text(), stopCaption);
    QVERIFY(started.screen->findChild<QProcess*>());
    expectReadingEnded(read, driver, notice);
    if (QTest::currentTestFailed())
        return;
    started.button("CmdNext")->click();
    QCOMPARE(started.question(), Questionnaires::standard().itemText(2));
    QCOMPARE(driver.boxes().size(), notice.isEmpty() ? 0 : 1);
}

void TestReadAloud::damagedVoiceLeavesTheTestAsItWas_data()
{
    QTest::addColumn<Damage>("damage");
    QTest::addColumn<QString>("notice");
    const QString unusable = Speech::problem(Speech::Outcome::UnusableVoice);
    QTest::newRow("intact copy") << Damage([](const VoiceCopy&) { return true; }) << QString();
    QTest::newRow("phondata cut to a tenth") << Damage([](const VoiceCopy& voice) {
        const QString path = voice.file(QStringLiteral("phondata"));
        return resize(path, QFileInfo(path).size() / 10);
    }) << unusable;
    QTest::newRow("empty phontab") << Damage([](const VoiceCopy& voice) {
        return resize(voice.file(QStringLiteral("phontab")), 0);
    }) << unusable;
    QTest::newRow("phonindex of noise") << Damage([](const VoiceCopy& voice) {
        return fillWithNoise(voice.file(QStringLiteral("phonindex")));
    }) << unusable;
    QTest::newRow("phontab of noise") << Damage([](const VoiceCopy& voice) {
        return fillWithNoise(voice.file(QStringLiteral("phontab")));
    }) << unusable;
    QTest::newRow("phondata a pipe") << Damage([](const VoiceCopy& voice) {
        return replaceWithPipe(voice.file(QStringLiteral("phondata")));
    }) << unusable;
    QTest::newRow("Persian dictionary a folder") << Damage([](const VoiceCopy& voice) {
        return replaceWithFolder(voice.file(QStringLiteral("fa_dict")));
    }) << unusable;
}

// Voice data that crashes or hangs the speech library: the application goes on, says once that
// the voice cannot be used, the answer chosen but not yet saved is still on screen and Save and
// exit saves it. An intact copy of the voice reads as the installed one does.
void TestReadAloud::damagedVoiceLeavesTheTestAsItWas()
{
    QFETCH(Damage, damage);
    QFETCH(QString, notice);
    const VoiceCopy voice;
    QVERIFY(voice.ok());
    QVERIFY(damage(voice));
    ScopedEnvironment environment;
    environment.set("SENVORA_SPEECH_DATA", voice.path().toUtf8());
    environment.set("SENVORA_AUDIO_DEVICE", silentDevice);
    StartedScreen started;
    started.button("Option1")->click();
    started.button("CmdNext")->click();
    started.button("Option2")->click(); // chosen, not yet saved

    ModalDriver driver;
    driver.box();
    QAbstractButton* read = started.button("CmdReadAloud");
    read->click();
    expectReadingEnded(read, driver, notice);
    if (QTest::currentTestFailed())
        return;
    QCOMPARE(started.question(), Questionnaires::standard().itemText(2));
    QVERIFY(started.button("Option2")->isChecked());
    started.button("Command5")->click();
    QVERIFY(!started.screen->isVisible());
    QCOMPARE(Fixture::answerOf(code, 1), QStringLiteral("1"));
    QCOMPARE(Fixture::answerOf(code, 2), QStringLiteral("0"));
}

void TestReadAloud::hungReadingIsLeftAtOnce_data()
{
    QTest::addColumn<Leave>("leave");
    QTest::newRow("second click") << Leave(
        [](StartedScreen& s) { s.button("CmdReadAloud")->click(); });
    QTest::newRow("next item") << Leave([](StartedScreen& s) { s.button("CmdNext")->click(); });
    QTest::newRow("save and exit")
        << Leave([](StartedScreen& s) { s.button("Command5")->click(); });
    QTest::newRow("screen destroyed") << Leave([](StartedScreen& s) { s.screen.reset(); });
}

// A reading whose program hangs (stopped by a signal the moment it starts, as one stuck in the
// speech library would be): each way of leaving it returns at once, ends the program, and tells
// nothing; the reading program never outlives the screen. A missing sound device would be told,
// were it reached.
void TestReadAloud::hungReadingIsLeftAtOnce()
{
    QFETCH(Leave, leave);
    ScopedEnvironment environment;
    environment.set("SENVORA_AUDIO_DEVICE", "senvora-no-such-device");
    StartedScreen started;
    ModalDriver driver;
    driver.box();
    started.button("CmdReadAloud")->click();
    const qint64 id = started.readerId();
    QVERIFY(id > 0);
    QVERIFY(::kill(static_cast<pid_t>(id), SIGSTOP) == 0);

    leave(started);
    if (started.screen) {
        QTRY_COMPARE(started.button("CmdReadAloud")->text(), readCaption);
        QVERIFY(started.button("CmdReadAloud")->isEnabled());
    }
    QTRY_VERIFY(!processExists(id));
    QVERIFY(driver.boxes().isEmpty());
}

QTEST_MAIN(TestReadAloud)
#include "tst_readaloud.moc"
