#include "app/ApplicationSeams.h"

namespace zv {

ControllerSeams ApplicationSeamSet::seams(NoticeSeam* noticesStandIn, FormPanelSeam* formsStandIn) {
    return {noticesStandIn ? *noticesStandIn : *notices,
            *panels,
            formsStandIn ? *formsStandIn : *forms,
            *assistant,
            *dictionary,
            *textModules,
            *agentMode,
            *frontApp,
            *audio,
            telemetry,
            navigation,
            *editing,
            *keyMonitor,
            flow,
            *restore};
}

} // namespace zv
