// What the dictation controller reads at a start from the services the application object owns:
// the front program's context category and page host, its edit override, and the microphone to
// record from (the lid, the input devices and the dictation device's own microphone).

#include "app/Application.h"

#include "audio/AudioInputDevices.h"
#include "devices/DictationMicMatcher.h"
#include "editing/EditOverrideService.h"
#include "fields/FrontmostContext.h"
#include "controller/DictationController.h"

namespace zv {

namespace detail_ApplicationControllerInputs {

DictationController::ClamshellAnswer
clamshellAnswer(const AudioInputDevices::ClamshellResolution& resolution) {
    using Answer = DictationController::ClamshellAnswer;
    using Resolution = DictationController::ClamshellResolution;
    if (const auto* switched = std::get_if<AudioInputDevices::Switched>(&resolution))
        return Answer{Resolution::switched, switched->device.uid, switched->label};
    if (std::holds_alternative<AudioInputDevices::NoCandidate>(resolution))
        return Answer{Resolution::noCandidate, {}, {}};
    if (std::holds_alternative<AudioInputDevices::Ambiguous>(resolution))
        return Answer{Resolution::ambiguous, {}, {}};
    return Answer{};
}

DictationController::DeviceMicMatch micMatch(const DictationMicMatcher::Match& match) {
    using MicMatch = TelemetryEvent::MicMatch;
    if (const auto* matched = std::get_if<DictationMicMatcher::Matched>(&match))
        return {MicMatch::matched, matched->device.uid};
    if (std::holds_alternative<DictationMicMatcher::Unmatched>(match))
        return {MicMatch::unmatched, std::nullopt};
    if (std::holds_alternative<DictationMicMatcher::Ambiguous>(match))
        return {MicMatch::ambiguous, std::nullopt};
    return {MicMatch::noMic, std::nullopt};
}

} // namespace detail_ApplicationControllerInputs

void Application::startControllerInputs() {
    using namespace detail_ApplicationControllerInputs;
    DictationController* c = controller_.get();

    // The front program: its category in the context table (a browser by its page's host) and
    // the per-program edit override.
    FrontmostContextReader* context = frontmostContext_.get();
    c->contextKeyForApplication = [context](const QString& bundleID,
                                            const std::optional<QString>& host) -> std::optional<QString> {
        return context ? context->map().category(bundleID, host) : std::nullopt;
    };
    c->browserPageHost = [context](const RunningApplication& app) -> std::optional<QString> {
        if (!context || !context->map().browsers.contains(app.bundleId))
            return std::nullopt;
        context->activateAccessibility(app);
        const std::optional<QString> host = context->pageHost(app.pid);
        return host ? std::optional(host->toLower()) : std::nullopt;
    };
    // The writing style at the stop reads the category on the bounded accessibility queue: the
    // read holds its own copy of the table and no reader, so a late answer finds nothing gone.
    if (context) {
        c->contextCategoryOf = [fx = fields_.get(), map = std::make_shared<const AppContextMap>(
                                                        context->map())](const RunningApplication& app) {
            return FrontmostContextReader::contextCategory(*fx, *map, app);
        };
    }
    c->editOverrideRule = [overrides = editOverrides_.get()](const QString& bundleID,
                                                             const std::optional<QString>& host) {
        return overrides ? overrides->rule(EditTarget{bundleID, host}) : std::nullopt;
    };

    // The microphone: the lid, the connected inputs and the dictation device's own microphone.
    AudioInputDevices* inputs = inputDevices_.get();
    c->isLidOpen = [inputs] { return inputs->isLidOpen(); };
    c->resolveClamshell = [inputs](const std::optional<QString>& preferredUID, std::optional<bool> lidOpen) {
        return clamshellAnswer(inputs->resolveClamshell(preferredUID, lidOpen));
    };
    c->connectedInputDeviceUIDs = [inputs] {
        QStringList uids;
        for (const AudioInputDevice& device : inputs->inputDevices())
            uids << device.uid;
        return uids;
    };
    c->matchDictationMic = [inputs](const DictationDeviceProduct& product) {
        return micMatch(DictationMicMatcher::match(product.vendorID, product.productName,
                                                   product.hasMicrophone, inputs->inputDevices()));
    };
}

} // namespace zv
