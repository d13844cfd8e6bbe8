#pragma once
// Standing answers that let the app dictate against the development service program: the
// account's usage with a name, an account without messages, every stream's finalize answered
// with a fixed final text (the service recognises no speech), and a clean-up that returns the
// dictated words as a sentence.
// Only the program installs them; tests script the answers they look at.

namespace zv::dev {

class DevService;

inline constexpr const char kDevDictationText[] = "hallo aus dem entwicklungsdienst";

void installDictationRoutes(DevService& service);

} // namespace zv::dev
