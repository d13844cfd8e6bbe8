#include "platform/mail/MailComposer.h"

#include "platform/mail/UnavailableMail.h"
#include "platform/mail/linux/XdgMail.h"
#include "platform/mail/sim/SimMail.h"

namespace zv {

std::unique_ptr<MailComposer> makeMailComposer(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_unique<sim::SimMailComposer>();
    case PlatformChoice::Unavailable:
        return std::make_unique<UnavailableMailComposer>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_unique<XdgMailComposer>();
}

std::unique_ptr<SavePanel> makeSavePanel(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Sim:
        return std::make_unique<sim::SimSavePanel>();
    case PlatformChoice::Unavailable:
        return std::make_unique<UnavailableSavePanel>();
    case PlatformChoice::Real:
        break;
    }
    return std::make_unique<ZenitySavePanel>();
}

} // namespace zv
