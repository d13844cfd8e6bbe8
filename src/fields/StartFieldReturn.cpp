#include "fields/StartFieldReturn.h"

#include "diagnostics/ZVDiag.h"
#include "fields/AppActivation.h"

namespace zv::detail_StartFieldReturn {

inline constexpr qsizetype kBaselineLimit = 200000;

// The start-field verdict, computed on an accessibility queue from copies only.
inline StartFieldCheck computeVerdict(FieldTextAccessor* fx, const StartFieldReturn::Source& s,
                                      bool withFocus) {
    StartFieldCheck v;
    if (s.anchorInvalidation) {
        if (auto latched = s.anchorInvalidation->latched()) {
            v = *latched;
        } else {
            const StrictCheck strict = checkStartFieldStrict(*fx, s.field, s.app, s.page);
            v = strict.definitive ? s.anchorInvalidation->latch(strict.check) : strict.check;
        }
    } else {
        v = checkStartField(*fx, s.field, s.app, s.page);
    }
    if (withFocus && v == StartFieldCheck::ok)
        v = checkFocus(*fx, s.field, s.app);
    return v;
}

inline std::optional<StartFieldBaseline> readBaseline(FieldTextAccessor* fx, const AXElement& field) {
    auto value = fx->value(field);
    if (!value || value->size() > kBaselineLimit)
        return std::nullopt;
    auto range = fx->selectedRange(field);
    if (!range)
        return std::nullopt;
    return StartFieldBaseline{*value, *range};
}

// Whether the caller still wants the return: no guard, or one that holds.
inline bool wanted(const std::shared_ptr<const DeliveryGuard>& stillValid) {
    return !stillValid || stillValid->holds();
}

// The return's own check of its field, asked before a delivery into it.
class ReturnCheck final : public DeliveryGuard {
public:
    explicit ReturnCheck(std::unique_ptr<StartFieldReturn> ret) : ret_(std::move(ret)) {}
    bool holds() const override { return ret_->check(); }

private:
    const std::unique_ptr<StartFieldReturn> ret_;
};

inline std::optional<QString> readValue(FieldTextAccessor* fx, const AXElement& field) {
    auto value = fx->value(field);
    if (!value || value->size() > kBaselineLimit)
        return std::nullopt;
    return value;
}

} // namespace zv::detail_StartFieldReturn

namespace zv {

QString StartFieldReturn::toRaw(Stage stage) {
    static const char* const texts[] = {"check", "activate", "last_focus", "establish", "gate", "baseline"};
    return QString::fromLatin1(texts[int(stage)]);
}

std::unique_ptr<StartFieldReturn>
StartFieldReturn::fromAnchor(FieldTextAccessor& fx, RunningApplication app, AXElement field,
                             StartFieldPage page, std::shared_ptr<AnchorInvalidation> invalidation,
                             std::optional<StartFieldBaseline> baseline,
                             std::shared_ptr<const DeliveryGuard> stillValid) {
    return std::make_unique<StartFieldReturn>(fx, Source{std::move(app), std::move(field), std::move(page),
                                                         std::move(baseline), true, std::move(invalidation),
                                                         std::move(stillValid)});
}

std::unique_ptr<StartFieldReturn> StartFieldReturn::fromTarget(FieldTextAccessor& fx,
                                                               const InsertionTarget& target,
                                                               const StartFieldBinding& binding) {
    if (!target.pasteElement || !(*target.pasteElement == binding.field))
        return nullptr;
    return std::make_unique<StartFieldReturn>(
        fx, Source{target.app, binding.field, binding.page, binding.baseline, false, nullptr, {}});
}

std::optional<StartFieldBinding> StartFieldReturn::captureBinding(FieldTextAccessor& fx,
                                                                  const InsertionTarget& target) {
    return captureStartFieldBinding(fx, target);
}

std::shared_ptr<const DeliveryGuard> StartFieldReturn::checkGuard(std::unique_ptr<StartFieldReturn> ret) {
    if (!ret)
        return nullptr;
    return std::make_shared<detail_StartFieldReturn::ReturnCheck>(std::move(ret));
}

std::optional<StartPageGuard> StartFieldReturn::pageGuard(FieldTextAccessor& fx,
                                                          const StartFieldBinding& binding) {
    if (!binding.page.webArea)
        return std::nullopt;
    return StartPageGuard(fx, binding.page);
}

StartPageGuard::StartPageGuard(FieldTextAccessor& fx, StartFieldPage page)
    : fx_(&fx), page_(std::move(page)) {}

std::optional<bool> StartPageGuard::operator()() const {
    if (*seen_)
        return false;
    FieldTextAccessor* accessor = fx_;
    const StartFieldPage page = page_;
    auto focused = accessor->snapshotRead<std::optional<bool>>(
        std::chrono::milliseconds(100), [accessor, page] { return isPageFocused(*accessor, page); });
    if (!focused || !*focused)
        return std::nullopt;
    if (**focused)
        return true;
    *seen_ = true;
    ZVDiag::shared().log(DiagCategory::insert, QStringLiteral("live_page_changed"));
    return false;
}

StartFieldReturn::StartFieldReturn(FieldTextAccessor& fx, Source source) : fx_(fx), s_(std::move(source)) {
    lifecycle_ = std::make_unique<LifecycleWatch>(fx_.workspace(), fx_.accessibility());
    connect(lifecycle_.get(), &LifecycleWatch::sessionLeft, this, [this] {
        interruption_->raise();
        Q_EMIT interrupted();
    });
}

StartFieldReturn::~StartFieldReturn() = default;

void StartFieldReturn::interrupt() {
    if (interruption_->isRaised())
        return;
    interruption_->raise();
    Q_EMIT interrupted();
}

bool StartFieldReturn::guardFails() {
    if (interruption_->isRaised() || !detail_StartFieldReturn::wanted(s_.stillValid)) {
        lastCheck_ = StartFieldCheck::interrupted;
        return true;
    }
    return false;
}

bool StartFieldReturn::check() {
    if (!fx_.ax().isProcessTrusted())
        interrupt();
    if (guardFails())
        return false;
    if (s_.anchorInvalidation)
        if (auto latched = s_.anchorInvalidation->latched()) {
            lastCheck_ = *latched;
            return false;
        }
    if (ownPanels_ && ownPanels_->ownPanelIsKey()) {
        lastCheck_ = StartFieldCheck::ownPanel;
        return false;
    }
    FieldTextAccessor* accessor = &fx_;
    const Source source = s_;
    auto v = fx_.snapshotRead<StartFieldCheck>(std::chrono::milliseconds(150), [accessor, source] {
        return detail_StartFieldReturn::computeVerdict(accessor, source, true);
    });
    const StartFieldCheck verdict = v.value_or(StartFieldCheck::unreadable);
    const auto latched = s_.anchorInvalidation ? s_.anchorInvalidation->latched() : std::nullopt;
    lastCheck_ = latched.value_or(verdict);
    return verdict == StartFieldCheck::ok && !latched;
}

Task<bool> StartFieldReturn::perform(bool readBaseline) {
    using C = StartFieldCheck;
    const auto ms = [](int n) { return std::chrono::milliseconds(n); };
    FieldTextAccessor* fx = &fx_;
    const Source source = s_;

    // 1. check
    stage_ = Stage::check;
    if (!fx_.ax().isProcessTrusted())
        interrupt();
    if (guardFails())
        co_return false;
    if (s_.anchorInvalidation)
        if (auto latched = s_.anchorInvalidation->latched()) {
            lastCheck_ = *latched;
            co_return false;
        }
    std::function<StartFieldCheck()> verdictRead = [fx, source] {
        return detail_StartFieldReturn::computeVerdict(fx, source, false);
    };
    auto pendingVerdict = fx_.learningRead<StartFieldCheck>(ms(300), nullptr, std::move(verdictRead));
    const std::optional<StartFieldCheck> first = co_await std::move(pendingVerdict);
    const C verdict = first.value_or(C::unreadable);
    const auto latched = s_.anchorInvalidation ? s_.anchorInvalidation->latched() : std::nullopt;
    if (verdict != C::ok || latched) {
        lastCheck_ = latched.value_or(verdict);
        co_return false;
    }

    // 2. activate
    if (guardFails())
        co_return false;
    stage_ = Stage::activate;
    std::shared_ptr<Interruption> interruption = interruption_;
    std::shared_ptr<const DeliveryGuard> stillValid = s_.stillValid;
    std::function<bool()> front = [fx, source, interruption, stillValid] {
        if (!interruption->isRaised() && detail_StartFieldReturn::wanted(stillValid))
            makeFrontmost(*fx, source.app);
        return true;
    };
    auto pendingFront = fx_.learningRead<bool>(ms(300), nullptr, std::move(front));
    (void)co_await std::move(pendingFront);
    auto isFront = [this] {
        auto f = fx_.workspace().frontmostApplication();
        return f && f->pid == s_.app.pid;
    };
    for (int look = 0; !isFront(); ++look) {
        if (look >= 15) {
            std::function<bool()> gate = [stillValid] { return detail_StartFieldReturn::wanted(stillValid); };
            auto activation = activateAndWait(fx_, s_.app, ms(800), std::move(gate), interruption_);
            const bool activated = co_await std::move(activation);
            if (!activated) {
                if (lastCheck_ == C::ok)
                    lastCheck_ = C::notFrontmost;
                co_return false;
            }
            break;
        }
        const bool awake = co_await zv::sleep(ms(50));
        if (!awake)
            co_return false;
        if (guardFails())
            co_return false;
    }

    // 3. the application's own focus, for a start field
    if (guardFails())
        co_return false;
    if (!s_.explicitReturn) {
        stage_ = Stage::lastFocus;
        for (int attempt = 0;; ++attempt) {
            std::function<int()> focusRead = [fx, source]() -> int {
                auto focused = fx->focusedElementInApp(source.app.pid);
                if (!focused)
                    return -1;
                return *focused == fx->resolveWebAreaFocus(source.field) ? 1 : 0;
            };
            auto pendingFocus = fx_.learningRead<int>(ms(300), nullptr, std::move(focusRead));
            const std::optional<int> same = co_await std::move(pendingFocus);
            if (same && *same == 1)
                break;
            if (same && *same == 0) {
                lastCheck_ = C::focusElsewhere;
                co_return false;
            }
            if (attempt >= 2) {
                lastCheck_ = C::unreadable;
                co_return false;
            }
            const bool awake = co_await zv::sleep(ms(100));
            if (!awake)
                co_return false;
            if (guardFails())
                co_return false;
        }
    }

    // 4. establish the focus, twice
    stage_ = Stage::establish;
    std::function<bool()> focusAction = [fx, source, interruption, stillValid] {
        auto valid = [interruption, stillValid] {
            return !interruption->isRaised() && detail_StartFieldReturn::wanted(stillValid);
        };
        return raiseAndFocus(*fx, source.field, source.page.window, valid);
    };
    for (int round = 0; round < 2; ++round) {
        const bool awake = co_await zv::sleep(ms(120));
        if (!awake)
            co_return false;
        if (guardFails())
            co_return false;
        auto pendingAction = fx_.learningRead<bool>(ms(300), nullptr, focusAction);
        (void)co_await std::move(pendingAction);
    }
    const bool settled = co_await zv::sleep(ms(150));
    if (!settled)
        co_return false;

    // 5. prove it twice
    stage_ = Stage::gate;
    if (!check())
        co_return false;
    const bool awakeAgain = co_await zv::sleep(ms(50));
    if (!awakeAgain)
        co_return false;
    if (!check())
        co_return false;

    // 6. the value the delivery starts from
    if (!readBaseline)
        co_return true;
    stage_ = Stage::baseline;
    std::function<std::optional<StartFieldBaseline>()> baselineRead = [fx, source] {
        return detail_StartFieldReturn::readBaseline(fx, source.field);
    };
    auto pendingBaseline =
        fx_.learningRead<std::optional<StartFieldBaseline>>(ms(200), nullptr, std::move(baselineRead));
    const auto baseline = co_await std::move(pendingBaseline);
    restoreBaseline_ = baseline ? *baseline : std::nullopt;
    if (!restoreBaseline_) {
        lastCheck_ = C::unreadable;
        co_return false;
    }
    co_return true;
}

Task<std::pair<bool, bool>> StartFieldReturn::confirmDelivery(QString prefix, QString rest) {
    if (!restoreBaseline_)
        co_return std::pair{false, false};
    const StartFieldBaseline restore = *restoreBaseline_;
    // What was delivered before the return must sit in the restore value at the start selection.
    bool startHeld = prefix.trimmed().isEmpty();
    if (!startHeld && s_.startBaseline)
        startHeld =
            insertionLanded(s_.startBaseline->value, s_.startBaseline->selection, restore.value, prefix);
    FieldTextAccessor* fx = &fx_;
    const AXElement field = s_.field;
    for (int read = 0; read < 4; ++read) {
        if (read > 0 && !co_await zv::sleep(std::chrono::milliseconds(150)))
            co_return std::pair{startHeld, false};
        std::function<std::optional<QString>()> valueRead = [fx, field] {
            return detail_StartFieldReturn::readValue(fx, field);
        };
        auto pending = fx_.learningRead<std::optional<QString>>(std::chrono::milliseconds(200), nullptr,
                                                                std::move(valueRead));
        const auto value = co_await std::move(pending);
        if (value && *value && insertionLanded(restore.value, restore.selection, **value, rest))
            co_return std::pair{startHeld, true};
    }
    co_return std::pair{startHeld, false};
}

} // namespace zv
