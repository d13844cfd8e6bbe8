#pragma once
// The language of agent mode's own spoken texts and their phrase tables.
//
// Every spoken phrase is a German text that is also its key: a table per language ("de", "en")
// maps the key to the phrase in that language, and a phrase missing from a table falls back to
// the German text. A phrase with an inserted value has a %1 (%2, …) in the value's place.

#include <QString>

#include <memory>
#include <optional>

namespace zv {

class UserDefaults;

// The language the application's interface runs in. Any thread may ask.
class AgentAppSpracheQuelle {
public:
    virtual ~AgentAppSpracheQuelle() = default;
    virtual QString sprache() const = 0;
};

// The interface language as the user defaults choose it (the in-app choice included), else the
// system's.
class AgentAppSpracheAusEinstellungen final : public AgentAppSpracheQuelle {
public:
    explicit AgentAppSpracheAusEinstellungen(std::shared_ptr<UserDefaults> defaults)
        : defaults_(std::move(defaults)) {}
    QString sprache() const override;

private:
    std::shared_ptr<UserDefaults> defaults_;
};

// The source the application object installs; without one the German interface is assumed.
void agentAppSpracheQuelleSetzen(std::shared_ptr<const AgentAppSpracheQuelle> quelle);
// "en" when the interface language begins with "en", else "de".
QString agentAppSprache();

class AgentSprachBundle {
public:
    // The language of the table: "de" or "en".
    const QString& sprache() const { return sprache_; }
    // The phrase for its German key; the German text when the table has none.
    QString text(const QString& deutsch) const;
    // A phrase with inserted values.
    QString text(const QString& deutsch, const QString& wert) const;
    QString text(const QString& deutsch, const QString& wert1, const QString& wert2) const;

private:
    friend AgentSprachBundle agentSprachBundle(const std::optional<QString>& code);
    explicit AgentSprachBundle(QString sprache) : sprache_(std::move(sprache)) {}
    QString sprache_;
};

// The table of the language `code` ("de", "en"); for none or another code, that of the interface
// language.
AgentSprachBundle agentSprachBundle(const std::optional<QString>& code);

} // namespace zv
