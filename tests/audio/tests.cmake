# The tests read the written files back through FFmpeg itself.
target_link_libraries(${target} PRIVATE PkgConfig::ZV_FFMPEG)
