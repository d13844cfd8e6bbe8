#pragma once
// One entry of the stored word list (see encodeDictionaryWords), for writers that put a list
// together from entries they have encoded before.

#include "networking/DictionaryTypes.h"

#include <QByteArray>

namespace zv {

// The entry's stored form, appended to `out`.
void appendDictionaryWord(QByteArray& out, const DictionaryWord& word);

} // namespace zv
