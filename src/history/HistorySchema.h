#pragma once
// The history file's schema: the script that creates it and the columns each version added.

#include <QString>

#include <cstdint>

namespace zv {

inline constexpr const char* kHistorySchemaLines[] = {
    "CREATE TABLE IF NOT EXISTS dictation (",
    "    id          TEXT PRIMARY KEY,",
    "    created_at  INTEGER NOT NULL,",
    "    duration_ms INTEGER NOT NULL,",
    "    final_text  TEXT NOT NULL,",
    "    raw_text    TEXT NOT NULL,",
    "    enhancement TEXT NOT NULL,",
    "    word_count  INTEGER NOT NULL,",
    "    char_count  INTEGER NOT NULL,",
    "    audio_url   TEXT,",
    "    account_id  TEXT",
    ");",
    "CREATE INDEX IF NOT EXISTS idx_dictation_created ON dictation(created_at DESC);",
    "CREATE VIRTUAL TABLE IF NOT EXISTS dictation_fts USING fts5(",
    "    final_text, raw_text, content='dictation', content_rowid='rowid'",
    ");",
    "CREATE TRIGGER IF NOT EXISTS dictation_ai AFTER INSERT ON dictation BEGIN",
    "    INSERT INTO dictation_fts(rowid, final_text, raw_text)",
    "    VALUES (new.rowid, new.final_text, new.raw_text);",
    "END;",
    "CREATE TRIGGER IF NOT EXISTS dictation_ad AFTER DELETE ON dictation BEGIN",
    "    INSERT INTO dictation_fts(dictation_fts, rowid, final_text, raw_text)",
    "    VALUES ('delete', old.rowid, old.final_text, old.raw_text);",
    "END;",
    "CREATE TRIGGER IF NOT EXISTS dictation_au AFTER UPDATE ON dictation BEGIN",
    "    INSERT INTO dictation_fts(dictation_fts, rowid, final_text, raw_text)",
    "    VALUES ('delete', old.rowid, old.final_text, old.raw_text);",
    "    INSERT INTO dictation_fts(rowid, final_text, raw_text)",
    "    VALUES (new.rowid, new.final_text, new.raw_text);",
    "END;",
    "CREATE TABLE IF NOT EXISTS lifetime_stats (",
    "    id INTEGER PRIMARY KEY CHECK (id = 0),",
    "    total_sessions INTEGER NOT NULL DEFAULT 0,",
    "    total_words    INTEGER NOT NULL DEFAULT 0,",
    "    total_chars    INTEGER NOT NULL DEFAULT 0,",
    "    total_seconds  INTEGER NOT NULL DEFAULT 0",
    ");",
    "INSERT OR IGNORE INTO lifetime_stats(id) VALUES (0);",
};

struct HistoryColumnStep {
    int version;
    const char* column;
    const char* type;
};

// Columns added to table `dictation` on the way to each version, in the order they were added.
inline constexpr HistoryColumnStep kHistoryColumnSteps[] = {
    {2, "prefer_raw", "INTEGER NOT NULL DEFAULT 0"},
    {3, "is_medical", "INTEGER NOT NULL DEFAULT 0"},
    {4, "shadow_text", "TEXT"},
    {5, "module_slug", "TEXT"},
    {6, "live_provider", "TEXT"},
    {6, "shadow_provider", "TEXT"},
    {7, "multilingual_detected", "INTEGER NOT NULL DEFAULT 0"},
    {8, "raw_anchored", "TEXT"},
    {9, "source_dictation_id", "TEXT"},
    {10, "engine_raw", "TEXT"},
    {10, "shadow_pre", "TEXT"},
    {10, "ai_fresh_main", "TEXT"},
    {10, "ai_fresh_shadow", "TEXT"},
    {11, "translation_target", "TEXT"},
    {12, "audio_metrics", "TEXT"},
    {13, "is_note", "INTEGER NOT NULL DEFAULT 0"},
};

// The whole script, one statement per line group.
QString historySchemaScript();

// The statement that defines table `dictation` in a file of `version`: the first table of the
// script with the columns added up to that version, in the file's column order.
QString historyTableDefinition(std::int64_t version);

} // namespace zv
