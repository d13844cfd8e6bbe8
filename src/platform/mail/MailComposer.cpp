#include "platform/mail/MailComposer.h"

#include "platform/mail/linux/XdgMail.h"
#include "platform/mail/sim/SimMail.h"

namespace zv {

std::unique_ptr<MailComposer> makeMailComposer(PlatformChoice choice) {
    if (choice == PlatformChoice::Sim)
        return std::make_unique<sim::SimMailComposer>();
    return std::make_unique<XdgMailComposer>();
}

std::unique_ptr<SavePanel> makeSavePanel(PlatformChoice choice) {
    if (choice == PlatformChoice::Sim)
        return std::make_unique<sim::SimSavePanel>();
    return std::make_unique<ZenitySavePanel>();
}

} // namespace zv
