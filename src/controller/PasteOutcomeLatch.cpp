#include "controller/PasteOutcomeLatch.h"

namespace zv {

void PasteOutcomeLatch::attach(std::function<void(Result)> handler) {
    if (!result) {
        if (handler) {
            completion = std::move(handler);
            return;
        }
        resolve(std::nullopt);
        settle();
        return;
    }
    if (handler)
        handler(*result);
    settle();
}

void PasteOutcomeLatch::resolve(Result value) {
    if (result)
        return;
    result = value;
    if (!completion)
        return;
    std::exchange(completion, {})(value);
    settle();
}

void PasteOutcomeLatch::settle() {
    if (std::exchange(settled_, true))
        return;
    Q_EMIT settled();
}

} // namespace zv
