#include "platform/language/LanguageRecognizer.h"

#include "platform/language/UnavailableLanguageRecognizer.h"
#include "platform/language/linux/Cld2LanguageRecognizer.h"
#include "platform/language/sim/SimLanguageRecognizer.h"

namespace zv {

std::shared_ptr<LanguageRecognizer> makeLanguageRecognizer(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Real:
        return std::make_shared<Cld2LanguageRecognizer>();
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimLanguageRecognizer>();
    case PlatformChoice::Unavailable:
        break;
    }
    return std::make_shared<UnavailableLanguageRecognizer>();
}

} // namespace zv
