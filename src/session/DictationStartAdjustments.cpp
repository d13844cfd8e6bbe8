#include "session/DictationStartAdjustments.h"

namespace zv {

void DictationStartAdjustments::applyPurpose(DictationConfig& config) const {
    if (agentCapture)
        config.context = QStringLiteral("default");
    if (forcedAssistant || ownInput || agentCapture) {
        config.targetLanguage.reset();
        config.dictionaryTerms.reset();
    }
    if (forcedAssistant)
        config.zodiMarkers = false;
}

void DictationStartAdjustments::applyUplink(DictationConfig& config) const {
    if (usesOpusUplink)
        config.audioCodec = QStringLiteral("opus");
    else
        config.audioCodec.reset();
}

} // namespace zv
