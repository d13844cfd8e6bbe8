#pragma once
// The one-time outcome of a paste: true pasted, false not pasted, a present nil undetermined.
// Main thread only.

#include <QObject>

#include <functional>
#include <optional>
#include <utility>

namespace zv {

class PasteOutcomeLatch : public QObject {
    Q_OBJECT

public:
    using Result = std::optional<bool>;
    std::function<void(Result)> completion;
    std::optional<Result> result;

    // Stores `completion`, or hands it the stored result at once; without one an unresolved
    // latch resolves as undetermined.
    void attach(std::function<void(Result)> completion);
    void resolve(Result value);
    void resolveUnknown() { resolve(std::nullopt); }

Q_SIGNALS:
    // Once, after the result reached the completion (or there was none to reach).
    void settled();

private:
    void settle();

    bool settled_ = false;
};

} // namespace zv
