#pragma once
// An object that is shared and always there: built from a shared_ptr that holds one, it hands the
// object out by reference, and the shared_ptr to whoever keeps the object beyond a call.

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <utility>

namespace zv {

template <class T> class SharedRef {
public:
    // `object` holds an object; an empty one ends the program here rather than at a later use.
    explicit SharedRef(std::shared_ptr<T> object) : object_(std::move(object)) {
        if (!object_)
            std::abort();
    }
    SharedRef(std::nullptr_t) = delete;

    T& operator*() const { return *object_; }
    T* operator->() const { return object_.get(); }
    T& get() const { return *object_; }
    const std::shared_ptr<T>& shared() const { return object_; }
    std::weak_ptr<T> weak() const { return object_; }

private:
    std::shared_ptr<T> object_;
};

} // namespace zv
