// The paste path on the real X clipboard: another client (xclip) owns the user's clipboard, the
// dictated text is promised, xclip fetches it like a target application would, and afterwards
// the user's clipboard is back. A claim the X server ignores is a failed write.

#include "paste/KeySynth.h"
#include "paste/PasteboardSync.h"
#include "paste/TextInserter.h"
#include "platform/events/sim/SimKeyEvents.h"
#include "platform/pasteboard/qt/QtPasteboard.h"
#include "support/FakePasteTargets.h"
#include "support/TestEnvironment.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace zv::detail_ClipboardPromiseTest {

using namespace Qt::StringLiterals;

// Runs xclip to the end while the event loop serves our side of the selection.
QByteArray xclipRead(const QString& target) {
    QProcess xclip;
    xclip.start(u"xclip"_s, {u"-selection"_s, u"clipboard"_s, u"-o"_s, u"-t"_s, target});
    EXPECT_TRUE(test::scheduler().pumpUntil([&] { return xclip.state() == QProcess::NotRunning; }));
    return xclip.readAllStandardOutput();
}

// An inserter pasting into a focused plain text field through the real clipboard; its paste keys
// go to `events`.
std::shared_ptr<TextInserter> inserterInto(const std::shared_ptr<QtPasteboard>& board,
                                           const std::shared_ptr<sim::SimKeyEvents>& events) {
    auto sync = std::make_shared<PasteboardSync>(std::make_shared<KeySynth>(events, nullptr));
    // A plain text field has the focus; no application is in front.
    static test::FakePasteTargets targets;
    targets.secure = [] { return false; };
    targets.trusted = [] { return true; };
    targets.focused = [] { return std::optional(TextInserter::TextTargetVerdict::textTarget); };
    return TextInserter::create(board, sync, u"at.qelto.zelvan.zodi"_s, targets);
}

TEST(ClipboardPromise, XclipFetchesThePromiseAndTheUserClipboardReturns) {
    ZV_REQUIRE_DESKTOP();
    if (QStandardPaths::findExecutable(u"xclip"_s).isEmpty())
        GTEST_SKIP() << "xclip is not installed";

    auto board = std::make_shared<QtPasteboard>();
    // The user's clipboard belongs to another client. Wait until this process has seen that client
    // take it over, as the running app would have long before a dictation ends: the same text may
    // still be ours from an earlier run, and X ignores a later claim of ours whose time stamp is
    // older than the other client's while the notice of its claim is still unread. The clipboard
    // is ours first: losing it tells that xclip's claim was handled, not an older notice.
    ASSERT_TRUE(board->setString(u"vorher"_s));
    const qint64 before = board->changeCount();
    QProcess owner;
    owner.start(u"xclip"_s, {u"-selection"_s, u"clipboard"_s, u"-quiet"_s, u"-i"_s});
    owner.write("Nutzertext");
    owner.closeWriteChannel();
    ASSERT_TRUE(test::scheduler().pumpUntil([&] {
        return board->changeCount() != before && !QGuiApplication::clipboard()->ownsClipboard() &&
               board->string() == u"Nutzertext"_s;
    }));

    auto events = std::make_shared<sim::SimKeyEvents>();
    auto inserter = inserterInto(board, events);
    struct Markup final : InlineMarkup {
        QString plainText(const QString& t) const override { return QString(t).remove(u'*'); }
        QString html(const QString& t) const override {
            return QString(t).replace(u"**fett**"_s, u"<strong>fett</strong>"_s);
        }
    } markup;
    inserter->markup = &markup;
    int fetched = 0;
    TextInserter::Request request;
    request.text = u"**fett** und gut"_s;
    request.markup = true;
    QObject::connect(&inserter->nextPaste(), &PasteAttempt::fetched, inserter.get(), [&] { ++fetched; });
    ASSERT_EQ(inserter->insert(request), TextInserter::Outcome::pasted);
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return owner.state() == QProcess::NotRunning; }))
        << "xclip gave the clipboard up";

    const QByteArray targets = xclipRead(u"TARGETS"_s);
    EXPECT_TRUE(targets.contains("x-kde-passwordManagerHint")) << targets.constData();
    EXPECT_TRUE(targets.contains("org.nspasteboard.ConcealedType"));
    EXPECT_EQ(xclipRead(u"x-kde-passwordManagerHint"_s), "secret");
    test::scheduler().settle();
    EXPECT_EQ(fetched, 0) << "markers and the target list are no fetch";

    EXPECT_EQ(xclipRead(u"text/html"_s), "<strong>fett</strong> und gut");
    test::scheduler().settle();
    EXPECT_EQ(fetched, 1);
    EXPECT_EQ(xclipRead(u"UTF8_STRING"_s), "fett und gut");
    test::scheduler().settle();
    EXPECT_EQ(fetched, 1) << "the first fetch is reported once";

    test::scheduler().advance(std::chrono::milliseconds(500));
    EXPECT_EQ(xclipRead(u"UTF8_STRING"_s), "Nutzertext");
    EXPECT_FALSE(inserter->pendingPromise());
}

// Another X client in this process, on its own connection: it takes the clipboard the moment it
// is told to, without serving it (nobody reads it here).
class OtherClient {
public:
    OtherClient() : connection_(xcb_connect(nullptr, nullptr)) {
        if (xcb_connection_has_error(connection_))
            return;
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
        window_ = xcb_generate_id(connection_);
        const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, screen->root_visual, XCB_CW_EVENT_MASK, &events);
        clipboard_ = atom("CLIPBOARD");
        stamp_ = atom("ZV_TEST_STAMP");
    }
    ~OtherClient() { xcb_disconnect(connection_); }
    bool ok() const { return !xcb_connection_has_error(connection_) && clipboard_ != XCB_ATOM_NONE; }

    // The server's time now, from the event of a property change on our window.
    xcb_timestamp_t serverTime() {
        xcb_change_property(connection_, XCB_PROP_MODE_APPEND, window_, stamp_, XCB_ATOM_STRING, 8, 0,
                            nullptr);
        xcb_flush(connection_);
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection_)) {
            const bool notify = (event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY;
            const xcb_timestamp_t time =
                notify ? reinterpret_cast<xcb_property_notify_event_t*>(event)->time : 0;
            std::free(event);
            if (notify)
                return time;
        }
        return 0;
    }
    // Takes the clipboard, as a copy in another program does.
    void takeClipboard() {
        xcb_set_selection_owner(connection_, window_, clipboard_, XCB_CURRENT_TIME);
        ownsClipboard();
    }
    bool ownsClipboard() {
        xcb_get_selection_owner_reply_t* reply = xcb_get_selection_owner_reply(
            connection_, xcb_get_selection_owner(connection_, clipboard_), nullptr);
        const bool owns = reply && reply->owner == window_;
        std::free(reply);
        return owns;
    }

private:
    xcb_atom_t atom(const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t value = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(reply);
        return value;
    }

    xcb_connection_t* connection_;
    xcb_window_t window_ = XCB_NONE;
    xcb_atom_t clipboard_ = XCB_ATOM_NONE;
    xcb_atom_t stamp_ = XCB_ATOM_NONE;
};

// Another program copies moments before a dictated text is inserted, and this process has not
// handled the notice of that copy yet: the server ignores our claim, whose time lies before the
// other program's. The write is reported as failed, no paste key goes out, and the other
// program's copy stays on the clipboard.
TEST(ClipboardPromise, AClaimTheServerIgnoredIsAFailedWriteAndNoPaste) {
    ZV_REQUIRE_DESKTOP();
    auto board = std::make_shared<QtPasteboard>();
    auto owned = std::make_unique<OtherClient>();
    OtherClient& other = *owned;
    ASSERT_TRUE(other.ok());

    // The clipboard is ours; the time our claims carry is from then or earlier.
    ASSERT_TRUE(board->setString(u"vorher"_s));
    // The other program's copy comes later than anything this process has seen of the server.
    const xcb_timestamp_t seen = other.serverTime();
    ASSERT_TRUE(test::scheduler().pumpUntil([&] { return other.serverTime() > seen; }));
    other.takeClipboard();
    ASSERT_TRUE(other.ownsClipboard());

    auto events = std::make_shared<sim::SimKeyEvents>();
    auto inserter = inserterInto(board, events);
    TextInserter::Request request;
    request.text = u"Diktat"_s;
    request.restoreClipboard = false;
    EXPECT_EQ(inserter->insert(request), TextInserter::Outcome::recoveryRequiredClipboard);
    EXPECT_TRUE(events->posted().empty()) << "a paste key went out";
    EXPECT_FALSE(inserter->pendingPromise());

    // Once the notice of the other program's copy is handled, its copy is still there.
    const qint64 count = board->changeCount();
    EXPECT_TRUE(test::scheduler().pumpUntil([&] { return board->changeCount() != count; }));
    test::scheduler().settle();
    EXPECT_TRUE(other.ownsClipboard());

    // The other program ends; its clipboard goes with it, and the notice of that is handled too.
    const qint64 before = board->changeCount();
    owned.reset();
    EXPECT_TRUE(test::scheduler().pumpUntil([&] { return board->changeCount() != before; }));
}

} // namespace zv::detail_ClipboardPromiseTest
