// Live delivery set-up: the stream's live fields, and the coordinator that writes a dictation into
// its field while the user speaks, with every callback it needs.

#include "controller/LiveDeliverySetUp.h"

#include "controller/DictationDelivery.h"
#include "controller/FieldAnchoring.h"
#include "controller/LiveDictationDriver.h"
#include "session/DictationSession.h"

#include "bridge/WebFieldWriter.h"
#include "delivery/DirectDictationCoordinator.h"
#include "delivery/LiveAcceptanceProbe.h"
#include "diagnostics/ZVDiag.h"
#include "editing/EditCommandExecutor.h"
#include "fields/FieldTextAccessor.h"
#include "models/ContentModule.h"
#include "stores/SettingsStore.h"
#include "text/TriggerMatcher.h"

#include <QPointer>

namespace zv {

namespace detail_LiveDeliverySetUp {

constexpr auto kOutputFieldBudget = std::chrono::milliseconds(100);

} // namespace detail_LiveDeliverySetUp

LiveDeliverySetUp::LiveDeliverySetUp(const ControllerContext& context, CurrentDictation& current,
                                     const ControllerSteps& steps, LiveDictationDriver& live,
                                     DictationDelivery& delivery)
    : ControllerPart(context, current), steps_(steps), live_(live), delivery_(delivery) {}

LiveDeliverySetUp::~LiveDeliverySetUp() = default;

void LiveDeliverySetUp::configureStreamMode(DictationConfig& config) {
    const bool live = deliversLive(current().outputMode);
    config.mode = live || current().agentCapture ? QStringLiteral("live") : QStringLiteral("standard");
    if (current().outputMode == DictationOutputMode::direct && links().settings &&
        links().settings->styleFlags(current().run.contextKey).lowercase)
        config.lowercase = true;
    bool enhance = false;
    if (live) {
        enhance = true;
        if (links().settings && links().settings->testerUIActive() &&
            links().settings->enhancementLevel() == EnhancementLevel::none) {
            const ContentModule* m =
                current().run.module ? ContentModule::lookup(*current().run.module) : nullptr;
            enhance = m && m->forcesEnhancement;
        }
    }
    config.liveEnhanceRequested = enhance;
    if (live && enhance && !config.targetLanguage && !current().run.module)
        config.epochMode = true;
}

std::shared_ptr<DirectDictationCoordinator>
LiveDeliverySetUp::setUpDirectCoordinator(bool commandsRequested, const std::optional<AnchorOrder>& order,
                                          std::optional<InsertionTarget> target) {
    using namespace detail_LiveDeliverySetUp;
    const bool commandsOff =
        current().editOverride && current().editOverride->editCommandsRaw == QStringLiteral("off");
    current().run.commandsActive = commandsRequested && !commandsOff;
    const bool commandsActive = current().run.commandsActive;
    // Live delivery writes into fields: without the field layer there is nothing to set up.
    if (!fields())
        return nullptr;

    auto c = DirectDictationCoordinator::create(&fx(), links().keySynth);
    live_.adoptCoordinator(c);

    // Values.
    if (order) {
        if (order->anchor && order->anchor->web)
            c->webSingleLine = order->anchor->web->singleLine;
        else
            c->webSingleLine = order->anchor && order->anchor->axSingleLine();
        c->webContext = order->webContext;
    }
    const bool pasteRoute = !order || order->transport == AnchorTransport::paste;
    if (pasteRoute && !target)
        target = captureInsertionTarget(fx(), std::nullopt);
    c->targetBinding = target;
    c->targetPasteElement = target ? target->pasteElement : std::nullopt;
    if (pasteRoute && c->targetPasteElement && target) {
        FieldTextAccessor* accessor = &fx();
        const std::int64_t pid = target->app.pid;
        const auto field = accessor->snapshotRead<std::optional<LiveOutputField>>(
            kOutputFieldBudget, [accessor, pid] { return accessor->liveOutputField(pid); });
        if (field && *field)
            c->startOutputField = (*field)->element;
    }
    if (links().settings)
        c->sessionMainLanguage = current().run.translationActive
                                     ? links().settings->translationTargetLanguage()
                                     : links().settings->mainLanguage();
    if (const auto s = links().session.lock(); s && !s->sourceDictationId().isEmpty())
        c->telemetryID = s->sourceDictationId();

    // Command and insert callbacks.
    QPointer<LiveDeliverySetUp> self(this);
    const std::weak_ptr<DirectDictationCoordinator> weakCoordinator = c;
    auto resolve = live_.liveCommandResolver();
    if (commandsActive) {
        c->commandMatcher = [resolve](const QString& text) -> std::optional<EditCommandRequest> {
            auto request = resolve(text);
            if (request && request->action == EditCommandAction::addToDictionary)
                return request;
            return std::nullopt;
        };
        c->inlineCommandHandler = [self, resolve, weakCoordinator](const QString& text) {
            const auto request = resolve(text);
            if (!self || !request || request->action == EditCommandAction::addToDictionary)
                return live::InlineResult::notCommand;
            return self->live_.runLiveEditCommand(*request, weakCoordinator);
        };
    }
    c->probeCommandExecutor = [self, weakCoordinator](const EditCommandRequest& request) {
        if (!self || request.action == EditCommandAction::addToDictionary)
            return live::InlineResult::notCommand;
        return self->live_.runLiveEditCommand(request, weakCoordinator);
    };
    c->assistantTriggerMatcher = [self](const QString& text) {
        if (!self || !self->links().settings)
            return false;
        return TriggerMatcher::match(text, self->links().settings->quickTriggers(),
                                     self->links().settings->dialogTriggers(),
                                     {TriggerMatcher::Position::prefix})
            .has_value();
    };
    c->recordInsert = [self](const QString& text) {
        if (self && self->links().editExecutor)
            self->links().editExecutor->recordOwnInsert(text);
    };
    c->amendInsert = [self](const QString& text) {
        if (self && self->links().editExecutor)
            self->links().editExecutor->amendLastInsert(text);
    };
    const bool webOrder = order && order->transport == AnchorTransport::web;
    std::weak_ptr<FieldAnchor> weakAnchor = order ? order->anchor : nullptr;
    c->lastInsertSnapshot = [self, webOrder, weakAnchor]() -> std::optional<live::LastInsert> {
        if (!self || !self->links().editExecutor)
            return std::nullopt;
        EditCommandExecutor& executor = *self->links().editExecutor;
        if (webOrder) {
            const auto anchor = weakAnchor.lock();
            if (!anchor || !anchor->axCurrent || self->steps_.anchoring->fieldAnchor() != anchor) {
                executor.clearInsertStack();
                return std::nullopt;
            }
            const auto last = executor.lastOwnInsert();
            const auto& write = executor.lastAnchorWrite;
            if (!last || !write || write->pid != anchor->app().pid || write->element != anchor->field())
                return std::nullopt;
            return live::LastInsert{last->text, last->element, last->frontmostPID};
        }
        if (executor.userActivitySinceLastInsert() || executor.insertStack().empty())
            return std::nullopt;
        const auto& top = executor.insertStack().back();
        return live::LastInsert{top.text, top.element, top.frontmostPID};
    };

    // The web write: through the order's writer, refused at once when the field is unreachable.
    if (order && order->writer) {
        std::shared_ptr<WebFieldWriter> writer = order->writer;
        c->webWrite = [writer](const QString& text, const std::optional<WebContext>& context, bool,
                               std::function<void(WebWriteResult)> completion) {
            writer->write(text, context, std::move(completion));
        };
    } else if (order && order->transport == AnchorTransport::unavailable) {
        c->webWrite = [](const QString&, const std::optional<WebContext>&, bool,
                         std::function<void(WebWriteResult)> completion) {
            completion(WebWriteResult{WebWriteResult::NotSent{QStringLiteral("unreachable")}});
        };
    }
    return c;
}

void LiveDeliverySetUp::installLearning(DirectDictationCoordinator& coordinator,
                                        const std::optional<QString>& dictationID) {
    if (!links().settings || !links().settings->autoDictionaryLearning() || current().run.translationActive ||
        current().agentCapture || !dictationID || !coordinator.targetBinding)
        return;
    const std::optional<QString> user = context().signedInUserID();
    if (!user)
        return;
    QPointer<LiveDeliverySetUp> self(this);
    const int epoch = current().insertCallbackEpoch;
    const std::int64_t pid = coordinator.targetBinding->app.pid;
    const QString id = *dictationID;
    const QString language = current().run.editLangMain;
    coordinator.learningEnabled = [self] {
        return self && self->links().settings && self->links().settings->autoDictionaryLearning();
    };
    coordinator.learningInsert = [self, epoch, user, pid, id, language](const QString& text) {
        if (!self || self->current().insertCallbackEpoch != epoch || !self->links().settings ||
            !self->links().settings->autoDictionaryLearning())
            return;
        if (self->context().signedInUserID() != user)
            return;
        self->seams().dictionary->beginLearning(text, pid, id, language);
    };
    coordinator.learningOwnMutation = [self, id] {
        if (!self)
            return;
        if (self->seams().dictionary->learningObservationID() == id)
            self->seams().dictionary->closeLearning(QStringLiteral("own_mutation"));
    };
}

void LiveDeliverySetUp::configureLiveDelivery(const std::shared_ptr<DirectDictationCoordinator>& c,
                                              const std::optional<QString>& dictationID,
                                              const std::optional<StartFieldBinding>& startBinding,
                                              const std::shared_ptr<FieldAnchor>& anchor) {
    using namespace detail_LiveDeliverySetUp;
    if (!c)
        return;
    const std::uint64_t serial = live_.coordinator() == c ? live_.coordinatorSerial() : 0;
    const int epoch = current().insertCallbackEpoch;
    QPointer<LiveDeliverySetUp> self(this);
    c->explicitTarget = anchor != nullptr;
    installLearning(*c, dictationID);

    if (anchor)
        c->anchorGuard = anchor->focusGuard();
    if (!anchor && startBinding)
        c->pageGuard = StartFieldReturn::pageGuard(fx(), *startBinding);

    // The return to the start field (or the anchored field).
    std::unique_ptr<StartFieldReturn> startReturn;
    if (anchor && anchor->axCurrent) {
        const StartFieldPage page = startBinding ? startBinding->page : anchor->page();
        const auto baseline = startBinding ? startBinding->baseline : std::nullopt;
        std::weak_ptr<FieldAnchor> weakAnchor = anchor;
        startReturn = StartFieldReturn::fromAnchor(
            fx(), anchor->app(), anchor->field(), page, anchor->invalidation(), baseline,
            [self, epoch] { return self && self->current().insertCallbackEpoch == epoch; });
    } else if (!anchor && c->targetBinding && startBinding) {
        startReturn = StartFieldReturn::fromTarget(fx(), *c->targetBinding, *startBinding);
    }
    if (startReturn) {
        auto restore = std::make_shared<RestoreTask>();
        restore->startFieldReturn = std::move(startReturn);
        restore->anchor = anchor;
        restore->startFieldReturn->ownPanelIsKey = ownPanelIsKeyCheck();
        std::weak_ptr<RestoreTask> weakRestore = restore;
        auto cancel = [weakRestore] {
            if (auto r = weakRestore.lock()) {
                r->task.cancel();
                r->focusRevoked->raise();
            }
        };
        restore->startFieldReturn->onInterrupt = cancel;
        live::StartFieldReturnAction action;
        // The coordinator keeps the return alive through its closures.
        action.restore = [self, restore](std::function<void(bool)> done) {
            if (!self)
                return done(false);
            self->restoreStartField(restore, std::move(done));
        };
        action.gate = [restore] { return restore->startFieldReturn->check(); };
        action.cancel = cancel;
        action.confirm = [self, restore](QString prefix, QString rest, std::function<void(bool, bool)> done) {
            if (!self)
                return done(false, false);
            self->confirmStartFieldDelivery(restore, std::move(prefix), std::move(rest), std::move(done));
        };
        action.check = [restore]() -> std::optional<StartFieldCheck> {
            return restore->startFieldReturn->lastCheck();
        };
        c->startFieldReturn = std::move(action);
    }

    // Pasting, its proofs and the notices for text that could not be delivered.
    c->livePaste = [self, serial, epoch, dictationID](const QString& text, bool rich, bool,
                                                      std::function<bool()> stillValid,
                                                      std::function<void()> onFetched,
                                                      std::function<std::optional<QString>()> onNotFetched) {
        if (!self)
            return live::PasteStart::refused(live::EndReason::targetUnclear);
        if (stillValid && !stillValid())
            return live::PasteStart::refused(live::EndReason::focusLost);
        return self->pasteLiveBlock(serial, epoch, text, rich, std::move(onFetched), std::move(onNotFetched),
                                    dictationID);
    };
    c->acceptanceProbe = [self, serial, epoch](const QString& text) -> std::optional<live::AcceptanceProbe> {
        if (!self || self->current().insertCallbackEpoch != epoch)
            return std::nullopt;
        const auto coordinator = self->live_.liveCoordinator(serial);
        if (!coordinator || !coordinator->targetBinding)
            return std::nullopt;
        return makeAcceptanceProbe(self->fx(), text, coordinator->targetBinding->app,
                                   [self]() -> std::optional<std::int64_t> {
                                       if (!self)
                                           return std::int64_t(-1);
                                       return std::int64_t(FieldAnchoring::inputEventCount(self->fx()));
                                   });
    };
    c->followUpWriteSettled = [self] {
        if (!self || !self->links().inserter)
            return true;
        return self->links().inserter->isPasteboardSettled();
    };
    c->lateRescue = [self, epoch, anchor, dictationID](const QString& text, bool unconfirmed) {
        if (self)
            self->reportLateRescue(epoch, text, unconfirmed, anchor != nullptr, anchor, dictationID);
    };
    const bool commandsActive = current().run.commandsActive;
    c->inlineCandidate = [self, commandsActive](const QString& text) {
        return self && self->live_.isInlineCandidate(text, commandsActive);
    };

    // Edit commands may change the field only while it is still the one being dictated into.
    if (links().editExecutor) {
        links().editExecutor->liveMutationGuardIsAnchor = anchor != nullptr;
        FieldTextAccessor* accessor = &fx();
        const std::optional<std::int64_t> targetPid =
            c->targetBinding ? std::optional(c->targetBinding->app.pid) : std::nullopt;
        auto frontIsTarget = [accessor, targetPid] {
            const auto front = accessor->workspace().frontmostApplication();
            return targetPid && front && front->pid == *targetPid;
        };
        if (anchor) {
            links().editExecutor->liveMutationGuard = [guard = c->anchorGuard, frontIsTarget] {
                return guard && guard() && frontIsTarget();
            };
        } else if (c->pageGuard) {
            links().editExecutor->liveMutationGuard = [guard = c->pageGuard, frontIsTarget] {
                return guard().value_or(true) && frontIsTarget();
            };
        } else {
            links().editExecutor->liveMutationGuard = nullptr;
        }
    }
}

void LiveDeliverySetUp::configureAnchoredWebDelivery(const std::shared_ptr<DirectDictationCoordinator>& c,
                                                     const std::optional<QString>& dictationID,
                                                     const AnchorOrder& order) {
    using namespace detail_LiveDeliverySetUp;
    if (!c)
        return;
    const std::uint64_t serial = live_.coordinator() == c ? live_.coordinatorSerial() : 0;
    const int epoch = current().insertCallbackEpoch;
    QPointer<LiveDeliverySetUp> self(this);
    const std::shared_ptr<FieldAnchor> anchor = order.anchor;
    c->explicitTarget = true;
    installLearning(*c, dictationID);
    c->anchorGuard = [] { return false; };
    c->lateRescue = [self, epoch, anchor, dictationID](const QString& text, bool unconfirmed) {
        if (self)
            self->reportLateRescue(epoch, text, unconfirmed, true, anchor, dictationID);
    };
    const bool commandsActive = current().run.commandsActive;
    c->inlineCandidate = [self, commandsActive](const QString& text) {
        return self && self->live_.isInlineCandidate(text, commandsActive);
    };

    if (links().editExecutor) {
        links().editExecutor->liveMutationGuardIsAnchor = true;
        std::weak_ptr<FieldAnchor> weak = anchor;
        FieldTextAccessor* accessor = &fx();
        links().editExecutor->liveMutationGuard = [self, weak, accessor] {
            const auto a = weak.lock();
            if (!self || !a || self->steps_.anchoring->fieldAnchor() != a || !a->axCurrent)
                return false;
            if (!a->focusGuard()())
                return false;
            const auto front = accessor->workspace().frontmostApplication();
            return front && front->pid == a->app().pid;
        };
        if (anchor && !anchor->axCurrent)
            links().editExecutor->clearInsertStack();
    }

    if (!order.writer || !anchor || !anchor->web)
        return;
    std::shared_ptr<WebFieldWriter> writer = order.writer;
    steps_.anchoring->noteWebDelivery(serial, writer->target());
    c->webReadContext = [writer](std::function<void(std::optional<WebContext>)> done) {
        writer->readContext([done](WebFieldWriter::StartContext answer) {
            done(answer.kind == WebFieldWriter::StartContext::Kind::ok ? std::optional(answer.context)
                                                                       : std::nullopt);
        });
    };
    c->webFittingPrefix = [writer](const QString& text,
                                   const std::optional<WebContext>& context) -> std::optional<QString> {
        if (!context)
            return std::nullopt;
        return writer->fittingPrefix(text, *context);
    };
    const WebFieldAnchor web = writer->target();
    c->webRecordInsert = [self, anchor, web](const QString& text, WebWritePath path) {
        if (self)
            self->recordWebInsert(anchor, web, text, path, false);
    };
    c->webAmendInsert = [self, anchor, web](const QString& text, WebWritePath path) {
        if (self)
            self->recordWebInsert(anchor, web, text, path, true);
    };
    std::weak_ptr<FieldAnchor> weakAnchor = anchor;
    c->webAnchorInvalidated = [self, epoch, weakAnchor] {
        const auto a = weakAnchor.lock();
        if (!self || !a || self->current().insertCallbackEpoch != epoch ||
            self->steps_.anchoring->fieldAnchor() != a)
            return;
        self->steps_.anchoring->releaseFieldAnchor(AnchorReleaseReason::lost, true);
    };
    c->onWebDeliveryTerminal = [self, serial] {
        if (self)
            self->steps_.anchoring->webDeliveryEnded(serial);
    };
}

void LiveDeliverySetUp::recordWebInsert(const std::shared_ptr<FieldAnchor>& anchor, const WebFieldAnchor& web,
                                        const QString& text, WebWritePath path, bool amend) {
    state_.webUndoGuard = std::pair(web.token, path);
    if (!links().editExecutor)
        return;
    const bool hasElement = anchor && anchor->axCurrent;
    if (hasElement)
        links().editExecutor->lastAnchorWrite =
            EditCommandExecutor::AnchorWrite{anchor->field(), anchor->app().pid, path};
    if (hasElement && steps_.anchoring->fieldAnchor() == anchor) {
        if (amend)
            links().editExecutor->amendLastInsert(text, path);
        else
            links().editExecutor->recordAnchorInsert(text, anchor->field(), anchor->app().pid, path);
    } else {
        links().editExecutor->clearInsertStack();
    }
}

} // namespace zv

namespace zv {

std::function<bool()> LiveDeliverySetUp::ownPanelIsKeyCheck() const {
    return
        [self = QPointer<const LiveDeliverySetUp>(this)] { return self && anyOwnPanelIsKey(self->seams()); };
}

} // namespace zv
