#pragma once
// Inserts a spoken text module into the field where the dictation started, through the paste
// path, once any earlier delivery is done and nothing has moved since the command was spoken.
// Whenever it does not insert it shows a card with the module's text, so the user can still use
// it. Owns no pasteboard, field or UI code: all of that comes through the hooks. Main thread only.

#include "foundation/Cancellable.h"
#include "paste/TextInserter.h"
#include "paste/TextModule.h"

#include <QUuid>

#include <functional>
#include <memory>
#include <optional>
#include <variant>

namespace zv {

class TextModuleStarter : public std::enable_shared_from_this<TextModuleStarter> {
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
    // the field to write into.
    struct StartField {
        TargetApplication app;
        std::function<bool()> check;
    };

    struct Request {
        TextModule module;
        std::optional<StartField> target;
        UserInputSnapshot inputBaseline;
        std::optional<QUuid> dictationID;
        std::function<bool()> stillValid;
    };

    static std::shared_ptr<TextModuleStarter> create();

    // Hooks the owner installs.
    std::function<bool()> deliveryPending = [] { return false; };
    std::function<TextInserter::Outcome(const QString& text, const TargetApplication& app,
                                        std::function<bool()> stillValid, std::function<void()> lost)>
        insert = [](const QString&, const TargetApplication&, std::function<bool()>, std::function<void()>) {
            return TextInserter::Outcome::skipped;
        };
    std::function<void(const QString& text, const QString& title, const std::optional<QString>& detail,
                       const std::optional<QUuid>& dictationID)>
        presentCard =
            [](const QString&, const QString&, const std::optional<QString>&, const std::optional<QUuid>&) {};
    std::function<void(const TextModule&, const Outcome&)> onFinished = [](const TextModule&,
                                                                           const Outcome&) {};
    // The module's template parsed and rendered as plain text; none when it does not parse.
    std::function<std::optional<QString>(const QString& bodySource)> render = [](const QString&) {
        return std::optional<QString>();
    };
    // The current user-input counters; until the key tap is joined, input counts as not observed.
    std::function<UserInputSnapshot()> inputSnapshot = [] { return UserInputSnapshot{}; };

    double deliveryWait = 10.0;

    void start(Request request);
    // Ends every start in progress silently.
    void cancel();
    std::int64_t generation() const { return generation_; }
    std::optional<std::int64_t> openGeneration() const { return openGeneration_; }

    static QString cardTitle();

private:
    TextModuleStarter() = default;
    void run(const std::shared_ptr<Request>& request, std::int64_t generation);
    void poll(const std::shared_ptr<Request>& request, std::int64_t generation, Duration waitStart,
              double wait);
    void perform(const std::shared_ptr<Request>& request);
    void card(const Request& request, const QString& text, const QString& detail);

    std::int64_t generation_ = 0;
    std::optional<std::int64_t> openGeneration_;
};

} // namespace zv
