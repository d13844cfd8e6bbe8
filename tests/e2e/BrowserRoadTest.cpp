// The browser road through the built programs on a private desktop, taken as a person takes it:
// the app signed in, Chromium with the test extension on pages of their own (a line, a text area, a
// plain editable block and an editable block that says it is a text box, each with some text), and
// Chromium starting the companion as its native-messaging host over the manifest the app wrote.
// The person brings a window to the front, clicks into a field, anchors it by the key and dictates
// by the key: the text goes through the web anchor and the extension's writes, and each field's
// whole text is compared. A second tab and a second window are opened by their keys and a typed
// address, a page the extension does not reach is anchored through the accessibility layer and
// written into from behind another window, a live dictation keeps writing into the anchored page
// after another window came to the front, and quitting Chromium releases the anchor. The steps
// build on each other and run in order.

#include "RoadSupport.h"
#include "XInput.h"

#include "foundation/AppInfo.h"
#include "foundation/UserDefaults.h"
#include "models/ContentModule.h"
#include "models/Session.h"
#include "networking/KeychainStore.h"
#include "platform/accessibility/Accessibility.h"
#include "platform/keychain/Keychain.h"
#include "stores/SessionStore.h"
#include "stores/SettingsKeys.h"
#include "support/PipeMic.h"
#include "support/TestEnvironment.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <unistd.h>
#include <utility>

// Written by the build (the target's generated paths source).
namespace zv::paths {
extern const char* const appProgram;
extern const char* const devserviceProgram;
extern const char* const dictationWindow;
extern const char* const testExtension;
} // namespace zv::paths

namespace zv::test {

namespace detail_BrowserRoadTest {

using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

// What the development service hears in every dictation, and what a dictation adds to a field: the
// sentence, after a space unless the field ends with one, and the space the dictation leaves for
// the next one.
const QString kHeard = u"Hallo aus dem Entwicklungsdienst."_s;
QString appended(const QString& before) {
    return (before.isEmpty() || before.endsWith(u' ') ? QString() : u" "_s) + kHeard + u' ';
}
const std::string kOtherWindow = "Diktierfenster";

// The pages of the road: the one the browser starts on, the one a second tab opens, the one a
// second window opens, and one under a name the extension does not reach. Each has the same four
// fields: a line, a text area, a plain editable block and an editable block that says it is a
// text box.
struct RoadPage {
    const char* name;
    const char* path;
    const char* title;
    const char* host = "127.0.0.1";
};
constexpr RoadPage kPages[] = {{"eins", "/", "Testseite"},
                               {"zwei", "/zwei", "Zweite Seite"},
                               {"drei", "/drei", "Dritte Seite"},
                               {"vier", "/vier", "Vierte Seite", "localhost"}};
const RoadPage& roadPage(const QString& name) {
    for (const RoadPage& p : kPages)
        if (name == QLatin1String(p.name))
            return p;
    return kPages[0];
}
std::string windowTitle(const QString& page) {
    return std::string(roadPage(page).title) + " - Chromium";
}
const std::map<QString, QString> kLabels{
    {u"line"_s, u"Zeile"_s}, {u"text"_s, u"Text"_s}, {u"plain"_s, u"Block"_s}, {u"editable"_s, u"Notiz"_s}};

// A page: its fields report their values, the focus with its caret, the window's focus and
// visibility and where each field lies on the screen to the test after every change.
QByteArray pageHtml(const RoadPage& page) {
    return QByteArray(R"(<!doctype html>
<html><head><meta charset="utf-8"><title>)") +
           page.title + R"(</title></head><body>
<p><input id="line" aria-label="Zeile" size="70" value="Vorher"></p>
<p><textarea id="text" aria-label="Text" rows="3" cols="70">Vorher</textarea></p>
<div id="plain" contenteditable="true" aria-label="Block" style="min-height:3em;border:1px solid">Vorher</div>
<div id="editable" contenteditable="true" role="textbox" aria-multiline="true" aria-label="Notiz"
     style="min-height:3em;border:1px solid;margin-top:1em">Vorher</div>
<script>
const page = ")" +
           page.name + R"(";
const fields = [line, text, plain, editable];
const textOf = (e) => (e.isContentEditable ? e.textContent : e.value);
function caret() {
  const e = document.activeElement;
  if (e === line || e === text) return [e.selectionStart, e.selectionEnd];
  const s = getSelection();
  if (!fields.includes(e) || s.rangeCount === 0 || !e.contains(s.getRangeAt(0).startContainer)) return null;
  const r = s.getRangeAt(0), before = document.createRange();
  before.selectNodeContents(e);
  before.setEnd(r.startContainer, r.startOffset);
  const start = before.toString().length;
  return [start, start + r.toString().length];
}
// Where the fields lie on the screen: the window's frame is as wide on either side of the page. A
// tab just opened or in the back does not know yet.
function rects() {
  const out = {};
  if (document.visibilityState !== "visible" || innerWidth > outerWidth || innerHeight > outerHeight)
    return out;
  const left = screenX + (outerWidth - innerWidth) / 2, top = screenY + outerHeight - innerHeight;
  for (const e of fields) {
    const r = e.getBoundingClientRect();
    out[e.id] = [Math.round(left + r.x), Math.round(top + r.y), Math.round(r.width), Math.round(r.height)];
  }
  return out;
}
let seq = 0, placed = "";
function report(event) {
  const state = {page, seq: ++seq, event: event.type, focus: document.activeElement?.id ?? "",
                 caret: caret(), windowFocus: document.hasFocus(), visible: document.visibilityState,
                 values: {}, rects: rects()};
  for (const e of fields) state.values[e.id] = textOf(e);
  placed = JSON.stringify(state.rects);
  fetch("/report", {method: "POST", body: JSON.stringify(state)});
}
// A new tab knows its place on the screen only once it is shown, and a bar above the page moves it.
setInterval(() => { if (JSON.stringify(rects()) !== placed) report({type: "layout"}); }, 250);
for (const type of ["input", "focusin", "focus", "blur", "visibilitychange", "selectionchange"])
  addEventListener(type, report, true);
report({type: "load"});
</script></body></html>)";
}

// The extension's id, as the browser derives it from the key in its manifest.
QString extensionId() {
    QFile manifest(QString::fromUtf8(paths::testExtension) + u"/manifest.json"_s);
    if (!manifest.open(QIODevice::ReadOnly))
        return {};
    const QByteArray key = QByteArray::fromBase64(
        QJsonDocument::fromJson(manifest.readAll()).object().value(u"key"_s).toString().toLatin1());
    const QByteArray hex = QCryptographicHash::hash(key, QCryptographicHash::Sha256).toHex().left(32);
    QString id;
    for (char c : hex)
        id += QChar(u'a' + QByteArray(1, c).toInt(nullptr, 16));
    return id;
}

// Serves the pages and takes their reports: the latest of each page, and a short history of what
// the pages said, for a failure's message.
class PageServer {
public:
    PageServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = server_.nextPendingConnection()) {
                QObject::connect(s, &QTcpSocket::readyRead, s, [this, s] { take(s); });
                QObject::connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
    QString url(const QString& page) const {
        const RoadPage& p = roadPage(page);
        return u"http://%1:%2%3"_s.arg(QLatin1String(p.host))
            .arg(server_.serverPort())
            .arg(QLatin1String(p.path));
    }
    // The last report of a page; empty before its first.
    QJsonObject state(const QString& page) const {
        const auto it = states_.find(page);
        return it == states_.end() ? QJsonObject() : it->second;
    }
    // What the pages said and the test did since the last time this was asked.
    QString takeHistory() { return std::exchange(history_, {}).join(u'\n'); }
    // What the test did, among what the pages said.
    void mark(const QString& action) { remember(action); }
    // Whether a page has said nothing new for a while: what it showed last is what a person sees.
    bool quiet(const QString& page, std::chrono::milliseconds calm) const {
        const auto it = heard_.find(page);
        return it != heard_.end() && RoadClock::now() - it->second >= calm;
    }

private:
    void take(QTcpSocket* s) {
        QByteArray& in = buffers_[s];
        in += s->readAll();
        const qsizetype head = in.indexOf("\r\n\r\n");
        if (head < 0)
            return;
        qsizetype length = 0;
        for (const QByteArray& line : in.left(head).split('\n'))
            if (line.toLower().startsWith("content-length:"))
                length = line.mid(15).trimmed().toLongLong();
        if (in.size() < head + 4 + length)
            return;
        const QByteArray body = in.mid(head + 4, length);
        const QByteArray request = in.left(in.indexOf("\r\n"));
        buffers_.erase(s);
        QByteArray content;
        if (request.startsWith("POST /report")) {
            note(QJsonDocument::fromJson(body).object());
        } else {
            const QByteArray path = request.split(' ').value(1);
            for (const RoadPage& p : kPages)
                if (path == p.path)
                    content = pageHtml(p);
        }
        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                 "Content-Length: " +
                 QByteArray::number(content.size()) + "\r\n\r\n" + content);
        s->disconnectFromHost();
    }
    // Reports travel on connections of their own and may arrive out of order: a page's latest counts.
    void note(const QJsonObject& report) {
        const QString page = report.value(u"page"_s).toString();
        QJsonObject& kept = states_[page];
        if (report.value(u"seq"_s).toInt() < kept.value(u"seq"_s).toInt())
            return;
        kept = report;
        heard_[page] = RoadClock::now();
        remember(u"%1 %2 focus=%3 caret=%4 window=%5 %6"_s.arg(
            page, report.value(u"event"_s).toString(), report.value(u"focus"_s).toString(),
            QString::fromUtf8(
                QJsonDocument(report.value(u"caret"_s).toArray()).toJson(QJsonDocument::Compact)),
            report.value(u"windowFocus"_s).toBool() ? u"focused"_s : u"unfocused"_s,
            report.value(u"visible"_s).toString()));
        const QString event = report.value(u"event"_s).toString();
        if (event == u"load"_s || event == u"layout"_s)
            remember(u"%1 fields at %2"_s.arg(
                page,
                QString::fromUtf8(
                    QJsonDocument(report.value(u"rects"_s).toObject()).toJson(QJsonDocument::Compact))));
    }
    void remember(const QString& line) {
        const double at = std::chrono::duration<double>(RoadClock::now() - started_).count();
        history_ << QString::number(at, 'f', 1) + u' ' + line;
    }

    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> buffers_;
    std::map<QString, QJsonObject> states_;
    std::map<QString, RoadClock::time_point> heard_;
    QStringList history_;
    RoadClock::time_point started_ = RoadClock::now();
};

QString missingPieces() {
    QStringList missing;
    if (!desktopAvailable())
        missing << u"the private desktop"_s;
    if (qgetenv("ZV_TEST_PULSE") != "1")
        missing << u"the PulseAudio microphone"_s;
    if (qgetenv("ZV_SECRET_SERVICE") != "1")
        missing << u"the keyring"_s;
    for (const char* tool : {"espeak-ng", "chromium"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(tool)).isEmpty())
            missing << QString::fromLatin1(tool);
    return missing.join(u", "_s);
}

struct Road {
    QString root, missing;
    QProcessEnvironment env;
    std::unique_ptr<PipeMic> mic;
    std::vector<float> words;
    std::unique_ptr<Child> service, app, browser, window;
    std::unique_ptr<PageServer> pages;
    std::unique_ptr<XInput> hands;
    // What the browser tells assistive programs, read as the app reads it.
    std::shared_ptr<Accessibility> ax;
    RoadClock::time_point started;

    QString home() const { return root + u"/zvhome"_s; }
    QString config() const { return root + u"/config"_s; }
    // Lines of the diagnostic log with `event` and every one of `fields`.
    int diagLines(const char* event, std::initializer_list<const char*> fields = {}) const {
        QFile log(home() + u"/Diagnostics/diag.log"_s);
        if (!log.open(QIODevice::ReadOnly))
            return 0;
        int n = 0;
        for (const QByteArray& line : log.readAll().split('\n'))
            if (line.contains(event) &&
                std::all_of(fields.begin(), fields.end(), [&](const char* f) { return line.contains(f); }))
                ++n;
        return n;
    }
    QString diagTail() const {
        QFile log(home() + u"/Diagnostics/diag.log"_s);
        if (!log.open(QIODevice::ReadOnly))
            return {};
        const QStringList lines = QString::fromUtf8(log.readAll()).split(u'\n');
        return lines.mid(std::max<qsizetype>(0, lines.size() - 60)).join(u'\n');
    }
    QJsonObject state(const char* page) const { return pages->state(QString::fromLatin1(page)); }
    QString value(const char* page, const char* field) const {
        return state(page).value(u"values"_s).toObject().value(QLatin1String(field)).toString();
    }
};

Road* road = nullptr;

bool pump(const std::function<bool()>& until, std::chrono::milliseconds limit = kRoadLimit) {
    return scheduler().pumpUntil(until, limit);
}

// The accessible name of the element the browser reports as focused.
QString accessibleFocus() {
    const AXResult focus = road->ax->copyAttribute(road->ax->systemWide(), u"AXFocusedUIElement"_s);
    const AXElement* element = focus.ok() ? focus.value.get<AXElement>() : nullptr;
    if (!element)
        return {};
    const AXResult name = road->ax->copyAttribute(*element, u"AXTitle"_s);
    const QString* text = name.ok() ? name.value.get<QString>() : nullptr;
    return text ? *text : QString();
}

// Brings the window showing `page` to the front, as a click on it in the task bar does, until its
// page says it has the focus and is shown.
bool showPage(const char* page) {
    const std::string title = windowTitle(QString::fromLatin1(page));
    return pump([&] {
        if (!road->hands->hasFocus(title)) {
            road->pages->mark(u"activate \"%1\" in place of \"%2\""_s.arg(
                QString::fromStdString(title), QString::fromStdString(road->hands->activeTitle())));
            road->hands->activate(title);
            pump([&] { return road->hands->hasFocus(title); }, 2s);
            return false;
        }
        const QJsonObject state = road->state(page);
        return state.value(u"windowFocus"_s).toBool() && state.value(u"visible"_s).toString() == u"visible"_s;
    });
}

// Brings the page's window to the front, clicks into `field` near its right edge and presses
// Control and End, as a person puts the caret at the end of a field's text, until the page has the
// caret there and what the browser tells assistive programs has the focus there too.
bool clickInto(const char* page, const char* field) {
    // The browser may still select the field's text as its window takes the focus.
    const auto placed = [&] {
        const QJsonObject state = road->state(page);
        const qsizetype length = road->value(page, field).size();
        return state.value(u"focus"_s).toString() == QLatin1String(field) &&
               state.value(u"caret"_s).toArray() == QJsonArray{length, length} &&
               road->pages->quiet(QString::fromLatin1(page), 500ms);
    };
    return pump([&] {
        // Another window may take the focus meanwhile (the app's own, shown as it starts).
        if (!showPage(page))
            return false;
        const QJsonArray rect =
            road->state(page).value(u"rects"_s).toObject().value(QLatin1String(field)).toArray();
        // Off the screen: the page had no place on it yet when it last said.
        if (rect.size() != 4 || rect[0].toInt() < 0 || rect[1].toInt() < 0)
            return false;
        const int x = rect[0].toInt() + rect[2].toInt() - 8, y = rect[1].toInt() + rect[3].toInt() / 2;
        road->pages->mark(
            u"click %1.%2 at %3,%4"_s.arg(QLatin1String(page), QLatin1String(field)).arg(x).arg(y));
        road->hands->click(x, y);
        road->hands->key("Control_L", true);
        road->hands->tap("End");
        road->hands->key("Control_L", false);
        if (!pump(placed, 3s))
            return false;
        return pump([&] { return accessibleFocus() == kLabels.at(QLatin1String(field)); }, 5s);
    });
}

// In a new tab or window of the browser, types the address of `page` into the address bar and
// goes there, until the page comes up. The caret is put into the address bar with Control and L,
// and the address typed once a person would see the caret there; the new tab's own page may still
// be loading and put back the address bar as it was, so a person types the address again.
bool openInNewTab(const char* page) {
    return pump([&] {
        if (!road->hands->hasFocus("New Tab - Chromium"))
            return false;
        road->hands->key("Control_L", true);
        road->hands->tap("l");
        road->hands->key("Control_L", false);
        if (!pump([] { return accessibleFocus() == u"Address and search bar"_s; }, 2s))
            return false;
        road->hands->type(road->pages->url(QString::fromLatin1(page)).toStdString());
        road->hands->tap("Return");
        return pump([&] { return !road->state(page).isEmpty(); }, 5s);
    });
}

// The app's field keys by default: Control and Super with A to anchor, with Right for the next field.
void pressWithControlAndSuper(const char* key) {
    road->hands->key("Control_L", true);
    road->hands->key("Super_L", true);
    road->hands->tap(key);
    road->hands->key("Super_L", false);
    road->hands->key("Control_L", false);
}

// Anchors the focused field of the page by a press of the anchor key (Control, Super and A, as
// the app has it by default); true once the extension tagged it as the web anchor. The key is
// pressed again where a person would: when nothing happened for a while (the app that just
// started may not listen to its keys yet), and after the app's notice. While the last dictation's
// text is still on its way the command is refused ("Erst nach dem Einfügen möglich"); a field the
// app could not read in time is refused with "Feld gerade nicht lesbar", which asks to anchor it
// again; and where the page could not be confirmed in time (a loaded machine's browser answers its
// accessibility questions late) the field stays anchored without the page, so one press lets it
// go and the next anchors it anew. Any other answer ends the attempt.
bool anchorFocusedField() {
    const auto count = [](const char* event, const char* result) { return road->diagLines(event, {result}); };
    const int set = count(" insert.web_anchor ", "result=set");
    int pageRetries = 0, unreadableRetries = 0;
    for (int press = 0; press < 50; ++press) {
        const int refused = count(" insert.web_anchor_refused ", "reason=");
        const int late = count(" insert.web_anchor_refused ", "reason=focus_or_input");
        const int anchorRefused = count(" insert.anchor_refused ", "reason=");
        const int busy = count(" insert.anchor_refused ", "reason=busy");
        const int unreadable = count(" insert.anchor_refused ", "reason=unreadable");
        pressWithControlAndSuper("a");
        const bool answered = pump(
            [&] {
                return count(" insert.web_anchor ", "result=set") > set ||
                       count(" insert.web_anchor_refused ", "reason=") > refused ||
                       count(" insert.anchor_refused ", "reason=") > anchorRefused;
            },
            15s);
        if (!answered || count(" insert.anchor_refused ", "reason=busy") > busy)
            continue;
        if (count(" insert.anchor_refused ", "reason=unreadable") > unreadable && ++unreadableRetries <= 8)
            continue;
        if (count(" insert.web_anchor_refused ", "reason=focus_or_input") > late && ++pageRetries <= 8) {
            const int released = count(" insert.anchor_release ", "");
            pressWithControlAndSuper("a");
            if (pump([&] { return count(" insert.anchor_release ", "") > released; }))
                continue;
        }
        break;
    }
    return count(" insert.web_anchor ", "result=set") > set;
}

// Holds the dictation key while speaking for `seconds`; `meanwhile` runs after the first second.
void dictate(double seconds, const std::function<void()>& meanwhile = {}) {
    ASSERT_TRUE(road->hands->key("Menu", true));
    const std::uint64_t at = road->mic->written();
    road->mic->splice(repeated(road->words, seconds));
    pump([&] { return double(road->mic->written() - at) >= kPipeMicRate; });
    if (meanwhile)
        meanwhile();
    pump([] { return road->mic->drained(); });
    road->hands->key("Menu", false);
}

// Dictates into the field the anchor or the focus names and awaits the field's whole text: what
// it held with the sentence after it. A text short of it fails once nothing changes for a while.
void dictateAndExpect(const char* page, const char* field, const std::function<void()>& meanwhile = {}) {
    const QString expected = road->value(page, field) + appended(road->value(page, field));
    dictate(2.0, meanwhile);
    pump([&] { return road->value(page, field) == expected; });
    EXPECT_EQ(road->value(page, field).toStdString(), expected.toStdString())
        << "in " << page << "." << field;
}

} // namespace detail_BrowserRoadTest

class BrowserRoad : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        using namespace detail_BrowserRoadTest;
        road = new Road;
        road->started = RoadClock::now();
        road->missing = missingPieces();
        if (!road->missing.isEmpty())
            return;
        QByteArray pattern("/tmp/zvweb-XXXXXX");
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
        env.insert(u"LANGUAGE"_s, u"de"_s);
        // The test's own extension, admitted by the setting beside the build's (empty) one.
        env.insert(u"ZV_ADMITTED_EXTENSION_ID"_s, extensionId());
        road->env = env;

        road->mic = std::make_unique<PipeMic>(qgetenv("ZV_TEST_PULSE_MIC_FIFO"));
        road->hands = std::make_unique<XInput>();
        road->ax = makeAccessibility(PlatformChoice::Real);
        // The test reads what the browser says at its own pace: a loaded machine's browser may answer
        // later than the app's short time-outs allow.
        road->ax->setMessagingTimeout(road->ax->systemWide(), 5s);
        road->words = speech(road->root, u"Hallo aus dem Entwicklungsdienst"_s);
        road->pages = std::make_unique<PageServer>();

        QProcessEnvironment serviceEnv = env;
        serviceEnv.insert(u"ZV_DEV_DICTATION_TEXT"_s, kHeard);
        road->service = std::make_unique<Child>(
            QString::fromUtf8(paths::devserviceProgram),
            QStringList{u"--port"_s, u"0"_s, u"--port-file"_s, road->root + u"/port"_s}, serviceEnv);
        QFile portFile(road->root + u"/port"_s);
        pump([&] { return portFile.exists() && portFile.size() > 0; });
        if (portFile.open(QIODevice::ReadOnly))
            road->env.insert(u"ZV_SERVICE_URL"_s,
                             u"http://127.0.0.1:"_s + QString::fromLatin1(portFile.readAll().trimmed()));

        // The user signed in and went through the first run on an earlier day; the app writes live.
        const QString bundle = AppInfo::current().bundleIdentifier;
        {
            QDir().mkpath(road->home() + u"/Preferences"_s);
            UserDefaults defaults(road->home() + u"/Preferences/"_s + bundle + u".defaults"_s);
            defaults.setBool(SettingsKey::hasCompletedOnboarding, true);
            defaults.setBool(SettingsKey::directOutput, true);
            UserProfile user;
            user.id = 1;
            user.organisationID = 1;
            user.email = u"dev@localhost"_s;
            user.displayName = u"Entwicklung"_s;
            defaults.set(SessionStore::kProfileKey, QVariant(encodeUserProfile(user)));
            for (const ContentModule& module : ContentModule::all())
                defaults.setBool(u"welcomeShown."_s + module.slug, true);
            defaults.flush();
        }
        const std::unique_ptr<FallbackKeychain> keychain = makeKeychain(PlatformChoice::Real);
        KeychainStore keys(*keychain, bundle);
        bool saved = false, answered = false;
        keys.save(KeychainStore::encodeCredential({u"dev-session-token"_s, 1}),
                  KeychainStore::kCredentialAccount, true, [&](bool ok) {
                      saved = ok;
                      answered = true;
                  });
        pump([&] { return answered; });
        if (!saved)
            road->missing = u"a session in the keyring"_s;

        // The browser was started before (its folder is there): the app puts its host there.
        QDir().mkpath(road->config() + u"/chromium"_s);
        road->window = std::make_unique<Child>(QString::fromUtf8(paths::dictationWindow), QStringList{}, env);
    }

    static void TearDownTestSuite() {
        using namespace detail_BrowserRoadTest;
        if (!road->root.isEmpty())
            std::printf("[ measured ] the browser road took %.1f s\n",
                        std::chrono::duration<double>(RoadClock::now() - road->started).count());
        if (::testing::UnitTest::GetInstance()->failed_test_count() > 0 && !road->root.isEmpty())
            std::printf("---- diag.log (last lines)\n%s\n", qPrintable(road->diagTail()));
        road->browser.reset();
        road->app.reset();
        road->window.reset();
        road->service.reset();
        road->mic.reset();
        if (!road->root.isEmpty())
            QDir(road->root).removeRecursively();
        delete road;
        road = nullptr;
    }

    void SetUp() override {
        using namespace detail_BrowserRoadTest;
        if (!road->missing.isEmpty()) {
            if (qgetenv("CI") == "true")
                GTEST_FAIL() << "missing although CI=true: " << road->missing.toStdString();
            GTEST_SKIP() << "needs " << road->missing.toStdString()
                         << " (tests/e2e/with-e2e-desktop.sh, scripts/install-deps.sh)";
        }
    }

    void TearDown() override {
        using namespace detail_BrowserRoadTest;
        if (!road->pages)
            return;
        const QString history = road->pages->takeHistory();
        if (HasFailure())
            std::printf("---- what the pages said and the test did (seconds since the start)\n%s\n",
                        qPrintable(history));
    }
};

// The app starts signed in and writes the host manifest into the browser's folder; Chromium,
// started on the page with the test extension, runs the companion as its host, whose connection
// the app admits and makes ready. The person then brings the browser's window to the front and
// clicks into the page's first field.
TEST_F(BrowserRoad, ChromiumReachesTheAppThroughTheCompanion) {
    using namespace detail_BrowserRoadTest;
    road->app = std::make_unique<Child>(QString::fromUtf8(paths::appProgram), QStringList{}, road->env,
                                        QProcess::ForwardedChannels);
    const QString manifest = road->config() + u"/chromium/NativeMessagingHosts/at.qelto.zelvanvoice.json"_s;
    ASSERT_TRUE(pump([&] { return QFile::exists(manifest) || !road->app->running(); }));
    ASSERT_TRUE(road->app->running());

    QStringList arguments{u"--no-first-run"_s,
                          u"--disable-background-networking"_s,
                          u"--disable-component-update"_s,
                          u"--disable-sync"_s,
                          u"--disable-quic"_s,
                          u"--no-default-browser-check"_s,
                          u"--force-renderer-accessibility"_s,
                          u"--window-position=0,0"_s,
                          u"--window-size=900,700"_s,
                          u"--user-data-dir="_s + road->config() + u"/chromium"_s,
                          u"--load-extension="_s + QString::fromUtf8(paths::testExtension),
                          road->pages->url(u"eins"_s)};
    // Its sandbox refuses to start as root; the machine's tests run as root.
    if (::geteuid() == 0)
        arguments.prepend(u"--no-sandbox"_s);
    QProcessEnvironment browserEnv = road->env;
    browserEnv.insert(u"ACCESSIBILITY_ENABLED"_s, u"1"_s);
    road->browser = std::make_unique<Child>(u"chromium"_s, arguments, browserEnv);

    ASSERT_TRUE(pump([] {
        return road->diagLines(" insert.web_bridge ", {"result=ready", "browser=chrome"}) > 0;
    })) << "the extension's connection did not become ready";
    EXPECT_EQ(road->diagLines(" insert.web_bridge ", {"peer_rejected"}), 0);
    ASSERT_TRUE(pump([] { return !road->state("eins").isEmpty(); })) << "the page did not come up";
    ASSERT_TRUE(clickInto("eins", "line")) << "the page's first field did not take the focus";
}

// Each field, anchored by the key while it has the focus, takes the dictation through the web
// anchor: the extension tags it and writes the text after what the field held.
TEST_F(BrowserRoad, EachFieldTakesItsDictationThroughTheWebAnchor) {
    using namespace detail_BrowserRoadTest;
    ASSERT_TRUE(road->browser && road->browser->running());
    for (const char* field : {"line", "text", "plain", "editable"}) {
        SCOPED_TRACE(field);
        ASSERT_TRUE(clickInto("eins", field)) << "the focus did not reach the field";
        ASSERT_TRUE(anchorFocusedField()) << "the field was not anchored through the extension";
        const int writes = road->diagLines(" insert.web_write ", {"result=accepted"});
        dictateAndExpect("eins", field);
        EXPECT_GT(road->diagLines(" insert.web_write ", {"result=accepted"}), writes)
            << "the text did not go through the extension";
    }
}

// The next-field key moves the web anchor on through the extension, which tags the page's next
// field: the next dictation goes there, while the page's own focus stays where it was.
TEST_F(BrowserRoad, TheNextFieldKeyMovesTheWebAnchorOnThePage) {
    using namespace detail_BrowserRoadTest;
    ASSERT_TRUE(road->browser && road->browser->running());
    // The text area's caret stands at the end of its text, where the dictation goes on.
    ASSERT_TRUE(clickInto("eins", "text"));
    ASSERT_TRUE(clickInto("eins", "line"));
    ASSERT_TRUE(anchorFocusedField()) << "the field was not anchored through the extension";
    const int moved = road->diagLines(" insert.web_next ", {"result=ok"});
    const int steps = road->diagLines(" insert.web_next ");
    pressWithControlAndSuper("Right");
    ASSERT_TRUE(pump([&] { return road->diagLines(" insert.web_next ") > steps; }))
        << "the step got no answer";
    ASSERT_EQ(road->diagLines(" insert.web_next ", {"result=ok"}), moved + 1);
    const QString line = road->value("eins", "line");
    dictateAndExpect("eins", "text");
    EXPECT_EQ(road->value("eins", "line"), line);
    EXPECT_EQ(road->state("eins").value(u"focus"_s).toString(), u"line"_s);
}

// A second tab, opened with Control and T and a typed address: its fields are anchored and
// dictated into as the first tab's are, and plain dictation into it ends its sentence as the
// field's text asks.
TEST_F(BrowserRoad, ASecondTabIsAnchoredAndDictatedInto) {
    using namespace detail_BrowserRoadTest;
    ASSERT_TRUE(road->browser && road->browser->running());
    ASSERT_TRUE(showPage("eins"));
    road->hands->key("Control_L", true);
    road->hands->tap("t");
    road->hands->key("Control_L", false);
    ASSERT_TRUE(openInNewTab("zwei")) << "the second tab's page did not come up";
    const QJsonObject first = road->state("eins").value(u"values"_s).toObject();

    ASSERT_TRUE(clickInto("zwei", "line"));
    ASSERT_TRUE(anchorFocusedField()) << "the second tab's field was not anchored";
    dictateAndExpect("zwei", "line");

    // The same field anchored again lets the anchor go; the text area then takes plain dictation.
    const int released = road->diagLines(" insert.anchor_release ");
    ASSERT_TRUE(clickInto("zwei", "line"));
    pressWithControlAndSuper("a");
    ASSERT_TRUE(pump([&] { return road->diagLines(" insert.anchor_release ") > released; }));
    ASSERT_TRUE(clickInto("zwei", "text"));
    dictateAndExpect("zwei", "text");
    EXPECT_EQ(road->state("eins").value(u"values"_s).toObject(), first) << "the first tab was written into";
}

// A second window, opened with Control and N: its field is anchored and dictated into; back in the
// first window, the anchor key anchors the field there (rather than letting the other window's
// anchor go), and the next dictation goes there.
TEST_F(BrowserRoad, ASecondWindowIsAnchoredAndDictatedInto) {
    using namespace detail_BrowserRoadTest;
    ASSERT_TRUE(road->browser && road->browser->running());
    ASSERT_TRUE(showPage("zwei"));
    road->hands->key("Control_L", true);
    road->hands->tap("n");
    road->hands->key("Control_L", false);
    ASSERT_TRUE(openInNewTab("drei")) << "the second window's page did not come up";

    ASSERT_TRUE(clickInto("drei", "editable"));
    ASSERT_TRUE(anchorFocusedField()) << "the second window's field was not anchored";
    dictateAndExpect("drei", "editable");

    const int set = road->diagLines(" insert.anchor_set ");
    const int released = road->diagLines(" insert.anchor_release ");
    ASSERT_TRUE(clickInto("zwei", "plain"));
    ASSERT_TRUE(anchorFocusedField()) << "the first window's field was not anchored";
    EXPECT_EQ(road->diagLines(" insert.anchor_set "), set + 1);
    EXPECT_EQ(road->diagLines(" insert.anchor_release "), released);
    const QString other = road->value("drei", "editable");
    dictateAndExpect("zwei", "plain");
    EXPECT_EQ(road->value("drei", "editable"), other);
}

// A page the extension does not reach is anchored as any other program's field: after the second
// window's page was anchored, its field in another tab takes the dictation while the first window
// is in front.
TEST_F(BrowserRoad, AFieldAnchoredWithoutTheExtensionTakesTheDictationFromBehind) {
    using namespace detail_BrowserRoadTest;
    ASSERT_TRUE(road->browser && road->browser->running());
    ASSERT_TRUE(showPage("drei"));
    road->hands->key("Control_L", true);
    road->hands->tap("t");
    road->hands->key("Control_L", false);
    ASSERT_TRUE(openInNewTab("vier")) << "the page did not come up";
    ASSERT_TRUE(clickInto("vier", "text"));
    const int set = road->diagLines(" insert.anchor_set ", {"web=1"});
    const int refused = road->diagLines(" insert.web_anchor ", {"result=refused"});
    ASSERT_FALSE(anchorFocusedField()) << "the extension reached the page";
    // The refusal's result line follows its reasons, which the anchoring waited for.
    pump([&] { return road->diagLines(" insert.web_anchor ", {"result=refused"}) > refused; });
    ASSERT_EQ(road->diagLines(" insert.web_anchor ", {"result=refused"}), refused + 1);
    ASSERT_EQ(road->diagLines(" insert.anchor_set ", {"web=1"}), set + 1);
    ASSERT_TRUE(showPage("zwei"));
    const int failed = road->diagLines(" insert.start_field_restore_failed ");
    dictateAndExpect("vier", "text");
    EXPECT_EQ(road->diagLines(" insert.start_field_restore_failed "), failed);
}

// A live dictation into the anchored page goes on writing there after another window came to the
// front while the key was still held.
TEST_F(BrowserRoad, ALiveDictationKeepsWritingAfterTheFocusMovesOn) {
    using namespace detail_BrowserRoadTest;
    ASSERT_TRUE(road->browser && road->browser->running());
    ASSERT_TRUE(clickInto("zwei", "text"));
    ASSERT_TRUE(anchorFocusedField());
    dictateAndExpect("zwei", "text", [] {
        pump(
            [] {
                road->hands->activate(kOtherWindow);
                return road->hands->hasFocus(kOtherWindow);
            },
            20s);
    });
    EXPECT_TRUE(road->hands->hasFocus(kOtherWindow)) << "the page was brought to the front";
}

// Chromium quits: the anchor of its page is released, and its connection is gone.
TEST_F(BrowserRoad, QuittingTheBrowserReleasesTheAnchor) {
    using namespace detail_BrowserRoadTest;
    ASSERT_TRUE(road->browser && road->browser->running());
    const int lost = road->diagLines(" insert.anchor_lost ");
    const int gone = road->diagLines(" insert.web_bridge ", {"result=disconnected"});
    road->browser->stop();
    ASSERT_TRUE(pump([&] { return road->diagLines(" insert.anchor_lost ") > lost; })) << "the anchor stayed";
    EXPECT_TRUE(pump([&] { return road->diagLines(" insert.web_bridge ", {"result=disconnected"}) > gone; }));
    EXPECT_TRUE(road->app->running());
}

} // namespace zv::test
