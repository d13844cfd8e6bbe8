// The paste path on the real X clipboard: another client (xclip) owns the user's clipboard, the
// dictated text is promised, xclip fetches it like a target application would, and afterwards
// the user's clipboard is back.

#include "paste/KeySynth.h"
#include "paste/PasteboardSync.h"
#include "paste/TextInserter.h"
#include "platform/events/sim/SimKeyEvents.h"
#include "platform/pasteboard/qt/QtPasteboard.h"
#include "support/TestEnvironment.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace zv::detail_ClipboardPromiseTest {

using namespace Qt::StringLiterals;

// Runs xclip to the end while the event loop serves our side of the selection.
QByteArray xclipRead(const QString& target) {
    QProcess xclip;
    xclip.start(u"xclip"_s, {u"-selection"_s, u"clipboard"_s, u"-o"_s, u"-t"_s, target});
    EXPECT_TRUE(test::scheduler().pumpUntil([&] { return xclip.state() == QProcess::NotRunning; }));
    return xclip.readAllStandardOutput();
}

TEST(ClipboardPromise, XclipFetchesThePromiseAndTheUserClipboardReturns) {
    ZV_REQUIRE_DESKTOP();
    if (QStandardPaths::findExecutable(u"xclip"_s).isEmpty())
        GTEST_SKIP() << "xclip is not installed";

    auto board = std::make_shared<QtPasteboard>();
    // The user's clipboard belongs to another client. Wait until this process has seen that client
    // take it over, as the running app would have long before a dictation ends: the same text may
    // still be ours from an earlier run, and X ignores a later claim of ours whose time stamp is
    // older than the other client's while the notice of its claim is still unread.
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
    auto sync = std::make_shared<PasteboardSync>(std::make_shared<KeySynth>(events, nullptr));
    auto inserter = TextInserter::create(board, sync, u"at.qelto.zelvan.zodi"_s);
    inserter->fieldAccess.secureTarget = [] { return false; };
    inserter->fieldAccess.accessibilityTrusted = [] { return true; };
    inserter->fieldAccess.focusedTarget = [] {
        return std::optional(TextInserter::TextTargetVerdict::textTarget);
    };
    inserter->markup = {
        [](const QString& t) { return QString(t).remove(u'*'); },
        [](const QString& t) { return QString(t).replace(u"**fett**"_s, u"<strong>fett</strong>"_s); }};
    int fetched = 0;
    TextInserter::Request request;
    request.text = u"**fett** und gut"_s;
    request.markup = true;
    request.onFetched = [&] { ++fetched; };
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

} // namespace zv::detail_ClipboardPromiseTest
