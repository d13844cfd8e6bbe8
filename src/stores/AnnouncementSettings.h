#pragma once
// What the announcements ask of the settings.

#include <QString>

namespace zv {

class AnnouncementSettings {
public:
    virtual ~AnnouncementSettings() = default;
    // The interface language ("de", "en") the announcements are asked in; empty for the default.
    virtual QString announcementLanguage() const = 0;
    // The tester interface is on and shows live announcements: every banner is shown.
    virtual bool announcementPreview() const = 0;
};

} // namespace zv
