#pragma once
// The text-module library as a dictation uses it: whether modules are usable, matching a spoken
// module command over the switched-on modules, recording a module's use, a new generation for the
// module starter, and the module names the speech stream is told to expect.

#include "paste/TextModuleStarter.h"
#include "stores/TextModuleSeam.h"
#include <QStringList>
#include <memory>
#include <optional>

namespace zv {

class TextModuleStore;

// A module's template parsed by the library's rules and rendered as the plain text it inserts.
class TextModuleTemplateRenderer final : public TextModuleRenderer {
public:
    std::optional<QString> render(const QString& bodySource) const override;
};

// The text-module library as the controller uses it.
class LibraryTextModules final : public TextModuleSeam {
public:
    LibraryTextModules(TextModuleStore* store, std::weak_ptr<TextModuleStarter> starter)
        : store_(store), starter_(std::move(starter)) {}

    bool usable() const override;
    bool ready() const override;
    std::optional<TextModuleCommand> match(const QString& text, const std::optional<QString>& before,
                                           const QString& language) const override;
    void recordUse(const QUuid& moduleID, WallTime usedAt) override;
    void advanceGeneration() override;

private:
    TextModuleStore* store_ = nullptr; // goes after the controller and its seams
    std::weak_ptr<TextModuleStarter> starter_;
};

// The names of the switched-on modules the speech stream is told to expect, most recently used
// first; none while the library is not loaded.
std::optional<QStringList> textModuleNamesFor(const TextModuleStore* store);

} // namespace zv
