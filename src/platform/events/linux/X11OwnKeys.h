#pragma once
// The keys this process posted through XTest, as every observer of the X server's raw events needs
// them to tell its own keys from the user's. XTest events of every client arrive from the one
// XTEST device and carry nothing of their sender; an observed XTest key counts as ours only when
// it matches, in order, the oldest key this process posted that the observer has not seen yet.
//
// Each observer keeps its own reader: a key posted is appended to every reader that exists at
// that moment, so a reader must exist (and its events be selected) before the keys it should
// recognise go out. Thread-safe.

#include <cstdint>
#include <memory>
#include <optional>

namespace zv {

class X11OwnKeys {
public:
    // Records a key event before it is sent to the server.
    static void posted(unsigned keycode, bool down, std::uint64_t userData);

    class Reader {
    public:
        Reader();
        ~Reader();
        Reader(const Reader&) = delete;
        Reader& operator=(const Reader&) = delete;
        // For a key event from the XTEST device: the user data it was posted with when it is
        // ours, which also consumes it; nothing when it is another client's.
        std::optional<std::uint64_t> take(unsigned keycode, bool down);

        struct Queue;

    private:
        std::shared_ptr<Queue> queue_;
    };
};

} // namespace zv
