#pragma once
// Enumerations whose cases carry fixed wire texts: one table per enumeration, indexed by case.

#include <QLatin1String>
#include <QString>
#include <QStringView>

#include <array>
#include <cstddef>
#include <optional>

namespace zv {

// Specialised per enumeration: `static constexpr std::array<const char*, N> values` in case order.
template <class E> struct RawTexts;

template <class E> QLatin1String rawText(E value) {
    return QLatin1String(RawTexts<E>::values[std::size_t(value)]);
}

template <class E> QString rawValue(E value) {
    return QString(rawText(value));
}

// Exact, case-sensitive match against the wire texts.
template <class E> std::optional<E> fromRawValue(QStringView text) {
    const auto& values = RawTexts<E>::values;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (text == QLatin1String(values[i]))
            return E(i);
    }
    return std::nullopt;
}

} // namespace zv
