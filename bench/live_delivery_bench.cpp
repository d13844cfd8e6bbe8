// One long dictation of 500 segments through live delivery into a simulated field: intake, the
// blocker and seam reads of the field layer, the seam rules and a paste on the simulated
// pasteboard that the field fetches at once. The main thread's time per segment over the last
// 100 segments must stay within twice that over the first 100 (no growth with length); the
// counters give both in microseconds.

#include "delivery/DirectDictationCoordinator.h"
#include "fields/FieldTextAccessor.h"
#include "fields/InsertionTarget.h"
#include "platform/accessibility/sim/SimDesktop.h"
#include "platform/pasteboard/sim/SimPasteboard.h"
#include "support/CoordinatorFakes.h"

#include <QLoggingCategory>

#include <benchmark/benchmark.h>

#include <chrono>

namespace zv::detail_live_delivery_bench {

QString segment(int i) {
    static const QString words[] = {QStringLiteral("und dann"),      QStringLiteral("haben wir"),
                                    QStringLiteral("das Protokoll"), QStringLiteral("noch einmal,"),
                                    QStringLiteral("gelesen."),      QStringLiteral("Danach")};
    return words[i % std::size(words)];
}

// The field takes the text from the pasteboard the moment the paste is posted.
class InstantPaste : public DeliveryPaste {
public:
    InstantPaste(std::shared_ptr<sim::SimPasteboard> board, std::shared_ptr<sim::SimDesktop> desktop,
                 sim::SimDesktop::Id field)
        : board_(std::move(board)), desktop_(std::move(desktop)), field_(field) {}

    bool available() const override { return true; }
    live::PasteStart paste(const QString& text, bool, bool, std::shared_ptr<PasteWatch> watch) override {
        if (!watch->stillValid())
            return live::PasteStart::refused(live::EndReason::focusLost);
        board_->setString(text);
        const QString value =
            desktop_->value(field_) + QString::fromUtf8(board_->fetch().value_or(QByteArray()));
        desktop_->setValue(field_, value);
        desktop_->setSelection(field_, value.size(), 0);
        watch->fetched();
        return live::PasteStart::postedNow();
    }
    std::shared_ptr<live::AcceptanceProbe> acceptanceProbe(const QString&) override { return nullptr; }
    bool settled() override { return true; }

private:
    std::shared_ptr<sim::SimPasteboard> board_;
    std::shared_ptr<sim::SimDesktop> desktop_;
    sim::SimDesktop::Id field_;
};

void oneLongDictation(benchmark::State& state) {
    constexpr int kSegments = 500;
    // One diagnostic line per paste would measure the terminal, not the delivery.
    QLoggingCategory::setFilterRules(QStringLiteral("at.qelto.zelvan.zodi.*=false"));
    double first = 0, last = 0;
    for (auto _ : state) {
        auto desktop = std::make_shared<sim::SimDesktop>(1);
        FieldTextAccessor fx(desktop, desktop, desktop);
        desktop->addApplication(100, QStringLiteral("org.example.Mail"));
        const auto field = desktop->addTextField(desktop->addWindow(100), QString());
        desktop->focus(field);
        auto board = std::make_shared<sim::SimPasteboard>();

        live::Setup setup;
        setup.targetBinding = captureInsertionTarget(fx, std::nullopt);
        setup.sessionMainLanguage = QStringLiteral("de");
        auto c = DirectDictationCoordinator::create(&fx, nullptr, test::unavailablePeers, std::move(setup));
        c->setPaste(std::make_shared<InstantPaste>(board, desktop, field));
        std::vector<double> perSegment;
        perSegment.reserve(kSegments);
        for (int i = 0; i < kSegments; ++i) {
            const auto start = std::chrono::steady_clock::now();
            c->submitSegment(segment(i), i, false);
            perSegment.push_back(
                std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count());
        }
        if (!desktop->value(field).endsWith(segment(kSegments - 1)))
            state.SkipWithError("live delivery ended early");
        double a = 0, b = 0;
        for (int i = 0; i < 100; ++i) {
            a += perSegment[std::size_t(i)];
            b += perSegment[std::size_t(kSegments - 100 + i)];
        }
        first = a / 100;
        last = b / 100;
        c->cancel(false);
    }
    state.counters["first100_us"] = first;
    state.counters["last100_us"] = last;
    state.counters["ratio"] = first > 0 ? last / first : 0;
}
BENCHMARK(oneLongDictation)->Iterations(3)->Unit(benchmark::kMillisecond);

} // namespace zv::detail_live_delivery_bench
