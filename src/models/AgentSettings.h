#pragma once
// Choices of the dictation tones and of the agent's voice round, stored by their raw texts.

#include "models/RawValue.h"

#include <QObject>

#include <array>

namespace zv {

// The enumerations views show: known to the meta-object system (an inline namespace keeps
// them, and lookup of their functions, in zv).
inline namespace agentSettingEnums {
Q_NAMESPACE
// The sound set of the dictation start and end tones.
enum class DiktatKlang { sanft, klopfer, trommel };
// How much of an agent message is read aloud.
enum class AgentVorleseUmfang { kurz, meldung };
// The read-aloud voice; there is only one.
enum class AgentStimme { weiblich1 };
// The three timing choices of the voice round share their cases.
enum class AgentHoerPause { kurz, normal, lang };
enum class AgentHoerWartezeit { kurz, normal, lang };
enum class AgentBedenkzeit { kurz, normal, lang };
Q_ENUM_NS(DiktatKlang)
Q_ENUM_NS(AgentVorleseUmfang)
Q_ENUM_NS(AgentStimme)
Q_ENUM_NS(AgentHoerPause)
Q_ENUM_NS(AgentHoerWartezeit)
Q_ENUM_NS(AgentBedenkzeit)
} // namespace agentSettingEnums

inline QString toRaw(DiktatKlang v) {
    switch (v) {
    case DiktatKlang::sanft:
        return QStringLiteral("sanft");
    case DiktatKlang::klopfer:
        return QStringLiteral("klopfer");
    case DiktatKlang::trommel:
        return QStringLiteral("trommel");
    }
    return {};
}
inline QString toRaw(AgentVorleseUmfang v) {
    return v == AgentVorleseUmfang::kurz ? QStringLiteral("kurz") : QStringLiteral("meldung");
}
inline QString toRaw(AgentStimme) {
    return QStringLiteral("w1");
}

namespace detail_AgentSettings {
template <class E> QString threeStepRaw(E v) {
    switch (v) {
    case E::kurz:
        return QStringLiteral("kurz");
    case E::normal:
        return QStringLiteral("normal");
    case E::lang:
        return QStringLiteral("lang");
    }
    return {};
}
} // namespace detail_AgentSettings

inline QString toRaw(AgentHoerPause v) {
    return detail_AgentSettings::threeStepRaw(v);
}
inline QString toRaw(AgentHoerWartezeit v) {
    return detail_AgentSettings::threeStepRaw(v);
}
inline QString toRaw(AgentBedenkzeit v) {
    return detail_AgentSettings::threeStepRaw(v);
}

template <> struct RawCases<DiktatKlang> {
    static constexpr std::array all{DiktatKlang::sanft, DiktatKlang::klopfer, DiktatKlang::trommel};
};
template <> struct RawCases<AgentVorleseUmfang> {
    static constexpr std::array all{AgentVorleseUmfang::kurz, AgentVorleseUmfang::meldung};
};
template <> struct RawCases<AgentStimme> { static constexpr std::array all{AgentStimme::weiblich1}; };
template <> struct RawCases<AgentHoerPause> {
    static constexpr std::array all{AgentHoerPause::kurz, AgentHoerPause::normal, AgentHoerPause::lang};
};
template <> struct RawCases<AgentHoerWartezeit> {
    static constexpr std::array all{AgentHoerWartezeit::kurz, AgentHoerWartezeit::normal,
                                    AgentHoerWartezeit::lang};
};
template <> struct RawCases<AgentBedenkzeit> {
    static constexpr std::array all{AgentBedenkzeit::kurz, AgentBedenkzeit::normal, AgentBedenkzeit::lang};
};

} // namespace zv
