# The shell's delegate, menus and bootstrap; the bootstrap is checked through the application object.
target_link_libraries(${target} PRIVATE zv_app)
# Its application object is a QGuiApplication: QtTest's key helpers must not take their widgets
# path, which reaches the application object as a QApplication.
target_compile_options(${target} PRIVATE -UQT_WIDGETS_LIB)
