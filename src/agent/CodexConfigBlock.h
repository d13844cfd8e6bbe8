#pragma once
// The managed block in Codex's configuration file (a TOML file of the user's): its text, how it is
// found, cut out and compared, and the file's rewrite, which is atomic, happens only when nobody
// changed the file since it was read, keeps the file's permissions and a symbolic link, and keeps
// a backup of the text it replaced. Every byte outside the block stays as it was; tables another
// program put between our markers stay too.

#include <QList>
#include <QPair>
#include <QString>

#include <cstdint>
#include <optional>

namespace zv {

namespace CodexConfigBlock {

using Freigabe = QPair<QString, QString>; // Codex's trust key and current hash

QString startMarker();
QString endMarker();

// The block for the companion at `helfer`, with a trust table per entry of `freigaben`. No line
// break after the end marker.
QString verwalteterBlock(const QList<Freigabe>& freigaben, const QString& helfer);
// A trust key or hash may enter the block only when it needs no quoting: no '"', no '\', no
// control character.
bool freigabeSchlicht(const QString& wert);

// Whether the start or the end marker text occurs anywhere in `text`.
bool enthaeltMarker(const QString& text);
// Where `marker` stands on a line of its own; ranges as (start, length).
QList<QPair<qsizetype, qsizetype>> zeilenTreffer(const QString& marker, const QString& text);
// The text without our block; none for foreign, half, duplicated or misordered markers.
std::optional<QString> ohneBlock(const QString& text);
// The block as found, cut before its trust tables; none when it is not there.
std::optional<QString> blockOhneFreigaben(const QString& text);
// Lines trimmed, empty lines dropped, joined with LF (composed Unicode form).
QString normalisiert(const QString& text);

} // namespace CodexConfigBlock

// schreibgeschuetzt: the file lacks its owner's write permission and was left as it is.
enum class BlockEntfernung : std::uint8_t { ok, fremd, fehler, schreibgeschuetzt };

// The configuration file's rewrite.
class CodexConfigDatei {
public:
    CodexConfigDatei(QString configPfad, std::optional<QString> verzeichnis)
        : configPfad_(std::move(configPfad)), verzeichnis_(std::move(verzeichnis)) {}

    bool vorhanden() const;
    // The file's text; none when it cannot be read or is not UTF-8.
    std::optional<QString> lesen() const;
    // Writes `neu` when the file still holds exactly `erwartet`; true when it now holds `neu`. A
    // file without its owner's write permission is left alone; one with further hard links is
    // written in place so they keep sharing it.
    bool configErsetzen(const QString& neu, const QString& erwartet) const;
    // The file (or a link's target) lacks its owner's write permission.
    bool schreibgeschuetzt() const;
    // Removes temporary files an interrupted rewrite left beside the configuration file.
    void configTempsRaeumen() const;
    BlockEntfernung blockEntfernen() const;

private:
    QString configPfad_;
    std::optional<QString> verzeichnis_;
};

} // namespace zv
