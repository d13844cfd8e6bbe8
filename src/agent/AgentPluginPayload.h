#pragma once
// The folder that Claude Code installs as a plugin marketplace: the marketplace file, one plugin
// (manifest, hook table, MCP server table) that runs the companion from an absolute path, and a
// marker by which the app recognises its own, complete payload. Every directory is 0700, every
// file 0600, each file appears at its place only complete.

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <expected>

namespace zv {

enum class AgentPluginPayloadError : std::uint8_t { helperPathNotAbsolute, writeFailed };

namespace AgentPluginPayload {

inline constexpr int currentPayloadVersion = 9;

// True for a development build: its bundle identifier ends in ".dev".
bool developmentBuild();
// "zelvanvoice-agent-modus", or "zelvanvoice-agent-modus-dev" in a development build.
QString pluginName();
// "zelvanvoice", or "zelvanvoice-dev"; also the MCP server's key.
QString marketplaceName();
// 64-bit FNV-1a of the UTF-8 bytes, modulo 1 000 000.
std::uint64_t pathHash(const QString& text);
// "1.<payload version>.<pathHash of the companion path>"
QString pluginVersion(const QString& helperPath);

// The file contents as written.
QByteArray marketplaceFile();
QByteArray manifestFile(const QString& helperPath);
QByteArray hooksFile(const QString& helperPath);
QByteArray mcpFile(const QString& helperPath);
QByteArray markerFile(const QString& helperPath);

std::expected<void, AgentPluginPayloadError> write(const QString& root, const QString& helperPath);
// True only for a marker of the current version, plugin name and exactly this companion path.
bool isCurrent(const QString& root, const QString& helperPath);
// Whether the root's marker decodes at all.
bool markerReadable(const QString& root);
// Removes the folder with everything in it; never follows a link; failures ignored.
void remove(const QString& folder);

} // namespace AgentPluginPayload

} // namespace zv
