#pragma once
// The key combinations that start or steer a dictation: pressing one of them after our insert is
// not the user's own activity. Main thread only.

#include <QSet>

#include <cstdint>

namespace zv {

class DictationShortcutKeys {
public:
    virtual ~DictationShortcutKeys() = default;
    // Signatures as `EditCommandExecutor::keySignature` forms them.
    virtual QSet<std::uint64_t> dictationShortcutSignatures() const = 0;
};

} // namespace zv
