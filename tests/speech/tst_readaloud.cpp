// Reading the question aloud: the Persian voice makes speech of a length that fits the text;
// the test screen's button never holds the screen up, tells once when there is no voice or no
// sound device, and stops when the screen is left.

#include "data/RecordSet.h"
#include "questionnaire/Questionnaires.h"
#include "speech/SpeechSynthesis.h"
#include "support/TestSupport.h"
#include "testscreen/FrmTest.h"

#include <QAbstractButton>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

#include <cmath>
#include <thread>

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

// Keeps the speech engine busy with a long synthesis (seconds even on a fast machine) until
// released: a reading asked for meanwhile waits on its own thread, and the test acts before
// it ends.
class BusyEngine
{
  public:
    BusyEngine()
        : worker_([this] {
              Speech::Audio audio;
              Speech::synthesise(QStringLiteral("آیا از زندگی خود راضی هستید؟ ").repeated(300),
                                 &audio, stop_);
          })
    {
        holding_ = QTest::qWaitFor([] { return Speech::isBusy(); });
    }
    ~BusyEngine() { release(); }
    void release()
    {
        stop_ = true;
        if (worker_.joinable())
            worker_.join();
    }

    bool holding() const { return holding_; }

  private:
    std::atomic_bool stop_ = false;
    std::thread worker_;
    bool holding_ = false;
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
        screen->answerRecords().setFilter(QStringLiteral("Code"), code);
        screen->subjectRecords().setFilter(QStringLiteral("Code"), code);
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
};

} // namespace

class TestReadAloud : public QObject
{
    Q_OBJECT

  private slots:
    void itemBecomesSpeechOfFittingLength_data();
    void itemBecomesSpeechOfFittingLength();
    void stoppedSynthesisGivesNoSound();
    void buttonReadsWithoutHoldingTheScreen_data();
    void buttonReadsWithoutHoldingTheScreen();
    void leavingTheScreenStopsTheReading();
};

void TestReadAloud::itemBecomesSpeechOfFittingLength_data()
{
    QTest::addColumn<int>("item");
    const Questionnaire& scale = Questionnaires::geriatricDepression();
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
    const QString text = Questionnaires::geriatricDepression().itemText(item);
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
    BusyEngine engine;
    QVERIFY(engine.holding());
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
    // The click returned while the engine was still busy: it did not wait for the reading.
    QVERIFY(Speech::isBusy());
    QCOMPARE(read->text(), stopCaption);
    engine.release();
    QTRY_COMPARE(read->text(), readCaption);
    if (notice.isEmpty()) {
        QVERIFY(driver.boxes().isEmpty());
        QVERIFY(read->isEnabled());
    } else {
        QTRY_VERIFY(driver.done());
        QCOMPARE(driver.lastText(), notice);
        QVERIFY(!read->isEnabled());
        QCOMPARE(read->toolTip(), notice);
    }
    started.button("CmdNext")->click();
    QCOMPARE(started.question(), Questionnaires::geriatricDepression().itemText(2));
    QCOMPARE(driver.boxes().size(), notice.isEmpty() ? 0 : 1);
}

// Closing the screen, or destroying it, while it reads: the reading stops before it reaches
// the sound device (which is missing here, and would be told), nothing waits or crashes.
void TestReadAloud::leavingTheScreenStopsTheReading()
{
    ScopedEnvironment environment;
    environment.set("SENVORA_AUDIO_DEVICE", "senvora-no-such-device");
    StartedScreen started;
    ModalDriver driver;
    driver.box();
    {
        BusyEngine engine;
        started.button("CmdReadAloud")->click();
        started.button("Command5")->click();
        QVERIFY(!started.screen->isVisible());
    }
    QTRY_COMPARE(started.button("CmdReadAloud")->text(), readCaption);
    QVERIFY(driver.boxes().isEmpty());

    started.screen->show();
    BusyEngine engine;
    started.button("CmdReadAloud")->click();
    engine.release(); // the reading goes on on its own thread
    started.screen.reset();
    QCoreApplication::processEvents();
    QVERIFY(driver.boxes().isEmpty());
}

QTEST_MAIN(TestReadAloud)
#include "tst_readaloud.moc"
