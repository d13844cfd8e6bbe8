#pragma once
// Announcement settings that answer what a test put in them.

#include "stores/AnnouncementSettings.h"

namespace zv::test {

struct FixedAnnouncementSettings final : AnnouncementSettings {
    QString language;
    bool preview = false;
    QString announcementLanguage() const override { return language; }
    bool announcementPreview() const override { return preview; }
};

// Settings without a language and without the preview, for the whole test program.
inline const AnnouncementSettings& plainAnnouncementSettings() {
    static const FixedAnnouncementSettings settings;
    return settings;
}

} // namespace zv::test
