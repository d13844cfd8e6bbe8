# A capture written by a process of its own, which the recovery tests kill mid-recording.
add_executable(zv-capture-writer ${dir}/writer/CaptureWriter.cpp)
target_link_libraries(zv-capture-writer PRIVATE zv_core)
zv_use_pch(zv-capture-writer)
add_dependencies(${target} zv-capture-writer)
zv_path_constants(${target} captureWriter "$<TARGET_FILE:zv-capture-writer>")
