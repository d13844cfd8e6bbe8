#pragma once
// Which backend a platform facility gets: the real one of this machine, the deterministic
// simulation, or the answer of a machine without the facility. See Platform.h for the rule every
// facility follows.

#include <QByteArray>

#include <optional>

namespace zv {

enum class PlatformChoice { Real, Sim, Unavailable };

// "real", "sim" or "unavailable" (any case, surrounding blanks ignored); nothing otherwise.
std::optional<PlatformChoice> platformChoiceFromText(const QByteArray& text);

} // namespace zv
