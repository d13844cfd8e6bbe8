#pragma once
// Standing answers that let the app dictate against the development service program: the
// account's usage with a name, an account without messages, every stream's finalize answered
// with a fixed final text (the service recognises no speech; the program takes another one from
// ZV_DEV_DICTATION_TEXT or ZV_DEV_DICTATION_FILE, to try spoken commands), and a clean-up that returns the
// dictated words as a sentence.
// Only the program installs them; tests script the answers they look at.

#include <QString>

namespace zv::dev {

class DevService;

inline constexpr const char kDevDictationText[] = "hallo aus dem entwicklungsdienst";

// `text` replaces the final text every stream's finalize is answered with.
void installDictationRoutes(DevService& service, const QString& text = QString::fromUtf8(kDevDictationText));

} // namespace zv::dev
