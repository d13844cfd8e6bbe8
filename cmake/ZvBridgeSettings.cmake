# Build settings of the browser bridge. Linux has no code signature, so the peers are recognised
# by the files they run: the companion and the Safari handler beside the app, and a root-owned
# browser executable of the desktop's browser table.
set(ZV_TEAM_ID "K3W7N5R2QD" CACHE STRING "Team identifier the app group is named after")
set(ZV_APP_GROUP_ID "${ZV_TEAM_ID}.at.qelto.zelvan" CACHE STRING "App group shared with the Safari handler")
set(ZV_CHROME_EXTENSION_ID "" CACHE STRING "Chrome extension identifier of the native-messaging host")
set(ZV_SAFARI_EXTENSION_ID "at.qelto.zelvan.zodi.safari" CACHE STRING "Bundle identifier of the Safari handler")

configure_file(${CMAKE_CURRENT_LIST_DIR}/BridgeBuildSettings.h.in ${CMAKE_BINARY_DIR}/generated/bridge/BridgeBuildSettings.h @ONLY)
