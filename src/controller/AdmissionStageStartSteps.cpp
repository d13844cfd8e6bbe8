// The small steps of a dictation start: the text around the caret for the speech service, the
// anchored target of this dictation, the start preparations and the checks that can refuse a
// start with a notice.

#include "controller/AdmissionStage.h"

#include "bridge/WebFieldWriter.h"
#include "delivery/DirectDictationCoordinator.h"
#include "devices/DictationDeviceController.h"
#include "diagnostics/ZVDiag.h"
#include "fields/FieldAnchor.h"
#include "fields/FieldTextAccessor.h"
#include "fields/StartFieldReturn.h"
#include "foundation/Scheduler.h"
#include "hotkeys/GlobalHotkeyMonitor.h"
#include "models/AudioInput.h"
#include "models/ContentModule.h"
#include "stores/SettingsStore.h"
#include "text/Characters.h"

#include <QCoreApplication>
#include <QPointer>
#include <QRegularExpression>

namespace zv {

namespace detail_AdmissionStageStartSteps {

constexpr auto kContextBudget = std::chrono::milliseconds(150);
constexpr auto kBaselineBudget = std::chrono::milliseconds(150);
constexpr int kLongBefore = 1500;
constexpr int kLongAfter = 300;
constexpr int kFallbackBefore = 240;
constexpr int kFallbackAfter = 120;
constexpr int kServiceWindow = 240;
constexpr int kWebWindow = 200;
constexpr qsizetype kBaselineLimit = 200000;

void logInsert(const QString& event, const DiagFields& fields = {}) {
    ZVDiag::shared().log(DiagCategory::insert, event, fields);
}

QString flag(bool value) {
    return value ? QStringLiteral("true") : QStringLiteral("false");
}

// Dictation markers out, white space collapsed, then at most `limit` characters from the end
// (keepEnd) or from the start; none when nothing is left.
std::optional<QString> normalise(const QString& text, bool keepEnd, int limit) {
    return AdmissionStage::stripZodiMarkers(text, keepEnd, limit);
}

bool confirmsFocus(const std::shared_ptr<FieldAnchor>& anchor) {
    const auto answer = anchor->confirmFocus();
    return answer && answer->kind == FocusConfirmation::Kind::focused;
}

const QStringList& promptTags() {
    static const QStringList tags{QStringLiteral("[[ZV-ZODI-"),        QStringLiteral("<TRANSCRIPT>"),
                                  QStringLiteral("</TRANSCRIPT>"),     QStringLiteral("<PRECEDING_TEXT>"),
                                  QStringLiteral("</PRECEDING_TEXT>"), QStringLiteral("<FOLLOWING_TEXT>"),
                                  QStringLiteral("</FOLLOWING_TEXT>"), QStringLiteral("<DICTIONARY>"),
                                  QStringLiteral("</DICTIONARY>")};
    return tags;
}

} // namespace detail_AdmissionStageStartSteps

std::optional<QString> AdmissionStage::stripZodiMarkers(const QString& text, bool beforeCaret, int limit) {
    using namespace detail_AdmissionStageStartSteps;
    static const QRegularExpression marker(QStringLiteral("\\[\\[ZV-ZODI-[A-Za-z]+-\\d{4}\\]\\]"),
                                           QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression blankLines(QStringLiteral("[^\\S\\n]*\\n(?:[^\\S\\n]*\\n)+[^\\S\\n]*"));
    static const QRegularExpression lineBreak(QStringLiteral("[^\\S\\n]*\\n[^\\S\\n]*"));
    static const QRegularExpression horizontal(QStringLiteral("[^\\S\\n]+"));
    static const QRegularExpression leadingSpace(QStringLiteral("^\\s+"));
    static const QRegularExpression trailingSpace(QStringLiteral("\\s+$"));
    static const QRegularExpression trailingBlanks(QStringLiteral(" +$"));
    static const QRegularExpression leadingBlanks(QStringLiteral("^ +"));

    QString s = text;
    s.replace(marker, QStringLiteral(" "));
    for (const QString& tag : promptTags())
        s.replace(tag, QStringLiteral(" "), Qt::CaseSensitive);
    s.replace(blankLines, QStringLiteral("\n\n"));
    s.replace(lineBreak, QStringLiteral("\n"));
    s.replace(horizontal, QStringLiteral(" "));
    if (s.trimmed().isEmpty())
        return std::nullopt;
    if (beforeCaret) {
        s.remove(leadingSpace);
        s.remove(trailingBlanks);
        s = chars::suffix(s, limit).toString();
        s.remove(leadingSpace);
    } else {
        s.remove(trailingSpace);
        s.remove(leadingBlanks);
        s = chars::prefix(s, limit).toString();
        s.remove(trailingSpace);
    }
    if (s.isEmpty())
        return std::nullopt;
    return s;
}

// ---- Field context ----

TelemetryCounter AdmissionStage::fieldContextCounter(const QString& stage) {
    static const QStringList secure{QStringLiteral("role_gate"), QStringLiteral("subrole_gate"),
                                    QStringLiteral("subrole_err")};
    static const QStringList nonEditor{QStringLiteral("no_evidence"), QStringLiteral("no_range")};
    static const QStringList phantom{QStringLiteral("classic_phantom"), QStringLiteral("marker_phantom")};
    static const QStringList adapter{QStringLiteral("range_domain"),    QStringLiteral("marker_selrange"),
                                     QStringLiteral("marker_endpoint"), QStringLiteral("marker_idx"),
                                     QStringLiteral("marker_doclen"),   QStringLiteral("marker_domain")};
    if (stage == QLatin1String("classic") || stage == QLatin1String("marker"))
        return TelemetryCounter::fieldContextOk;
    if (stage == QLatin1String("no_focus"))
        return TelemetryCounter::fieldContextNoFocus;
    if (stage == QLatin1String("timeout"))
        return TelemetryCounter::fieldContextTimeout;
    if (secure.contains(stage))
        return TelemetryCounter::fieldContextGateSecure;
    if (nonEditor.contains(stage))
        return TelemetryCounter::fieldContextGateNonEditor;
    if (phantom.contains(stage))
        return TelemetryCounter::fieldContextGatePhantom;
    if (adapter.contains(stage))
        return TelemetryCounter::fieldContextGateAdapter;
    return TelemetryCounter::fieldContextGate;
}

std::optional<FieldContext> AdmissionStage::readFieldContext(const std::optional<AXElement>& element,
                                                             int before, int after, Duration budget) {
    FieldTextAccessor* accessor = &fields();
    // The read may outlive this call: it captures copies only.
    return accessor->snapshotRead<FieldContext>(budget, [accessor, element, before, after] {
        return fieldContext(*accessor, before, after, element);
    });
}

void AdmissionStage::captureFieldContext(DictationConfig& config, const std::optional<AnchorOrder>& order,
                                         bool ownInput, bool noStartField) {
    using namespace detail_AdmissionStageStartSteps;
    auto clear = [&] {
        config.precedingContext.reset();
        config.followingContext.reset();
        writes_.setPrecedingContext(std::nullopt);
        writes_.setFollowingContext(std::nullopt);
    };
    clear();
    const bool enabled = settings().fieldContextEnabled();
    const bool wanted = config.zodiMarkers || current().record().module;

    if (order && order->transport == AnchorTransport::web) {
        if (!enabled || !wanted || !order->webContext)
            return;
        const auto preceding = normalise(order->webContext->before, true, kWebWindow);
        const auto following = normalise(order->webContext->after, false, kWebWindow);
        writes_.setPrecedingContext(preceding);
        writes_.setFollowingContext(following);
        config.precedingContext = preceding;
        config.followingContext = following;
        return;
    }

    if (ownInput || noStartField || !wanted)
        return;
    if (order && !order->focused)
        return;
    if (!enabled)
        return;
    std::optional<AXElement> element;
    if (order) {
        if (!order->anchor || !confirmsFocus(order->anchor))
            return;
        element = order->anchor->field();
    }
    const Duration start = Scheduler::current().uptime();
    std::optional<FieldContext> read = readFieldContext(element, kLongBefore, kLongAfter, kContextBudget);
    bool fallback = false;
    if (!read) {
        read = readFieldContext(element, kFallbackBefore, kFallbackAfter, kContextBudget);
        fallback = read.has_value();
    }
    const auto elapsed =
        std::chrono::duration_cast<std::chrono::milliseconds>(Scheduler::current().uptime() - start).count();
    const QString stage = read ? read->outcome : QStringLiteral("timeout");
    ZVDiag::shared().log(DiagCategory::app, QStringLiteral("field_context_snapshot"),
                         {{QStringLiteral("ms"), QString::number(elapsed)},
                          {QStringLiteral("pre"), flag(read && read->before)},
                          {QStringLiteral("post"), flag(read && read->after)},
                          {QStringLiteral("stage"), stage},
                          {QStringLiteral("fb"), flag(fallback)},
                          {QStringLiteral("focus"), read ? read->focus : QStringLiteral("-")}});
    ZVDiag::shared().count(fieldContextCounter(stage));
    if (!read)
        return;
    // The anchored field must still hold the focus after the read, or the text is another field's.
    if (order && !confirmsFocus(order->anchor))
        return;
    std::optional<QString> preceding;
    std::optional<QString> following;
    if (read->before)
        preceding = normalise(*read->before, true, kLongBefore);
    if (read->after)
        following = normalise(*read->after, false, kLongAfter);
    if (preceding && !preceding->isEmpty()) {
        writes_.setPrecedingContext(preceding);
        config.precedingContext = chars::suffix(*preceding, kServiceWindow).toString();
    }
    if (following && !following->isEmpty()) {
        writes_.setFollowingContext(following);
        config.followingContext = chars::prefix(*following, kServiceWindow).toString();
    }
}

// ---- Anchor order ----

std::optional<AnchorOrder> AdmissionStage::prepareAnchorOrder(bool assistant, bool agentCapture,
                                                              const std::optional<QString>& practiceModule) {
    const std::shared_ptr<FieldAnchor> anchor = anchoring_.fieldAnchor();
    if (!anchor || assistant || agentCapture || runs().fnDemoUnlocked() || practiceModule ||
        runs().demoRequiresSelection())
        return std::nullopt;
    if ((seams().assistant.isAnswerInputFocused()) || anyOwnInputPanelVisible(seams()))
        return std::nullopt;
    return buildAnchorOrder(anchor);
}

AnchorOrder AdmissionStage::buildAnchorOrder(const std::shared_ptr<FieldAnchor>& anchor) {
    using namespace detail_AdmissionStageStartSteps;
    // Whatever anchor action is still in flight belongs to the previous target.
    anchoring_.endAnchorWork();

    AnchorOrder order;
    order.anchor = anchor;
    QString reason = QStringLiteral("web_not_ready");
    bool extensionUnavailable = false;
    if (anchor->web) {
        const WebFieldAnchor web = *anchor->web;
        if (web.state == WebFieldAnchor::State::ready && anchoring_.isWebAnchorConnectionReady(web)) {
            auto writer = std::make_shared<WebFieldWriter>(web, collaborators().browserBridge.shared());
            const WebFieldWriter::StartContext start = writer->startContext();
            switch (start.kind) {
            case WebFieldWriter::StartContext::Kind::ok:
                order.transport = AnchorTransport::web;
                order.writer = std::move(writer);
                order.webContext = start.context;
                return order;
            case WebFieldWriter::StartContext::Kind::invalid:
                anchoring_.releaseFieldAnchor(AnchorReleaseReason::lost, false);
                anchoring_.reportAnchorNotice(
                    QCoreApplication::translate("DictationPipeline", "Verankerung gelöst"),
                    QCoreApplication::translate("DictationPipeline", "Das Feld ist nicht mehr verfügbar."),
                    true);
                order.transport = AnchorTransport::unavailable;
                return order;
            case WebFieldWriter::StartContext::Kind::unavailable:
                reason = QStringLiteral("start_context");
                extensionUnavailable = true;
                break;
            }
        }
    }
    if (!anchor->axCurrent) {
        logInsert(QStringLiteral("web_fallback"),
                  {{QStringLiteral("result"), QStringLiteral("card")},
                   {QStringLiteral("reason"),
                    extensionUnavailable ? QStringLiteral("start_context") : QStringLiteral("ax_stale")}});
        order.transport = AnchorTransport::unavailable;
        return order;
    }
    if (fields().workspace().browsers().bridgedFamily(anchor->app()))
        logInsert(QStringLiteral("web_fallback"),
                  {{QStringLiteral("result"), QStringLiteral("paste")}, {QStringLiteral("reason"), reason}});
    const StartFieldCheck check = anchor->check();
    order.transport = AnchorTransport::paste;
    if (!anchor->invalidation()->latched()) {
        // Whether the field holds the focus is only asked here; the start never moves the focus.
        const auto focused = anchor->confirmFocus();
        order.focused = focused && focused->kind == FocusConfirmation::Kind::focused;
        if (order.focused)
            if (const auto state = readAnchoredFieldState(anchor->field()))
                order.baseline = StartFieldBaseline{state->first, state->second};
        logInsert(QStringLiteral("anchor_order"),
                  {{QStringLiteral("focused"), order.focused ? QStringLiteral("1") : QStringLiteral("0")},
                   {QStringLiteral("check"), zv::toRaw(check)}});
        return order;
    }
    logInsert(QStringLiteral("anchor_order"), {{QStringLiteral("focused"), QStringLiteral("0")},
                                               {QStringLiteral("check"), zv::toRaw(check)}});
    anchoring_.releaseFieldAnchor(AnchorReleaseReason::lost, false);
    anchoring_.reportAnchorNotice(
        QCoreApplication::translate("DictationPipeline", "Verankerung gelöst"),
        QCoreApplication::translate("DictationPipeline", "Das Feld ist nicht mehr verfügbar."), true);
    return order;
}

std::optional<std::pair<QString, AXRange>> AdmissionStage::readAnchoredFieldState(const AXElement& e) {
    using namespace detail_AdmissionStageStartSteps;
    using State = std::optional<std::pair<QString, AXRange>>;
    FieldTextAccessor* fa = &fields();
    // On the snapshot queue within its budget; a read that runs out leaves the order without a
    // baseline and finishes there unheard. It captures copies only.
    return fa
        ->snapshotRead<State>(kBaselineBudget,
                              [fa, e]() -> State {
                                  const auto value = fa->value(e);
                                  if (!value || value->size() > kBaselineLimit)
                                      return std::nullopt;
                                  const auto selection = fa->selectedRange(e);
                                  if (!selection)
                                      return std::nullopt;
                                  return std::pair{*value, *selection};
                              })
        .value_or(std::nullopt);
}

// ---- Start preparations ----

std::optional<QString> AdmissionStage::activePracticeModuleSlug() const {
    if (runs().practiceModuleSlug() && seams().frontApp.applicationActive())
        return runs().practiceModuleSlug();
    return std::nullopt;
}

void AdmissionStage::bindTextModuleTarget(const std::shared_ptr<FieldAnchor>& anchor,
                                          const std::optional<InsertionTarget>& target,
                                          const std::optional<StartFieldBinding>& binding) {
    writes_.setTextModuleTarget(std::nullopt);
    writes_.setTextModuleAnchorGuard(nullptr);
    // The module starter checks the field with the start-field return's own check.
    const auto bind = [this](std::unique_ptr<StartFieldReturn> ret, std::int64_t pid) {
        if (auto check = StartFieldReturn::checkGuard(std::move(ret)))
            writes_.setTextModuleTarget(
                TextModuleStarter::StartField{TargetApplication{pid}, std::move(check)});
    };
    if (anchor) {
        if (anchor->axCurrent)
            bind(StartFieldReturn::fromAnchor(fields(), anchor->app(), anchor->field(), anchor->page(),
                                              anchor->invalidation(), std::nullopt, nullptr),
                 anchor->app().pid);
        writes_.setTextModuleAnchorGuard(anchor->focusGuard());
    } else if (target && binding) {
        bind(StartFieldReturn::fromTarget(fields(), *target, *binding), target->app.pid);
    }
    seams().textModules.advanceGeneration();
}

std::optional<MicrophonePick> AdmissionStage::resolveStartMicrophone(bool deviceStarted) {
    const std::optional<bool> lidOpen = seams().audio.isLidOpen();
    if (lidOpen.value_or(false))
        state_.clamshellAnnouncedUID.reset();
    state_.hardwareStartTrigger.reset();
    if (deviceStarted && current().hardwareStartProduct()) {
        const TelemetryEvent::DeviceClass device =
            telemetryClass(current().hardwareStartProduct()->deviceClass);
        if (settings().speechMikeMicRouting()) {
            const DeviceMicMatch match = seams().audio.matchDictationMic(*current().hardwareStartProduct());
            state_.hardwareStartTrigger = TelemetryEvent::DeviceTrigger{device, match.match};
            if (match.match == TelemetryEvent::MicMatch::matched)
                return MicrophonePick{false, match.deviceUID};
        } else {
            state_.hardwareStartTrigger =
                TelemetryEvent::DeviceTrigger{device, TelemetryEvent::MicMatch::routingOff};
        }
    }
    switch (settings().audioInputMode()) {
    case AudioInputMode::systemDefault:
        return reportClamshellMicrophone(std::nullopt, lidOpen);
    case AudioInputMode::specificDevice:
        return reportClamshellMicrophone(settings().inputDeviceUID(), lidOpen);
    case AudioInputMode::priorityList: {
        const QStringList connected = seams().audio.connectedInputDeviceUIDs();
        for (const QString& uid : settings().priorityDeviceUIDs())
            if (connected.contains(uid))
                return MicrophonePick{false, uid};
        return MicrophonePick{false, std::nullopt};
    }
    }
    return MicrophonePick{false, std::nullopt};
}

void AdmissionStage::silenceOtherAudioIfWanted() {
    const bool wanted = settings().pauseOtherAudioWhileDictating() || current().agentCapture();
    if (wanted && seams().audio.otherAudioMutesOutput())
        seams().audio.muteOtherOutput();
}

// ---- Notices before a start ----

void AdmissionStage::notifyRefusal(const NotificationEvent& event) {
    seams().notices.post(event);
}

MicrophonePick AdmissionStage::reportClamshellMicrophone(const std::optional<QString>& preferredUID,
                                                         std::optional<bool> lidOpen) {
    using namespace detail_AdmissionStageStartSteps;
    const ClamshellAnswer answer = seams().audio.resolveClamshell(preferredUID, lidOpen);
    auto lidNotice = [](const QString& detail) {
        return NotificationEvent::make(
            NotificationRootCause::clamshellBlocked, NotificationSeverity::warning,
            NotificationLifecycle::terminal, NotificationAutoDismiss{6.0}, ZVIcon::warn,
            QCoreApplication::translate("DictationPipeline", "Eingebautes Mikrofon ist aus"), detail);
    };
    switch (answer.resolution) {
    case ClamshellResolution::notApplicable:
        return {false, preferredUID};
    case ClamshellResolution::noCandidate:
        ZVDiag::shared().log(DiagCategory::audio, QStringLiteral("clamshell_blocked"),
                             {{QStringLiteral("reason"), QStringLiteral("none")}});
        notifyRefusal(lidNotice(QCoreApplication::translate(
            "DictationPipeline",
            "Das MacBook ist zugeklappt. Öffne es oder schließ ein anderes Mikrofon an.")));
        return {true, std::nullopt};
    case ClamshellResolution::ambiguous: {
        ZVDiag::shared().log(DiagCategory::audio, QStringLiteral("clamshell_blocked"),
                             {{QStringLiteral("reason"), QStringLiteral("ambiguous")}});
        NotificationEvent e = lidNotice(QCoreApplication::translate(
            "DictationPipeline", "Das MacBook ist zugeklappt. Wähle ein anderes Mikrofon."));
        if (seams().navigation.showsMicrophoneSettings()) {
            QPointer<AdmissionStage> self(this);
            e.actions.push_back(NotificationAction::make(
                NotificationAction::Kind::openSettings, NotificationAction::Style::primary,
                QCoreApplication::translate("DictationPipeline", "Mikrofon wählen"),
                NotificationAction::performingVoid([self] {
                    if (self)
                        self->seams().navigation.showMicrophoneSettings();
                })));
        }
        notifyRefusal(e);
        return {true, std::nullopt};
    }
    case ClamshellResolution::switched:
        ZVDiag::shared().log(DiagCategory::audio, QStringLiteral("clamshell_switch"));
        if (state_.clamshellAnnouncedUID != answer.deviceUID) {
            state_.clamshellAnnouncedUID = answer.deviceUID;
            notifyRefusal(NotificationEvent::make(
                NotificationRootCause::clamshellSwitched, NotificationSeverity::info,
                NotificationLifecycle::resolved, NotificationAutoDismiss{6.0}, ZVIcon::info,
                QCoreApplication::translate("DictationPipeline", "Aufnahme über „%1“").arg(answer.label),
                QCoreApplication::translate("DictationPipeline", "Das MacBook ist zugeklappt.")));
        }
        return {false, answer.deviceUID};
    }
    return {false, preferredUID};
}

void AdmissionStage::reportMicrophoneAccessMissing() {
    using namespace detail_AdmissionStageStartSteps;
    seams().telemetry.record(TelemetryEvent(TelemetryEvent::MicDenied{}));
    NotificationEvent e =
        NotificationEvent::make(NotificationRootCause::permissionMissing, NotificationSeverity::blocking,
                                NotificationLifecycle::actionRequired, NotificationUntilAction{}, ZVIcon::mic,
                                QCoreApplication::translate("DictationPipeline", "Mikrofon-Zugriff fehlt"));
    e.kind = NotificationKind::microphone;
    e.actions.push_back(NotificationAction::make(
        NotificationAction::Kind::openSettings, NotificationAction::Style::primary,
        QCoreApplication::translate("DictationPipeline", "Systemeinstellungen öffnen"),
        NotificationAction::openMicrophoneSettings(
            [front = &seams().frontApp] { front->openMicrophonePrivacySettings(); })));
    notifyRefusal(e);
}

void AdmissionStage::reportAccessibilityMissing() {
    using namespace detail_AdmissionStageStartSteps;
    NotificationEvent e = NotificationEvent::make(
        NotificationRootCause::permissionMissing, NotificationSeverity::blocking,
        NotificationLifecycle::actionRequired, NotificationUntilAction{}, ZVIcon::cursorText,
        QCoreApplication::translate("DictationPipeline", "Bedienungshilfen-Zugriff fehlt"),
        QCoreApplication::translate("DictationPipeline",
                                    "Ohne ihn kann ZelvanVoice nicht in andere Programme schreiben."));
    e.kind = NotificationKind::accessibility;
    e.actions.push_back(NotificationAction::make(
        NotificationAction::Kind::openSettings, NotificationAction::Style::primary,
        QCoreApplication::translate("DictationPipeline", "Systemeinstellungen öffnen"),
        NotificationAction::openAccessibilitySettings(
            [front = &seams().frontApp] { front->openAccessibilityPrivacySettings(); })));
    notifyRefusal(e);
}

void AdmissionStage::refuseTrigger() {
    hotkey().noteExternalEnd();
    clearPendingChords();
    Q_EMIT triggerRefused();
}

bool AdmissionStage::ensureNetworkAvailable(const RejectCallback& reject) {
    using namespace detail_AdmissionStageStartSteps;
    const std::optional<bool> available = status().networkAvailable();
    if (available.value_or(true))
        return true;
    if (reject)
        reject(TelemetryEvent::DeviceRejection::offline);
    refuseTrigger();
    NotificationEvent offline = NotificationEvent::make(
        NotificationRootCause::offline, NotificationSeverity::warning, NotificationLifecycle::terminal,
        NotificationAutoDismiss{6.0}, ZVIcon::wifiOff,
        QCoreApplication::translate("DictationPipeline", "Keine Internetverbindung"));
    offline.historyTarget = NotificationHistoryTarget::selectiveList;
    notifyRefusal(offline);
    return false;
}

void AdmissionStage::handleMicrophoneAccessAuthorized(QPointer<AdmissionStage> owner,
                                                      bool requireAccessibility, RejectCallback reject) {
    if (!owner)
        return;
    if (requireAccessibility && owner->runs().needsAccessibility()) {
        if (reject)
            reject(TelemetryEvent::DeviceRejection::noAx);
        owner->refuseTrigger();
        return;
    }
    owner->ensureNetworkAvailable(reject);
}

void AdmissionStage::handleMicrophoneAccessDenied(QPointer<AdmissionStage> owner, RejectCallback reject) {
    if (owner)
        owner->reportMicrophoneAccessMissing();
    if (reject)
        reject(TelemetryEvent::DeviceRejection::micDenied);
    if (owner)
        owner->refuseTrigger();
}

void AdmissionStage::handleMicrophonePromptAnswered(RejectCallback reject, QPointer<AdmissionStage> owner) {
    if (reject)
        reject(TelemetryEvent::DeviceRejection::micPrompt);
    if (owner)
        owner->refuseTrigger();
}

} // namespace zv
