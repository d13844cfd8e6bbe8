// The dictation road through the built programs, taken as a user takes it on a desktop: the
// development service, the app signed in through its sign-in page and the browser hand-over and
// taken through its first run in its own window, a window with a line and
// a text area, speech into the microphone, the dictation key held and tapped, the status menu,
// and a dictation cut short by a killed app that the next start offers again and restores into
// a history entry. The steps build on each other and run in order on one desktop.

#include "RoadSupport.h"
#include "XInput.h"

#include "foundation/AppInfo.h"
#include "foundation/UserDefaults.h"
#include "history/HistoryDatabase.h"
#include "networking/DictionaryTypes.h"
#include "networking/KeychainStore.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/audiofile/AudioFile.h"
#include "platform/keychain/Keychain.h"
#include "support/PipeMic.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTextDocumentFragment>
#include <QtEndian>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <functional>

// Written by the build (the target's generated paths source).
namespace zv::paths {
extern const char* const appProgram;
extern const char* const devserviceProgram;
extern const char* const dictationWindow;
extern const char* const registerHandler;
} // namespace zv::paths

namespace zv::test {

using namespace std::chrono_literals;
using namespace Qt::StringLiterals;

namespace detail_DictationRoadTest {

using Clock = RoadClock;
constexpr auto kLimit = kRoadLimit;

const QString kDictatedWord = u"entwicklungsdienst"_s;
const std::string kWindowTitle = "Diktierfenster";
const std::string kAppWindow = "ZelvanVoice";
// What the development service's rescue route answers for any recording.
constexpr char kRestoredText[] = "Gerettete Abschrift aus der Aufnahme.";

// Rows of a query's first column as text; empty when the file cannot be read (yet). `bound` is
// the query's one parameter, if it has one.
QStringList queryColumn(const QString& path, const char* sql, const QByteArray& bound = {}) {
    QStringList rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 2000);
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK &&
            (bound.isNull() || sqlite3_bind_text(statement, 1, bound.constData(), int(bound.size()),
                                                 SQLITE_TRANSIENT) == SQLITE_OK))
            while (sqlite3_step(statement) == SQLITE_ROW)
                rows << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, 0)));
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return rows;
}

// What the road needs of the desktop; empty when everything is there.
QString missingPieces() {
    QStringList missing;
    if (!desktopAvailable())
        missing << u"the private desktop"_s;
    if (qgetenv("ZV_TEST_PULSE") != "1")
        missing << u"the PulseAudio microphone"_s;
    if (qgetenv("ZV_SECRET_SERVICE") != "1")
        missing << u"the keyring"_s;
    if (qgetenv("ZV_TEST_TRAY") != "1")
        missing << u"the tray host"_s;
    for (const char* tool : {"espeak-ng", "xdg-open", "xdg-mime", "xwininfo"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    return missing.join(u", "_s);
}

// Everything the steps share: one desktop session, one service, one app home.
struct Road {
    QString root;
    QString missing;
    QProcessEnvironment env;
    std::unique_ptr<PipeMic> mic;
    std::vector<float> words;
    std::unique_ptr<Child> service;
    QString serviceURL;
    std::unique_ptr<Child> window;
    QPoint line, text;
    std::unique_ptr<Child> app;
    std::shared_ptr<Accessibility> ax;
    std::unique_ptr<XInput> hands;
    std::vector<double> latencies; // seconds from the end of a dictation to its text in the field
    double restoredSeconds = -1;   // audio readable from the recording of the killed dictation
    bool signedIn = false;

    QString home() const { return root + u"/zvhome"_s; }
    QString historyFile() const { return home() + u"/"_s + QString::fromLatin1(HistoryDatabase::kFileName); }
    int historyRows() const {
        return int(queryColumn(historyFile(), "SELECT count(*) FROM dictation").value(0, u"0"_s).toInt());
    }
    QStringList historyTexts() const {
        return queryColumn(historyFile(), "SELECT final_text FROM dictation ORDER BY created_at");
    }
    // The final text of the dictation `id` in the history, if it is there.
    std::optional<QString> historyEntry(const QString& id) const {
        const QStringList texts = queryColumn(historyFile(), "SELECT final_text FROM dictation WHERE id = ?",
                                              id.toUpper().toUtf8());
        return texts.isEmpty() ? std::nullopt : std::optional(texts.front());
    }
    // The dictation-end records of the diagnostic log (the telemetry buffer hands its rows on to
    // the service).
    int dictationEnds() const { return diagEvents(" dictation.dictationEnd "); }
    // Lines of one event in the diagnostic log.
    int diagEvents(const char* event) const {
        QFile log(home() + u"/Diagnostics/diag.log"_s);
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        return int(log.readAll().count(event));
    }
};

Road* road = nullptr;

// With `restoreRecoveryList`, the app restores what its recovery list offers through the list's
// own restore, as the user's click on it would.
void startApp(bool restoreRecoveryList = false) {
    QProcessEnvironment env = road->env;
    if (restoreRecoveryList)
        env.insert(u"ZV_RESTORE_RECOVERY_LIST"_s, u"1"_s);
    road->app = std::make_unique<Child>(QString::fromUtf8(paths::appProgram), QStringList{}, env,
                                        QProcess::ForwardedChannels);
}

// The field's value over the accessibility bus: the element with the focus, when it is the
// named field of our window.
std::optional<QString> focusedValue(const QString& name) {
    const AXResult focused = road->ax->copyAttribute(road->ax->systemWide(), u"AXFocusedUIElement"_s);
    const AXElement* element = focused.value.get<AXElement>();
    if (!focused.ok() || !element)
        return std::nullopt;
    const AXResult title = road->ax->copyAttribute(*element, u"AXTitle"_s);
    const QString* titleText = title.value.get<QString>();
    if (!titleText || *titleText != name)
        return std::nullopt;
    const AXResult value = road->ax->copyAttribute(*element, u"AXValue"_s);
    const QString* text = value.value.get<QString>();
    return text ? std::optional(*text) : std::optional(QString());
}

bool locateFields();

// What has the focus, for failure messages.
std::string describeFocus() {
    const AXResult focused = road->ax->copyAttribute(road->ax->systemWide(), u"AXFocusedUIElement"_s);
    const AXElement* element = focused.value.get<AXElement>();
    if (!focused.ok() || !element)
        return "nothing (error " + std::to_string(focused.error) + ")";
    auto text = [&](const char* attribute) {
        const AXResult r = road->ax->copyAttribute(*element, QString::fromLatin1(attribute));
        const QString* t = r.value.get<QString>();
        return t ? t->toStdString() : "(error " + std::to_string(r.error) + ")";
    };
    return text("AXRole") + " \"" + text("AXTitle") + "\" = \"" + text("AXValue") + "\" in the window \"" +
           road->hands->activeTitle() + "\"";
}

// Whether the caret of the focused element stands at the end of its text, nothing selected.
bool caretAtEnd() {
    const AXResult focused = road->ax->copyAttribute(road->ax->systemWide(), u"AXFocusedUIElement"_s);
    const AXElement* element = focused.value.get<AXElement>();
    if (!focused.ok() || !element)
        return false;
    const AXResult value = road->ax->copyAttribute(*element, u"AXValue"_s);
    const AXResult range = road->ax->copyAttribute(*element, u"AXSelectedTextRange"_s);
    const QString* text = value.value.get<QString>();
    const AXRange* selected = range.value.get<AXRange>();
    return text && selected && selected->length == 0 && selected->location == text->size();
}

// Clicks into a field of the window until it has the focus, as the accessibility bus tells it and
// as the window manager and the server do: a window that the manager has just made active may
// not have the keyboard yet, and the keys would go elsewhere. Then it puts the caret at the end
// of the field's text, as a user who goes on with it does: the click lands in the field's middle,
// which may be inside a word of an earlier dictation, and a text inserted there splits that word.
bool focusField(const QString& name) {
    const bool focused = scheduler().pumpUntil(
        [&] {
            if (road->hands->hasFocus(kWindowTitle) && focusedValue(name))
                return true;
            road->hands->activate(kWindowTitle);
            locateFields();
            const QPoint at = name == u"Zeile"_s ? road->line : road->text;
            road->hands->click(at.x(), at.y());
            return false;
        },
        kLimit);
    if (!focused)
        return false;
    return scheduler().pumpUntil(
        [&] {
            if (caretAtEnd())
                return true;
            // Ctrl+End in the text area, End in the line.
            const bool area = name != u"Zeile"_s;
            if (area)
                road->hands->key("Control_L", true);
            road->hands->key("End", true);
            road->hands->key("End", false);
            if (area)
                road->hands->key("Control_L", false);
            return scheduler().pumpUntil(caretAtEnd, 2s);
        },
        kLimit);
}

std::optional<AXElement> findByTitle(const AXElement& root, const QString& title, int depth = 0) {
    if (depth > 40)
        return std::nullopt;
    const AXResult name = road->ax->copyAttribute(root, u"AXTitle"_s);
    if (const QString* text = name.value.get<QString>(); text && *text == title)
        return root;
    const AXResult children = road->ax->copyAttribute(root, u"AXChildren"_s);
    if (const auto* list = children.value.get<AXValue::Array>())
        for (const AXValue& child : *list)
            if (const AXElement* element = child.get<AXElement>())
                if (auto found = findByTitle(*element, title, depth + 1))
                    return found;
    return std::nullopt;
}

// Clicks an element of the app's windows, found by its title, at its centre.
bool clickAppItem(const QString& title, std::chrono::milliseconds limit = 20s) {
    std::optional<QPoint> centre;
    scheduler().pumpUntil(
        [&] {
            const auto item = findByTitle(road->ax->application(road->app->pid()), title);
            if (!item)
                return false;
            const AXResult position = road->ax->copyAttribute(*item, u"AXPosition"_s);
            const AXResult extent = road->ax->copyAttribute(*item, u"AXSize"_s);
            const AXPoint* origin = position.value.get<AXPoint>();
            const AXSize* size = extent.value.get<AXSize>();
            if (!origin || !size || size->width <= 0)
                return false;
            centre = QPoint(int(origin->x + size->width / 2), int(origin->y + size->height / 2));
            return true;
        },
        limit);
    if (!centre)
        return false;
    road->hands->click(centre->x(), centre->y());
    return true;
}

// The screen centre of our icon in the tray host's panel.
std::optional<QPoint> trayIcon() {
    auto run = [](const QStringList& arguments) {
        QProcess process;
        process.start(u"xwininfo"_s, arguments);
        scheduler().pumpUntil([&] { return process.state() == QProcess::NotRunning; }, 10s);
        return QString::fromUtf8(process.readAllStandardOutput());
    };
    QString id;
    bool inPanel = false;
    for (const QString& line : run({u"-root"_s, u"-tree"_s}).split(u'\n')) {
        if (line.contains(u"(\"panel\" \"trayer\")"_s))
            inPanel = true;
        else if (inPanel && line.contains(u"\"ZelvanVoice\""_s)) {
            id = line.trimmed().section(u' ', 0, 0);
            break;
        }
    }
    if (id.isEmpty())
        return std::nullopt;
    const QString info = run({u"-id"_s, id});
    auto number = [&](const QString& label) {
        const QRegularExpressionMatch m = QRegularExpression(label + u":\\s+(-?\\d+)"_s).match(info);
        return m.hasMatch() ? m.captured(1).toInt() : -1;
    };
    const int x = number(u"Absolute upper-left X"_s), y = number(u"Absolute upper-left Y"_s);
    const int w = number(u"Width"_s), h = number(u"Height"_s);
    if (x < 0 || y < 0 || w <= 0 || h <= 0)
        return std::nullopt;
    return QPoint(x + w / 2, y + h / 2);
}

// Opens the status menu with a click on our icon and types `keys` into it; true once the menu has
// closed again. A pop-up menu's items are not on the accessibility bus, so the menu is driven by
// the keyboard, and only once it holds the keyboard: the menu shows before its grab takes the
// keyboard, and keys typed in between would go to the focused field.
bool chooseInStatusMenu(std::initializer_list<const char*> keys) {
    const auto icon = trayIcon();
    if (!icon)
        return false;
    road->hands->watchFocusForGrab();
    road->hands->click(icon->x(), icon->y());
    if (!scheduler().pumpUntil(
            [] { return road->hands->popupShown("ZelvanVoice") && road->hands->keyboardGrabbed(); }, kLimit))
        return false;
    for (const char* key : keys) {
        road->hands->key(key, true);
        road->hands->key(key, false);
    }
    return scheduler().pumpUntil([] { return !road->hands->popupShown("ZelvanVoice"); }, kLimit);
}

int wordsIn(const QString& field) {
    return int(focusedValue(field).value_or(QString()).count(kDictatedWord, Qt::CaseInsensitive));
}

// One dictation into `field`: `act` makes it and returns when it was ended (the key release or
// the stop). Checks that its text arrived once, with one history row and one dictation-end
// record, and notes the seconds from its end to its text. A capture that stalls and restarts on an
// overloaded machine loses the audio (the app logs "audio.recover" and ends the dictation without
// text): such a dictation is made once more.
void dictate(const QString& field, const std::function<std::optional<Clock::time_point>()>& act) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        ASSERT_TRUE(focusField(field)) << describeFocus();
        const int before = wordsIn(field);
        const int rows = road->historyRows();
        const int ends = road->dictationEnds();
        const int recoveries = road->diagEvents(" audio.recover ");
        const std::optional<Clock::time_point> ended = act();
        ASSERT_TRUE(ended);
        auto stalled = [&] {
            return road->diagEvents(" audio.recover ") > recoveries && road->dictationEnds() > ends;
        };
        scheduler().pumpUntil([&] { return wordsIn(field) > before || stalled(); }, kLimit);
        const int after = wordsIn(field);
        if (after == before && stalled() && attempt == 0) {
            std::printf("[ note     ] the capture stalled and restarted; the dictation once more\n");
            continue;
        }
        // Where the keys went instead: a window that took the focus meanwhile shows here.
        ASSERT_GT(after, before) << "no dictation arrived in the field \"" << field.toStdString()
                                 << "\"; the focus is on " << describeFocus();
        road->latencies.push_back(std::chrono::duration<double>(Clock::now() - *ended).count());
        EXPECT_EQ(after, before + 1);
        EXPECT_TRUE(scheduler().pumpUntil(
            [&] { return road->historyRows() == rows + 1 && road->dictationEnds() == ends + 1; }, kLimit))
            << road->historyRows() - rows << " history rows, " << road->dictationEnds() - ends
            << " dictation ends";
        return;
    }
}

// Speaks for `seconds` into the microphone and waits until it has been heard.
void speak(double seconds) {
    road->mic->splice(repeated(road->words, seconds));
    scheduler().pumpUntil([] { return road->mic->drained(); }, kLimit);
}

double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const std::size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Asks the window where its fields are on the screen now.
bool locateFields() {
    QProcess& w = road->window->process();
    w.readAll();
    w.write("where\n");
    QString answer;
    const bool both = scheduler().pumpUntil(
        [&] {
            answer += output(w);
            return answer.count(u'\n') >= 2;
        },
        10s);
    for (const QString& line : answer.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u' ');
        if (parts.size() == 3)
            (parts[0] == u"line"_s ? road->line : road->text) = QPoint(parts[1].toInt(), parts[2].toInt());
    }
    return both;
}

// A stored value of the app's defaults, read from its file as the app last wrote it.
template <typename T>
std::optional<T> storedDefault(const QString& key,
                               std::optional<T> (UserDefaults::*read)(const QString&) const) {
    const QFileInfoList files =
        QDir(road->home() + u"/Preferences"_s).entryInfoList({u"*.defaults"_s}, QDir::Files);
    for (const QFileInfo& file : files) {
        const UserDefaults defaults(file.filePath());
        if (auto value = (defaults.*read)(key))
            return value;
    }
    return std::nullopt;
}

QString storedStep() {
    return storedDefault<QString>(u"onboardingStep"_s, &UserDefaults::stringValue).value_or(QString());
}

bool onboarded() {
    return storedDefault<bool>(u"hasCompletedOnboarding"_s, &UserDefaults::boolValue).value_or(false);
}

// The stand-in for the user's browser: a desktop entry for http and https links that notes each
// address it is given in a file instead of showing it.
QString browserLog() {
    return road->root + u"/browser.log"_s;
}

bool registerBrowserStandIn() {
    const QString script = road->root + u"/browser.sh"_s;
    QFile out(script);
    if (!out.open(QIODevice::WriteOnly))
        return false;
    out.write("#!/bin/sh\nprintf '%s\\n' \"$1\" >>\"" + browserLog().toUtf8() + "\"\n");
    out.close();
    out.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    const QString apps = road->root + u"/data/applications"_s;
    QDir().mkpath(apps);
    QFile entry(apps + u"/zv-test-browser.desktop"_s);
    if (!entry.open(QIODevice::WriteOnly))
        return false;
    entry.write("[Desktop Entry]\nType=Application\nName=Browser\nExec=" + script.toUtf8() +
                " %u\nNoDisplay=true\nMimeType=x-scheme-handler/http;x-scheme-handler/https;\n");
    entry.close();
    for (const QString& scheme : {u"x-scheme-handler/http"_s, u"x-scheme-handler/https"_s}) {
        Child mime(u"xdg-mime"_s, {u"default"_s, u"zv-test-browser.desktop"_s, scheme}, road->env);
        if (!mime.finished() || mime.process().exitCode() != 0)
            return false;
    }
    return true;
}

// The last address the browser was given; invalid while none.
QUrl browserOpened() {
    QFile log(browserLog());
    if (!log.open(QIODevice::ReadOnly))
        return {};
    const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n', Qt::SkipEmptyParts);
    return lines.isEmpty() ? QUrl() : QUrl(lines.last().trimmed());
}

// Whether the app's windows show an element of this title.
bool appShows(const QString& title) {
    return findByTitle(road->ax->application(road->app->pid()), title).has_value();
}

// Clicks the app's element `title` until `reached` holds: a click may land while a page is still
// moving in.
bool pressUntil(const QString& title, const std::function<bool()>& reached) {
    for (const auto until = Clock::now() + kLimit; Clock::now() < until;) {
        if (reached())
            return true;
        road->hands->activate(kAppWindow);
        clickAppItem(title, 10s);
        if (scheduler().pumpUntil(reached, 5s))
            return true;
    }
    return reached();
}

bool stepIs(const char* step) {
    return storedStep() == QLatin1String(step);
}

// The value of the focused text element, whoever shows it.
QString focusedText() {
    const AXResult focused = road->ax->copyAttribute(road->ax->systemWide(), u"AXFocusedUIElement"_s);
    const AXElement* element = focused.value.get<AXElement>();
    if (!focused.ok() || !element)
        return {};
    const AXResult value = road->ax->copyAttribute(*element, u"AXValue"_s);
    const QString* text = value.value.get<QString>();
    return text ? *text : QString();
}

// The first run as a user takes it, from its first page to the main window.
void onboard() {
    // The microphone and accessibility are there on this desktop: the permissions page lets on.
    ASSERT_TRUE(pressUntil(u"Weiter"_s, [] { return stepIs("micTest"); })) << storedStep().toStdString();
    ASSERT_TRUE(pressUntil(u"Mein Mikrofon funktioniert"_s, [] { return stepIs("language2"); }))
        << storedStep().toStdString();
    ASSERT_TRUE(pressUntil(u"Weiter"_s, [] { return stepIs("powerKey"); })) << storedStep().toStdString();

    // The key page names the key this keyboard has for it, the Menu key, and lets on once exactly
    // that key was pressed in its window; before, its button only shows a hint.
    ASSERT_TRUE(scheduler().pumpUntil(
        [] {
            return findByTitle(road->ax->application(road->app->pid()),
                               u"Drücke die Menütaste unten rechts."_s)
                .has_value();
        },
        kLimit))
        << "the key page does not name the Menu key";
    ASSERT_TRUE(scheduler().pumpUntil(
        [] {
            road->hands->activate(kAppWindow);
            if (road->hands->hasFocus(kAppWindow))
                road->hands->tap("Menu");
            clickAppItem(u"Zum ersten Diktat"_s, 10s);
            return scheduler().pumpUntil([] { return stepIs("demoDictation"); }, 3s);
        },
        kLimit))
        << "the key page did not take the Menu key: " << storedStep().toStdString();

    // The first dictation, held on the key, lands in the practice field and lets on. The key tap
    // starts as this page comes up: a press before it holds the key back reaches the window and
    // starts nothing, so the key is pressed anew until the dictation starts, as a person would.
    ASSERT_TRUE(scheduler().pumpUntil([] { return road->hands->hasFocus(kAppWindow); }, kLimit));
    bool arrived = false;
    for (int attempt = 0; attempt < 2 && !arrived; ++attempt) {
        const int tones = road->diagEvents(" audio.start_tone ");
        bool started = false;
        for (const auto until = Clock::now() + kLimit; !started && Clock::now() < until;) {
            ASSERT_TRUE(road->hands->key("Menu", true));
            started =
                scheduler().pumpUntil([&] { return road->diagEvents(" audio.start_tone ") > tones; }, 15s);
            if (!started)
                road->hands->key("Menu", false);
        }
        ASSERT_TRUE(started) << "the dictation key started no dictation on the practice page";
        speak(2.0);
        road->hands->key("Menu", false);
        arrived = scheduler().pumpUntil(
            [] { return focusedText().contains(kDictatedWord, Qt::CaseInsensitive); }, kLimit);
    }
    ASSERT_TRUE(arrived) << "no dictation arrived in the practice field: \"" << focusedText().toStdString()
                         << '"';
    ASSERT_TRUE(pressUntil(u"Zum Assistenten"_s, [] { return stepIs("demoAssistant"); }))
        << storedStep().toStdString();

    // The assistant's lesson is left for later: that ends the first run in the main window.
    ASSERT_TRUE(pressUntil(u"Später ausprobieren"_s, onboarded)) << storedStep().toStdString();
    EXPECT_TRUE(scheduler().pumpUntil([] { return appShows(u"Einstellungen"_s); }, kLimit))
        << "the first run did not end in the main window";
}

} // namespace detail_DictationRoadTest

class DictationRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        using namespace detail_DictationRoadTest;
        road = new Road;
        road->missing = missingPieces();
        if (!road->missing.isEmpty())
            return;
        QByteArray pattern("/tmp/zve2e-XXXXXX");
        road->root = QString::fromLocal8Bit(::mkdtemp(pattern.data()));
        for (const char* folder : {"home", "data", "config", "cache", "state", "runtime", "zvhome"})
            QDir().mkpath(road->root + u'/' + QLatin1String(folder));
        QFile::setPermissions(road->root + u"/runtime"_s,
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const auto& [name, folder] :
             std::initializer_list<std::pair<const char*, const char*>>{{"HOME", "home"},
                                                                        {"XDG_DATA_HOME", "data"},
                                                                        {"XDG_CONFIG_HOME", "config"},
                                                                        {"XDG_CACHE_HOME", "cache"},
                                                                        {"XDG_STATE_HOME", "state"},
                                                                        {"XDG_RUNTIME_DIR", "runtime"},
                                                                        {"ZV_HOME", "zvhome"}})
            env.insert(QString::fromLatin1(name), road->root + u'/' + QLatin1String(folder));
        env.insert(u"QT_QPA_PLATFORM"_s, u"xcb"_s);
        env.remove(u"ZV_PLATFORM"_s);
        // The road clicks the German interface; the program would follow the desktop's language.
        env.insert(u"LANGUAGE"_s, u"de"_s);
        road->env = env;

        road->mic = std::make_unique<PipeMic>(qgetenv("ZV_TEST_PULSE_MIC_FIFO"));
        road->ax = makeAccessibility(PlatformChoice::Real);
        road->hands = std::make_unique<XInput>();
        road->words = speech(road->root, u"Hallo aus dem Entwicklungsdienst"_s);

        road->service = std::make_unique<Child>(
            QString::fromUtf8(paths::devserviceProgram),
            QStringList{u"--port"_s, u"0"_s, u"--port-file"_s, road->root + u"/port"_s}, env);
        QFile portFile(road->root + u"/port"_s);
        scheduler().pumpUntil([&] { return portFile.exists() && portFile.size() > 0; }, kLimit);
        if (portFile.open(QIODevice::ReadOnly))
            road->serviceURL = u"http://127.0.0.1:"_s + QString::fromLatin1(portFile.readAll().trimmed());
        road->env.insert(u"ZV_SERVICE_URL"_s, road->serviceURL);

        road->window = std::make_unique<Child>(QString::fromUtf8(paths::dictationWindow), QStringList{}, env);
        scheduler().pumpUntil([] { return road->window->process().canReadLine(); }, kLimit);
        road->window->process().readAll();
    }

    static void TearDownTestSuite() {
        using namespace detail_DictationRoadTest;
        if (!road->latencies.empty()) {
            QStringList each;
            for (double s : road->latencies)
                each << QString::number(s * 1000, 'f', 0);
            std::printf("[ measured ] release to text in the field: %s ms, median %.0f ms\n",
                        qPrintable(each.join(u", "_s)), median(road->latencies) * 1000);
        }
        if (road->restoredSeconds >= 0)
            std::printf("[ measured ] audio kept from a dictation killed after 2.5 s: %.2f s\n",
                        road->restoredSeconds);
        road->app.reset();
        // A failed road shows the app's own account of it.
        if (::testing::UnitTest::GetInstance()->failed_test_count() > 0) {
            const QDir diagnostics(road->home() + u"/Diagnostics"_s);
            for (const QString& name : diagnostics.entryList({u"*.log"_s}, QDir::Files)) {
                QFile log(diagnostics.filePath(name));
                if (!log.open(QIODevice::ReadOnly))
                    continue;
                const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n');
                std::printf("---- %s (last lines)\n%s\n", qPrintable(name),
                            qPrintable(lines.mid(std::max<qsizetype>(0, lines.size() - 80)).join(u'\n')));
            }
        }
        road->window.reset();
        road->service.reset();
        road->mic.reset();
        if (!road->root.isEmpty())
            QDir(road->root).removeRecursively();
        delete road;
        road = nullptr;
    }

    void SetUp() override {
        using namespace detail_DictationRoadTest;
        if (!road->missing.isEmpty()) {
            if (qgetenv("CI") == "true")
                GTEST_FAIL() << "missing although CI=true: " << road->missing.toStdString();
            GTEST_SKIP() << "needs " << road->missing.toStdString()
                         << " (tests/e2e/with-e2e-desktop.sh, scripts/install-deps.sh)";
        }
        ASSERT_FALSE(road->serviceURL.isEmpty()) << "the development service did not start";
        ASSERT_FALSE(road->words.empty()) << "espeak-ng made no speech";
    }
};

// The first start shows the sign-in page; its button opens the service's sign-in page in the
// browser, whose link back to the app signs in. The first run follows in the same window, each of
// its pages clicked through as a user does, with the Menu key as the dictation key and a first
// dictation spoken into the practice field; the main window ends it.
TEST_F(DictationRoad, SignsInAndOnboardsThroughTheWindows) {
    using namespace detail_DictationRoadTest;
    QNetworkAccessManager network;

    // The account has a word of its own already, added on another device.
    QNetworkRequest put(QUrl(road->serviceURL + u"/api/v1/router.php?r=dictionary"_s));
    put.setRawHeader("Authorization", "Bearer dev-session-token");
    put.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    std::unique_ptr<QNetworkReply> saved(network.put(
        put,
        QByteArray(
            R"({"dictionary":[{"word":"Zelvanwort","source":"manual","dateAdded":"2026-01-02T03:04:05Z"}],)"
            R"("word_replacements":[]})")));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return saved->isFinished(); }, kLimit));
    ASSERT_EQ(saved->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200)
        << saved->readAll().toStdString();

    // And a text module, saved on another device too.
    QNetworkRequest module(QUrl(road->serviceURL + u"/api/v1/router.php?r=text_modules"_s));
    module.setRawHeader("Authorization", "Bearer dev-session-token");
    module.setHeader(QNetworkRequest::ContentTypeHeader, u"application/json"_s);
    std::unique_ptr<QNetworkReply> stored(network.put(
        module,
        QByteArray(R"({"id":"6f1c2a9e-0000-4000-8000-00000000e2e1","title":"Zelvangruß","aliases":[],)"
                   R"("expected_revision":0,"body_source":"Mit freundlichen Grüßen","is_enabled":true,)"
                   R"("schema_version":1})")));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return stored->isFinished(); }, kLimit));
    ASSERT_EQ(stored->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 200)
        << stored->readAll().toStdString();

    // The desktop knows the built program as the handler of the link's scheme, as `make run` sets it.
    Child registration(u"bash"_s,
                       {QString::fromUtf8(paths::registerHandler), QString::fromUtf8(paths::appProgram)},
                       road->env);
    ASSERT_TRUE(registration.finished());
    ASSERT_EQ(registration.process().exitCode(), 0);

    ASSERT_TRUE(registerBrowserStandIn());

    startApp();
    ASSERT_TRUE(
        scheduler().pumpUntil([] { return trayIcon().has_value() || !road->app->running(); }, kLimit));
    ASSERT_TRUE(road->app->running());

    // The sign-in page's button opens the service's sign-in page in the browser.
    ASSERT_TRUE(scheduler().pumpUntil([] { return road->hands->windowShown(kAppWindow); }, kLimit))
        << "the start showed no window";
    // On a busy desktop a click can go astray (the window still being placed): as a user would, the
    // button is clicked again when nothing happened for a while. Each click begins a sign-in of its
    // own, and only the last one's page signs in.
    QUrl page;
    const auto opened = [&] {
        page = browserOpened();
        return page.isValid();
    };
    for (int attempt = 0; attempt < 3 && !opened(); ++attempt) {
        road->hands->activate(kAppWindow);
        ASSERT_TRUE(clickAppItem(u"Im Browser anmelden"_s)) << "the sign-in page shows no sign-in button";
        scheduler().pumpUntil(opened, 20s);
    }
    ASSERT_TRUE(opened()) << "the browser was not asked to open the sign-in page";
    EXPECT_TRUE(page.path().endsWith(u"/login.php"_s)) << page.toString().toStdString();

    // The browser's part: the page names the link back to the app.
    std::unique_ptr<QNetworkReply> reply(network.get(QNetworkRequest(page)));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return reply->isFinished(); }, kLimit));
    const QString html = QString::fromUtf8(reply->readAll());
    const QRegularExpressionMatch href =
        QRegularExpression(u"id=\"continue\" href=\"([^\"]+)\""_s).match(html);
    ASSERT_TRUE(href.hasMatch()) << html.toStdString();
    const QString link = href.captured(1).replace(u"&amp;"_s, u"&"_s);
    ASSERT_TRUE(link.startsWith(u"zelvantone://auth?"_s)) << link.toStdString();

    // The browser hands the link to the desktop; a second start of the app passes it on.
    Child open(u"xdg-open"_s, {link}, road->env, QProcess::ForwardedChannels);
    ASSERT_TRUE(open.finished());
    EXPECT_EQ(open.process().exitCode(), 0);

    // The running app redeemed the code and keeps the session in the keyring.
    const std::unique_ptr<FallbackKeychain> keychain = makeKeychain(PlatformChoice::Real);
    const KeychainStore keys(*keychain, AppInfo::current().bundleIdentifier);
    auto found = std::make_shared<std::optional<KeychainStore::Credential>>();
    auto reading = std::make_shared<bool>(false);
    ASSERT_TRUE(scheduler().pumpUntil(
        [&] {
            if (!*reading && !found->has_value()) {
                *reading = true;
                keys.loadCredential([found, reading](std::optional<KeychainStore::Credential> c) {
                    *found = std::move(c);
                    *reading = false;
                });
            }
            return found->has_value();
        },
        kLimit));
    scheduler().pumpUntil([&] { return !*reading; });
    EXPECT_EQ((*found)->token, u"dev-session-token"_s);
    EXPECT_TRUE(road->app->running());

    onboard();
    if (HasFatalFailure())
        return;
    road->signedIn = true;

    // Signed in, the app fetched the account's dictionary and keeps it in its defaults.
    EXPECT_TRUE(scheduler().pumpUntil(
        [] {
            const QFileInfoList files =
                QDir(road->home() + u"/Preferences"_s).entryInfoList({u"*.defaults"_s}, QDir::Files);
            for (const QFileInfo& file : files) {
                const UserDefaults defaults(file.filePath());
                const auto words =
                    decodeDictionaryWords(defaults.dataValue(u"dictionary.words"_s).value_or(""));
                if (words && std::any_of(words->cbegin(), words->cend(),
                                         [](const DictionaryWord& w) { return w.word == u"Zelvanwort"_s; }))
                    return true;
            }
            return false;
        },
        kLimit))
        << "the account's word did not reach the app";

    // And its text modules, in the account's own library file.
    EXPECT_TRUE(scheduler().pumpUntil(
        [] {
            const QFileInfoList files =
                QDir(road->home()).entryInfoList({u"text-modules-*.json"_s}, QDir::Files);
            for (const QFileInfo& file : files) {
                QFile library(file.filePath());
                if (library.open(QIODevice::ReadOnly) &&
                    QString::fromUtf8(library.readAll()).contains(u"Zelvangruß"_s))
                    return true;
            }
            return false;
        },
        kLimit))
        << "the account's text module did not reach the app";
}

// Once closed, the main window comes back through the status menu's "ZelvanVoice öffnen" and
// through a second start of the program; the app keeps running without it.
TEST_F(DictationRoad, ClosedMainWindowComesBack) {
    using namespace detail_DictationRoadTest;
    ASSERT_TRUE(road->signedIn);
    const std::string window = "ZelvanVoice";
    auto closeIt = [&] {
        road->hands->close(window);
        return scheduler().pumpUntil([&] { return !road->hands->windowShown(window); }, kLimit);
    };
    ASSERT_TRUE(scheduler().pumpUntil([&] { return road->hands->windowShown(window); }, kLimit))
        << "the start showed no main window";

    ASSERT_TRUE(closeIt()) << "the main window did not close";
    ASSERT_TRUE(road->app->running());
    // The entry is the third from the end: Up from no marked entry marks the last one, "beenden".
    // This runs before any dictation: the entries below it are enabled only while the app is idle.
    ASSERT_TRUE(focusField(u"Zeile"_s)) << describeFocus();
    ASSERT_TRUE(chooseInStatusMenu({"Up", "Up", "Up", "Return"})) << "the status menu did not open and close";
    EXPECT_TRUE(scheduler().pumpUntil([&] { return road->hands->windowShown(window); }, kLimit))
        << "\"ZelvanVoice öffnen\" did not bring the main window back";

    ASSERT_TRUE(closeIt()) << "the main window did not close";
    Child second(QString::fromUtf8(paths::appProgram), {}, road->env, QProcess::ForwardedChannels);
    ASSERT_TRUE(second.finished()) << "the second start did not give way to the running app";
    EXPECT_EQ(second.process().exitCode(), 0);
    EXPECT_TRUE(scheduler().pumpUntil([&] { return road->hands->windowShown(window); }, kLimit))
        << "the second start did not bring the main window back";
    EXPECT_TRUE(closeIt());
    EXPECT_TRUE(road->app->running());
}

// The Menu key stands for Fn: held, it dictates while it is down; it never reaches the window
// (a line field would open its context menu, which would then take the paste).
TEST_F(DictationRoad, HeldKeyDictatesIntoTheLine) {
    using namespace detail_DictationRoadTest;
    ASSERT_TRUE(road->signedIn);
    dictate(u"Zeile"_s, []() -> std::optional<Clock::time_point> {
        if (!road->hands->key("Menu", true))
            return std::nullopt;
        speak(2.0);
        road->hands->key("Menu", false);
        return Clock::now();
    });
}

// Tapped, the key starts a dictation that the next tap ends.
TEST_F(DictationRoad, TappedKeyDictatesIntoTheTextArea) {
    using namespace detail_DictationRoadTest;
    ASSERT_TRUE(road->signedIn);
    dictate(u"Text"_s, []() -> std::optional<Clock::time_point> {
        if (!road->hands->tap("Menu"))
            return std::nullopt;
        speak(2.0);
        road->hands->tap("Menu");
        return Clock::now();
    });
}

// Right after a dictation into another window, a content module is set up to its end in the
// main window: its welcome leads to the steps, and the practice dictation of the punctuation
// step lands in the card's own field, which lets the card go on to its last step.
TEST_F(DictationRoad, AModuleIsSetUpToItsEndAfterADictationIntoAnotherWindow) {
    using namespace detail_DictationRoadTest;
    ASSERT_TRUE(road->signedIn);
    // The main window, closed before, comes back with a second start of the program; the medical
    // module's welcome waits for it since the first run ended.
    if (!road->hands->windowShown(kAppWindow)) {
        Child second(QString::fromUtf8(paths::appProgram), {}, road->env, QProcess::ForwardedChannels);
        ASSERT_TRUE(second.finished()) << "the second start did not give way to the running app";
    }
    ASSERT_TRUE(scheduler().pumpUntil([] { return road->hands->windowShown(kAppWindow); }, kLimit));
    ASSERT_TRUE(pressUntil(u"Jetzt einrichten"_s, [] { return appShows(u"Schritt 1 von 5"_s); }))
        << "the module's welcome did not lead to its first step";
    // "Weiter" lets on once a place is chosen: the row of the recognised program, then "Weiter", as
    // a user clicks them again when the page was still moving in.
    ASSERT_TRUE(scheduler().pumpUntil(
        [] {
            if (appShows(u"Schritt 2 von 5"_s))
                return true;
            road->hands->activate(kAppWindow);
            clickAppItem(u"In Latido"_s, 10s);
            scheduler().pumpUntil([] { return false; }, 500ms);
            clickAppItem(u"Weiter"_s, 10s);
            return scheduler().pumpUntil([] { return appShows(u"Schritt 2 von 5"_s); }, 3s);
        },
        kLimit))
        << "the place step did not let on";

    // The dictation key dictates into the practice field; "Weiter" lets on only once the practice
    // text has arrived there.
    bool practised = false;
    for (int attempt = 0; attempt < 2 && !practised; ++attempt) {
        road->hands->activate(kAppWindow);
        ASSERT_TRUE(scheduler().pumpUntil([] { return road->hands->hasFocus(kAppWindow); }, kLimit));
        const int rows = road->historyRows();
        ASSERT_TRUE(road->hands->key("Menu", true));
        speak(2.0);
        road->hands->key("Menu", false);
        // The dictation is done (it is kept in the history) before "Weiter" takes the focus.
        scheduler().pumpUntil([&] { return road->historyRows() > rows; }, kLimit);
        practised = scheduler().pumpUntil(
            [] {
                clickAppItem(u"Weiter"_s, 5s);
                return scheduler().pumpUntil([] { return appShows(u"Schritt 3 von 5"_s); }, 3s);
            },
            kLimit);
    }
    ASSERT_TRUE(practised) << "the practice step did not let on after its dictation";
    ASSERT_TRUE(pressUntil(u"Weiter"_s, [] { return appShows(u"Schritt 4 von 5"_s); }));
    ASSERT_TRUE(pressUntil(u"Weiter"_s, [] { return appShows(u"Schritt 5 von 5"_s); }));
    ASSERT_TRUE(pressUntil(u"Starten"_s, [] { return !appShows(u"Schritt 5 von 5"_s); }))
        << "the last step did not end the setup";
    // The card is noted as seen once it has gone, and the defaults are written after that.
    EXPECT_TRUE(scheduler().pumpUntil(
        [] { return storedDefault<bool>(u"welcomeShown.medical"_s, &UserDefaults::boolValue) == true; },
        kLimit))
        << "the finished setup was not noted as seen";
}

// The user goes on typing while the dictation lands: every key reaches the line as typed and in
// order, none takes the paste's Control, and the dictation stands whole among them. The whole new
// text of the line is compared.
TEST_F(DictationRoad, KeysTypedWhileTheDictationLandsReachTheLineAsTyped) {
    using namespace detail_DictationRoadTest;
    ASSERT_TRUE(road->signedIn);
    const QString typed = u"1234567890"_s.repeated(12);
    std::vector<std::string> keys;
    for (const QChar c : typed)
        keys.push_back(QString(c).toStdString());
    QString before;
    const auto digits = [](const QString& text) {
        QString out;
        for (const QChar c : text)
            if (c.isDigit())
                out += c;
        return out;
    };
    dictate(u"Zeile"_s, [&]() -> std::optional<Clock::time_point> {
        before = focusedValue(u"Zeile"_s).value_or(QString());
        if (!road->hands->key("Menu", true))
            return std::nullopt;
        speak(2.0);
        road->hands->key("Menu", false);
        // A key every ten milliseconds from the release on, past the moment the text lands.
        road->hands->typeSpaced(keys, 10);
        return Clock::now();
    });
    ASSERT_TRUE(scheduler().pumpUntil(
        [&] { return digits(focusedValue(u"Zeile"_s).value_or(QString())).size() >= typed.size(); }, kLimit))
        << focusedValue(u"Zeile"_s).value_or(QString()).toStdString() << "; the focus is on "
        << describeFocus();
    const QString value = focusedValue(u"Zeile"_s).value_or(QString());
    ASSERT_TRUE(value.startsWith(before)) << value.toStdString();
    const QString added = value.mid(before.size());
    QString dictation = added;
    dictation.removeIf([](QChar c) { return c.isDigit(); });
    std::printf("[ note     ] typed and dictated into the line: %s\n", qPrintable(added));
    EXPECT_EQ(digits(added), typed) << added.toStdString();
    EXPECT_EQ(dictation.count(kDictatedWord, Qt::CaseInsensitive), 1) << added.toStdString();
    EXPECT_TRUE(added.contains(dictation)) << "the dictation does not stand whole: " << added.toStdString();
}

// The status menu opens on a click of the icon; its first entry starts a dictation and, while one
// runs, stops it. Down marks the first entry, Return chooses it. The field keeps the focus.
TEST_F(DictationRoad, StatusMenuStartsAndStops) {
    using namespace detail_DictationRoadTest;
    ASSERT_TRUE(road->signedIn);
    dictate(u"Zeile"_s, []() -> std::optional<Clock::time_point> {
        if (!chooseInStatusMenu({"Down", "Return"})) {
            ADD_FAILURE() << "the status menu did not open and close";
            return std::nullopt;
        }
        speak(2.0);
        if (!chooseInStatusMenu({"Down", "Return"})) {
            ADD_FAILURE() << "the status menu did not open and close";
            return std::nullopt;
        }
        return Clock::now();
    });
}

// Killed 2.5 s into a dictation, the app leaves its recording readable up to its last fragment;
// its next start offers it in the start page's list, found on the accessibility bus, and its
// "Text erkennen" turns it into text and a history entry.
TEST_F(DictationRoad, KilledDictationIsRestoredIntoTheHistory) {
    using namespace detail_DictationRoadTest;
    ASSERT_TRUE(road->signedIn);
    const int rows = road->historyRows();
    const QDir recordings(road->home() + u"/recordings"_s);

    // A capture that stalls and restarts on an overloaded machine holds less than was spoken: such
    // a try says nothing about the recording and is made again, with the app started anew.
    QString capture;
    for (int attempt = 0; attempt < 3 && capture.isEmpty(); ++attempt) {
        if (attempt > 0) {
            startApp();
            ASSERT_TRUE(scheduler().pumpUntil([] { return trayIcon().has_value(); }, kLimit));
        }
        ASSERT_TRUE(focusField(u"Zeile"_s)) << describeFocus();
        const QStringList before = recordings.entryList({u"*-rec-*.m4a"_s}, QDir::Files);
        const int recoveries = road->diagEvents(" audio.recover ");

        // The 2.5 s count from the first captured frame: how long the start takes is not what
        // this measures (a slow machine takes longer, and the recording holds whole fragments of
        // a second).
        // A restarted app takes its key once it has read its session back: until the capture
        // starts, the key is pressed anew now and then.
        const int frames = road->diagEvents(" audio.first_frame ");
        bool capturing = false;
        for (const auto until = Clock::now() + kLimit; !capturing && Clock::now() < until;) {
            ASSERT_TRUE(road->hands->key("Menu", true));
            road->mic->splice(repeated(road->words, 6.0));
            capturing =
                scheduler().pumpUntil([&] { return road->diagEvents(" audio.first_frame ") > frames; }, 15s);
            if (!capturing)
                road->hands->key("Menu", false);
        }
        ASSERT_TRUE(capturing) << "the dictation did not start capturing";
        const std::uint64_t capturingAt = road->mic->written();
        ASSERT_TRUE(scheduler().pumpUntil(
            [&] { return double(road->mic->written() - capturingAt) >= 2.5 * kPipeMicRate; }, kLimit));
        road->app->kill();
        road->hands->key("Menu", false);
        scheduler().pumpUntil([] { return road->mic->drained(); }, kLimit);

        QStringList left = recordings.entryList({u"*-rec-*.m4a"_s}, QDir::Files);
        for (const QString& name : before)
            left.removeAll(name);
        ASSERT_GE(left.size(), 1) << "the killed dictation left no recording";
        // The last one is the killed dictation's (a key pressed anew may have ended an earlier one).
        std::sort(left.begin(), left.end(), [&](const QString& a, const QString& b) {
            return QFileInfo(recordings.filePath(a)).lastModified() <
                   QFileInfo(recordings.filePath(b)).lastModified();
        });
        if (road->diagEvents(" audio.recover ") > recoveries)
            std::printf("[ note     ] the capture stalled and restarted before the kill; once more\n");
        else
            capture = recordings.filePath(left.back());
    }
    ASSERT_FALSE(capture.isEmpty()) << "the capture stalled in every try";
    const std::shared_ptr<AudioFiles> files = makeAudioFiles(PlatformChoice::Real);
    const auto probe = probeAudioFile(*files, capture);
    ASSERT_TRUE(probe) << "the recording cannot be read";
    road->restoredSeconds = probe->sampleRate > 0 ? double(probe->frames) / probe->sampleRate : 0;
    // At least one whole fragment of about a second. How many more depends on how far the
    // recording's encoder had come when the process died: on an idle machine the fragments of the
    // 2.5 s spoken are all there (printed as a measurement at the end); on a starved one the
    // encoder may lag behind the microphone by a second or more.
    EXPECT_GE(road->restoredSeconds, 0.9) << "of the 2.5 s spoken before the kill";

    // The next start finds the recording of a dictation that never reached the history and offers
    // it; restored, it becomes the history entry of that dictation, with the service's text.
    const QString id = QFileInfo(capture).completeBaseName().right(36);
    ASSERT_EQ(road->historyEntry(id), std::nullopt) << "the killed dictation reached the history";
    // The offer is found as assistive technology finds it, in the start page of the main window,
    // and taken with a click on its words; an offer of an earlier try may come first.
    startApp();
    ASSERT_TRUE(scheduler().pumpUntil([] { return trayIcon().has_value(); }, kLimit));
    ASSERT_TRUE(scheduler().pumpUntil([] { return road->hands->windowShown(kAppWindow); }, kLimit))
        << "the start showed no main window";
    bool offered = false;
    EXPECT_TRUE(scheduler().pumpUntil(
        [&] {
            if (road->historyEntry(id).has_value() || !road->app->running())
                return true;
            road->hands->activate(kAppWindow);
            // The module's welcome card may open over the page at the start: put off for later.
            clickAppItem(u"Später"_s, 1s);
            offered = clickAppItem(u"Text erkennen"_s, 5s) || offered;
            scheduler().pumpUntil([&] { return road->historyEntry(id).has_value(); }, 3s);
            return false;
        },
        kLimit))
        << "the restored recording made no history entry";
    EXPECT_TRUE(offered) << "no \"Text erkennen\" on the accessibility bus";
    EXPECT_EQ(road->historyEntry(id), std::optional(QString::fromLatin1(kRestoredText)));
    EXPECT_GT(road->historyRows(), rows);
    EXPECT_TRUE(road->app->running());
}

} // namespace zv::test
