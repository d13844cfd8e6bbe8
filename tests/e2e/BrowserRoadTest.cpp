// The browser road through the built programs on a private desktop: the app signed in, Chromium
// with the test extension on a plain page (a line, a text area and an editable block), and
// Chromium starting the companion as its native-messaging host over the manifest the app wrote.
// Each field is anchored by the key and dictated into by the key: the text goes through the web
// anchor and the extension's writes. A live dictation keeps writing into the anchored page after
// another window came to the front, and quitting Chromium releases the anchor. The steps build on
// each other and run in order.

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
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <unistd.h>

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

const QString kWord = u"entwicklungsdienst"_s;
const std::string kPageWindow = "Testseite - Chromium";
const std::string kOtherWindow = "Diktierfenster";

// The page: its fields report their values to the test after every change.
constexpr char kPage[] = R"(<!doctype html>
<html><head><meta charset="utf-8"><title>Testseite</title></head><body>
<p><input id="line" aria-label="Zeile" autofocus></p>
<p><textarea id="text" aria-label="Text" rows="4"></textarea></p>
<div id="editable" contenteditable="true" role="textbox" aria-multiline="true" aria-label="Notiz"
     style="min-height:4em;border:1px solid"></div>
<script>
function report() {
  fetch("/report", {method: "POST", body: JSON.stringify({
    line: line.value, text: text.value, editable: editable.textContent,
    focus: document.activeElement ? document.activeElement.id : ""})});
}
addEventListener("input", report);
addEventListener("focusin", report);
report();
</script></body></html>)";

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

// Serves the page and takes its reports.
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
    QString url() const { return u"http://127.0.0.1:%1/"_s.arg(server_.serverPort()); }
    // The field values of the last report.
    QJsonObject fields;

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
        const bool report = in.startsWith("POST /report");
        buffers_.erase(s);
        if (report)
            fields = QJsonDocument::fromJson(body).object();
        const QByteArray content = report ? QByteArray() : QByteArray(kPage);
        s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html; charset=utf-8\r\nConnection: close\r\n"
                 "Content-Length: " +
                 QByteArray::number(content.size()) + "\r\n\r\n" + content);
        s->disconnectFromHost();
    }

    QTcpServer server_;
    std::map<QTcpSocket*, QByteArray> buffers_;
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
    std::unique_ptr<PageServer> page;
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
    QString value(const char* field) const { return page->fields.value(QLatin1String(field)).toString(); }
    int wordsIn(const char* field) const { return int(value(field).count(kWord, Qt::CaseInsensitive)); }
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

const std::map<std::string, QString> kLabels{
    {"line", u"Zeile"_s}, {"text", u"Text"_s}, {"editable", u"Notiz"_s}};

// Brings the page to the front and the keyboard focus into `field`, by Tab from the field before
// (Shift and Tab from the one after). A focus moved here is awaited until what the browser tells
// assistive programs has it there too, as a person sees the caret arrive before giving the next
// command; a field that had the focus already is taken as it is.
bool focusField(const char* field) {
    const std::vector<QString> order{u"line"_s, u"text"_s, u"editable"_s};
    const auto at = [&](const QString& f) {
        return std::find(order.begin(), order.end(), f) - order.begin();
    };
    bool moved = false;
    return pump([&] {
        if (!road->hands->hasFocus(kPageWindow)) {
            road->hands->activate(kPageWindow);
            return false;
        }
        const QString from = road->page->fields.value(u"focus"_s).toString();
        if (from == QLatin1String(field))
            return !moved || accessibleFocus() == kLabels.at(field);
        moved = true;
        const bool back = at(from) > at(QString::fromLatin1(field)) && at(from) < qsizetype(order.size());
        if (back)
            road->hands->key("Shift_L", true);
        road->hands->tap("Tab");
        if (back)
            road->hands->key("Shift_L", false);
        pump([&] { return road->page->fields.value(u"focus"_s).toString() != from; }, 2s);
        return false;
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
// pressed again where a person would after the app's notice: while the last dictation's text is
// still on its way the command is refused ("Erst nach dem Einfügen möglich"); and where the page
// could not be confirmed in time (a loaded machine's browser answers its accessibility questions
// late) the field stays anchored without the page, so one press lets it go and the next anchors it
// anew. Any other answer ends the attempt.
bool anchorFocusedField() {
    const auto count = [](const char* event, const char* result) { return road->diagLines(event, {result}); };
    const int set = count(" insert.web_anchor ", "result=set");
    int pageRetries = 0;
    for (int press = 0; press < 50; ++press) {
        const int refused = count(" insert.web_anchor_refused ", "reason=");
        const int late = count(" insert.web_anchor_refused ", "reason=focus_or_input");
        const int anchorRefused = count(" insert.anchor_refused ", "reason=");
        const int busy = count(" insert.anchor_refused ", "reason=busy");
        pressWithControlAndSuper("a");
        pump([&] {
            return count(" insert.web_anchor ", "result=set") > set ||
                   count(" insert.web_anchor_refused ", "reason=") > refused ||
                   count(" insert.anchor_refused ", "reason=") > anchorRefused;
        });
        if (count(" insert.anchor_refused ", "reason=busy") > busy)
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
        road->words = speech(road->root, u"Hallo aus dem Entwicklungsdienst"_s);
        road->page = std::make_unique<PageServer>();

        road->service = std::make_unique<Child>(
            QString::fromUtf8(paths::devserviceProgram),
            QStringList{u"--port"_s, u"0"_s, u"--port-file"_s, road->root + u"/port"_s}, env);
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
};

// The app starts signed in and writes the host manifest into the browser's folder; Chromium,
// started on the page with the test extension, runs the companion as its host, whose connection
// the app admits and makes ready.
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
                          road->page->url()};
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
    ASSERT_TRUE(pump([] { return road->page->fields.value(u"focus"_s).toString() == u"line"_s; }))
        << "the page did not come up";
    // The page is up for assistive programs too once the browser names its focused field.
    ASSERT_TRUE(pump([] { return accessibleFocus() == kLabels.at("line"); }))
        << "the browser does not tell where its focus is";
}

// Each field, anchored by the key while it has the focus, takes the dictation through the web
// anchor: the extension tags it and writes the text.
TEST_F(BrowserRoad, EachFieldTakesItsDictationThroughTheWebAnchor) {
    using namespace detail_BrowserRoadTest;
    ASSERT_TRUE(road->browser && road->browser->running());
    for (const char* field : {"line", "text", "editable"}) {
        SCOPED_TRACE(field);
        ASSERT_TRUE(focusField(field)) << "the focus did not reach the field";
        ASSERT_TRUE(anchorFocusedField()) << "the field was not anchored through the extension";
        const int before = road->wordsIn(field);
        const int writes = road->diagLines(" insert.web_write ", {"result=accepted"});
        dictate(2.0);
        ASSERT_TRUE(pump([&] { return road->wordsIn(field) > before; })) << "no text arrived in the field";
        EXPECT_EQ(road->wordsIn(field), before + 1);
        EXPECT_TRUE(
            pump([&] { return road->diagLines(" insert.web_write ", {"result=accepted"}) > writes; }, 10s))
            << "the text did not go through the extension";
    }
}

// The next-field key moves the web anchor on through the extension, which tags the page's next
// field: the next dictation goes there, while the page's own focus stays where it was.
TEST_F(BrowserRoad, TheNextFieldKeyMovesTheWebAnchorOnThePage) {
    using namespace detail_BrowserRoadTest;
    ASSERT_TRUE(road->browser && road->browser->running());
    ASSERT_TRUE(focusField("line"));
    ASSERT_TRUE(anchorFocusedField()) << "the field was not anchored through the extension";
    const int moved = road->diagLines(" insert.web_next ", {"result=ok"});
    const int steps = road->diagLines(" insert.web_next ");
    pressWithControlAndSuper("Right");
    ASSERT_TRUE(pump([&] { return road->diagLines(" insert.web_next ") > steps; }))
        << "the step got no answer";
    ASSERT_EQ(road->diagLines(" insert.web_next ", {"result=ok"}), moved + 1);
    const int inLine = road->wordsIn("line");
    const int inText = road->wordsIn("text");
    dictate(2.0);
    ASSERT_TRUE(pump([&] { return road->wordsIn("text") > inText; })) << "no text arrived in the next field";
    EXPECT_EQ(road->wordsIn("text"), inText + 1);
    EXPECT_EQ(road->wordsIn("line"), inLine);
    EXPECT_EQ(road->value("focus"), u"line"_s);
}

// A live dictation into the anchored page goes on writing there after another window came to the
// front while the key was still held.
TEST_F(BrowserRoad, ALiveDictationKeepsWritingAfterTheFocusMovesOn) {
    using namespace detail_BrowserRoadTest;
    ASSERT_TRUE(road->browser && road->browser->running());
    ASSERT_TRUE(focusField("text"));
    ASSERT_TRUE(anchorFocusedField());
    const int before = road->wordsIn("text");
    dictate(3.0, [] {
        pump(
            [] {
                road->hands->activate(kOtherWindow);
                return road->hands->hasFocus(kOtherWindow);
            },
            20s);
    });
    EXPECT_TRUE(road->hands->hasFocus(kOtherWindow)) << road->hands->activeTitle();
    ASSERT_TRUE(pump([&] { return road->wordsIn("text") > before; })) << "no text arrived in the page";
    EXPECT_EQ(road->wordsIn("text"), before + 1);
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
