#pragma once
// Pairs a connected dictation device with its audio input by name: the HID product and the sound
// device share no identifier, so their names are compared word by word, with connection versions,
// filler words and brand conflicts taken into account. Pure; any thread.

#include "platform/audio/AudioInputDevice.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <set>
#include <variant>
#include <vector>

namespace zv {

namespace DictationMicMatcher {

struct Matched {
    AudioInputDevice device;
    bool operator==(const Matched&) const = default;
};
struct Unmatched {
    bool operator==(const Unmatched&) const = default;
};
struct Ambiguous {
    bool operator==(const Ambiguous&) const = default;
};
struct NoMicrophone {
    bool operator==(const NoMicrophone&) const = default;
};
using Match = std::variant<Matched, Unmatched, Ambiguous, NoMicrophone>;

const std::set<QString>& stopWords();
const std::set<QString>& brandTokens();

QStringList tokens(const QString& name);
std::set<QString> significantTokens(const std::set<QString>& tokens);
bool isNumberToken(const QString& token);
std::set<std::int64_t> numbers(const std::set<QString>& tokens);

Match match(std::int64_t vendorID, const std::optional<QString>& productName, bool hasMicrophone,
            const std::vector<AudioInputDevice>& devices);

} // namespace DictationMicMatcher

} // namespace zv
