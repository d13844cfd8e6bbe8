#pragma once
// The dictation pipeline's peers as the application object builds them, one object each, before
// the controller and torn down after it; each is implemented beside its subject.

#include "controller/ControllerSeams.h"
#include "controller/KeptRecordingRestore.h"
#include "controller/LoopAgentMode.h"
#include "controller/NoFlowTakeover.h"
#include "devices/DictationAudio.h"
#include "diagnostics/DictationTelemetry.h"
#include "editing/ExecutorEditing.h"
#include "hotkeys/HotkeyReturnHold.h"
#include "services/LearningDictionary.h"
#include "shell/FrontApplication.h"
#include "shell/MainWindowNavigation.h"
#include "stores/LibraryTextModules.h"
#include "views/DictationSurfaces.h"
#include "views/assistant/DictationAssistant.h"
#include "views/forms/FormPanels.h"
#include "views/notices/ReporterNotices.h"

#include <QPointer>

#include <memory>

namespace zv {

// The seams the application object implements, built before the controller and torn down after it.
struct ApplicationSeamSet {
    std::unique_ptr<FrontApplication> frontApp;
    std::unique_ptr<DictationAudio> audio;
    std::unique_ptr<HotkeyReturnHold> keyMonitor;
    std::unique_ptr<ExecutorEditing> editing;
    std::unique_ptr<LearningDictionary> dictionary;
    std::unique_ptr<LibraryTextModules> textModules;
    std::unique_ptr<KeptRecordingRestore> restore;
    std::unique_ptr<DictationAssistant> assistant;
    std::unique_ptr<DictationSurfaces> panels;
    std::unique_ptr<ReporterNotices> notices;
    std::unique_ptr<FormPanels> forms;
    std::unique_ptr<LoopAgentMode> agentMode;
    MainWindowNavigation navigation;
    DeviceDictationTelemetry telemetry;
    NoFlowTakeover flow;

    // The controller's peers; a stand-in given replaces the application's own notices or forms.
    ControllerSeams seams(NoticeSeam* noticesStandIn = nullptr, FormPanelSeam* formsStandIn = nullptr);
};

} // namespace zv
