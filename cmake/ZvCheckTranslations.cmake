# Fails when a text of the translation file TS has no finished translation, naming each one.
file(READ ${TS} ZV_TS_CONTENT)
string(REGEX MATCHALL "<source>[^<]*</source>([^<]|<[a-z]*comment>[^<]*</[a-z]*comment>)*<translation type=\"unfinished\""
       ZV_UNFINISHED "${ZV_TS_CONTENT}")
list(LENGTH ZV_UNFINISHED ZV_UNFINISHED_COUNT)
if(ZV_UNFINISHED_COUNT GREATER 0)
    set(ZV_LIST "")
    foreach(entry IN LISTS ZV_UNFINISHED)
        string(REGEX REPLACE "^<source>([^<]*)</source>.*" "\\1" text "${entry}")
        string(APPEND ZV_LIST "\n  ${text}")
    endforeach()
    message(FATAL_ERROR "${ZV_UNFINISHED_COUNT} interface text(s) without an English translation "
                        "(run the zv-update-translations target and translate them in "
                        "src/i18n/zelvanvoice_en.ts):${ZV_LIST}")
endif()
