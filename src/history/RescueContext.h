#pragma once
// What a later re-transcription of a kept recording needs: the processing settings the dictation
// ran with, and how far its rescue got. Stored as JSON in the recording's sidecar.

#include "models/ModuleMode.h"

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

namespace zv {

struct RescueContext {
    struct Processing {
        QString context;
        std::optional<QString> moduleSlug;
        QString mainLanguage;
        QStringList additionalLanguages;
        bool multilingual = false;
        QStringList disabledCommands;
        bool lowercase = false;
        bool removeFillerWords = false;
        QStringList fillerWords;
        QString punctuationMode;
        bool zodiMarkers = false;
        EnhancementLevel enhancementLevel = EnhancementLevel::none;
        std::optional<QString> cleanupWireContext;
        std::optional<bool> dropFinalPeriod;
        std::optional<bool> fewerCommas;
        std::optional<bool> styleLowercase;
        bool operator==(const Processing&) const = default;
    };

    Processing processing;
    std::optional<QString> partial;
    std::optional<QString> jobID;
    // "full", "inserted", "card" or "none".
    std::optional<QString> delivery;
    std::optional<bool> recordingIncomplete;
    bool operator==(const RescueContext&) const = default;
};

QJsonObject encodeRescueContext(const RescueContext& context);
// Fails as a whole on a missing or mistyped required key, a mistyped optional one or an unknown
// enhancement level; null optionals read as absent, unknown keys are ignored.
std::optional<RescueContext> decodeRescueContext(const QJsonObject& object);
std::optional<RescueContext> decodeRescueContext(const QByteArray& json);

} // namespace zv
