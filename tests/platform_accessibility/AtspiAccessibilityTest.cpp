// Real accessibility, window manager and session signals on the private desktop, against the
// small Qt window of zv-field-window in a child process.

#include "platform/accessibility/linux/AtspiAccessibility.h"
#include "XInput.h"
#include "assistant/SelectionCapture.h"
#include "diagnostics/ZVDiag.h"
#include "fields/InsertionTarget.h"
#include "fields/StartField.h"
#include "foundation/EventLoopQueue.h"
#include "foundation/UserDefaults.h"
#include "networking/APIClient.h"
#include "networking/AppCompatibilityGate.h"
#include "networking/KeychainStore.h"
#include "paste/KeySynth.h"
#include "paste/PasteboardSync.h"
#include "platform/events/KeyEvents.h"
#include "platform/eventtap/EventTap.h"
#include "platform/keychain/sim/SimKeychain.h"
#include "platform/pasteboard/sim/SimPasteboard.h"
#include "platform/workspace/linux/X11Workspace.h"
#include "services/AutoDictionaryObserver.h"
#include "stores/DictionaryStore.h"
#include "stores/SessionStore.h"
#include "stores/SettingsStore.h"
#include "support/DictionaryStoreProbe.h"
#include "support/ServiceFixture.h"
#include "support/TestDictionaryLearning.h"
#include "support/TestEnvironment.h"
#include "support/TestSessionStore.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVirtualObject>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QScopeGuard>

#include <atomic>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>

#include <gtest/gtest.h>

// Written by the build (the target's generated paths source).
namespace zv::paths {
extern const char* const fieldWindow;
extern const char* const collectionApp;
} // namespace zv::paths

namespace zv::test {

namespace detail_AtspiAccessibilityTest {

// One window process, ended by pid when the test ends.
class FieldWindow {
public:
    explicit FieldWindow(const QString& title, const QString& text = QStringLiteral("Hello")) {
        process_.setProgram(QString::fromUtf8(paths::fieldWindow));
        process_.setArguments({title, text});
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        process_.setProcessEnvironment(env);
        process_.start();
    }
    ~FieldWindow() {
        if (process_.state() != QProcess::NotRunning) {
            process_.kill();
            scheduler().pumpUntil([this] { return process_.state() == QProcess::NotRunning; });
        }
    }
    std::int64_t pid() const { return process_.processId(); }
    // Sends one command ("hide", "show") and waits until the window has carried it out.
    bool send(const QByteArray& command) {
        process_.write(command + '\n');
        return scheduler().pumpUntil([&] {
            output_ += process_.readAllStandardOutput();
            const qsizetype at = output_.indexOf(command + '\n');
            if (at < 0)
                return false;
            output_.remove(0, at + command.size() + 1);
            return true;
        });
    }

private:
    QProcess process_;
    QByteArray output_;
};

// The real backend with patient calls: the field code bounds each call on an element by the short
// messaging time-out, which a window process on a busy test machine may miss now and then. The
// tests are about what the calls answer, not how fast.
class PatientAccessibility final : public Accessibility {
public:
    PatientAccessibility() { real_.setMessagingTimeout(real_.systemWide(), std::chrono::seconds(5)); }
    bool isProcessTrusted() const override { return real_.isProcessTrusted(); }
    AXElement systemWide() override { return real_.systemWide(); }
    AXElement application(std::int64_t pid) override { return real_.application(pid); }
    void setMessagingTimeout(const AXElement&, Duration) override {}
    AXResult copyAttribute(const AXElement& e, const QString& a) override {
        return real_.copyAttribute(e, a);
    }
    std::vector<AXResult> copyMultipleAttributes(const AXElement& e, const QStringList& a) override {
        return real_.copyMultipleAttributes(e, a);
    }
    AXResult copyParameterizedAttribute(const AXElement& e, const QString& a, const AXValue& p) override {
        return real_.copyParameterizedAttribute(e, a, p);
    }
    AXResult isAttributeSettable(const AXElement& e, const QString& a) override {
        return real_.isAttributeSettable(e, a);
    }
    AXResult attributeNames(const AXElement& e) override { return real_.attributeNames(e); }
    AXResult parameterizedAttributeNames(const AXElement& e) override {
        return real_.parameterizedAttributeNames(e);
    }
    AXResult attributeValueCount(const AXElement& e, const QString& a) override {
        return real_.attributeValueCount(e, a);
    }
    AXResult processId(const AXElement& e) override { return real_.processId(e); }
    int setAttribute(const AXElement& e, const QString& a, const AXValue& v) override {
        return real_.setAttribute(e, a, v);
    }
    int performAction(const AXElement& e, const QString& a) override { return real_.performAction(e, a); }
    void beginConsistentRead() override { real_.beginConsistentRead(); }
    void endConsistentRead() override { real_.endConsistentRead(); }

private:
    AtspiAccessibility real_;
};

} // namespace detail_AtspiAccessibilityTest

using detail_AtspiAccessibilityTest::FieldWindow;
using detail_AtspiAccessibilityTest::PatientAccessibility;

class AtspiTest : public ::testing::Test {
protected:
    // The window's text field once it has the focus on the accessibility bus.
    // The focused element once it is one of `pid`'s (and, when `path` is given, that one: the
    // focus moves a moment after the window manager is asked to bring a window forward); else the
    // last one of `pid`'s seen, if any.
    std::optional<AXElement> waitForFocus(std::int64_t pid, const QString& path = {}) {
        std::optional<AXElement> found;
        scheduler().pumpUntil([&] {
            const AXResult f = ax->copyAttribute(ax->systemWide(), QStringLiteral("AXFocusedUIElement"));
            if (!f.ok() || !f.value.get<AXElement>())
                return false;
            const AXResult p = ax->processId(*f.value.get<AXElement>());
            if (!p.ok() || p.value.number() != pid)
                return false;
            found = *f.value.get<AXElement>();
            return path.isEmpty() || found->path == path;
        });
        return found;
    }
    std::optional<AXElement> child(const AXElement& parent, const QString& role) {
        const AXResult c = ax->copyAttribute(parent, QStringLiteral("AXChildren"));
        if (const auto* list = c.value.get<AXValue::Array>())
            for (const AXValue& v : *list)
                if (const auto* e = v.get<AXElement>()) {
                    if (ax->copyAttribute(*e, QStringLiteral("AXRole")).value == AXValue(role))
                        return *e;
                    if (auto deeper = child(*e, role))
                        return deeper;
                }
        return std::nullopt;
    }

    std::shared_ptr<Accessibility> ax = std::make_shared<PatientAccessibility>();
};

// Programs expose their fields only while the session's accessibility is on: the first use of the
// bus switches it on.
TEST_F(AtspiTest, TheFirstUseSwitchesTheSessionsAccessibilityOn) {
    ZV_REQUIRE_DESKTOP();
    const auto status = [](const QString& method, QList<QVariant> args) {
        QDBusMessage m =
            QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                           QStringLiteral("org.freedesktop.DBus.Properties"), method);
        args.prepend(QStringLiteral("org.a11y.Status"));
        m.setArguments(args);
        return QDBusConnection::sessionBus().call(m, QDBus::Block, 5000);
    };
    const auto enabled = [&] {
        const QDBusMessage r = status(QStringLiteral("Get"), {QStringLiteral("IsEnabled")});
        return r.arguments().isEmpty()
                   ? std::optional<bool>()
                   : std::optional(r.arguments().first().value<QDBusVariant>().variant().toBool());
    };
    status(QStringLiteral("Set"), {QStringLiteral("IsEnabled"), QVariant::fromValue(QDBusVariant(false))});
    ASSERT_EQ(enabled(), std::optional(false));
    AtspiAccessibility fresh;
    EXPECT_TRUE(fresh.isProcessTrusted());
    EXPECT_EQ(enabled(), std::optional(true));
}

namespace detail_AtspiAccessibilityTest {

// An application's root on the accessibility bus that counts what it is asked, by whom, and answers
// nothing useful. The registry's own questions (it looks at an application that was just embedded,
// at its own pace) are not counted: only another program's are.
class CountingApplication : public QDBusVirtualObject {
public:
    QString registry;
    int asked = 0;
    QStringList questions;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.service() != registry) {
            ++asked;
            questions << message.service() + QLatin1Char(' ') + message.interface() + QLatin1Char('.') +
                             message.member();
        }
        connection.send(message.createErrorReply(QStringLiteral("org.freedesktop.DBus.Error.Failed"), {}));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

} // namespace detail_AtspiAccessibilityTest

// The program's own interface is on the bus as well, served by its main thread, which waits while
// a dictation's start reads the focus: the focus is found in the other program's window without a
// question to an application of this process, listed before it.
TEST_F(AtspiTest, TheFocusIsFoundWithoutAskingThisProgramsOwnApplication) {
    using detail_AtspiAccessibilityTest::CountingApplication;
    ZV_REQUIRE_DESKTOP();
    ASSERT_TRUE(ax->isProcessTrusted());
    const QDBusMessage address = QDBusConnection::sessionBus().call(
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                                       QStringLiteral("org.a11y.Bus"), QStringLiteral("GetAddress")),
        QDBus::Block, 5000);
    ASSERT_FALSE(address.arguments().isEmpty());
    const QString name = QStringLiteral("zv-test-own-application");
    const auto disconnect = qScopeGuard([&] { QDBusConnection::disconnectFromBus(name); });
    QDBusConnection own = QDBusConnection::connectToBus(address.arguments().first().toString(), name);
    ASSERT_TRUE(own.isConnected());
    const QString root = QStringLiteral("/org/a11y/atspi/accessible/root");
    CountingApplication application;
    QDBusMessage owner = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetNameOwner"));
    owner.setArguments({QStringLiteral("org.a11y.atspi.Registry")});
    const QDBusMessage registry = own.call(owner, QDBus::Block, 5000);
    if (!registry.arguments().isEmpty())
        application.registry = registry.arguments().first().toString();
    ASSERT_FALSE(application.registry.isEmpty());
    ASSERT_TRUE(own.registerVirtualObject(root, &application));
    QDBusArgument plug;
    plug.beginStructure();
    plug << own.baseService() << QDBusObjectPath(root);
    plug.endStructure();
    QDBusMessage embed =
        QDBusMessage::createMethodCall(QStringLiteral("org.a11y.atspi.Registry"), root,
                                       QStringLiteral("org.a11y.atspi.Socket"), QStringLiteral("Embed"));
    embed.setArguments({QVariant::fromValue(plug)});
    QDBusPendingCall embedded = own.asyncCall(embed, 5000);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return embedded.isFinished(); }));
    ASSERT_FALSE(embedded.isError()) << qPrintable(embedded.error().message());
    application.asked = 0;

    FieldWindow window(QStringLiteral("Own"));
    EXPECT_TRUE(waitForFocus(window.pid())) << "the window's field never had the focus";
    // A round trip on the same connection: whatever reached this process before it is handled.
    QDBusPendingCall flushed = own.asyncCall(QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("/org/freedesktop/DBus"),
        QStringLiteral("org.freedesktop.DBus"), QStringLiteral("GetId")));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return flushed.isFinished(); }));
    EXPECT_EQ(application.asked, 0) << qPrintable(application.questions.join(QStringLiteral(", ")));
}

namespace detail_AtspiAccessibilityTest {

// zv-collection-app in a child process, ended by pid when the test ends.
class CollectionProgram {
public:
    CollectionProgram() {
        process_.start(QString::fromUtf8(paths::collectionApp), QStringList{});
        scheduler().pumpUntil([&] {
            output_ += process_.readAllStandardOutput();
            return output_.contains("ready\n") || process_.state() == QProcess::NotRunning;
        });
    }
    ~CollectionProgram() {
        process_.kill();
        scheduler().pumpUntil([&] { return process_.state() == QProcess::NotRunning; });
    }
    bool running() const { return process_.state() == QProcess::Running; }
    std::int64_t pid() const { return process_.processId(); }
    // Sends a command and waits until the program has carried it out.
    bool send(const QByteArray& command) {
        process_.write(command + '\n');
        return scheduler().pumpUntil([&] {
            output_ += process_.readAllStandardOutput();
            return output_.contains(command + '\n');
        });
    }

private:
    QProcess process_;
    QByteArray output_;
};

} // namespace detail_AtspiAccessibilityTest

// A program that keeps a collection of its elements, as a browser does, is asked for its focus in
// one question: a field further into a big window than a walk of the tree goes is found as well.
TEST_F(AtspiTest, TheFocusOfABigWindowIsAskedOfTheProgramsCollection) {
    ZV_REQUIRE_DESKTOP();
    ASSERT_TRUE(ax->isProcessTrusted());
    XInput keys;
    detail_AtspiAccessibilityTest::CollectionProgram program;
    ASSERT_TRUE(program.running());
    ASSERT_TRUE(scheduler().pumpUntil([&] { return keys.activate("Erste Seite - Browser"); }));
    const QString deep = QStringLiteral("/org/a11y/atspi/accessible/field");
    const auto field = waitForFocus(program.pid(), deep);
    ASSERT_TRUE(field) << "the focused field was not found";
    EXPECT_EQ(field->path, deep);
}

// A browser leaves its focused state on the field of a tab it no longer shows and on the last
// field of each window in the back, and its active state on its first window: the focus is the
// one in the window the window manager has in front, in the tab that window shows.
TEST_F(AtspiTest, TheFocusIsTheFieldOfTheWindowInFrontInTheTabItShows) {
    ZV_REQUIRE_DESKTOP();
    XInput keys;
    ASSERT_TRUE(keys.isOpen());
    detail_AtspiAccessibilityTest::CollectionProgram program;
    ASSERT_TRUE(program.running());
    const QString base = QStringLiteral("/org/a11y/atspi/accessible/");
    const auto focusNow = [&]() -> QString {
        const AXResult f = ax->copyAttribute(ax->systemWide(), QStringLiteral("AXFocusedUIElement"));
        const AXElement* e = f.ok() ? f.value.get<AXElement>() : nullptr;
        return e && ax->processId(*e).value.number() == program.pid() ? e->path.mid(base.size()) : QString();
    };
    const auto focusBecomes = [&](const char* path) {
        scheduler().pumpUntil([&] { return focusNow() == QLatin1String(path); });
        return focusNow();
    };
    ASSERT_TRUE(scheduler().pumpUntil([&] { return keys.activate("Erste Seite - Browser"); }));
    EXPECT_EQ(focusBecomes("field"), QStringLiteral("field"));

    ASSERT_TRUE(program.send("tab"));
    EXPECT_EQ(focusBecomes("field2"), QStringLiteral("field2")) << "the tab in the back has the focus";

    ASSERT_TRUE(keys.activate("Zweites Fenster - Browser"));
    EXPECT_EQ(focusBecomes("field3"), QStringLiteral("field3")) << "the window in the back has the focus";
    const AXElement app = ax->application(program.pid());
    EXPECT_EQ(ax->copyAttribute(app, QStringLiteral("AXFocusedUIElement")).value,
              AXValue(AXElement{app.service, base + QStringLiteral("field3")}));
    EXPECT_EQ(ax->copyAttribute(app, QStringLiteral("AXFocusedWindow")).value,
              AXValue(AXElement{app.service, base + QStringLiteral("window2")}));

    ASSERT_TRUE(keys.activate("Zweite Registerkarte - Browser"));
    EXPECT_EQ(focusBecomes("field2"), QStringLiteral("field2"));

    // A new window is named for assistive programs a moment after it is shown: it is the one in
    // front from then on.
    ASSERT_TRUE(program.send("window"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return keys.activate("Neues Fenster - Browser"); }));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return keys.hasFocus("Neues Fenster - Browser"); }));
    focusNow();
    ASSERT_TRUE(program.send("name"));
    EXPECT_EQ(focusBecomes("field4"), QStringLiteral("field4")) << "the new window is not the one in front";
}

// An element that takes the focus and typed text is a text field whatever its role: a browser's
// editable block ("section") is one; the runs of text inside it, a document and a block that only
// groups are not.
TEST_F(AtspiTest, AnEditableElementThatTakesTheFocusIsATextField) {
    ZV_REQUIRE_DESKTOP();
    detail_AtspiAccessibilityTest::CollectionProgram program;
    ASSERT_TRUE(program.running());
    const QString service = ax->application(program.pid()).service;
    const std::pair<const char*, const char*> cases[] = {
        {"block", "AXTextArea"},          {"lineblock", "AXTextField"},
        {"editablepanel", "AXTextArea"},  {"run", "AXGroup"},
        {"section", "AXGroup"},           {"field2", "AXTextField"},
        {"editabledocument", "AXWebArea"}};
    for (const auto& [path, role] : cases) {
        const AXElement e{service, QStringLiteral("/org/a11y/atspi/accessible/") + QLatin1String(path)};
        EXPECT_EQ(ax->copyAttribute(e, QStringLiteral("AXRole")).value, AXValue(QString::fromLatin1(role)))
            << path;
        EXPECT_EQ(ax->copyMultipleAttributes(e, {QStringLiteral("AXRole")}).at(0).value,
                  AXValue(QString::fromLatin1(role)))
            << path;
    }
}

// The focus found last is asked first: once it has moved on, the next question finds where to.
TEST_F(AtspiTest, TheFocusFoundFollowsAMoveToTheNextField) {
    ZV_REQUIRE_DESKTOP();
    XInput keys;
    ASSERT_TRUE(keys.isOpen());
    FieldWindow window(QStringLiteral("Moves"));
    auto first = waitForFocus(window.pid());
    ASSERT_TRUE(first);
    EXPECT_EQ(ax->copyAttribute(*first, QStringLiteral("AXRole")).value,
              AXValue(QStringLiteral("AXTextField")));
    ASSERT_TRUE(keys.activate("Moves"));
    ASSERT_TRUE(keys.key("Tab", true));
    ASSERT_TRUE(keys.key("Tab", false));
    std::optional<AXElement> moved;
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        moved = waitForFocus(window.pid());
        return moved && !(*moved == *first);
    }));
    EXPECT_EQ(ax->copyAttribute(*moved, QStringLiteral("AXRole")).value,
              AXValue(QStringLiteral("AXSecureTextField")));
    EXPECT_EQ(ax->copyAttribute(*first, QStringLiteral("AXFocused")).value, AXValue(false));
}

// The active window found last is asked first: once the window manager has made another one
// active, the next question finds that one, and the first again when it comes back.
TEST_F(AtspiTest, TheFocusFoundFollowsTheActiveWindow) {
    ZV_REQUIRE_DESKTOP();
    XInput keys;
    ASSERT_TRUE(keys.isOpen());
    FieldWindow first(QStringLiteral("Erstes"));
    ASSERT_TRUE(waitForFocus(first.pid()));
    FieldWindow second(QStringLiteral("Zweites"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return keys.activate("Zweites"); }));
    EXPECT_TRUE(waitForFocus(second.pid())) << "the second window's field was not found";
    ASSERT_TRUE(keys.activate("Erstes"));
    EXPECT_TRUE(waitForFocus(first.pid())) << "the first window's field was not found again";
}

TEST_F(AtspiTest, ReadsAndWritesATextFieldButNeverAPassword) {
    ZV_REQUIRE_DESKTOP();
    ASSERT_TRUE(ax->isProcessTrusted());
    FieldWindow window(QStringLiteral("Fields"));
    auto field = waitForFocus(window.pid());
    ASSERT_TRUE(field) << "the window's field never had the focus";

    EXPECT_EQ(ax->copyAttribute(*field, QStringLiteral("AXRole")).value,
              AXValue(QStringLiteral("AXTextField")));
    EXPECT_EQ(ax->copyAttribute(*field, QStringLiteral("AXValue")).value, AXValue(QStringLiteral("Hello")));
    EXPECT_EQ(ax->copyAttribute(*field, QStringLiteral("AXSelectedTextRange")).value, AXValue(AXRange{5, 0}));
    EXPECT_EQ(ax->copyParameterizedAttribute(*field, QStringLiteral("AXStringForRange"), AXRange{1, 3}).value,
              AXValue(QStringLiteral("ell")));
    EXPECT_EQ(ax->isAttributeSettable(*field, QStringLiteral("AXValue")).value, AXValue(true));
    EXPECT_EQ(ax->copyAttribute(*field, QStringLiteral("AXWindow")).ok(), true);
    // Asked together, each attribute answers as it does alone.
    const QStringList together{QStringLiteral("AXRole"),
                               QStringLiteral("AXSubrole"),
                               QStringLiteral("AXValue"),
                               QStringLiteral("AXNumberOfCharacters"),
                               QStringLiteral("AXSelectedTextRange"),
                               QStringLiteral("AXTitle")};
    const auto each = [&](const AXElement& e) {
        std::vector<AXResult> alone;
        for (const QString& attribute : together)
            alone.push_back(ax->copyAttribute(e, attribute));
        return alone;
    };
    const std::vector<AXResult> alone = each(*field);
    EXPECT_EQ(ax->copyMultipleAttributes(*field, together), alone);
    EXPECT_EQ(ax->copyMultipleAttributes(*field, together.mid(0, 5)),
              std::vector<AXResult>(alone.begin(), alone.begin() + 5));
    // So do the steps of a walk through the tree: a role with the parent, children with both.
    const AXValue top = ax->copyAttribute(*field, QStringLiteral("AXWindow")).value;
    ASSERT_TRUE(top.get<AXElement>());
    for (const AXElement& e : {*field, *top.get<AXElement>()})
        for (const QStringList& step : {QStringList{QStringLiteral("AXRole"), QStringLiteral("AXParent")},
                                        QStringList{QStringLiteral("AXChildren"), QStringLiteral("AXRole"),
                                                    QStringLiteral("AXParent")}}) {
            std::vector<AXResult> one;
            for (const QString& attribute : step)
                one.push_back(ax->copyAttribute(e, attribute));
            EXPECT_EQ(ax->copyMultipleAttributes(e, step), one) << qPrintable(step.join(u' '));
        }
    // The attribute names asked right after such a read are those asked alone.
    const AXResult names = ax->attributeNames(*field);
    ax->copyMultipleAttributes(*field, together.mid(0, 5));
    EXPECT_EQ(ax->attributeNames(*field), names);

    EXPECT_EQ(ax->setAttribute(*field, QStringLiteral("AXValue"), QStringLiteral("Grüße")), ax::kSuccess);
    EXPECT_EQ(ax->copyAttribute(*field, QStringLiteral("AXValue")).value, AXValue(QStringLiteral("Grüße")));
    EXPECT_EQ(ax->setAttribute(*field, QStringLiteral("AXSelectedTextRange"), AXRange{1, 2}), ax::kSuccess);
    EXPECT_EQ(ax->copyAttribute(*field, QStringLiteral("AXSelectedTextRange")).value, AXValue(AXRange{1, 2}));
    EXPECT_EQ(ax->setAttribute(*field, QStringLiteral("AXSelectedText"), QStringLiteral("ROS")),
              ax::kSuccess);
    EXPECT_EQ(ax->copyAttribute(*field, QStringLiteral("AXValue")).value, AXValue(QStringLiteral("GROSße")));

    const AXElement app = ax->application(window.pid());
    auto password = child(app, QStringLiteral("AXSecureTextField"));
    ASSERT_TRUE(password);
    EXPECT_FALSE(ax->copyAttribute(*password, QStringLiteral("AXValue")).ok());
    const std::vector<AXResult> secret =
        ax->copyMultipleAttributes(*password, {QStringLiteral("AXRole"), QStringLiteral("AXValue"),
                                               QStringLiteral("AXNumberOfCharacters")});
    EXPECT_EQ(secret[0].value, AXValue(QStringLiteral("AXSecureTextField")));
    EXPECT_EQ(secret[1].error, ax::kNoValue);
    EXPECT_EQ(secret[2].error, ax::kNoValue);
    EXPECT_NE(ax->setAttribute(*password, QStringLiteral("AXValue"), QStringLiteral("x")), ax::kSuccess);
    EXPECT_EQ(ax->isAttributeSettable(*password, QStringLiteral("AXValue")).value, AXValue(false));
}

// Within a consistent read the tree is one picture: what the program changes meanwhile is seen
// once the read ends, what is written through the interface at once; the window is the same
// asked either way.
TEST_F(AtspiTest, AConsistentReadSeesOnePictureOfTheTree) {
    ZV_REQUIRE_DESKTOP();
    FieldWindow window(QStringLiteral("Picture"));
    auto field = waitForFocus(window.pid());
    ASSERT_TRUE(field) << "the window's field never had the focus";
    const auto role = [&] { return ax->copyAttribute(*field, QStringLiteral("AXRole")).value; };
    const AXResult outside = ax->copyAttribute(*field, QStringLiteral("AXWindow"));
    ASSERT_TRUE(outside.ok());
    {
        ax->beginConsistentRead();
        const auto end = qScopeGuard([&] { ax->endConsistentRead(); });
        EXPECT_EQ(ax->copyAttribute(*field, QStringLiteral("AXWindow")), outside);
        EXPECT_EQ(role(), AXValue(QStringLiteral("AXTextField")));
        ASSERT_TRUE(window.send("hide"));
        ax->beginConsistentRead(); // nested: its end does not let go
        ax->endConsistentRead();
        EXPECT_EQ(role(), AXValue(QStringLiteral("AXTextField")));
        ax->setAttribute(*field, QStringLiteral("AXSelectedTextRange"), AXRange{0, 0}); // a change of ours
        EXPECT_EQ(role(), AXValue(QStringLiteral("AXSecureTextField")));
        ASSERT_TRUE(window.send("show"));
        EXPECT_EQ(role(), AXValue(QStringLiteral("AXSecureTextField")));
    }
    EXPECT_EQ(role(), AXValue(QStringLiteral("AXTextField")));
}

// A field that turns into a password field after it was read is not read or written any more.
TEST_F(AtspiTest, AFieldThatTurnsIntoAPasswordIsNoLongerReadOrWritten) {
    ZV_REQUIRE_DESKTOP();
    FieldWindow window(QStringLiteral("Turning"));
    auto field = waitForFocus(window.pid());
    ASSERT_TRUE(field) << "the window's field never had the focus";
    // Each call has the platform's short messaging time-out; a busy machine may need a second try.
    auto holds = [&](const QString& attribute, const AXValue& value) {
        return scheduler().pumpUntil([&] { return ax->copyAttribute(*field, attribute).value == value; });
    };
    ASSERT_TRUE(holds(QStringLiteral("AXValue"), QStringLiteral("Hello")));
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        return ax->setAttribute(*field, QStringLiteral("AXValue"), QStringLiteral("Hallo")) == ax::kSuccess;
    }));

    ASSERT_TRUE(window.send("hide"));
    ASSERT_TRUE(holds(QStringLiteral("AXRole"), QStringLiteral("AXSecureTextField")));
    for (const char* attribute : {"AXValue", "AXNumberOfCharacters", "AXSelectedText"})
        EXPECT_FALSE(ax->copyAttribute(*field, QString::fromLatin1(attribute)).ok()) << attribute;
    EXPECT_FALSE(
        ax->copyParameterizedAttribute(*field, QStringLiteral("AXStringForRange"), AXRange{0, 2}).ok());
    EXPECT_NE(ax->setAttribute(*field, QStringLiteral("AXValue"), QStringLiteral("abgehört")), ax::kSuccess);
    EXPECT_NE(ax->setAttribute(*field, QStringLiteral("AXSelectedText"), QStringLiteral("x")), ax::kSuccess);

    // Shown again, it holds what it held before it was hidden.
    ASSERT_TRUE(window.send("show"));
    EXPECT_TRUE(holds(QStringLiteral("AXValue"), QStringLiteral("Hallo")));
}

TEST_F(AtspiTest, FieldLayerCapturesAndProvesAWrite) {
    ZV_REQUIRE_DESKTOP();
    FieldWindow window(QStringLiteral("Fields"), QStringLiteral("Dear Anna"));
    ASSERT_TRUE(waitForFocus(window.pid()));
    auto workspace = std::make_shared<X11Workspace>();
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        auto front = workspace->frontmostApplication();
        return front && front->pid == window.pid();
    }));
    FieldTextAccessor fx(ax, workspace, nullptr);
    auto target = captureInsertionTarget(fx, std::nullopt);
    ASSERT_TRUE(target);
    EXPECT_EQ(target->position, (SelectionPosition{SelectionPosition::Kind::range, 9, 0}));
    EXPECT_TRUE(captureStartFieldBinding(fx, *target));
    auto readback = makeInsertionReadback(fx, *target->pasteElement, QStringLiteral(", hi"));
    ASSERT_TRUE(readback);
    EXPECT_EQ(observeReadback(fx, *readback, false), InsertionReadback::Observation::unchanged);
    ASSERT_EQ(
        ax->setAttribute(*target->pasteElement, QStringLiteral("AXSelectedText"), QStringLiteral(", hi")),
        ax::kSuccess);
    EXPECT_EQ(observeReadback(fx, *readback, false), InsertionReadback::Observation::confirmed);
    auto caret = caretContext(fx);
    ASSERT_TRUE(caret);
    EXPECT_EQ(caret->before, QStringLiteral("i"));
    EXPECT_EQ(checkInsertionTarget(fx, *target, false).match, InsertionTarget::Match::same);
}

TEST_F(AtspiTest, FrontmostApplicationAndActivation) {
    ZV_REQUIRE_DESKTOP();
    // Declared before the workspace: the windows' destructors pump events, and an activation
    // arriving then must still find the list alive.
    std::vector<std::int64_t> activated;
    X11Workspace workspace;
    FieldWindow first(QStringLiteral("First"));
    ASSERT_TRUE(waitForFocus(first.pid()));
    FieldWindow second(QStringLiteral("Second"));
    ASSERT_TRUE(waitForFocus(second.pid()));
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        auto front = workspace.frontmostApplication();
        return front && front->pid == second.pid();
    }));
    QObject::connect(&workspace, &Workspace::applicationActivated, &workspace,
                     [&](std::int64_t pid) { activated.push_back(pid); });
    auto app = workspace.runningApplication(first.pid());
    ASSERT_TRUE(app);
    EXPECT_EQ(app->bundleId, QStringLiteral("zv-field-window"));
    EXPECT_FALSE(workspace.isTerminated(*app));
    ASSERT_TRUE(workspace.activate(*app));
    EXPECT_TRUE(scheduler().pumpUntil([&] {
        auto front = workspace.frontmostApplication();
        return front && front->pid == first.pid();
    }));
    EXPECT_TRUE(scheduler().pumpUntil([&] { return !activated.empty() && activated.back() == first.pid(); }));
}

// A program with two windows comes back with the one the user had in front, not with the one it
// opened first: text pasted after the activation lands in the field the user left.
TEST_F(AtspiTest, ActivatingAProgramBringsBackTheWindowItHadInFront) {
    ZV_REQUIRE_DESKTOP();
    X11Workspace workspace;
    const auto frontTitle = [&workspace]() -> QString {
        const auto front = workspace.frontmostApplication();
        return front ? front->name : QString();
    };
    FieldWindow mail(QStringLiteral("Inbox"));
    ASSERT_TRUE(waitForFocus(mail.pid()));
    ASSERT_TRUE(mail.send("second"));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return frontTitle() == QStringLiteral("Inbox 2"); }));
    FieldWindow other(QStringLiteral("Other"));
    ASSERT_TRUE(waitForFocus(other.pid()));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return frontTitle() == QStringLiteral("Other"); }));

    const auto app = workspace.runningApplication(mail.pid());
    ASSERT_TRUE(app);
    ASSERT_TRUE(workspace.activate(*app));
    EXPECT_TRUE(scheduler().pumpUntil([&] { return frontTitle() == QStringLiteral("Inbox 2"); }))
        << frontTitle().toStdString();
}

TEST_F(AtspiTest, ADesktopSwitchIsReportedOnce) {
    ZV_REQUIRE_DESKTOP();
    XInput input;
    ASSERT_TRUE(input.isOpen());
    X11Workspace workspace;
    int switches = 0;
    QObject::connect(&workspace, &Workspace::activeSpaceDidChange, &workspace, [&] { ++switches; });
    input.switchDesktop(1);
    EXPECT_TRUE(scheduler().pumpUntil([&] { return switches == 1; }));
    input.switchDesktop(0);
    EXPECT_TRUE(scheduler().pumpUntil([&] { return switches == 2; }));
}

TEST_F(AtspiTest, ScreenSaverSignalsReachTheWorkspaceOnlyFromTheScreenSaver) {
    ZV_REQUIRE_DESKTOP();
    auto activeChanged = [](bool active) {
        QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                         QStringLiteral("org.freedesktop.ScreenSaver"),
                                                         QStringLiteral("ActiveChanged"));
        signal << active;
        return signal;
    };
    // A call answered after a signal: the bus has passed the signal on by then.
    auto routed = [](QDBusConnection& bus) {
        bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.DBus"));
    };
    // The screen saver owns its name before the program starts, as on a desktop.
    QDBusConnection saver =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("zv-test-screensaver"));
    ASSERT_TRUE(saver.registerService(QStringLiteral("org.freedesktop.ScreenSaver")));
    QDBusConnection other =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("zv-test-other"));
    X11Workspace workspace;
    int locked = 0, unlocked = 0;
    QObject::connect(&workspace, &Workspace::screenLocked, &workspace, [&] { ++locked; });
    QObject::connect(&workspace, &Workspace::screenUnlocked, &workspace, [&] { ++unlocked; });
    // Locks until the workspace's subscription has reached the bus, then an unlock after them.
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        saver.send(activeChanged(true));
        return locked > 0;
    }));
    saver.send(activeChanged(false));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return unlocked == 1; }));
    const int locks = locked;
    // Another program on the bus claims the screen is locked: the next unlock finds no lock added.
    other.send(activeChanged(true));
    routed(other);
    saver.send(activeChanged(false));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return unlocked == 2; }));
    EXPECT_EQ(locked, locks);
    saver.unregisterService(QStringLiteral("org.freedesktop.ScreenSaver"));
    QDBusConnection::disconnectFromBus(QStringLiteral("zv-test-screensaver"));
    QDBusConnection::disconnectFromBus(QStringLiteral("zv-test-other"));
}

namespace detail_AtspiAccessibilityTest {

// logind's manager as far as the workspace asks it: the caller's session is session 7.
class FakeLogind : public QDBusVirtualObject {
public:
    static constexpr const char* kSession = "/org/freedesktop/login1/session/_37";
    int asked = 0;
    bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
        if (message.member() != QLatin1String("GetSession"))
            return false;
        ++asked;
        connection.send(
            message.createReply(QVariant::fromValue(QDBusObjectPath(QString::fromLatin1(kSession)))));
        return true;
    }
    QString introspect(const QString&) const override { return {}; }
};

} // namespace detail_AtspiAccessibilityTest

// logind's lock and unlock reach the workspace from the session logind names for this program;
// the same signals of another session do not.
TEST_F(AtspiTest, LogindLockAndUnlockOfThisSessionReachTheWorkspace) {
    using detail_AtspiAccessibilityTest::FakeLogind;
    ZV_REQUIRE_DESKTOP();
    QDBusConnection logindBus =
        QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("zv-test-logind"));
    FakeLogind logind;
    ASSERT_TRUE(logindBus.registerVirtualObject(QStringLiteral("/org/freedesktop/login1"), &logind));
    ASSERT_TRUE(logindBus.registerService(QStringLiteral("org.freedesktop.login1")));
    auto sessionSignal = [](const char* path, const char* member) {
        return QDBusMessage::createSignal(QString::fromLatin1(path),
                                          QStringLiteral("org.freedesktop.login1.Session"),
                                          QString::fromLatin1(member));
    };

    // The private session bus stands in for the system bus.
    X11Workspace workspace(QDBusConnection::sessionBus());
    int locked = 0, unlocked = 0;
    QObject::connect(&workspace, &Workspace::screenLocked, &workspace, [&] { ++locked; });
    QObject::connect(&workspace, &Workspace::screenUnlocked, &workspace, [&] { ++unlocked; });
    ASSERT_TRUE(scheduler().pumpUntil([&] { return logind.asked == 1; }));
    // Locks until the workspace follows the session (its subscription is made after the answer).
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        logindBus.send(sessionSignal(FakeLogind::kSession, "Lock"));
        return locked > 0;
    }));
    logindBus.send(sessionSignal("/org/freedesktop/login1/session/_38", "Unlock"));
    logindBus.send(sessionSignal(FakeLogind::kSession, "Unlock"));
    // The session turns inactive after both unlocks: by then both have arrived.
    int resigned = 0;
    QObject::connect(&workspace, &Workspace::sessionDidResignActive, &workspace, [&] { ++resigned; });
    QDBusMessage inactive = QDBusMessage::createSignal(QString::fromLatin1(FakeLogind::kSession),
                                                       QStringLiteral("org.freedesktop.DBus.Properties"),
                                                       QStringLiteral("PropertiesChanged"));
    inactive << QStringLiteral("org.freedesktop.login1.Session")
             << QVariantMap{{QStringLiteral("Active"), false}} << QStringList();
    logindBus.send(inactive);
    ASSERT_TRUE(scheduler().pumpUntil([&] { return resigned == 1; }));
    EXPECT_EQ(unlocked, 1);
    logindBus.unregisterService(QStringLiteral("org.freedesktop.login1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("zv-test-logind"));
}

// A correction the user types into a real application's field after a delivery is seen through
// the accessibility bus and reaches the service's learning check.
TEST_F(AtspiTest, ACorrectionTypedIntoTheFieldReachesTheLearningCheck) {
    using namespace std::chrono_literals;
    ZV_REQUIRE_DESKTOP();
    XInput keys;
    ASSERT_TRUE(keys.isOpen());
    const QString delivered = QStringLiteral("Ich wohne in Neustad an der Küste");
    FieldWindow window(QStringLiteral("Learning"), QString());
    auto field = waitForFocus(window.pid());
    ASSERT_TRUE(field);
    auto workspace = std::make_shared<X11Workspace>();
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        auto front = workspace->frontmostApplication();
        return front && front->pid == window.pid();
    }));
    FieldTextAccessor fx(ax, workspace, nullptr);

    ServiceFixture server;
    AppCompatibilityGate gate;
    APIClient client{server.routerURL(), &gate};
    sim::SimKeychain keychain;
    KeychainStore keyStore{keychain, QStringLiteral("at.qelto.zelvan.zodi")};
    auto defaults = std::make_shared<UserDefaults>(makeTempDir() + QStringLiteral("/defaults.plist"));
    auto session = makeTestSessionStore(keyStore, *defaults, client);
    signInTestUser(*session, QStringLiteral("tok-A"), 7);
    test::TestDictionaryLearning learning;
    learning.learning = true;
    DictionaryStore dictionary(DictionaryStore::Setup{.defaults = defaults, .client = &client}, learning);
    dictionary.configure(session.get(), nullptr);
    AutoDictionaryObserver observer(
        AutoDictionaryObserver::Setup{.defaults = defaults, .fields = &fx, .ownPID = 1});
    SettingsStore settings(*defaults);
    observer.configure(&dictionary, session.get(), &settings);
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return test::DictionaryStoreProbe::runningTasks(dictionary) == 0; }));

    // The delivery, as the paste left it: the text with the caret at its end.
    ASSERT_EQ(ax->setAttribute(*field, QStringLiteral("AXValue"), delivered), ax::kSuccess);
    observer.begin(delivered, window.pid(), QStringLiteral("D1"), QStringLiteral("de"));
    scheduler().advance(200ms);
    EXPECT_FALSE(observer.seenCorrection());

    // The user puts the caret after "Neustad" and types a "t".
    ASSERT_EQ(ax->setAttribute(*field, QStringLiteral("AXSelectedTextRange"), AXRange{20, 0}), ax::kSuccess);
    ASSERT_TRUE(keys.key("t", true));
    ASSERT_TRUE(keys.key("t", false));
    observer.noteUserActivity(true, false);
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        return ax->copyAttribute(*field, QStringLiteral("AXValue")).value ==
               AXValue(QStringLiteral("Ich wohne in Neustadt an der Küste"));
    })) << "the typed key never reached the field";
    scheduler().advance(200ms);
    ASSERT_TRUE(observer.seenCorrection());

    // Return ends the editing: the correction goes to the learning check.
    observer.noteUserActivity(true, true);
    auto learnRequests = [&] {
        std::vector<dev::RecordedRequest> out;
        for (const auto& r :
             server.service().requestsFor(QStringLiteral("dictionary"), QStringLiteral("learn")))
            if (r.method == "POST")
                out.push_back(r);
        return out;
    };
    ASSERT_TRUE(scheduler().pumpUntil([&] { return !learnRequests().empty(); }));
    const QJsonObject sent = QJsonDocument::fromJson(learnRequests().front().body).object();
    QStringList pairs;
    for (const auto& c : sent.value(QStringLiteral("candidates")).toArray())
        pairs << c.toObject().value(QStringLiteral("from")).toString() + u'>' +
                     c.toObject().value(QStringLiteral("to")).toString();
    EXPECT_TRUE(pairs.contains(QStringLiteral("Neustad>Neustadt"))) << pairs.join(u',').toStdString();
    ASSERT_TRUE(
        scheduler().pumpUntil([&] { return test::DictionaryStoreProbe::runningTasks(dictionary) == 0; }));
}

// The assistant's selection read through the field layer: the window's selected words come over
// the accessibility bus; once the field is a password field nothing is read and no copy chord is
// posted (an XInput2 listener on the desktop sees every key).
TEST_F(AtspiTest, AssistantReadsTheSelectionButNeverCopiesFromAPassword) {
    ZV_REQUIRE_DESKTOP();
    FieldWindow window(QStringLiteral("Selection"), QStringLiteral("Dear Anna"));
    auto field = waitForFocus(window.pid());
    ASSERT_TRUE(field);
    ASSERT_EQ(ax->setAttribute(*field, QStringLiteral("AXSelectedTextRange"), AXRange{5, 4}), ax::kSuccess);
    auto workspace = std::make_shared<X11Workspace>();
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        auto front = workspace->frontmostApplication();
        return front && front->pid == window.pid();
    }));
    FieldTextAccessor fx(ax, workspace, nullptr);
    auto pasteboard = std::make_shared<sim::SimPasteboard>();
    auto synth = std::make_shared<KeySynth>(makeKeyEvents(PlatformChoice::Real), nullptr);
    SelectionCapture capture(fx, pasteboard, std::make_shared<PasteboardSync>(synth));

    // Every key of the desktop, ours included, as XInput2 raw events.
    auto tap = makeEventTap(PlatformChoice::Real);
    ASSERT_TRUE(tap->isTrusted());
    auto queue = EventLoopQueue::create(QStringLiteral("at.qelto.zelvan.zodi.test.keys"));
    auto markers = std::make_shared<std::atomic<int>>(0);
    auto copies = std::make_shared<std::atomic<int>>(0);
    std::unique_ptr<EventTapSession> session;
    std::atomic<bool> created{false};
    queue->post([&] {
        // Counts our marker key and the copy chord, letting everything pass.
        struct Counter final : EventTapSink {
            std::shared_ptr<std::atomic<int>> markers, copies;
            TapVerdict tapEvent(const TapEvent& e) override {
                if (e.type == TapEvent::Type::keyDown && e.keyCode == keys::F5)
                    ++*markers;
                if (e.type == TapEvent::Type::keyDown && e.keyCode == keys::C)
                    ++*copies;
                return TapVerdict::pass;
            }
        };
        auto counter = std::make_shared<Counter>();
        counter->markers = markers;
        counter->copies = copies;
        session = tap->create(queue, counter);
        if (session)
            session->setEnabled(true);
        created = true;
    });
    ASSERT_TRUE(scheduler().pumpUntil([&] { return created.load(); }));
    ASSERT_TRUE(session);
    // The listener hears a key of ours before it is trusted to hear none.
    ASSERT_TRUE(synth->postKeyChord(keys::F5, ChordModifier::None, 1));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return markers->load() == 1; }));

    std::optional<std::optional<QString>> read;
    capture.selectedText([&](std::optional<QString> text) { read = text; });
    ASSERT_TRUE(scheduler().pumpUntil([&] { return read.has_value(); }));
    EXPECT_EQ(*read, QStringLiteral("Anna"));

    ASSERT_TRUE(window.send("hide"));
    ASSERT_TRUE(scheduler().pumpUntil([&] {
        const auto focused = fx.focusedElement();
        return focused && fx.isSecureElement(*focused);
    }));
    read.reset();
    capture.selectedText([&](std::optional<QString> text) { read = text; });
    scheduler().advance(std::chrono::seconds(1));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return read.has_value(); }));
    EXPECT_EQ(*read, std::nullopt);
    // Whatever was on its way has arrived by the time a marker key of ours does.
    ASSERT_TRUE(synth->postKeyChord(keys::F5, ChordModifier::None, 1));
    ASSERT_TRUE(scheduler().pumpUntil([&] { return markers->load() == 2; }));
    EXPECT_EQ(copies->load(), 0);
    EXPECT_EQ(pasteboard->changeCount(), 0);

    std::atomic<bool> gone{false};
    queue->post([&] {
        session.reset();
        gone = true;
    });
    ASSERT_TRUE(scheduler().pumpUntil([&] { return gone.load(); }));
}

} // namespace zv::test
