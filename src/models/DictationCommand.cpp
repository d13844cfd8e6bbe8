#include "models/DictationCommand.h"

#include <array>

namespace zv {

namespace detail_DictationCommand {

using namespace Qt::StringLiterals;

constexpr std::array<std::pair<DictationCommandCategory, const char16_t*>, 5> kCategoryNames{{
    {DictationCommandCategory::satzzeichen, u"satzzeichen"},
    {DictationCommandCategory::striche, u"striche"},
    {DictationCommandCategory::klammern, u"klammern"},
    {DictationCommandCategory::symbole, u"symbole"},
    {DictationCommandCategory::umbruch, u"umbruch"},
}};

std::vector<DictationCommandGroup> buildGroups() {
    return {
        {DictationCommandCategory::satzzeichen,
         {{u"punkt"_s, u"Punkt"_s, u"."_s, {u"punkt"_s}, {u"period"_s, u"full stop"_s}},
          {u"komma"_s, u"Komma"_s, u","_s, {u"komma"_s}, {u"comma"_s}},
          {u"beistrich"_s, u"Beistrich"_s, u","_s, {u"beistrich"_s}, {}},
          {u"fragezeichen"_s, u"Fragezeichen"_s, u"?"_s, {u"fragezeichen"_s}, {u"question mark"_s}},
          {u"ausrufezeichen"_s,
           u"Ausrufezeichen"_s,
           u"!"_s,
           {u"ausrufezeichen"_s},
           {u"exclamation mark"_s, u"exclamation point"_s}},
          {u"rufzeichen"_s, u"Rufzeichen"_s, u"!"_s, {u"rufzeichen"_s}, {}},
          {u"doppelpunkt"_s,
           u"Doppelpunkt"_s,
           u":"_s,
           {u"doppelpunkt"_s, u"numerischer doppelpunkt"_s},
           {u"colon"_s}},
          {u"semikolon"_s, u"Semikolon"_s, u";"_s, {u"semikolon"_s}, {u"semicolon"_s}},
          {u"strichpunkt"_s, u"Strichpunkt"_s, u";"_s, {u"strichpunkt"_s}, {}},
          {u"auslassung"_s, u"Auslassungspunkte"_s, u"…"_s, {u"auslassungspunkte"_s}, {u"ellipsis"_s}}}},
        {DictationCommandCategory::striche,
         {{u"gedankenstrich"_s, u"Gedankenstrich"_s, u"–"_s, {u"gedankenstrich"_s}, {u"em dash"_s}},
          {u"bindestrich"_s, u"Bindestrich"_s, u"-"_s, {u"bindestrich"_s, u"minuszeichen"_s}, {u"hyphen"_s}},
          {u"schraegstrich"_s, u"Schrägstrich"_s, u"/"_s, {u"schrägstrich"_s}, {u"forward slash"_s}},
          {u"backslash"_s, u"Backslash"_s, u"\\"_s, {u"backslash"_s}, {u"backslash"_s}},
          {u"unterstrich"_s, u"Unterstrich"_s, u"_"_s, {u"unterstrich"_s}, {u"underscore"_s}}}},
        {DictationCommandCategory::klammern,
         {{u"klammer_rund"_s,
           u"Klammer (auf/zu)"_s,
           u"( )"_s,
           {u"klammer auf"_s, u"klammer zu"_s, u"runde klammer auf"_s, u"runde klammer zu"_s},
           {u"open paren"_s, u"close paren"_s, u"open parenthesis"_s, u"close parenthesis"_s}},
          {u"klammer_eckig"_s,
           u"Eckige Klammer (auf/zu)"_s,
           u"[ ]"_s,
           {u"eckige klammer auf"_s, u"eckige klammer zu"_s},
           {u"open bracket"_s, u"close bracket"_s, u"open square bracket"_s, u"close square bracket"_s}},
          {u"klammer_geschweift"_s,
           u"Geschweifte Klammer (auf/zu)"_s,
           u"{ }"_s,
           {u"geschweifte klammer auf"_s, u"geschweifte klammer zu"_s, u"geschwungene klammer auf"_s,
            u"geschwungene klammer zu"_s},
           {u"open brace"_s, u"close brace"_s, u"open curly bracket"_s, u"close curly bracket"_s}},
          {u"klammer_spitz"_s,
           u"Spitze Klammer (auf/zu)"_s,
           u"< >"_s,
           {u"spitze klammer auf"_s, u"spitze klammer zu"_s},
           {u"open angle bracket"_s, u"close angle bracket"_s}},
          {u"anfuehrung"_s,
           u"Anführungszeichen (auf/zu)"_s,
           u"„ “"_s,
           {u"anführungszeichen auf"_s, u"anführungszeichen zu"_s, u"anführungszeichen unten"_s,
            u"anführungszeichen oben"_s, u"gänsefüßchen unten"_s, u"gänsefüßchen oben"_s},
           {u"open quote"_s, u"close quote"_s, u"open quotation mark"_s, u"close quotation mark"_s}},
          {u"anfuehrung_einfach"_s,
           u"Einfaches Anführungszeichen (auf/zu)"_s,
           u"‚ ’"_s,
           {u"einfaches anführungszeichen auf"_s, u"einfaches anführungszeichen zu"_s},
           {u"open single quote"_s, u"close single quote"_s}},
          {u"apostroph"_s, u"Apostroph"_s, u"’"_s, {u"apostroph"_s}, {u"apostrophe"_s}}}},
        {DictationCommandCategory::symbole,
         {{u"und"_s, u"Und-Zeichen"_s, u"&"_s, {u"und-zeichen"_s, u"und zeichen"_s}, {u"ampersand"_s}},
          {u"klammeraffe"_s,
           u"Klammeraffe"_s,
           u"@"_s,
           {u"klammeraffe"_s, u"at-zeichen"_s, u"at zeichen"_s},
           {u"at sign"_s}},
          {u"sternchen"_s, u"Sternchen"_s, u"*"_s, {u"sternchen"_s}, {u"asterisk"_s}},
          {u"plus"_s, u"Pluszeichen"_s, u"+"_s, {u"pluszeichen"_s}, {u"plus sign"_s}},
          {u"gleich"_s, u"Gleichheitszeichen"_s, u"="_s, {u"gleichheitszeichen"_s}, {u"equals sign"_s}},
          {u"prozent"_s, u"Prozentzeichen"_s, u"%"_s, {u"prozentzeichen"_s}, {u"percent sign"_s}},
          {u"nummer"_s, u"Nummerzeichen"_s, u"#"_s, {u"nummerzeichen"_s}, {u"number sign"_s, u"hash sign"_s}},
          {u"dollar"_s, u"Dollarzeichen"_s, u"$"_s, {u"dollarzeichen"_s}, {u"dollar sign"_s}},
          {u"euro"_s,
           u"Euro-Symbol"_s,
           u"€"_s,
           {u"euro-symbol"_s, u"eurozeichen"_s, u"euro-zeichen"_s},
           {u"euro sign"_s}},
          {u"paragraf"_s, u"Paragrafzeichen"_s, u"§"_s, {u"paragrafzeichen"_s}, {u"section sign"_s}},
          {u"tilde"_s, u"Tilde"_s, u"~"_s, {u"tilde"_s}, {u"tilde"_s}},
          {u"grad"_s, u"Gradzeichen"_s, u"°"_s, {u"gradzeichen"_s}, {u"degree sign"_s}},
          {u"vertikalstrich"_s,
           u"Vertikaler Strich"_s,
           u"|"_s,
           {u"vertikaler strich"_s},
           {u"vertical bar"_s, u"pipe symbol"_s}}}},
        {DictationCommandCategory::umbruch,
         {{u"absatz"_s, u"Neuer Absatz"_s, u"¶"_s, {u"neuer absatz"_s}, {u"new paragraph"_s}},
          {u"neuezeile"_s, u"Neue Zeile"_s, u"↵"_s, {u"neue zeile"_s}, {u"new line"_s}},
          {u"tabulator"_s, u"Tabulator"_s, u"⇥"_s, {u"tabulator"_s, u"tabulatortaste"_s}, {u"tab key"_s}},
          {u"leerzeichen"_s,
           u"Leerzeichen"_s,
           u"␣"_s,
           {u"leerschritt"_s, u"leerzeichen"_s, u"leertaste"_s},
           {u"space bar"_s}}}},
    };
}

std::vector<DictationCommandSpec> flatten(const std::vector<DictationCommandGroup>& groups) {
    std::vector<DictationCommandSpec> commands;
    for (const auto& group : groups)
        commands.insert(commands.end(), group.commands.begin(), group.commands.end());
    return commands;
}

} // namespace detail_DictationCommand

QString toRaw(DictationCommandCategory category) {
    for (const auto& [value, name] : detail_DictationCommand::kCategoryNames)
        if (value == category)
            return QString::fromUtf16(name);
    return {};
}

const std::vector<DictationCommandGroup>& DictationCommandGroup::all() {
    static const std::vector<DictationCommandGroup> groups = detail_DictationCommand::buildGroups();
    return groups;
}

const std::vector<DictationCommandSpec>& DictationCommandSpec::all() {
    static const std::vector<DictationCommandSpec> commands =
        detail_DictationCommand::flatten(DictationCommandGroup::all());
    return commands;
}

QStringList DictationCommandSpec::disabledPhrases(const QSet<QString>& disabledIds) {
    QStringList phrases;
    if (disabledIds.isEmpty())
        return phrases;
    for (const auto& command : all()) {
        if (!disabledIds.contains(command.id))
            continue;
        phrases += command.phrases;
        phrases += command.phrasesEN;
    }
    return phrases;
}

} // namespace zv
