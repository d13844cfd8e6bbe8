#pragma once
// Inserts a spoken text module into the field where the dictation started, through the paste
// path, once any earlier delivery is done and nothing has moved since the command was spoken.
// Whenever it does not insert it shows a card with the module's text, so the user can still use
// it. Owns no pasteboard, field or UI code: all of that comes through its peers. Main thread only.

#include "foundation/Cancellable.h"
#include "paste/DeliveryGuard.h"
#include "paste/TextInserter.h"
#include "paste/TextModule.h"

#include <QObject>
#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace zv {

// A module's template as the plain text it inserts.
class TextModuleRenderer {
public:
    virtual ~TextModuleRenderer() = default;
    // None when the template does not parse.
    virtual std::optional<QString> render(const QString& bodySource) const = 0;
};

// The dictation a module waits for and goes through: its paste path and its cards.
class TextModuleDelivery {
public:
    virtual ~TextModuleDelivery() = default;
    // A dictation or the delivery of its text is under way: the module waits.
    virtual bool deliveryPending() = 0;
    // Pastes `text` into `app` while `stillValid` holds; `lost` when the paste is not taken up.
    virtual TextInserter::Outcome insert(const QString& text, const TargetApplication& app,
                                         std::function<bool()> stillValid, std::function<void()> lost) = 0;
    virtual void presentCard(const QString& text, const QString& title, const std::optional<QString>& detail,
                             const std::optional<QUuid>& dictationID) = 0;
};

class TextModuleStarter : public QObject, public std::enable_shared_from_this<TextModuleStarter> {
    Q_OBJECT
public:
    static constexpr qsizetype kMaximumLength = 32768;
    static constexpr std::chrono::milliseconds kDeliveryPoll{50};

    struct Card {
        std::optional<QString> reason;
        bool operator==(const Card&) const = default;
    };
    struct Inserted {
        bool operator==(const Inserted&) const = default;
    };
    using Outcome = std::variant<Card, Inserted>;

    // The field where the dictation started: its application and the check that it is still
    // the field to write into (none: it is not).
    struct StartField {
        TargetApplication app;
        std::shared_ptr<const DeliveryGuard> check;
    };

    struct Request {
        TextModule module;
        std::optional<StartField> target;
        UserInputSnapshot inputBaseline;
        std::optional<QUuid> dictationID;
        // Whether the dictation that spoke the module still wants it (none: it does not).
        std::shared_ptr<const DeliveryGuard> stillValid;
    };

    // Both outlive the starter.
    static std::shared_ptr<TextModuleStarter> create(const TextModuleRenderer& renderer,
                                                     const UserInputCounters& input);

    // The dictation, joined once it exists; until then nothing waits, nothing is pasted and no
    // card shows.
    void setDelivery(std::shared_ptr<TextModuleDelivery> delivery) { delivery_ = std::move(delivery); }

    double deliveryWait = 10.0;

    void start(Request request);
    // Ends every start in progress silently.
    void cancel();
    std::int64_t generation() const { return generation_; }
    std::optional<std::int64_t> openGeneration() const { return openGeneration_; }

    static QString cardTitle();

Q_SIGNALS:
    // A start ended: inserted, or shown as a card (with the reason).
    void finished(const zv::TextModule& module, const zv::TextModuleStarter::Outcome& outcome);

private:
    TextModuleStarter(const TextModuleRenderer& renderer, const UserInputCounters& input)
        : renderer_(renderer), input_(input) {}
    bool deliveryPending() const { return delivery_ && delivery_->deliveryPending(); }
    void presentCard(const QString& text, const std::optional<QString>& detail,
                     const std::optional<QUuid>& dictationID) const {
        if (delivery_)
            delivery_->presentCard(text, cardTitle(), detail, dictationID);
    }
    void run(const std::shared_ptr<Request>& request, std::int64_t generation);
    void poll(const std::shared_ptr<Request>& request, std::int64_t generation, Duration waitStart,
              double wait);
    void perform(const std::shared_ptr<Request>& request);
    void card(const Request& request, const QString& text, const QString& detail);

    const TextModuleRenderer& renderer_;
    const UserInputCounters& input_;
    std::shared_ptr<TextModuleDelivery> delivery_;
    std::int64_t generation_ = 0;
    std::optional<std::int64_t> openGeneration_;
};

} // namespace zv
