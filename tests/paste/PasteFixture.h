#pragma once
// A paste path on the simulated pasteboard and key events, with a field layer that lets
// everything through; tests narrow it where they need a refusal.

#include "diagnostics/ZVDiag.h"
#include "paste/KeySynth.h"
#include "paste/PasteboardSync.h"
#include "paste/TextInserter.h"
#include "platform/events/sim/SimKeyEvents.h"
#include "platform/keyboardlayout/sim/SimKeyboardLayout.h"
#include "platform/pasteboard/sim/SimPasteboard.h"
#include "support/FakePasteTargets.h"
#include "support/TestEnvironment.h"

#include <chrono>

namespace zv::test {

struct PasteFixture {
    std::shared_ptr<sim::SimKeyEvents> events = std::make_shared<sim::SimKeyEvents>();
    std::shared_ptr<sim::SimPasteboard> board = std::make_shared<sim::SimPasteboard>();
    std::shared_ptr<KeySynth> keys =
        std::make_shared<KeySynth>(events, std::make_shared<sim::SimKeyboardLayout>());
    std::shared_ptr<PasteboardSync> sync = std::make_shared<PasteboardSync>(keys);
    FakePasteTargets targets;
    std::shared_ptr<TextInserter> inserter =
        TextInserter::create(board, sync, QStringLiteral("at.qelto.zelvan.zodi"), targets);

    PasteFixture() {
        targets.letThrough([this] { return std::optional(TargetApplication{frontPid}); });
    }

    static void advance(double seconds) {
        scheduler().advance(std::chrono::round<Duration>(std::chrono::duration<double>(seconds)));
    }

    // Command-V chords posted so far.
    int pastes() const {
        int count = 0;
        for (const auto& e : events->posted())
            count += e.code == keys::V && e.down && (e.flags & eventflags::Command) ? 1 : 0;
        return count;
    }

    TextInserter::Request request(const QString& text) const {
        TextInserter::Request r;
        r.text = text;
        return r;
    }

    qint64 frontPid = 500;
};

// A diagnostic or log line containing `fragment` was written (diagnostic lines are written on
// their own queue: wait for it first).
inline bool logged(const QString& fragment) {
    ZVDiag::shared().waitForIo();
    return logs().containsAnywhere(fragment);
}

// The plain text stored as real data on the first item, without asking a provider.
inline std::optional<QByteArray> storedPlain(const sim::SimPasteboard& board) {
    const auto items = board.storedItems();
    if (items.empty())
        return std::nullopt;
    for (const auto& [type, data] : items.front())
        if (type == pasteboardtypes::kPlainText)
            return data;
    return std::nullopt;
}

} // namespace zv::test
