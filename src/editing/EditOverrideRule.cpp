#include "editing/EditOverrideRule.h"

#include "foundation/Json.h"

namespace zv {

namespace detail_EditOverrideRule {

template <class E, std::size_t N>
std::optional<E> lookup(const std::optional<QString>& raw, const std::pair<const char*, E> (&table)[N]) {
    if (!raw)
        return std::nullopt;
    for (const auto& [text, value] : table)
        if (*raw == QLatin1String(text))
            return value;
    return std::nullopt;
}

} // namespace detail_EditOverrideRule

std::optional<EditCommandsOverride> EditOverrideRule::editCommands() const {
    static const std::pair<const char*, EditCommandsOverride> table[] = {{"on", EditCommandsOverride::on},
                                                                         {"off", EditCommandsOverride::off}};
    return detail_EditOverrideRule::lookup(editCommandsRaw, table);
}

std::optional<SelectionPathOverride> EditOverrideRule::selectionPath() const {
    static const std::pair<const char*, SelectionPathOverride> table[] = {
        {"ax", SelectionPathOverride::ax},
        {"synthesis", SelectionPathOverride::synthesis},
        {"off", SelectionPathOverride::off}};
    return detail_EditOverrideRule::lookup(selectionPathRaw, table);
}

std::optional<DirectInsertOverride> EditOverrideRule::directInsert() const {
    static const std::pair<const char*, DirectInsertOverride> table[] = {
        {"on", DirectInsertOverride::on},
        {"off", DirectInsertOverride::off},
        {"force-collect", DirectInsertOverride::forceCollect}};
    return detail_EditOverrideRule::lookup(directInsertRaw, table);
}

bool EditOverrideRule::matches(const EditTarget& target) const {
    if (bundleId) {
        if (!target.bundleId || *target.bundleId != *bundleId)
            return false;
        if (!host)
            return true;
    } else if (!host) {
        return false;
    }
    if (!target.host)
        return false;
    const QString given = target.host->toLower();
    const QString mine = host->toLower();
    return given == mine || given.endsWith(QLatin1Char('.') + mine);
}

bool EditOverrideRule::permitsDirectInsert() const {
    const auto value = directInsert();
    return !value || *value == DirectInsertOverride::on;
}

std::optional<QList<EditOverrideRule>> parseEditOverrides(const QByteArray& document) {
    const auto top = json::parseObject(document);
    if (!top)
        return std::nullopt;
    QList<EditOverrideRule> rules;
    const auto elements = json::array(*top, u"overrides");
    if (!elements)
        return rules;
    for (const QJsonValue& element : *elements) {
        if (!element.isObject())
            continue;
        const QJsonObject o = element.toObject();
        rules.append(EditOverrideRule{json::string(o, u"bundleId"), json::string(o, u"host"),
                                      json::string(o, u"editCommands"), json::string(o, u"selectionPath"),
                                      json::string(o, u"directInsert")});
    }
    return rules;
}

} // namespace zv
