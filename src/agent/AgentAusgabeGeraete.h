#pragma once
// The default output device, as the reader-aloud compares it with that of its last output.

#include <QString>

#include <optional>

namespace zv {

class AgentAusgabeGeraete {
public:
    virtual ~AgentAusgabeGeraete() = default;
    // The identifier of the default output device now; none when unknown.
    virtual std::optional<QString> standardAusgabe() const = 0;
};

} // namespace zv
