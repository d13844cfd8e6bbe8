#pragma once
// Enumerations stored by their raw text: each enum gives toRaw(E) and a RawCases<E> list of its cases
// in their declared order; fromRaw<E> matches the text exactly, letter case included.

#include <QString>
#include <QStringView>

#include <optional>

namespace zv {

template <class E> struct RawCases; // specialised per enumeration: static constexpr std::array<E, N> all

template <class E> std::optional<E> fromRaw(QStringView raw) {
    for (E e : RawCases<E>::all)
        if (toRaw(e) == raw)
            return e;
    return std::nullopt;
}

} // namespace zv
