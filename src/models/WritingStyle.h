#pragma once
// Writing styles: program groups with a switch each and options that shape the dictated text.

#include "models/RawValue.h"

#include <QString>
#include <QStringList>

#include <array>
#include <vector>

namespace zv {

enum class StyleGroup { email, messaging, work, coding, other };
enum class StyleOption { letterFormat, dropFinalPeriod, fewerCommas, lowercase };

QString toRaw(StyleGroup group);
QString toRaw(StyleOption option);
template <> struct RawCases<StyleGroup> {
    static constexpr std::array all{StyleGroup::email, StyleGroup::messaging, StyleGroup::work,
                                    StyleGroup::coding, StyleGroup::other};
};
template <> struct RawCases<StyleOption> {
    static constexpr std::array all{StyleOption::letterFormat, StyleOption::dropFinalPeriod,
                                    StyleOption::fewerCommas, StyleOption::lowercase};
};

// Only e-mail offers the letter layout.
std::vector<StyleOption> options(StyleGroup group);
bool isTextGroup(StyleGroup group);
// The built-in value, whatever the group offers.
bool builtInDefault(StyleOption option, StyleGroup group);

// "settings.style" + group + option ("settings.styleEmailLetterFormat").
QString styleKey(StyleOption option, StyleGroup group);
// "settings.style" + group + "Enabled"; `other` has no switch but the key is still formed.
QString styleSwitchKey(StyleGroup group);
// The 20 keys loaded at start: each group's switch (not for `other`), then its options.
const QStringList& allStyleKeys();

struct StyleFlags {
    bool dropFinalPeriod = false;
    bool fewerCommas = false;
    bool lowercase = false;
    bool operator==(const StyleFlags&) const = default;
};

} // namespace zv
