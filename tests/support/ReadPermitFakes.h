#pragma once
// A read permit that refuses every read.

#include "fields/FieldTextAccessor.h"

namespace zv::test {

struct RefusingReadPermit final : ReadPermit {
    bool allowsReads() const override { return false; }
};

} // namespace zv::test
