#include "platform/speech/SpeechSynthesizer.h"

#include "platform/speech/UnavailableSpeechSynthesizer.h"
#include "platform/speech/linux/FliteSpeechSynthesizer.h"
#include "platform/speech/sim/SimSpeechSynthesizer.h"

namespace zv {

std::shared_ptr<SpeechSynthesizer> makeSpeechSynthesizer(PlatformChoice choice) {
    switch (choice) {
    case PlatformChoice::Real:
        return std::make_shared<FliteSpeechSynthesizer>();
    case PlatformChoice::Sim:
        return std::make_shared<sim::SimSpeechSynthesizer>();
    case PlatformChoice::Unavailable:
        break;
    }
    return std::make_shared<UnavailableSpeechSynthesizer>();
}

} // namespace zv
