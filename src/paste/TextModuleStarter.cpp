#include "paste/TextModuleStarter.h"

#include "foundation/MainQueue.h"
#include "foundation/Scheduler.h"

#include <QCoreApplication>

namespace zv {

namespace detail_TextModuleStarter {

QString text(const char* source) {
    return QCoreApplication::translate("TextModuleStarter", source);
}

} // namespace detail_TextModuleStarter

std::shared_ptr<TextModuleStarter> TextModuleStarter::create(const TextModuleRenderer& renderer,
                                                             const UserInputCounters& input) {
    return std::shared_ptr<TextModuleStarter>(new TextModuleStarter(renderer, input));
}

QString TextModuleStarter::cardTitle() {
    return QCoreApplication::translate("TextModuleStarter", "Textbaustein nicht eingefügt");
}

void TextModuleStarter::start(Request request) {
    const std::int64_t generation = ++generation_;
    openGeneration_ = generation;
    auto shared = std::make_shared<Request>(std::move(request));
    std::weak_ptr<TextModuleStarter> weakSelf = weak_from_this();
    MainQueue::instance().post([weakSelf, shared, generation] {
        if (const auto self = weakSelf.lock())
            self->run(shared, generation);
    });
}

void TextModuleStarter::cancel() {
    ++generation_;
    openGeneration_.reset();
}

void TextModuleStarter::run(const std::shared_ptr<Request>& request, std::int64_t generation) {
    poll(request, generation, Scheduler::current().clock().uptime(), deliveryWait);
}

void TextModuleStarter::poll(const std::shared_ptr<Request>& request, std::int64_t generation,
                             Duration waitStart, double wait) {
    const Duration deadline = waitStart + std::chrono::round<Duration>(std::chrono::duration<double>(wait));
    if (deliveryPending() && generation == generation_ && deadline > Scheduler::current().clock().uptime()) {
        std::weak_ptr<TextModuleStarter> weakSelf = weak_from_this();
        Scheduler::current().after(MainQueue::instance(), kDeliveryPoll,
                                   [weakSelf, request, generation, waitStart, wait] {
                                       if (const auto self = weakSelf.lock())
                                           self->poll(request, generation, waitStart, wait);
                                   });
        return;
    }
    if (generation == generation_) {
        if (deliveryPending()) {
            card(*request, request->module.bodySource,
                 QCoreApplication::translate("TextModuleStarter",
                                             "Das vorige Diktat war noch nicht eingefügt."));
        } else if (request->stillValid && request->stillValid->holds()) {
            perform(request);
        } else {
            card(*request, request->module.bodySource,
                 QCoreApplication::translate("TextModuleStarter",
                                             "Textbausteine sind gerade nicht verfügbar."));
        }
    }
    if (openGeneration_ == generation)
        openGeneration_.reset();
}

void TextModuleStarter::card(const Request& request, const QString& text, const QString& detail) {
    presentCard(text, detail, request.dictationID);
    Q_EMIT finished(request.module, Card{detail});
}

void TextModuleStarter::perform(const std::shared_ptr<Request>& request) {
    using detail_TextModuleStarter::text;
    const QString& body = request->module.bodySource;
    const auto rendered = renderer_.render(body);
    if (!rendered)
        return card(*request, body,
                    QCoreApplication::translate("TextModuleStarter", "Der Baustein ist beschädigt."));
    if (rendered->size() > kMaximumLength)
        return card(*request, body,
                    QCoreApplication::translate("TextModuleStarter", "Der Baustein ist zu lang."));
    if (!request->target)
        return card(*request, body,
                    QCoreApplication::translate("TextModuleStarter", "Kein Textfeld ist aktiv."));
    const UserInputSnapshot current = input_.inputSnapshot();
    if (!current.unchangedSince(request->inputBaseline))
        return card(
            *request, body,
            QCoreApplication::translate("TextModuleStarter", "Die Stelle im Text hat sich geändert."));
    if (!request->target->check || !request->target->check->holds())
        return card(*request, body,
                    QCoreApplication::translate("TextModuleStarter", "Kein Textfeld ist aktiv."));

    std::weak_ptr<TextModuleStarter> weakSelf = weak_from_this();
    auto lost = std::make_shared<bool>(false);
    auto stillValid = [weakSelf, request, current] {
        const auto self = weakSelf.lock();
        if (!self || !request->stillValid || !request->stillValid->holds())
            return false;
        if (!request->target->check || !request->target->check->holds())
            return false;
        return self->input_.inputSnapshot().unchangedSince(current);
    };
    auto pasteLost = [weakSelf, request, lost, renderedText = *rendered] {
        *lost = true;
        if (const auto self = weakSelf.lock())
            self->presentCard(renderedText, std::nullopt, request->dictationID);
    };
    const auto outcome = delivery_ ? delivery_->insert(*rendered, request->target->app, stillValid, pasteLost)
                                   : TextInserter::Outcome::skipped;
    if (outcome != TextInserter::Outcome::pasted)
        return card(*request, *rendered,
                    QCoreApplication::translate("TextModuleStarter", "Kein Textfeld ist aktiv."));
    if (!*lost)
        Q_EMIT finished(request->module, Inserted{});
}

} // namespace zv
