#pragma once
// A fixture's member built once SetUp has made what it needs (a session the fixture makes anew,
// say), used as the object itself from then on. reset() ends it before what it was built on.

#include <optional>
#include <utility>

namespace zv::test {

template <class T> class BuiltLater {
public:
    template <class... Args> T& build(Args&&... args) { return object_.emplace(std::forward<Args>(args)...); }
    void reset() { object_.reset(); }

    operator T&() { return *object_; }
    operator const T&() const { return *object_; }
    T& operator*() { return *object_; }
    const T& operator*() const { return *object_; }
    T* operator->() { return &*object_; }
    const T* operator->() const { return &*object_; }

private:
    std::optional<T> object_;
};

} // namespace zv::test
