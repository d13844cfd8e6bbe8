#pragma once
// Binds the field layer's return to the start field to the hold live delivery asks: restore (with
// its proof that the focus is back), gate, cancel, confirm and the last check. Main thread only;
// the hold keeps the binding weakly.

#include "delivery/LiveDeliveryTypes.h"
#include "fields/StartFieldReturn.h"
#include "foundation/Task.h"

#include <memory>

namespace zv {

class StartFieldReturnBinding : public std::enable_shared_from_this<StartFieldReturnBinding> {
public:
    static std::shared_ptr<StartFieldReturnBinding>
    create(std::unique_ptr<StartFieldReturn> startFieldReturn);
    ~StartFieldReturnBinding();

    std::shared_ptr<live::StartFieldHold> action();

private:
    explicit StartFieldReturnBinding(std::unique_ptr<StartFieldReturn> startFieldReturn);
    class Hold;
    static Task<void> runRestore(std::weak_ptr<StartFieldReturnBinding> weak,
                                 live::StartFieldHold::Restored done);
    static Task<void> runConfirm(std::weak_ptr<StartFieldReturnBinding> weak, QString prefix, QString rest,
                                 live::StartFieldHold::Confirmed done);

    std::unique_ptr<StartFieldReturn> return_;
    TaskScope tasks_;
};

} // namespace zv
