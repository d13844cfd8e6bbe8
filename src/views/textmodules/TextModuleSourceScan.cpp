#include "views/textmodules/TextModuleSourceScan.h"

namespace zv {

void scanFieldTokens(QStringView text, FieldScanState& state, FieldTokenScan& scan, qsizetype base) {
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text.at(i);
        if (!state.inside) {
            if (c == u'\\') {
                i += 2;
            } else if (c == u'[' && i + 1 < n && text.at(i + 1) == u'[') {
                scan.markers.append({base + i, 2});
                state.fieldStart = base + i;
                state.inside = true;
                state.optionStart = true;
                i += 2;
            } else {
                ++i;
            }
            continue;
        }
        if (c == u'\\') {
            const qsizetype length = i + 1 < n ? 2 : 1;
            scan.contents.append({base + i, length});
            state.optionStart = false;
            i += length;
        } else if (c == u']' && i + 1 < n && text.at(i + 1) == u']') {
            scan.markers.append({base + i, 2});
            scan.fields.append({state.fieldStart, base + i + 2 - state.fieldStart});
            state.inside = false;
            i += 2;
        } else if (c == u' ') {
            scan.contents.append({base + i, 1});
            ++i;
        } else if (c == u'*' && state.optionStart) {
            scan.markers.append({base + i, 1});
            state.optionStart = false;
            ++i;
        } else if (c == u'|') {
            scan.markers.append({base + i, 1});
            state.optionStart = true;
            ++i;
        } else {
            scan.contents.append({base + i, 1});
            state.optionStart = false;
            ++i;
        }
    }
}

FieldTokenScan scanFieldTokens(const QString& text) {
    FieldTokenScan scan;
    FieldScanState state;
    scanFieldTokens(QStringView(text), state, scan);
    return scan;
}

std::optional<FieldHit> fieldAt(qsizetype index, const QString& text) {
    const FieldTokenScan scan = scanFieldTokens(text);
    for (const SourceRange& range : scan.fields) {
        if (range.location <= index && index < range.end()) {
            const auto parsed = TextModuleDocument::parse(text.mid(range.location, range.length));
            if (!parsed || parsed->segments.size() != 1)
                return std::nullopt;
            const auto* field = std::get_if<TextModuleField>(&parsed->segments.first());
            if (!field)
                return std::nullopt;
            return FieldHit{range, *field};
        }
    }
    return std::nullopt;
}

std::optional<QString> choiceTokenText(const QStringList& options, std::optional<int> preset) {
    QStringList parts;
    for (int index = 0; index < options.size(); ++index) {
        QString part = TextModuleRules::trimmed(options.at(index));
        if (part.isEmpty())
            continue;
        part.replace(QLatin1String("\\"), QLatin1String("\\\\"));
        part.replace(QLatin1String("[["), QLatin1String("\\[["));
        part.replace(QLatin1String("]]"), QLatin1String("\\]]"));
        part.replace(QLatin1String("|"), QLatin1String("\\|"));
        part.replace(QLatin1String("*"), QLatin1String("\\*"));
        if (preset && *preset == index)
            part.prepend(u'*');
        parts.append(part);
    }
    if (parts.size() < 2)
        return std::nullopt;
    return QLatin1String("[[") + parts.join(u'|') + QLatin1String("]]");
}

std::optional<QString> buildChoiceToken(const QStringList& options, std::optional<int> preset) {
    const auto token = choiceTokenText(options, preset);
    if (!token)
        return std::nullopt;
    // Only a text that reads back as this very choice: an option that would run into the closing
    // brackets (a last "b]") or break a grammar rule leaves the form without a result.
    QStringList kept;
    std::optional<int> keptPreset;
    for (int index = 0; index < options.size(); ++index) {
        const QString trimmed = TextModuleRules::trimmed(options.at(index));
        if (trimmed.isEmpty())
            continue;
        if (preset && *preset == index)
            keptPreset = int(kept.size());
        kept.append(trimmed);
    }
    const auto parsed = TextModuleDocument::parse(*token);
    if (!parsed || parsed->segments.size() != 1)
        return std::nullopt;
    const auto* field = std::get_if<TextModuleField>(&parsed->segments.first());
    const auto* choice = field ? std::get_if<TextModuleFieldCase::Choice>(field) : nullptr;
    if (!choice || choice->options != kept || choice->defaultIndex != keptPreset)
        return std::nullopt;
    return token;
}

} // namespace zv
