#include "paste/KeySynth.h"

#include "paste/Log.h"
#include "platform/keyboardlayout/KeyboardLayout.h"

#include <QTextBoundaryFinder>

#include <vector>

namespace zv {

namespace detail_KeySynth {

bool isLineBreak(char32_t scalar) {
    switch (scalar) {
    case 0x0A:
    case 0x0B:
    case 0x0C:
    case 0x0D:
    case 0x85:
    case 0x2028:
    case 0x2029:
        return true;
    default:
        return false;
    }
}

void flushTypedText(KeyEventSource& source, QString& buffer) {
    if (buffer.isEmpty())
        return;
    RawKeyEvent down;
    down.code = 0;
    down.down = true;
    down.unicode = buffer;
    RawKeyEvent up;
    up.code = 0;
    up.down = false;
    const RawKeyEvent events[] = {down, up};
    if (!source.post(events))
        qCWarning(lcKeySynth) << "Unicode-Tipp-Event konnte nicht erstellt werden.";
    buffer.clear();
}

} // namespace detail_KeySynth

KeySynth::KeySynth(std::shared_ptr<KeyEvents> events, std::shared_ptr<KeyboardLayout> layout)
    : events_(std::move(events)), layout_(std::move(layout)) {}

bool KeySynth::postKeyChord(KeyCode key, ChordModifier modifier, int count, std::uint64_t marker) const {
    if (count < 1 || !events_)
        return false;
    const auto source = events_->makeSource(marker);
    if (!source)
        return false;
    const EventFlags flags = flagMask(modifier);
    const auto modifierKey = modifierKeyCode(modifier);
    std::vector<RawKeyEvent> chord;
    chord.reserve(static_cast<std::size_t>(count) * 2 + 2);
    if (modifierKey)
        chord.push_back({.code = *modifierKey, .down = true, .flags = flags});
    for (int i = 0; i < count; ++i) {
        chord.push_back({.code = key, .down = true, .flags = flags});
        chord.push_back({.code = key, .down = false, .flags = flags});
    }
    if (modifierKey)
        chord.push_back({.code = *modifierKey, .down = false, .flags = 0});
    return source->post(chord);
}

void KeySynth::typeText(const QString& text) const {
    if (text.isEmpty() || !events_)
        return;
    const auto source = events_->makeSource(kOwnEventMarker);
    if (!source)
        return;
    QString buffer;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
        const QString character = text.mid(start, end - start);
        start = end;
        if (character.isEmpty())
            continue;
        if (detail_KeySynth::isLineBreak(character.toUcs4().value(0))) {
            detail_KeySynth::flushTypedText(*source, buffer);
            postKeyChord(keys::Return, ChordModifier::Shift, 1);
            continue;
        }
        if (!buffer.isEmpty() && buffer.size() + character.size() > kTypedUnitsPerEvent)
            detail_KeySynth::flushTypedText(*source, buffer);
        buffer += character;
    }
    detail_KeySynth::flushTypedText(*source, buffer);
}

std::optional<KeyCode> KeySynth::keyCodeForCharacter(const QString& character) const {
    if (!layout_)
        return std::nullopt;
    for (KeyCode code = 0; code <= 127; ++code) {
        const auto text = layout_->unmodifiedText(code);
        if (text && !text->isEmpty() && *text == character)
            return code;
    }
    return std::nullopt;
}

std::map<QString, QString> KeySynth::eventSourceFields(const RawKeyEvent& event) const {
    QString process;
    if (event.sourcePid == 0 || event.sourcePid > 2147483647 || event.sourcePid < 0)
        process = QStringLiteral("-");
    else if (const auto name = events_ ? events_->processName(event.sourcePid) : std::nullopt)
        process = QString(*name).replace(QLatin1Char(' '), QLatin1Char('_'));
    else
        process = QStringLiteral("?");
    return {{QStringLiteral("src_pid"), QString::number(event.sourcePid)},
            {QStringLiteral("src_proc"), process},
            {QStringLiteral("src_state"), QString::number(event.sourceState)}};
}

} // namespace zv
