#pragma once
// observe(obj, &T::x, &T::xChanged, ctx, fn): delivers the current value at once, then every change.
// Stores publish state as Q_PROPERTYs; observers rely on getting the present value first.

#include <QObject>

#include <type_traits>

namespace zv {

template <class T, class Getter, class Signal, class Fn>
QMetaObject::Connection observe(T* object, Getter getter, Signal changed, const QObject* context, Fn fn) {
    fn(std::invoke(getter, object));
    return QObject::connect(object, changed, context,
                            [object, getter, fn] { fn(std::invoke(getter, object)); });
}

} // namespace zv
