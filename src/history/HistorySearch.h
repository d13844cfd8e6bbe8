#pragma once
// The newest history entries a full-text match expression finds, without reading every entry the
// index finds. The plain join of the index with the entries decodes and sorts every match, and
// the index has to gather the whole posting list of each prefix term first; for a term as common
// as an article that is most of the history on every keystroke.
//
// The answer is the same list, in the same order: by creation time, newest first, entries of the
// same second in the order they were added (what the plain statement's sort gives them).
// 1. The newest entries are read in that order and each is tokenized with the index's own
//    tokenizer; a term matches where one of the entry's tokens begins with the term, as in the
//    index, and only entries the index holds count. When enough of them match, that is the answer.
// 2. Otherwise the index is asked only for the terms that were rare among those entries, newest
//    rowid first; the common terms are checked on each entry it finds, until the limit is reached.
//    Entries older by rowid that are at least as new as the last one taken (those of the same
//    second) are checked one by one; when there are many (an entry added late with an earlier
//    time), the caller runs the plain statement.

#include <QString>

#include <cstdint>
#include <optional>
#include <vector>

namespace zv {

class SqliteDatabase;

// The rowids of the `limit` newest entries that `expression` finds, notes left out. None when the
// expression is not a conjunction of quoted prefix terms that each hold one token, or when the
// answer cannot be given exactly this way: the caller then runs the plain statement.
std::optional<std::vector<std::int64_t>> newestMatchingRowids(SqliteDatabase& db, const QString& expression,
                                                              int limit);

} // namespace zv
