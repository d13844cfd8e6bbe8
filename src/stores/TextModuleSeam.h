#pragma once
// The text modules as a dictation uses them.

#include "base/Clock.h"
#include "paste/TextModuleCommand.h"
#include <QString>
#include <QUuid>
#include <optional>

namespace zv {

// The text modules.
class TextModuleSeam {
public:
    virtual ~TextModuleSeam() = default;
    virtual bool usable() const = 0;
    virtual bool ready() const = 0;
    // The matcher over the switched-on modules (text, text before it, language).
    virtual std::optional<TextModuleCommand> match(const QString& text, const std::optional<QString>& before,
                                                   const QString& language) const = 0;
    // A new generation for the module starter: every start in progress ends silently.
    virtual void advanceGeneration() = 0;
    // Marks a module used now and saves the library.
    virtual void recordUse(const QUuid& moduleID, WallTime usedAt) = 0;
};

} // namespace zv
