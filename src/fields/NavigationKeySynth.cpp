#include "fields/NavigationKeySynth.h"

#include "paste/KeySynth.h"

namespace zv {

bool NavigationKeySynth::postChord(NavigationChord chord) {
    const auto synth = synth_.lock();
    return synth &&
           synth->postKeyChord(
               keys::Tab, chord == NavigationChord::shiftTab ? ChordModifier::Shift : ChordModifier::None, 1);
}

} // namespace zv
