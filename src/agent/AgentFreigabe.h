#pragma once
// Permission requests of coding agents, rendered for the panel card and for speech, and answered
// with spoken allow and deny words.
//
// A shell command is spoken only when it can be rendered faithfully in one short line: command
// and process substitution, here-documents (other than commit and issue bodies, which become
// "Text") and multi-line words make it unspeakable, and the caller leaves the command out.
// Everything here is pure and callable from any thread. Lengths count characters.

#include "agent/AgentInboxItem.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <optional>
#include <variant>

namespace zv::AgentFreigabe {

// One piece of a tokenised command.
struct StueckWort {
    QString text; // after quote removal; may be empty
    bool operator==(const StueckWort&) const = default;
};
struct StueckUmleitung {
    QString operatorText; // as written: ">", ">>", "2>", "2>&", "&>", …
    QString ziel;
    bool operator==(const StueckUmleitung&) const = default;
};
struct StueckTrenner {
    QString text; // line feed, ";", "|", "||", "&&", "&", "(" or ")"
    bool operator==(const StueckTrenner&) const = default;
};
using Stueck = std::variant<StueckWort, StueckUmleitung, StueckTrenner>;

enum class BefehlsArt { interpreter, dateibefehl, sonstig };

// The speakable line (1 to 160 characters), or none.
std::optional<QString> befehlSprechform(const QString& befehl);
// Here-document bodies of commit messages and issue or pull-request bodies become " Text ".
QString heredocsErsetzen(const QString& befehl);
QList<Stueck> zerlegen(const QString& befehl);
BefehlsArt befehlsArt(const QStringList& woerter);
// Appends the spoken pieces of one simple command to `ausgabe` and empties `abschnitt`; false when
// a piece cannot be spoken.
bool abschnittSprechform(QList<Stueck>& abschnitt, QStringList& ausgabe);
// At most 60 characters, or none.
std::optional<QString> wortSprechform(const QString& wort, BefehlsArt art);
bool istPfadartig(const QString& wort, BefehlsArt art);
std::optional<QString> pfadSprechform(const QString& pfad);
std::optional<QString> pfadName(const QString& pfad);
// Host and last path component of a web address.
std::optional<QString> urlSprechform(const QString& adresse);

// A request's tool input as the companion sent it (JSON text), read once into the object it holds.
struct ToolInput {
    ToolInput(std::optional<QString> text);
    ToolInput(const QString& text) : ToolInput(std::optional<QString>(text)) {}
    std::optional<QString> text;
    // None when the text is no JSON object.
    std::shared_ptr<const nlohmann::json> object;
};

// The card text: the tool name line, then the described input, within 2000 characters.
QString panelText(const QString& werkzeug, const ToolInput& eingabe);
QString eingabeBeschreibung(const nlohmann::json& objekt);
// What of a request can be spoken; none when the request cannot be spoken faithfully.
std::optional<AgentFreigabeSprechteile> sprechteile(const QString& werkzeug, const ToolInput& eingabe);
std::optional<QString> textWert(const nlohmann::json& objekt, const QString& schluessel);
std::optional<QString> eingabeSprechform(const nlohmann::json& objekt);
// The spoken permission question of an item.
QString sprechtext(const AgentInboxItem& item, const std::optional<QString>& name,
                   const std::optional<QString>& sprache);

// A spoken answer.
enum class Wort { erlauben, ablehnen };
// The answer the whole utterance names, or none.
std::optional<Wort> wort(const QString& aeusserung);
// "allow" (the interface language's "Erlauben") and "deny" ("Ablehnen").
QList<AgentAuswahl> auswahl();
// A permission request whose request state is open.
bool istOffen(const AgentInboxItem& item);

} // namespace zv::AgentFreigabe
