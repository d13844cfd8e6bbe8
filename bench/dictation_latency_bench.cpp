// How long a user waits for a dictation's text: from the release of the dictation key to the text
// in a real text field, on the private desktop (an X display, the accessibility bus and a
// PulseAudio daemon whose microphone is fed through a pipe), with the application object on the
// real platform, the development service on loopback, the X11 key tap and the test window's text
// area. Speech made by espeak-ng is fed into the microphone, the Menu key (Fn) is held or tapped
// through XTest, and the window reports each change of its text area with the monotonic clock.
// 20 dictations by a held key and 20 by taps, alternating, after one that warms up.
// Reported: release_to_text_p50_ms and _p90_ms, and per step p50 (and p90) in ms: release -> tail
// end (release_to_tail), tail end -> finalize at the service (tail_to_finalize), finalize ->
// final text accepted (finalize_to_final), final -> insertion composed (final_to_composed),
// composed -> paste sent (composed_to_paste), paste -> field changed (paste_to_field), and
// after_tail_p50_ms (tail end -> field changed). The tail end and the insertion are read from
// the diagnostic log's "audio.tail" and "insert.insert_prepared" lines (millisecond stamps), the
// final text from the session's published result.
// Runs where a display and the pipe-fed microphone are given (ZV_BENCH_DISPLAY=1 under
// tests/support/with-pulseaudio.sh and with-desktop.sh: `make bench`). ZV_BENCH_PER_MODE=n makes n
// dictations of each kind; ZV_BENCH_VERBOSE=1 prints each dictation's steps.

#include "BenchStats.h"

#include "app/Application.h"
#include "devservice/DevService.h"
#include "devservice/DictationRoutes.h"
#include "devservice/SignInRoutes.h"
#include "e2e/XInput.h"
#include "networking/AccountTypes.h"
#include "session/DictationSession.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "support/PipeMic.h"

#include <QByteArrayView>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <map>
#include <optional>
#include <vector>

// Written by the build (the target's generated paths source).
namespace zv::paths {
extern const char* const dictationWindow;
} // namespace zv::paths

namespace zv::detail_DictationLatencyBench {

using Steady = std::chrono::steady_clock;
using namespace std::chrono_literals;

// What is spoken into the microphone, and what the development service hears in it.
const QString kSpoken = QStringLiteral("Hallo aus dem Entwicklungsdienst");
const QString kHeard = kSpoken;
const int kPerMode = qEnvironmentVariableIntValue("ZV_BENCH_PER_MODE") > 0
                         ? qEnvironmentVariableIntValue("ZV_BENCH_PER_MODE")
                         : 20;

// Runs the event loop until `done` holds or `limit` passes, looking every millisecond.
bool runUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 30s) {
    if (done())
        return true;
    QEventLoop loop;
    QTimer look;
    bool reached = false;
    QObject::connect(&look, &QTimer::timeout, &loop, [&] {
        if (done()) {
            reached = true;
            loop.quit();
        }
    });
    QTimer::singleShot(limit, &loop, &QEventLoop::quit);
    look.start(1);
    loop.exec();
    return reached || done();
}

void runFor(std::chrono::milliseconds span) {
    QEventLoop loop;
    QTimer::singleShot(span, &loop, &QEventLoop::quit);
    loop.exec();
}

// Microseconds on the monotonic clock the window stamps its changes with.
double micros(Steady::time_point t) {
    return double(std::chrono::duration_cast<std::chrono::microseconds>(t.time_since_epoch()).count());
}

// Speech made by espeak-ng, at the microphone's rate; empty when it could not be made.
std::vector<float> speech(const QString& folder, const QString& words) {
    const QString wav = folder + QStringLiteral("/speech.wav");
    QProcess espeak;
    espeak.start(QStringLiteral("espeak-ng"),
                 {QStringLiteral("-v"), QStringLiteral("de"), QStringLiteral("-s"), QStringLiteral("150"),
                  QStringLiteral("-w"), wav, words});
    if (!espeak.waitForFinished(30000) || espeak.exitCode() != 0)
        return {};
    QFile file(wav);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    const QByteArray bytes = file.readAll();
    // A canonical RIFF file of 16-bit mono: rate at byte 24, samples after the "data" chunk head.
    const qsizetype data = bytes.indexOf("data");
    if (bytes.size() < 44 || data < 0)
        return {};
    const quint32 rate = qFromLittleEndian<quint32>(bytes.constData() + 24);
    const auto* pcm = reinterpret_cast<const qint16*>(bytes.constData() + data + 8);
    const qsizetype count = (bytes.size() - data - 8) / 2;
    std::vector<float> out(std::size_t(double(count) * test::kPipeMicRate / rate));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const double at = double(i) * rate / test::kPipeMicRate;
        const auto j = qsizetype(at);
        const double frac = at - double(j);
        const double a = pcm[std::min(j, count - 1)] / 32768.0;
        const double b = pcm[std::min(j + 1, count - 1)] / 32768.0;
        out[i] = float(a + (b - a) * frac);
    }
    // A short pause after the words, as a speaker makes before letting go of the key.
    out.insert(out.end(), std::size_t(0.2 * test::kPipeMicRate), 0.0f);
    return out;
}

// The test window, its fields' places and the changes it reports.
struct Window {
    QProcess process;
    QPoint text;
    struct Change {
        QString field;
        double micros = 0;
        QString value;
    };
    std::vector<Change> changes;
    QByteArray pending;
    int whereLines = 0;

    bool start() {
        process.setProgram(QString::fromUtf8(paths::dictationWindow));
        process.setArguments({QStringLiteral("--report-changes")});
        QObject::connect(&process, &QProcess::readyReadStandardOutput, &process, [this] { read(); });
        process.start();
        return runUntil([&] { return ready; }, 30s);
    }
    bool locate() {
        whereLines = 0;
        process.write("where\n");
        return runUntil([&] { return whereLines >= 2; }, 10s);
    }
    void read() {
        pending += process.readAllStandardOutput();
        for (qsizetype end = pending.indexOf('\n'); end >= 0; end = pending.indexOf('\n')) {
            const QList<QByteArray> parts = pending.left(end).trimmed().split(' ');
            pending.remove(0, end + 1);
            if (parts.value(0) == "ready")
                ready = true;
            else if (parts.size() >= 3 && parts[0] == "changed") {
                changes.push_back({QString::fromLatin1(parts[1]), parts[2].toDouble(),
                                   QString::fromUtf8(QByteArray::fromBase64(parts.value(3)))});
                if (qEnvironmentVariableIsSet("ZV_BENCH_VERBOSE"))
                    std::printf("window: %s holds %d characters\n", parts[1].constData(),
                                int(changes.back().value.size()));
            } else if (parts.size() == 2 && parts[0] == "focus")
                focus = QString::fromLatin1(parts[1]);
            else if (parts.size() == 3 && parts[0] == "text") {
                text = QPoint(parts[1].toInt(), parts[2].toInt());
                ++whereLines;
            } else if (parts.size() == 3 && parts[0] == "line")
                ++whereLines;
        }
    }
    bool ready = false;
    QString focus = QStringLiteral("line");
};

// A line of the diagnostic log: its stamp on the monotonic clock and its body.
struct DiagLine {
    double micros = 0;
    QString body;
};

// The lines of both diagnostic files, oldest first; the stamps (local wall time, whole
// milliseconds) are put on the monotonic clock with `wallMinusSteady`.
std::vector<DiagLine> diagLines(const QString& folder, double wallMinusSteadyMicros) {
    std::vector<DiagLine> lines;
    for (const char* name : {"diag.1.log", "diag.log"}) {
        QFile file(folder + QLatin1Char('/') + QLatin1String(name));
        if (!file.open(QIODevice::ReadOnly))
            continue;
        for (const QByteArray& raw : file.readAll().split('\n')) {
            if (raw.size() < 26 || raw[0] != '[')
                continue;
            const QDateTime stamp = QDateTime::fromString(QString::fromLatin1(raw.mid(1, 23)),
                                                          QStringLiteral("yyyy-MM-dd HH:mm:ss.zzz"));
            if (!stamp.isValid())
                continue;
            lines.push_back({double(stamp.toMSecsSinceEpoch()) * 1000 - wallMinusSteadyMicros,
                             QString::fromUtf8(raw.mid(26))});
        }
    }
    return lines;
}

// A field of a line's body ("key=value"), if it is there.
std::optional<double> field(const QString& body, const QString& key) {
    for (const QString& part : body.split(QLatin1Char(' ')))
        if (part.startsWith(key + QLatin1Char('=')))
            return part.mid(key.size() + 1).toDouble();
    return std::nullopt;
}

// The points of one dictation on the monotonic clock, in microseconds.
struct Dictation {
    bool held = false;
    double release = 0, stop = 0, tailEnd = 0, finalize = 0, finalText = 0, composed = 0, paste = 0,
           fieldChanged = 0;
};

void DictationLatency(benchmark::State& state) {
    if (QGuiApplication::platformName() == QLatin1String("offscreen"))
        return state.SkipWithError("needs a display: run it on the private desktop (make bench)");
    if (qgetenv("ZV_TEST_PULSE") != "1")
        return state.SkipWithError("needs the pipe-fed microphone (tests/support/with-pulseaudio.sh)");
    if (QStandardPaths::findExecutable(QStringLiteral("espeak-ng")).isEmpty())
        return state.SkipWithError("needs espeak-ng (scripts/install-deps.sh)");

    const QString root = qEnvironmentVariable("HOME");
    const std::vector<float> words = speech(root, kSpoken);
    if (words.empty())
        return state.SkipWithError("espeak-ng made no speech");
    test::PipeMic mic(qgetenv("ZV_TEST_PULSE_MIC_FIFO"));
    if (!mic.isOpen())
        return state.SkipWithError("the microphone's pipe cannot be opened");

    dev::DevService service;
    dev::installDictationRoutes(service, kHeard);
    if (!service.start())
        return state.SkipWithError("the development service did not start");

    Window window;
    if (!window.start() || !window.locate())
        return state.SkipWithError("the test window did not come up");
    test::XInput hands;
    if (!hands.isOpen())
        return state.SkipWithError("no X display for the keys");

    // The desktop's own facilities, as the program has them there; only the sign-in is kept in a
    // simulated keychain, so that the benchmark can sign the development user in.
    Application app(Application::Options{
        ServiceConfig{service.baseUrl()},
        PlatformResolver::all(PlatformChoice::Real).with("KEYCHAIN", PlatformChoice::Sim)});
    app.settings().completeOnboarding();
    AuthResponse account;
    account.token = QString::fromLatin1(dev::kDevSessionToken);
    account.user = UserProfile{1, 1, QStringLiteral("entwicklung@zelvan.test"), QStringLiteral("Entwicklung"),
                               QStringLiteral("member")};
    app.session().persistSession(account);
    runFor(2s);

    DictationSession& session = *app.dictationSession();
    double stoppedAt = 0, finalAt = 0;
    QObject::connect(&session, &DictationSession::phaseChanged, &session, [&] {
        if (session.phase() == DictationSession::Phase::finalizing && stoppedAt == 0)
            stoppedAt = micros(Steady::now());
    });
    QObject::connect(&session, &DictationSession::lastResultChanged, &session, [&] {
        if (finalAt == 0 && !session.lastResult().value_or(QString()).isEmpty())
            finalAt = micros(Steady::now());
    });
    const QString diagnostics = qEnvironmentVariable("ZV_HOME") + QStringLiteral("/Diagnostics");

    // The user clicks into the text area; the window manager makes the window active.
    auto focusText = [&] {
        return runUntil(
            [&] {
                if (hands.hasFocus("Diktierfenster") && window.focus == QLatin1String("text"))
                    return true;
                hands.activate("Diktierfenster");
                runFor(100ms);
                window.locate();
                hands.click(window.text.x(), window.text.y());
                runFor(200ms);
                return false;
            },
            20s);
    };

    // One dictation; nullopt when its text did not arrive.
    auto dictate = [&](bool held) -> std::optional<Dictation> {
        if (!focusText())
            return std::nullopt;
        const auto idle = [&] { return session.phase() == DictationSession::Phase::idle; };
        if (!runUntil(idle, 20s))
            return std::nullopt;
        // Each dictation goes into an empty text area, so that every one finds the same field.
        window.process.write("clear\n");
        runFor(100ms);
        stoppedAt = finalAt = 0;
        const std::size_t changesBefore = window.changes.size();
        const bool pressed = held ? hands.key("Menu", true) : hands.tap("Menu");
        if (!pressed)
            return std::nullopt;
        if (!runUntil([&] { return session.phase() == DictationSession::Phase::recording; }, 10s)) {
            if (held)
                hands.key("Menu", false);
            return std::nullopt;
        }
        mic.splice(words);
        runUntil([&] { return mic.drained(); }, 30s);
        Dictation d;
        d.held = held;
        if (held)
            hands.key("Menu", false);
        else
            hands.tap("Menu");
        d.release = micros(Steady::now());
        const auto arrived = [&] {
            for (std::size_t i = changesBefore; i < window.changes.size(); ++i)
                if (window.changes[i].field == QLatin1String("text") &&
                    window.changes[i].value.contains(QStringLiteral("Entwicklungsdienst")))
                    return true;
            return false;
        };
        if (!runUntil(arrived, 20s))
            return std::nullopt;
        for (std::size_t i = changesBefore; i < window.changes.size(); ++i)
            if (window.changes[i].field == QLatin1String("text") && window.changes[i].micros > d.release) {
                d.fieldChanged = window.changes[i].micros;
                break;
            }
        runUntil(idle, 20s);
        // Let the log's queue write its lines.
        runFor(300ms);
        d.stop = stoppedAt;
        d.finalText = finalAt;
        const double wallMinusSteady = double(std::chrono::duration_cast<std::chrono::microseconds>(
                                                  std::chrono::system_clock::now().time_since_epoch())
                                                  .count()) -
                                       micros(Steady::now());
        for (const DiagLine& line : diagLines(diagnostics, wallMinusSteady)) {
            if (line.micros < d.release - 2000)
                continue;
            if (d.tailEnd == 0 && line.body.startsWith(QLatin1String("audio.tail ")))
                d.tailEnd = line.micros;
            if (d.paste == 0 && line.body.startsWith(QLatin1String("insert.insert_prepared "))) {
                d.paste = line.micros;
                d.composed = line.micros - field(line.body, QStringLiteral("ms")).value_or(0) * 1000;
            }
        }
        for (const dev::StreamConnection& stream : service.streamConnections())
            if (stream.finalizedAt && micros(*stream.finalizedAt) > d.release) {
                d.finalize = micros(*stream.finalizedAt);
                break;
            }
        return d;
    };

    std::vector<Dictation> done;
    for (auto _ : state) {
        // The first dictation warms the caches up and is not counted.
        dictate(true);
        for (int i = 0; i < 2 * kPerMode; ++i) {
            std::optional<Dictation> d = dictate(i % 2 == 0);
            if (!d) {
                // A capture that stalls on a busy machine loses the dictation: once more.
                d = dictate(i % 2 == 0);
                if (!d) {
                    state.SkipWithError("a dictation's text did not arrive in the window");
                    break;
                }
            }
            done.push_back(*d);
        }
    }

    std::map<std::string, std::vector<double>> steps;
    auto add = [&](const char* name, double from, double to) {
        if (from > 0 && to > 0)
            steps[name].push_back((to - from) / 1000);
    };
    for (const Dictation& d : done) {
        add(d.held ? "hold_release_to_text" : "tap_release_to_text", d.release, d.fieldChanged);
        add("release_to_text", d.release, d.fieldChanged);
        add("release_to_stop", d.release, d.stop);
        add("release_to_tail", d.release, d.tailEnd);
        add("tail_to_finalize", d.tailEnd, d.finalize);
        add("finalize_to_final", d.finalize, d.finalText);
        add("final_to_composed", d.finalText, d.composed);
        add("composed_to_paste", d.composed, d.paste);
        add("paste_to_field", d.paste, d.fieldChanged);
        add("after_tail", d.tailEnd, d.fieldChanged);
    }
    for (const auto& [name, values] : steps) {
        state.counters[name + "_p50_ms"] = bench::percentile(values, 0.5);
        state.counters[name + "_p90_ms"] = bench::percentile(values, 0.9);
    }
    state.counters["dictations"] = double(done.size());
    if (qEnvironmentVariableIsSet("ZV_BENCH_VERBOSE"))
        for (const Dictation& d : done)
            std::printf(
                "%s release->text %.1f ms: tail %.1f, finalize %.1f, final %.1f, composed %.1f, paste "
                "%.1f, field %.1f (stop %.1f)\n",
                d.held ? "hold" : "tap ", (d.fieldChanged - d.release) / 1000, (d.tailEnd - d.release) / 1000,
                (d.finalize - d.tailEnd) / 1000, (d.finalText - d.finalize) / 1000,
                (d.composed - d.finalText) / 1000, (d.paste - d.composed) / 1000,
                (d.fieldChanged - d.paste) / 1000, (d.stop - d.release) / 1000);
    app.stop();
}
BENCHMARK(DictationLatency)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace zv::detail_DictationLatencyBench
