# The interface's translation table. German is the source language: the texts in the code are
# the German interface, and src/i18n/zelvanvoice_en.ts holds their English translations. Every
# build extracts the texts from the sources into a copy of that file, fails when one of them has
# no finished English translation, and compiles the copy into the table the program embeds.
# `cmake --build build --target zv-update-translations` brings the texts of the kept file up to
# date with the sources (new ones unfinished, vanished ones gone) for a translator to fill in.
find_package(Qt6 REQUIRED COMPONENTS LinguistTools)

set(ZV_TRANSLATION_SOURCE ${PROJECT_SOURCE_DIR}/src/i18n/zelvanvoice_en.ts)
set(ZV_TRANSLATION_DIR ${PROJECT_BINARY_DIR}/i18n)
set(ZV_TRANSLATION_TABLE ${ZV_TRANSLATION_DIR}/zelvanvoice_en.qm)

# The interface texts live in the application's sources; the companion and the browser handler
# speak for themselves.
file(GLOB_RECURSE ZV_TRANSLATED_SOURCES CONFIGURE_DEPENDS
    ${PROJECT_SOURCE_DIR}/src/*.cpp ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.qml)
list(FILTER ZV_TRANSLATED_SOURCES EXCLUDE REGEX "/src/(zelvan-agent|ZelvanVoiceSafari)/")
list(SORT ZV_TRANSLATED_SOURCES)
list(JOIN ZV_TRANSLATED_SOURCES "\n" ZV_TRANSLATED_SOURCES_TEXT)
file(GENERATE OUTPUT ${ZV_TRANSLATION_DIR}/sources.lst CONTENT "${ZV_TRANSLATED_SOURCES_TEXT}\n")

set(ZV_LUPDATE_ARGS -silent -locations none -no-obsolete -no-ui-lines -I ${PROJECT_SOURCE_DIR}/src
    -source-language de -target-language en @${ZV_TRANSLATION_DIR}/sources.lst)

add_custom_command(OUTPUT ${ZV_TRANSLATION_TABLE}
    COMMAND ${CMAKE_COMMAND} -E copy ${ZV_TRANSLATION_SOURCE} ${ZV_TRANSLATION_DIR}/extracted_en.ts
    COMMAND $<TARGET_FILE:Qt6::lupdate> ${ZV_LUPDATE_ARGS} -ts ${ZV_TRANSLATION_DIR}/extracted_en.ts
    COMMAND ${CMAKE_COMMAND} -DTS=${ZV_TRANSLATION_DIR}/extracted_en.ts -P
            ${PROJECT_SOURCE_DIR}/cmake/ZvCheckTranslations.cmake
    COMMAND $<TARGET_FILE:Qt6::lrelease> -silent ${ZV_TRANSLATION_DIR}/extracted_en.ts -qm ${ZV_TRANSLATION_TABLE}
    DEPENDS ${ZV_TRANSLATION_SOURCE} ${ZV_TRANSLATED_SOURCES} ${ZV_TRANSLATION_DIR}/sources.lst
            ${PROJECT_SOURCE_DIR}/cmake/ZvCheckTranslations.cmake
    COMMENT "Checking and compiling the English interface texts"
    VERBATIM)
add_custom_target(zv-translations DEPENDS ${ZV_TRANSLATION_TABLE})

add_custom_target(zv-update-translations
    COMMAND $<TARGET_FILE:Qt6::lupdate> ${ZV_LUPDATE_ARGS} -ts ${ZV_TRANSLATION_SOURCE}
    COMMENT "Updating src/i18n/zelvanvoice_en.ts from the sources"
    VERBATIM)
