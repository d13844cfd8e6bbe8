#pragma once
// The field navigation's keys: Tab, or Shift-Tab backwards, pressed once as the program's own
// event. Refuses once the key synthesiser is gone.

#include "fields/FieldNavigation.h"

#include <memory>

namespace zv {

class KeySynth;

class NavigationKeySynth final : public NavigationKeys {
public:
    explicit NavigationKeySynth(std::weak_ptr<KeySynth> synth) : synth_(std::move(synth)) {}
    bool postChord(NavigationChord chord) override;

private:
    std::weak_ptr<KeySynth> synth_;
};

} // namespace zv
