#pragma once
// Live delivery on the simulated desktop: a mail application (pid 100) with a text field that
// takes the real text inserter's pastes from the simulated pasteboard when Command-V arrives,
// and Return as a line break. The coordinator is configured as the controller does it, with
// fakes of its peers (CoordinatorFakes.h) that record what it hands out.

#include "../paste/PasteFixture.h"
#include "InserterLivePaste.h"

#include "delivery/DirectDictationCoordinator.h"
#include "fields/FieldTextAccessor.h"
#include "fields/InsertionTarget.h"
#include "foundation/MainQueue.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "support/CoordinatorFakes.h"
#include "support/KeySink.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>

namespace zv::test {

// The application behind the field: on Command-V it fetches the pasteboard (unless it is told
// not to) and inserts the text at the focused field's selection, at once or after a delay.
class SimPasteTarget {
public:
    SimPasteTarget(std::shared_ptr<sim::SimDesktop> desktop, PasteFixture& paste, FieldTextAccessor& fx)
        : desktop_(std::move(desktop)), paste_(paste), fx_(fx) {
        monitor_ = paste_.events->addGlobalMonitor(sink_);
    }

    bool fetches = true;
    bool inserts = true;
    Duration insertDelay{0};

    void type(const QString& text) {
        auto focused = fx_.focusedElement();
        if (!focused)
            return;
        const auto id = desktop_->idOf(*focused);
        const QString value = desktop_->value(id);
        const auto sel = desktop_->selection(id).value_or(AXRange{value.size(), 0});
        desktop_->setValue(id, value.left(sel.location) + text + value.mid(sel.location + sel.length));
        desktop_->setSelection(id, sel.location + text.size(), 0);
    }

private:
    void onKey(const RawKeyEvent& e) {
        if (!e.down)
            return;
        if (e.code == keys::Return && !(e.flags & eventflags::Command)) {
            type(QStringLiteral("\n"));
            return;
        }
        if (e.code != keys::V || !(e.flags & eventflags::Command) || !fetches)
            return;
        const auto data = paste_.board->fetch();
        if (!data || !inserts)
            return;
        const QString text = QString::fromUtf8(*data);
        if (insertDelay == Duration::zero())
            type(text);
        else
            scheduler().after(MainQueue::instance(), insertDelay, [this, text] { type(text); });
    }

    std::shared_ptr<sim::SimDesktop> desktop_;
    PasteFixture& paste_;
    FieldTextAccessor& fx_;
    KeySink sink_{[this](const RawKeyEvent& e) { onKey(e); }};
    std::unique_ptr<KeyMonitor> monitor_;
};

// A coordinator bound to the field that has the focus, with `startField` as its start field,
// pasting through the fixture's real inserter.
inline std::shared_ptr<DirectDictationCoordinator>
boundCoordinator(FieldTextAccessor& fx, PasteFixture& paste, const AXElement& startField,
                 std::optional<QString> language = std::nullopt) {
    live::Setup setup;
    setup.targetBinding = captureInsertionTarget(fx, std::nullopt);
    setup.startOutputField = startField;
    setup.sessionMainLanguage = std::move(language);
    auto c = DirectDictationCoordinator::create(&fx, paste.keys, test::unavailablePeers, std::move(setup));
    auto& pastes = fakeOf<FakeDeliveryPaste>(*c);
    pastes.on.paste = livePasteThrough(paste.inserter);
    pastes.on.settled = [] { return true; };
    return c;
}

class LiveFixture : public ::testing::Test {
protected:
    using C = DirectDictationCoordinator;
    using EndReason = live::EndReason;

    void SetUp() override {
        desktop = std::make_shared<sim::SimDesktop>(1);
        fx = std::make_unique<FieldTextAccessor>(desktop, desktop, desktop);
        desktop->addApplication(100, QStringLiteral("org.example.Mail"));
        window = desktop->addWindow(100, QStringLiteral("Inbox"));
        field = desktop->addTextField(window, QString());
        desktop->focus(field);
        paste.frontPid = 100;
        target = std::make_unique<SimPasteTarget>(desktop, paste, *fx);
    }
    void TearDown() override {
        coordinator.reset();
        scheduler().advance(std::chrono::seconds(15));
        target.reset();
        fx.reset();
    }

    // A coordinator bound to the start field, pasting through the real inserter; what it hands
    // its completion is kept in `ends`, how it ended in `outcomes`.
    std::shared_ptr<C> makeCoordinator() {
        auto c = boundCoordinator(*fx, paste, desktop->element(field), QStringLiteral("de"));
        fakeOf<FakeDeliveryPaste>(*c).on.settled = [inserter = paste.inserter] {
            return inserter->isPasteboardSettled();
        };
        auto& inserts = fakeOf<FakeDeliveryInserts>(*c);
        inserts.on.record = [this](const QString& t) { records << QStringLiteral("record:") + t; };
        inserts.on.amend = [this](const QString& t) { records << QStringLiteral("amend:") + t; };
        fakeOf<FakeDeliveryLateRescue>(*c).on.handBack = [this](const QString& t, bool unconfirmed) {
            rescues << t;
            rescueUnconfirmed = unconfirmed;
        };
        c->whenComplete([this](const LiveDeliverySummary& end) {
            ends.push_back(end);
            outcomes.push_back(end.outcome.value_or(live::DeliveryOutcome::completed));
        });
        return c;
    }

    static void advance(double seconds) {
        scheduler().advance(std::chrono::round<Duration>(std::chrono::duration<double>(seconds)));
    }
    // Long enough for every paste of a few blocks to be fetched and the pasteboard to settle.
    static void runOut() { advance(3.0); }

    QString value() const { return desktop->value(field); }
    void focusOtherApplication() {
        desktop->addApplication(200, QStringLiteral("org.example.Notes"));
        other = desktop->addTextField(desktop->addWindow(200), QString());
        desktop->focus(other);
        paste.frontPid = 200;
    }

    PasteFixture paste;
    std::shared_ptr<sim::SimDesktop> desktop;
    std::unique_ptr<FieldTextAccessor> fx;
    std::unique_ptr<SimPasteTarget> target;
    sim::SimDesktop::Id window = 0, field = 0, other = 0;
    std::shared_ptr<C> coordinator;

    QStringList records;
    QStringList rescues;
    bool rescueUnconfirmed = false;
    std::vector<LiveDeliverySummary> ends;
    std::vector<live::DeliveryOutcome> outcomes;
};

} // namespace zv::test
