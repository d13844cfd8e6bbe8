#include "models/WritingStyle.h"

namespace zv::detail_WritingStyle {

QString keyPart(StyleGroup group) {
    QString raw = toRaw(group);
    raw[0] = raw[0].toUpper();
    return raw;
}

QString keyPart(StyleOption option) {
    QString raw = toRaw(option);
    raw[0] = raw[0].toUpper();
    return raw;
}

} // namespace zv::detail_WritingStyle

namespace zv {

QString toRaw(StyleGroup group) {
    switch (group) {
    case StyleGroup::email:
        return QStringLiteral("email");
    case StyleGroup::messaging:
        return QStringLiteral("messaging");
    case StyleGroup::work:
        return QStringLiteral("work");
    case StyleGroup::coding:
        return QStringLiteral("coding");
    case StyleGroup::other:
        return QStringLiteral("other");
    }
    return {};
}

QString toRaw(StyleOption option) {
    switch (option) {
    case StyleOption::letterFormat:
        return QStringLiteral("letterFormat");
    case StyleOption::dropFinalPeriod:
        return QStringLiteral("dropFinalPeriod");
    case StyleOption::fewerCommas:
        return QStringLiteral("fewerCommas");
    case StyleOption::lowercase:
        return QStringLiteral("lowercase");
    }
    return {};
}

std::vector<StyleOption> options(StyleGroup group) {
    if (group == StyleGroup::email)
        return {StyleOption::letterFormat, StyleOption::dropFinalPeriod, StyleOption::fewerCommas,
                StyleOption::lowercase};
    return {StyleOption::dropFinalPeriod, StyleOption::fewerCommas, StyleOption::lowercase};
}

bool isTextGroup(StyleGroup group) {
    return group == StyleGroup::email || group == StyleGroup::messaging || group == StyleGroup::work;
}

bool builtInDefault(StyleOption option, StyleGroup group) {
    switch (option) {
    case StyleOption::letterFormat:
        return true;
    case StyleOption::dropFinalPeriod:
        return group == StyleGroup::messaging || group == StyleGroup::work;
    case StyleOption::fewerCommas:
    case StyleOption::lowercase:
        return false;
    }
    return false;
}

QString styleKey(StyleOption option, StyleGroup group) {
    return QStringLiteral("settings.style") + detail_WritingStyle::keyPart(group) +
           detail_WritingStyle::keyPart(option);
}

QString styleSwitchKey(StyleGroup group) {
    return QStringLiteral("settings.style") + detail_WritingStyle::keyPart(group) + QStringLiteral("Enabled");
}

const QStringList& allStyleKeys() {
    static const QStringList keys = [] {
        QStringList out;
        for (StyleGroup group : RawCases<StyleGroup>::all) {
            if (group != StyleGroup::other)
                out.push_back(styleSwitchKey(group));
            for (StyleOption option : options(group))
                out.push_back(styleKey(option, group));
        }
        return out;
    }();
    return keys;
}

} // namespace zv
