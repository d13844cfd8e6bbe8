#include "paste/TextModuleStarter.h"
#include "PasteFixture.h"
#include "support/DeliveryGuardFake.h"

#include <gtest/gtest.h>

namespace zv::detail_TextModuleStarterTest {

using namespace Qt::StringLiterals;
using Starter = TextModuleStarter;

struct Card {
    QString text;
    std::optional<QString> detail;
    bool operator==(const Card&) const = default;
};

// The starter's renderer, input counters and dictation in one, answered from the fields below.
struct Fixture final : TextModuleRenderer, UserInputCounters, TextModuleDelivery {
    bool pending = false;
    UserInputSnapshot input{.keys = 10, .clicks = 2, .generation = 1, .observing = true};
    std::vector<Card> cards;
    std::vector<Starter::Outcome> outcomes;
    std::vector<QString> inserted;
    std::function<bool()> insertValidity;
    std::function<void()> lost;
    TextInserter::Outcome insertOutcome = TextInserter::Outcome::pasted;
    // False: a renderer that renders nothing.
    bool rendererJoined = true;
    std::function<bool()> deliveryCheck = [this] { return pending; };
    std::function<TextInserter::Outcome(const QString&, const TargetApplication&, std::function<bool()>,
                                        std::function<void()>)>
        insertion = [this](const QString& text, const TargetApplication&, std::function<bool()> valid,
                           std::function<void()> onLost) {
            insertValidity = valid;
            lost = onLost;
            if (!valid())
                return TextInserter::Outcome::recoveryRequiredTargetChanged;
            inserted.push_back(text);
            return insertOutcome;
        };
    std::shared_ptr<Starter> starter = Starter::create(*this, *this);

    Fixture() {
        starter->setDelivery(std::shared_ptr<TextModuleDelivery>(this, [](TextModuleDelivery*) {}));
        QObject::connect(
            starter.get(), &Starter::finished,
            [this](const TextModule&, const Starter::Outcome& outcome) { outcomes.push_back(outcome); });
    }
    ~Fixture() override { starter->setDelivery(nullptr); }

    // A tiny template language: "[[x" never closes; "[[Name]]" renders as "[Name]".
    std::optional<QString> render(const QString& body) const override {
        if (!rendererJoined || body.count(u"[["_s) != body.count(u"]]"_s))
            return std::nullopt;
        return QString(body).replace(u"[["_s, u"["_s).replace(u"]]"_s, u"]"_s);
    }
    UserInputSnapshot inputSnapshot() const override { return input; }
    bool deliveryPending() override { return deliveryCheck(); }
    TextInserter::Outcome insert(const QString& text, const TargetApplication& app,
                                 std::function<bool()> valid, std::function<void()> onLost) override {
        return insertion(text, app, std::move(valid), std::move(onLost));
    }
    void presentCard(const QString& text, const QString& title, const std::optional<QString>& detail,
                     const std::optional<QUuid>&) override {
        EXPECT_EQ(title, u"Textbaustein nicht eingefügt"_s);
        cards.push_back({text, detail});
    }

    Starter::Request request(const QString& body = u"Hallo [[Name]]"_s, bool fieldOk = true) const {
        Starter::Request r;
        r.module.bodySource = body;
        r.target = Starter::StartField{TargetApplication{500}, test::fixedGuard(fieldOk)};
        r.inputBaseline = input;
        r.stillValid = test::fixedGuard(true);
        return r;
    }
};

Starter::Outcome card(const char* reason) {
    return Starter::Card{QString::fromUtf8(reason)};
}

TEST(TextModuleStarter, InsertsTheRenderedTextAtOnce) {
    Fixture f;
    f.starter->start(f.request());
    EXPECT_EQ(f.starter->openGeneration(), 1);
    test::scheduler().settle();
    EXPECT_EQ(f.inserted, std::vector<QString>{u"Hallo [Name]"_s});
    EXPECT_EQ(f.outcomes, std::vector<Starter::Outcome>{Starter::Inserted{}});
    EXPECT_TRUE(f.cards.empty());
    EXPECT_FALSE(f.starter->openGeneration());

    // Lost one second later: a card with the rendered text, the outcome stays.
    test::PasteFixture::advance(1.0);
    f.lost();
    EXPECT_EQ(f.cards, std::vector<Card>{(Card{u"Hallo [Name]"_s, std::nullopt})});
    EXPECT_EQ(f.outcomes.size(), 1U);
}

TEST(TextModuleStarter, WaitsForAnEarlierDeliveryInFiftyMillisecondSteps) {
    Fixture f;
    f.pending = true;
    int asked = 0;
    f.deliveryCheck = [&] {
        ++asked;
        return f.pending;
    };
    f.starter->start(f.request());
    test::scheduler().settle();
    test::PasteFixture::advance(2.95);
    EXPECT_TRUE(f.inserted.empty());
    EXPECT_EQ(asked, 60);
    f.pending = false;
    test::PasteFixture::advance(0.05);
    EXPECT_EQ(f.inserted.size(), 1U);

    Fixture g;
    g.pending = true;
    g.starter->start(g.request());
    test::scheduler().settle();
    test::PasteFixture::advance(10.0);
    EXPECT_EQ(g.cards, std::vector<Card>{
                           (Card{u"Hallo [[Name]]"_s, u"Das vorige Diktat war noch nicht eingefügt."_s})});
    EXPECT_EQ(g.outcomes, std::vector<Starter::Outcome>{card("Das vorige Diktat war noch nicht eingefügt.")});
    EXPECT_FALSE(g.starter->openGeneration());
}

TEST(TextModuleStarter, NewerStartOrCancelEndsTheOlderSilently) {
    Fixture f;
    f.pending = true;
    f.starter->start(f.request(u"erster"_s));
    test::scheduler().settle();
    test::PasteFixture::advance(0.2);
    f.starter->start(f.request(u"zweiter"_s));
    test::scheduler().settle();
    f.pending = false;
    test::PasteFixture::advance(0.1);
    EXPECT_EQ(f.inserted, std::vector<QString>{u"zweiter"_s});
    EXPECT_EQ(f.outcomes.size(), 1U);
    EXPECT_FALSE(f.starter->openGeneration());

    // Two starts before either run began.
    Fixture g;
    g.starter->start(g.request(u"a"_s));
    g.starter->start(g.request(u"b"_s));
    test::scheduler().settle();
    EXPECT_EQ(g.inserted, std::vector<QString>{u"b"_s});

    Fixture h;
    h.pending = true;
    h.starter->start(h.request());
    test::scheduler().settle();
    h.starter->cancel();
    test::PasteFixture::advance(11.0);
    EXPECT_TRUE(h.cards.empty());
    EXPECT_TRUE(h.outcomes.empty());
    EXPECT_FALSE(h.starter->openGeneration());
}

TEST(TextModuleStarter, GuardsShowACardWithTheirReason) {
    struct Case {
        const char* name;
        std::function<void(Fixture&, Starter::Request&)> setup;
        QString cardText;
        const char* reason;
    };
    const QString body = u"Hallo [[Name]]"_s;
    const Case cases[] = {
        {"request no longer valid",
         [](Fixture&, Starter::Request& r) { r.stillValid = test::fixedGuard(false); }, body,
         "Textbausteine sind gerade nicht verfügbar."},
        {"broken template", [](Fixture&, Starter::Request& r) { r.module.bodySource = u"Hallo [[Name"_s; },
         u"Hallo [[Name"_s, "Der Baustein ist beschädigt."},
        {"too long",
         [](Fixture&, Starter::Request& r) {
             r.module.bodySource = QString(Starter::kMaximumLength + 1, u'x');
         },
         QString(Starter::kMaximumLength + 1, u'x'), "Der Baustein ist zu lang."},
        {"no target", [](Fixture&, Starter::Request& r) { r.target.reset(); }, body,
         "Kein Textfeld ist aktiv."},
        {"key pressed since", [](Fixture& f, auto&) { ++f.input.keys; }, body,
         "Die Stelle im Text hat sich geändert."},
        {"click since", [](Fixture& f, auto&) { ++f.input.clicks; }, body,
         "Die Stelle im Text hat sich geändert."},
        {"input not observed", [](Fixture&, Starter::Request& r) { r.inputBaseline.observing = false; }, body,
         "Die Stelle im Text hat sich geändert."},
        {"key tap restarted since", [](Fixture& f, auto&) { ++f.input.generation; }, body,
         "Die Stelle im Text hat sich geändert."},
        {"key tap stopped since", [](Fixture& f, auto&) { f.input.observing = false; }, body,
         "Die Stelle im Text hat sich geändert."},
        {"field check fails",
         [](Fixture&, Starter::Request& r) { r.target->check = test::fixedGuard(false); }, body,
         "Kein Textfeld ist aktiv."},
        {"paste refused",
         [](Fixture& f, auto&) { f.insertOutcome = TextInserter::Outcome::recoveryRequiredNoTarget; },
         u"Hallo [Name]"_s, "Kein Textfeld ist aktiv."},
        {"unjoined renderer", [](Fixture& f, auto&) { f.rendererJoined = false; }, body,
         "Der Baustein ist beschädigt."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        auto request = f.request();
        c.setup(f, request);
        f.starter->start(request);
        test::scheduler().settle();
        EXPECT_EQ(f.cards, std::vector<Card>{(Card{c.cardText, QString::fromUtf8(c.reason)})});
        EXPECT_EQ(f.outcomes, std::vector<Starter::Outcome>{card(c.reason)});
    }

    // Exactly the limit is accepted.
    Fixture f;
    f.starter->start(f.request(QString(Starter::kMaximumLength, u'x')));
    test::scheduler().settle();
    EXPECT_EQ(f.outcomes, std::vector<Starter::Outcome>{Starter::Inserted{}});
}

// A key pressed after the checks but before the paste makes the paste path refuse.
TEST(TextModuleStarter, ValidityCallbackSeesInputAfterTheChecks) {
    Fixture f;
    f.insertion = [&f](const QString&, const TargetApplication&, std::function<bool()> valid,
                       std::function<void()>) {
        EXPECT_TRUE(valid());
        ++f.input.keys;
        return valid() ? TextInserter::Outcome::pasted : TextInserter::Outcome::recoveryRequiredTargetChanged;
    };
    f.starter->start(f.request());
    test::scheduler().settle();
    EXPECT_EQ(f.cards, std::vector<Card>{(Card{u"Hallo [Name]"_s, u"Kein Textfeld ist aktiv."_s})});
}

} // namespace zv::detail_TextModuleStarterTest
