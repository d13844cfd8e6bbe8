#include "views/StylePageModels.h"

#include "stores/SettingID.h"
#include "stores/SettingsStore.h"

#include <QCoreApplication>
#include <QVariantMap>

namespace zv {

namespace detail_StylePageModels {

QString tr(const char* text) {
    return QCoreApplication::translate("MainWindow", text);
}

std::optional<StyleGroup> groupAt(int index) {
    if (index < 0 || index >= static_cast<int>(RawCases<StyleGroup>::all.size()))
        return std::nullopt;
    return RawCases<StyleGroup>::all[static_cast<std::size_t>(index)];
}

} // namespace detail_StylePageModels

QString styleGroupTitle(StyleGroup group) {
    using detail_StylePageModels::tr;
    switch (group) {
    case StyleGroup::email:
        return QCoreApplication::translate("MainWindow", "E-Mail");
    case StyleGroup::messaging:
        return QCoreApplication::translate("MainWindow", "Messenger privat");
    case StyleGroup::work:
        return QCoreApplication::translate("MainWindow", "Messenger beruflich");
    case StyleGroup::coding:
        return QCoreApplication::translate("MainWindow", "KI & Coding");
    case StyleGroup::other:
        return QCoreApplication::translate("MainWindow", "Andere Programme");
    }
    return {};
}

QString styleGroupExample(StyleGroup group) {
    using detail_StylePageModels::tr;
    switch (group) {
    case StyleGroup::email:
        return QCoreApplication::translate("MainWindow", "z. B. Thunderbird, Outlook, Gmail");
    case StyleGroup::messaging:
        return QCoreApplication::translate("MainWindow", "z. B. WhatsApp, Nachrichten, Signal, Telegram");
    case StyleGroup::work:
        return QCoreApplication::translate("MainWindow", "z. B. Slack, Microsoft Teams, Google Chat");
    case StyleGroup::coding:
        return QCoreApplication::translate("MainWindow", "z. B. Claude Code, Codex, Cursor, VS Code");
    case StyleGroup::other:
        return {};
    }
    return {};
}

QString styleOptionTitle(StyleOption option) {
    using detail_StylePageModels::tr;
    switch (option) {
    case StyleOption::letterFormat:
        return QCoreApplication::translate("MainWindow", "Briefform");
    case StyleOption::dropFinalPeriod:
        return QCoreApplication::translate("MainWindow", "Schlusspunkt weglassen");
    case StyleOption::fewerCommas:
        return QCoreApplication::translate("MainWindow", "Weniger Kommas");
    case StyleOption::lowercase:
        return QCoreApplication::translate("MainWindow", "Nur Kleinschreibung");
    }
    return {};
}

WritingStyleModel::WritingStyleModel(SettingsStore& settings) : settings_(settings) {
    connect(&settings_, &SettingsStore::styleValuesChanged, this, &WritingStyleModel::changed);
    connect(&settings_, &SettingsStore::testerUIActiveChanged, this, &WritingStyleModel::changed);
}

QVariantList WritingStyleModel::groups() const {
    QVariantList list;
    for (const StyleGroup group : RawCases<StyleGroup>::all) {
        const bool off = group != StyleGroup::other && !settings_.isStyleGroupEnabled(group);
        list.push_back(QVariantMap{
            {QStringLiteral("title"), styleGroupTitle(group)},
            {QStringLiteral("desc"), styleGroupExample(group)},
            {QStringLiteral("badge"), off ? QCoreApplication::translate("MainWindow", "Aus") : QString()}});
    }
    return list;
}

QVariantList WritingStyleModel::switchRows() const {
    QVariantList perGroup;
    for (const StyleGroup group : RawCases<StyleGroup>::all) {
        QVariantList rows;
        const bool groupOn = settings_.isStyleGroupEnabled(group);
        if (group != StyleGroup::other) {
            rows.push_back(QVariantMap{{QStringLiteral("kind"), QStringLiteral("group")},
                                       {QStringLiteral("option"), QString()},
                                       {QStringLiteral("title"), styleGroupTitle(group)},
                                       {QStringLiteral("setting"), SettingID::styleEnabledOf(group).toText()},
                                       {QStringLiteral("checked"), groupOn},
                                       {QStringLiteral("enabled"), true}});
        }
        for (const StyleOption option : options(group)) {
            rows.push_back(
                QVariantMap{{QStringLiteral("kind"), QStringLiteral("option")},
                            {QStringLiteral("option"), toRaw(option)},
                            {QStringLiteral("title"), styleOptionTitle(option)},
                            {QStringLiteral("setting"), SettingID::styleOptionOf(group, option).toText()},
                            {QStringLiteral("checked"), settings_.styleOption(option, group)},
                            {QStringLiteral("enabled"), groupOn}});
        }
        perGroup.push_back(rows);
    }
    return perGroup;
}

void WritingStyleModel::setGroupEnabled(int group, bool on) {
    if (const auto g = detail_StylePageModels::groupAt(group))
        settings_.setStyleGroupEnabled(*g, on);
}

void WritingStyleModel::setOption(int group, const QString& option, bool on) {
    const auto g = detail_StylePageModels::groupAt(group);
    const auto o = fromRaw<StyleOption>(option);
    if (!g || !o)
        return;
    // While the group is off its options keep their values.
    if (!settings_.isStyleGroupEnabled(*g))
        return;
    settings_.setStyleOption(*o, *g, on);
}

std::vector<EnhancementOption> standardEnhancementOptions() {
    using detail_StylePageModels::tr;
    return {
        {EnhancementLevel::light, QCoreApplication::translate("MainWindow", "Leichte Korrektur"),
         QCoreApplication::translate(
             "MainWindow",
             "KI entfernt Füllwörter und glättet Grammatik und Zeichensetzung. Dein Stil bleibt."),
         false},
        {EnhancementLevel::full, QCoreApplication::translate("MainWindow", "Volle Aufbereitung"),
         QCoreApplication::translate(
             "MainWindow",
             "KI strukturiert und formuliert aus: klare Sätze, sauberer Stil, Formatierung. Für direkt "
             "verwendbare Texte."),
         false},
    };
}

EnhancementRow enhancementRow(const EnhancementOption& option, EnhancementLevel current) {
    EnhancementRow row;
    row.selected = !option.comingSoon && current == option.level;
    row.deviates = row.selected && current != EnhancementLevel::full;
    row.interactive = !option.comingSoon;
    return row;
}

EnhancementModel::EnhancementModel(SettingsStore& settings, std::vector<EnhancementOption> options)
    : settings_(settings), options_(std::move(options)) {
    connect(&settings_, &SettingsStore::enhancementLevelChanged, this, &EnhancementModel::changed);
}

QVariantList EnhancementModel::options() const {
    QVariantList list;
    for (const EnhancementOption& option : options_) {
        const EnhancementRow row = enhancementRow(option, settings_.enhancementLevel());
        list.push_back(QVariantMap{{QStringLiteral("title"), option.title},
                                   {QStringLiteral("desc"), option.desc},
                                   {QStringLiteral("selected"), row.selected},
                                   {QStringLiteral("deviates"), row.deviates},
                                   {QStringLiteral("interactive"), row.interactive}});
    }
    return list;
}

void EnhancementModel::pick(int index) {
    if (index < 0 || index >= static_cast<int>(options_.size()))
        return;
    const EnhancementOption& option = options_[static_cast<std::size_t>(index)];
    if (option.comingSoon)
        return;
    settings_.setEnhancementLevel(option.level);
}

} // namespace zv
