#pragma once
// Ages of learnt pairs worked out by a function of the pair.

#include "stores/DictionaryWordList.h"

#include <functional>

namespace zv::test {

class PairAgeOf final : public DictionaryWordList::PairAge {
public:
    explicit PairAgeOf(std::function<WallTime(const DictionaryCorrection&)> age) : age_(std::move(age)) {}
    WallTime of(const DictionaryCorrection& pair) const override { return age_(pair); }

private:
    std::function<WallTime(const DictionaryCorrection&)> age_;
};

} // namespace zv::test
