#include "PasteFixture.h"

#include <gtest/gtest.h>

namespace zv::detail_TextInserterTest {

using namespace Qt::StringLiterals;
using Outcome = TextInserter::Outcome;
using test::PasteFixture;

const std::vector<PasteboardItem> kUserClipboard{
    {{u"text/plain"_s, "Nutzertext"}, {u"image/png"_s, QByteArray("\x89PNG\0\x01", 6)}},
    {{u"text/uri-list"_s, "file:///tmp/a"}},
};

void fetch(PasteFixture& f, const QString& type = pasteboardtypes::kPlainText) {
    f.board->fetch(type);
    test::scheduler().settle();
}

TEST(TextInserter, FetchedPasteRestoresTheWholeClipboardAfterTheDelay) {
    PasteFixture f;
    f.board->externalWriteItems(kUserClipboard);
    int fetched = 0;
    auto request = f.request(u"Guten Tag"_s);
    QObject::connect(&f.inserter->nextPaste(), &PasteAttempt::fetched, f.inserter.get(), [&] { ++fetched; });
    ASSERT_EQ(f.inserter->insert(request), Outcome::pasted);

    // The dictated item: promised text and the markers for clipboard tools.
    ASSERT_EQ(f.board->itemTypes()->size(), 1U);
    const QStringList types = f.board->itemTypes()->front();
    for (const QString& type :
         {TextInserter::kTransientType, TextInserter::kConcealedType, TextInserter::kSourceType,
          TextInserter::kPromiseIdType, TextInserter::kPasswordManagerHintType})
        EXPECT_TRUE(types.contains(type)) << type.toStdString();
    EXPECT_EQ(f.board->data(0, TextInserter::kPasswordManagerHintType), "secret");
    EXPECT_EQ(f.board->data(0, TextInserter::kSourceType), "at.qelto.zelvan.zodi");

    PasteFixture::advance(0.03);
    EXPECT_EQ(f.pastes(), 1);
    EXPECT_FALSE(f.inserter->finishPendingPaste()) << "inside the fetch watch";
    PasteFixture::advance(0.1);
    EXPECT_EQ(f.board->fetch(), "Guten Tag");
    test::scheduler().settle();
    EXPECT_EQ(fetched, 1);
    PasteFixture::advance(0.49);
    EXPECT_EQ(f.board->string(), u"Guten Tag"_s);
    PasteFixture::advance(0.01);
    EXPECT_EQ(f.board->storedItems(), kUserClipboard);
    EXPECT_FALSE(f.inserter->pendingPromise());
    EXPECT_TRUE(test::logged(u"insert_restored"_s));
    PasteFixture::advance(10.0);
    EXPECT_EQ(fetched, 1);
    EXPECT_EQ(f.board->storedItems(), kUserClipboard);
}

TEST(TextInserter, EmptyTextIsSkippedWithoutTouchingThePasteboard) {
    PasteFixture f;
    f.board->externalWrite(u"bleibt"_s);
    const qint64 count = f.board->changeCount();
    EXPECT_EQ(f.inserter->insert(f.request({})), Outcome::skipped);
    EXPECT_EQ(f.board->changeCount(), count);
    EXPECT_TRUE(test::logs().lines().empty());
}

TEST(TextInserter, RefusalsBeforeTheWriteLeaveThePasteboardAlone) {
    struct Case {
        const char* name;
        std::function<void(PasteFixture&, TextInserter::Request&)> setup;
        Outcome outcome;
    };
    const Case cases[] = {
        {"secure field", [](PasteFixture& f, auto&) { f.targets.secure = [] { return true; }; },
         Outcome::recoveryRequiredSecureTarget},
        {"no accessibility", [](PasteFixture& f, auto&) { f.targets.trusted = [] { return false; }; },
         Outcome::recoveryRequiredNoAccessibility},
        {"not a text target",
         [](PasteFixture& f, auto&) {
             f.targets.focused = [] { return std::optional(TextInserter::TextTargetVerdict::notTextTarget); };
         },
         Outcome::recoveryRequiredNoTarget},
        {"bound application not in front",
         [](PasteFixture&, TextInserter::Request& r) { r.boundApplication = TargetApplication{77}; },
         Outcome::recoveryRequiredNoTarget},
        {"unstable clipboard", [](PasteFixture& f, auto&) { f.board->setChangesDuringRead(2); },
         Outcome::recoveryRequiredClipboard},
        {"untouched field layer", [](PasteFixture& f, auto&) { f.targets = {}; },
         Outcome::recoveryRequiredSecureTarget},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PasteFixture f;
        f.board->externalWriteItems(kUserClipboard);
        auto request = f.request(u"Text"_s);
        c.setup(f, request);
        const qint64 count = f.board->changeCount();
        EXPECT_EQ(f.inserter->insert(request), c.outcome);
        PasteFixture::advance(0.1);
        EXPECT_EQ(f.pastes(), 0);
        if (std::string_view(c.name) != "unstable clipboard") { // there, another program is writing
            EXPECT_EQ(f.board->changeCount(), count);
        }
        EXPECT_EQ(f.board->storedItems(), kUserClipboard);
        EXPECT_FALSE(f.inserter->pendingPromise());
    }
    // Unclear or missing focus verdicts go on.
    PasteFixture f;
    f.targets.focused = [] { return std::optional<TextInserter::TextTargetVerdict>(); };
    EXPECT_EQ(f.inserter->insert(f.request(u"Text"_s)), Outcome::pasted);
}

TEST(TextInserter, RefusalsAfterTheWriteTakeThePromiseBack) {
    PasteFixture f;
    f.board->externalWriteItems(kUserClipboard);
    auto request = f.request(u"Text"_s);
    struct Changed final : PasteTargetCheck {
        bool stillTarget() const override { return false; }
    } changed;
    EXPECT_EQ(f.inserter->insert(request, &changed), Outcome::recoveryRequiredTargetChanged);
    EXPECT_EQ(f.board->storedItems(), kUserClipboard);
    EXPECT_TRUE(test::logged(u"insert_refused reason=target_changed"_s));

    PasteFixture g;
    g.board->externalWriteItems(kUserClipboard);
    auto bound = g.request(u"Text"_s);
    bound.boundApplication = TargetApplication{500};
    // The user switches applications while the promise is written.
    int frontmostAsked = 0;
    g.targets.frontmost = [&] { return std::optional(TargetApplication{++frontmostAsked == 1 ? 500 : 9}); };
    EXPECT_EQ(g.inserter->insert(bound), Outcome::recoveryRequiredNoTarget);
    EXPECT_EQ(g.board->storedItems(), kUserClipboard);
    EXPECT_TRUE(test::logged(u"insert_refused reason=app_changed_late"_s));
    PasteFixture::advance(0.1);
    EXPECT_EQ(g.pastes(), 0);
}

TEST(TextInserter, FailedWriteRestoresTheUserClipboard) {
    PasteFixture f;
    f.board->externalWriteItems(kUserClipboard);
    f.board->failWrites(1);
    EXPECT_EQ(f.inserter->insert(f.request(u"Text"_s)), Outcome::recoveryRequiredClipboard);
    EXPECT_EQ(f.board->storedItems(), kUserClipboard);
    EXPECT_TRUE(test::logged(u"insert_refused reason=write_failed"_s));

    PasteFixture g;
    g.board->externalWriteItems(kUserClipboard);
    g.board->setProvidersRefused(true);
    EXPECT_EQ(g.inserter->insert(g.request(u"Text"_s)), Outcome::recoveryRequiredClipboard);
    EXPECT_EQ(g.board->storedItems(), kUserClipboard) << "nothing was written";
    PasteFixture::advance(0.1);
    EXPECT_EQ(g.pastes(), 0);
}

TEST(TextInserter, SecondInsertInsideTheFetchWatchIsRefusedAfterItTheFirstIsFlushed) {
    PasteFixture f;
    f.board->externalWriteItems(kUserClipboard);
    ASSERT_EQ(f.inserter->insert(f.request(u"eins"_s)), Outcome::pasted);
    PasteFixture::advance(0.5);
    EXPECT_EQ(f.inserter->insert(f.request(u"zwei"_s)), Outcome::recoveryRequiredClipboard);
    EXPECT_TRUE(test::logged(u"insert_refused reason=previous_unfetched"_s));
    EXPECT_NE(f.board->storedItems(), kUserClipboard); // (reading the text would fetch it)

    PasteFixture::advance(0.7); // 1.2 s: the watch has expired
    ASSERT_EQ(f.inserter->insert(f.request(u"zwei"_s)), Outcome::pasted);
    PasteFixture::advance(0.1);
    EXPECT_EQ(f.pastes(), 2);
    EXPECT_EQ(f.board->fetch(), "zwei");
    test::scheduler().settle();
    PasteFixture::advance(0.5);
    EXPECT_EQ(f.board->storedItems(), kUserClipboard) << "the user's clipboard, not the first dictation";
}

TEST(TextInserter, LateFetchAndGraceFlush) {
    PasteFixture f;
    f.board->externalWriteItems(kUserClipboard);
    QStringList calls;
    std::optional<TargetApplication> lostIn;
    auto request = f.request(u"spät"_s);
    request.restoreDelay = 0; // raised to 0.25 s
    const auto follow = [&](TextInserter& inserter) {
        PasteAttempt& paste = inserter.nextPaste();
        QObject::connect(&paste, &PasteAttempt::fetched, &paste, [&] { calls.push_back(u"fetched"_s); });
        QObject::connect(&paste, &PasteAttempt::notFetched, &paste,
                         [&](std::optional<TargetApplication> app) {
                             calls.push_back(u"notFetched"_s);
                             lostIn = app;
                         });
        QObject::connect(&paste, &PasteAttempt::lateFetch, &paste, [&] { calls.push_back(u"late"_s); });
    };
    follow(*f.inserter);
    ASSERT_EQ(f.inserter->insert(request), Outcome::pasted);
    PasteFixture::advance(1.0);
    EXPECT_EQ(calls, QStringList{u"notFetched"_s});
    EXPECT_EQ(lostIn, TargetApplication{500});

    PasteFixture g;
    g.board->externalWriteItems(kUserClipboard);
    calls.clear();
    auto late = request;
    follow(*g.inserter);
    ASSERT_EQ(g.inserter->insert(late), Outcome::pasted);
    PasteFixture::advance(3.0);
    fetch(g);
    EXPECT_EQ(calls, (QStringList{u"notFetched"_s, u"late"_s}));
    PasteFixture::advance(0.24);
    EXPECT_EQ(g.board->string(), u"spät"_s);
    PasteFixture::advance(0.01);
    EXPECT_EQ(g.board->storedItems(), kUserClipboard);

    PasteFixture h;
    h.board->externalWriteItems(kUserClipboard);
    ASSERT_EQ(h.inserter->insert(h.request(u"nie"_s)), Outcome::pasted);
    PasteFixture::advance(9.9);
    EXPECT_NE(h.board->storedItems(), kUserClipboard);
    PasteFixture::advance(0.1);
    EXPECT_EQ(h.board->storedItems(), kUserClipboard);
    EXPECT_TRUE(test::logged(u"promise_grace_expired"_s));
}

TEST(TextInserter, UserCopyBeforeTheRestoreStays) {
    PasteFixture f;
    f.board->externalWriteItems(kUserClipboard);
    ASSERT_EQ(f.inserter->insert(f.request(u"diktiert"_s)), Outcome::pasted);
    PasteFixture::advance(0.1);
    fetch(f);
    PasteFixture::advance(0.1);
    f.board->externalWrite(u"neu kopiert"_s);
    PasteFixture::advance(1.0);
    EXPECT_EQ(f.board->string(), u"neu kopiert"_s);
    EXPECT_FALSE(f.inserter->pendingPromise());
}

// A user copy that equals a dictation from more than two seconds ago is the user's: the restore
// must not take it for an echo of the program's own text and overwrite it.
TEST(TextInserter, UserCopyEqualToAnOlderDictationIsNotOverwritten) {
    PasteFixture f;
    f.board->externalWrite(u"vorher"_s);
    ASSERT_EQ(f.inserter->insert(f.request(u"Hallo"_s)), Outcome::pasted);
    PasteFixture::advance(0.1);
    fetch(f);
    PasteFixture::advance(1.4); // 1.5 s: restored, echo list still holds "Hallo"
    ASSERT_EQ(f.board->string(), u"vorher"_s);
    ASSERT_EQ(f.inserter->insert(f.request(u"Welt"_s)), Outcome::pasted);
    PasteFixture::advance(0.1);
    fetch(f);
    PasteFixture::advance(0.45); // 2.05 s after "Hallo" was written
    f.board->externalWrite(u"Hallo"_s);
    PasteFixture::advance(0.5);
    EXPECT_EQ(f.board->string(), u"Hallo"_s);
}

TEST(TextInserter, RestoreWaitsForAClipboardRewriter) {
    PasteFixture f;
    f.board->externalWrite(u"vorher"_s);
    // A clipboard tool that re-posts every new item as plain text 0.1 s later.
    ASSERT_EQ(f.inserter->insert(f.request(u"Echo"_s)), Outcome::pasted);
    PasteFixture::advance(0.1);
    f.board->externalWrite(u"Echo"_s);
    EXPECT_TRUE(f.inserter->pasteboardStillOwn());
    EXPECT_TRUE(test::logged(u"clipboard_echo_adopted"_s));
    f.inserter->observePasteboard();
    EXPECT_TRUE(f.inserter->settlePolicy().rewriterActive);
    EXPECT_TRUE(test::logged(u"clipboard_rewriter_seen"_s));
    EXPECT_FALSE(f.inserter->isPasteboardSettled());
    PasteFixture::advance(0.08);
    EXPECT_TRUE(f.inserter->isPasteboardSettled());
}

TEST(TextInserter, NoRestoreWithoutAskingAndTheTextStaysAsRealData) {
    PasteFixture f;
    f.board->externalWrite(u"vorher"_s);
    auto request = f.request(u"bleibt"_s);
    request.restoreClipboard = false;
    ASSERT_EQ(f.inserter->insert(request), Outcome::pasted);
    PasteFixture::advance(0.1);
    fetch(f);
    PasteFixture::advance(11.0);
    EXPECT_EQ(f.board->string(), u"bleibt"_s);
    EXPECT_TRUE(f.inserter->finishPendingPaste());
    EXPECT_FALSE(f.inserter->pendingPromise());
    EXPECT_EQ(test::storedPlain(*f.board), "bleibt");

    // Unfetched and flushed at quit: the promise becomes real data.
    PasteFixture g;
    auto quiet = g.request(u"materiell"_s);
    quiet.restoreClipboard = false;
    ASSERT_EQ(g.inserter->insert(quiet), Outcome::pasted);
    g.inserter->flushPending();
    EXPECT_EQ(test::storedPlain(*g.board), "materiell");
}

TEST(PastePromise, FirstFetchOnceAndFlavours) {
    struct Markup final : InlineMarkup {
        QString plainText(const QString& t) const override { return QString(t).remove(u'*'); }
        QString html(const QString& t) const override {
            return u"<strong>%1</strong>"_s.arg(QString(t).remove(u'*'));
        }
    } markup;
    const auto withMarkup = PastePromise::create(u"**fett**"_s, true, &markup);
    EXPECT_EQ(withMarkup->plain, u"fett"_s);
    EXPECT_EQ(withMarkup->html, u"<strong>fett</strong>"_s);
    const auto without = PastePromise::create(u"**fett**"_s, false, &markup);
    EXPECT_EQ(without->plain, u"**fett**"_s);
    EXPECT_FALSE(without->html);

    struct Reports final : PasteFetchListener {
        int& reports;
        explicit Reports(int& count) : reports(count) {}
        void firstFetched() override { ++reports; }
    };
    int reports = 0;
    withMarkup->setFetchListener(std::make_shared<Reports>(reports));
    EXPECT_EQ(withMarkup->provideData(pasteboardtypes::kHtml),
              (PasteboardItem{{pasteboardtypes::kHtml, "<strong>fett</strong>"}}));
    EXPECT_EQ(withMarkup->provideData(pasteboardtypes::kPlainText),
              (PasteboardItem{{pasteboardtypes::kPlainText, "fett"}}));
    test::scheduler().settle();
    EXPECT_EQ(reports, 1);
    EXPECT_EQ(without->provideData(pasteboardtypes::kHtml),
              (PasteboardItem{{pasteboardtypes::kPlainText, "**fett**"}}));

    const auto retired = PastePromise::create(u"x"_s, false, {});
    retired->setFetchListener(std::make_shared<Reports>(reports));
    retired->retire();
    EXPECT_EQ(retired->provideData(pasteboardtypes::kPlainText),
              (PasteboardItem{{pasteboardtypes::kPlainText, "x"}}));
    test::scheduler().settle();
    EXPECT_EQ(reports, 1);
}

} // namespace zv::detail_TextInserterTest
