#include "history/HistorySearch.h"

#include "persistence/SqliteDatabase.h"

#include <QByteArray>
#include <QStringList>

#include <algorithm>
#include <cstring>
#include <sqlite3.h>
#include <string_view>

namespace zv {

namespace detail_HistorySearch {

// How many of the newest entries are tokenized before the index is asked; a term found in fewer
// than a quarter of them goes to the index, a more common one is checked entry by entry.
constexpr int kRecentEntries = 256;
constexpr int kCommonHits = kRecentEntries / 4;
// Entries older by rowid but at least as new as the last one taken that are checked one by one.
constexpr int kLaterEntries = 64;

// The tokenizer the full-text table indexes with (unicode61 with its default options), so that a
// term and an entry fold exactly as the index folded them.
class Tokenizer {
public:
    explicit Tokenizer(sqlite3* db) {
        fts5_api* api = nullptr;
        sqlite3_stmt* stmt = nullptr;
        if (!db || sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &stmt, nullptr) != SQLITE_OK)
            return;
        sqlite3_bind_pointer(stmt, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr);
        sqlite3_step(stmt);
        sqlite3_finalize(stmt);
        void* context = nullptr;
        if (!api || api->iVersion < 2 ||
            api->xFindTokenizer(api, "unicode61", &context, &module_) != SQLITE_OK)
            return;
        if (module_.xCreate(context, nullptr, 0, &tokenizer_) != SQLITE_OK)
            tokenizer_ = nullptr;
    }
    ~Tokenizer() {
        if (tokenizer_)
            module_.xDelete(tokenizer_);
    }
    Tokenizer(const Tokenizer&) = delete;
    Tokenizer& operator=(const Tokenizer&) = delete;

    explicit operator bool() const { return tokenizer_ != nullptr; }

    // The tokens of one query term, as the index's query parser folds them.
    std::vector<QByteArray> queryTokens(const QByteArray& term) {
        std::vector<QByteArray> tokens;
        module_.xTokenize(tokenizer_, &tokens, FTS5_TOKENIZE_QUERY | FTS5_TOKENIZE_PREFIX, term.constData(),
                          int(term.size()), &Tokenizer::collect);
        return tokens;
    }

    // Passes every token of `text` to `callback` (the xToken signature) until it answers other
    // than SQLITE_OK.
    void document(std::string_view text, void* context,
                  int (*callback)(void*, int, const char*, int, int, int)) {
        module_.xTokenize(tokenizer_, context, FTS5_TOKENIZE_DOCUMENT, text.data(), int(text.size()),
                          callback);
    }

private:
    static int collect(void* context, int, const char* token, int size, int, int) {
        static_cast<std::vector<QByteArray>*>(context)->emplace_back(token, size);
        return SQLITE_OK;
    }

    fts5_tokenizer module_{};
    Fts5Tokenizer* tokenizer_ = nullptr;
};

// Which of the terms an entry holds: a term is found where a token begins with it.
class TermCheck {
public:
    TermCheck(Tokenizer& tokenizer, const std::vector<QByteArray>& terms)
        : tokenizer_(tokenizer), terms_(terms), found_(terms.size()) {}

    // Checks the entry's final and raw text; true when every term was found.
    bool run(std::string_view finalText, std::string_view rawText) {
        std::fill(found_.begin(), found_.end(), char(0));
        missing_ = terms_.size();
        if (missing_ == 0)
            return true;
        tokenizer_.document(finalText, this, &TermCheck::token);
        if (missing_ > 0)
            tokenizer_.document(rawText, this, &TermCheck::token);
        return missing_ == 0;
    }
    bool found(std::size_t term) const { return found_[term] != 0; }

private:
    static int token(void* context, int, const char* token, int size, int, int) {
        auto& self = *static_cast<TermCheck*>(context);
        for (std::size_t i = 0; i < self.terms_.size(); ++i) {
            const QByteArray& term = self.terms_[i];
            if (self.found_[i] || term.size() > size ||
                std::memcmp(token, term.constData(), term.size()) != 0)
                continue;
            self.found_[i] = 1;
            if (--self.missing_ == 0)
                return SQLITE_DONE; // nothing left to look for in this entry
        }
        return SQLITE_OK;
    }

    Tokenizer& tokenizer_;
    const std::vector<QByteArray>& terms_;
    std::vector<char> found_;
    std::size_t missing_ = 0;
};

// The pieces of `"a"* "b"*`; none for any other shape.
std::optional<QStringList> prefixPieces(const QString& expression) {
    QStringList pieces;
    for (const QString& part : expression.split(QLatin1Char(' '))) {
        if (part.size() < 4 || !part.startsWith(QLatin1Char('"')) || !part.endsWith(QLatin1String("\"*")))
            return std::nullopt;
        const QString piece = part.mid(1, part.size() - 3);
        if (piece.contains(QLatin1Char('"')))
            return std::nullopt;
        pieces << piece;
    }
    return pieces;
}

struct Found {
    std::int64_t createdAt = 0;
    std::int64_t rowid = 0;
};

} // namespace detail_HistorySearch

std::optional<std::vector<std::int64_t>> newestMatchingRowids(SqliteDatabase& db, const QString& expression,
                                                              int limit) {
    using namespace detail_HistorySearch;
    const std::optional<QStringList> pieces = prefixPieces(expression);
    if (!pieces || limit <= 0)
        return std::nullopt;
    Tokenizer tokenizer(db.handle());
    if (!tokenizer)
        return std::nullopt;
    std::vector<QByteArray> terms;
    for (const QString& piece : *pieces) {
        auto tokens = tokenizer.queryTokens(piece.toUtf8());
        if (tokens.size() != 1)
            return std::nullopt; // a phrase, or nothing the index would look for
        terms.push_back(std::move(tokens.front()));
    }

    // 1. The newest entries, in the order the answer has.
    // An entry the index does not hold (one written before the file had an index) is never found,
    // as in the index; the index's per-entry sizes list exactly the entries it holds.
    auto recent = db.prepare(QStringLiteral(
        "SELECT d.rowid, d.final_text, d.raw_text, d.is_note = 0 AND EXISTS (SELECT 1 FROM "
        "dictation_fts_docsize "
        "s WHERE s.id = d.rowid) FROM dictation d ORDER BY d.created_at DESC, d.rowid LIMIT ?1;"));
    if (!recent)
        return std::nullopt;
    recent->bind(1, std::int64_t(kRecentEntries));
    TermCheck all(tokenizer, terms);
    std::vector<int> hits(terms.size());
    std::vector<std::int64_t> rowids;
    int read = 0;
    int rc = SQLITE_OK;
    while ((rc = recent->step()) == SQLITE_ROW) {
        ++read;
        const bool match = all.run(recent->columnUtf8(1), recent->columnUtf8(2));
        for (std::size_t i = 0; i < terms.size(); ++i)
            hits[i] += all.found(i);
        if (match && recent->columnInt64(3) != 0) {
            rowids.push_back(recent->columnInt64(0));
            if (int(rowids.size()) == limit)
                return rowids;
        }
    }
    if (rc != SQLITE_DONE)
        return std::nullopt;
    if (read < kRecentEntries)
        return rowids; // that was every entry

    // 2. The rare terms through the index, newest rowid first; the common ones entry by entry.
    QStringList rare;
    std::vector<QByteArray> common;
    const auto rarest = std::size_t(std::min_element(hits.begin(), hits.end()) - hits.begin());
    for (std::size_t i = 0; i < terms.size(); ++i) {
        if (hits[i] < kCommonHits || i == rarest)
            rare << QStringLiteral("\"%1\"*").arg((*pieces)[int(i)]);
        else
            common.push_back(terms[i]);
    }
    auto candidates = db.prepare(QStringLiteral(
        "SELECT f.rowid, d.created_at, d.is_note FROM dictation_fts f JOIN dictation d ON d.rowid = f.rowid "
        "WHERE dictation_fts MATCH ?1 ORDER BY f.rowid DESC;"));
    auto texts = db.prepare(QStringLiteral("SELECT final_text, raw_text FROM dictation WHERE rowid = ?1;"));
    if (!candidates || !texts)
        return std::nullopt;
    candidates->bind(1, rare.join(QLatin1Char(' ')));
    TermCheck rest(tokenizer, common);
    std::vector<Found> found;
    std::int64_t lastRowid = 0;
    while ((rc = candidates->step()) == SQLITE_ROW) {
        lastRowid = candidates->columnInt64(0);
        if (candidates->columnInt64(2) != 0)
            continue;
        if (!common.empty()) {
            texts->reset();
            texts->bind(1, lastRowid);
            if (texts->step() != SQLITE_ROW)
                return std::nullopt;
            if (!rest.run(texts->columnUtf8(0), texts->columnUtf8(1)))
                continue;
        }
        found.push_back({candidates->columnInt64(1), lastRowid});
        if (int(found.size()) == limit)
            break;
    }
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        return std::nullopt;
    if (rc == SQLITE_ROW) {
        // Stopped early: every entry not visited has a smaller rowid. Those at least as new as the
        // oldest entry taken (usually a few of the same second) are checked here; when there are
        // too many of them (an entry added late with an earlier time), the plain statement answers.
        std::int64_t oldest = found.front().createdAt;
        for (const Found& f : found)
            oldest = std::min(oldest, f.createdAt);
        auto later = db.prepare(QStringLiteral(
            "SELECT d.rowid, d.created_at, d.final_text, d.raw_text, d.is_note = 0 AND EXISTS (SELECT 1 FROM "
            "dictation_fts_docsize s WHERE s.id = d.rowid) FROM dictation d WHERE d.created_at >= ?1 AND "
            "+d.rowid < ?2 LIMIT ?3;"));
        if (!later)
            return std::nullopt;
        later->bind(1, oldest).bind(2, lastRowid).bind(3, std::int64_t(kLaterEntries + 1));
        int seen = 0;
        while ((rc = later->step()) == SQLITE_ROW) {
            if (++seen > kLaterEntries)
                return std::nullopt;
            if (later->columnInt64(4) != 0 && all.run(later->columnUtf8(2), later->columnUtf8(3)))
                found.push_back({later->columnInt64(1), later->columnInt64(0)});
        }
        if (rc != SQLITE_DONE)
            return std::nullopt;
    }
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) {
        return a.createdAt != b.createdAt ? a.createdAt > b.createdAt : a.rowid < b.rowid;
    });
    if (int(found.size()) > limit)
        found.resize(std::size_t(limit));
    rowids.clear();
    for (const Found& f : found)
        rowids.push_back(f.rowid);
    return rowids;
}

} // namespace zv
