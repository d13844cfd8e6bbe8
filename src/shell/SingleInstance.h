#pragma once
// One copy of the program per user session. A start that finds a copy of the same program file
// running hands it the sign-in callback URL it was started with, or a request to show the main
// window, and gives way: the running copy may hold a sign-in in progress and is never ended for
// a second start. Copies whose program file was replaced on disk since they started (an update)
// are replaced in turn: the newest start wins, asks each older one to quit, waits, ends those that
// stay, and gives way itself when one survives even that.

#include "base/Clock.h"
#include "diagnostics/ZVDiag.h"
#include "foundation/Cancellable.h"
#include "platform/instance/Instances.h"

#include <QObject>
#include <QUrl>

#include <chrono>
#include <memory>
#include <optional>
#include <vector>

namespace zv {

class SingleInstance : public QObject {
    Q_OBJECT
public:
    static constexpr Duration kGracefulWait = std::chrono::milliseconds(2000);
    static constexpr Duration kForcedWait = std::chrono::milliseconds(1500);
    static constexpr Duration kPollStep = std::chrono::milliseconds(50);
    // The show-window request as the desktop's other copies know it.
    static inline const QString kShowMainWindowName = QStringLiteral("at.qelto.zelvan.zodi.showMainWindow");

    struct Outcome {
        bool giveWay = false; // this process ends with status 0
        // The fields of the "instance_takeover" line, when copies were replaced; written once the
        // diagnostic log is open.
        std::optional<DiagFields> takeoverLog;
        bool operator==(const Outcome&) const = default;
    };

    explicit SingleInstance(std::shared_ptr<Instances> instances);
    ~SingleInstance() override;

    // Decides for this start; `decided` follows once on the main thread, possibly before this
    // returns.
    void start(const std::optional<QUrl>& callbackURL);

Q_SIGNALS:
    void decided(const zv::SingleInstance::Outcome& outcome);

private:
    // The two waits of a take-over: the older copies were asked to quit, then made to.
    enum class Wait { graceful, forced };

    void takeOver(std::vector<InstancePeer> older);
    // Polls until every peer has ended or `deadline` (uptime) passed, then goes on after `wait`.
    void waitFor(std::vector<InstancePeer> peers, Duration deadline, Wait wait);
    void waited(Wait wait);
    void finishTakeover();
    void finish(Outcome outcome);

    std::shared_ptr<Instances> instances_;
    bool deciding_ = false;
    std::vector<InstancePeer> older_;
    Cancellable poll_;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

} // namespace zv
