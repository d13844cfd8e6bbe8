# The shell's delegate, menus and bootstrap; the bootstrap is checked through the application object.
target_link_libraries(${target} PRIVATE zv_app)
