# The read-aloud's shipped clips: the voice round's fixed announcements and the voice preview,
# spoken at build time and stored in the stream's form (headerless 16-bit little-endian PCM, mono,
# 24 kHz) as resources under :/agent-clips/ ("agent-ansage-w1-<language>-<key>.pcm").
# German is spoken by espeak-ng (female variant); English by flite's "slt", the voice the app's own
# system voice uses. An announcement whose text has no English form ships no English clip.

set(ZV_AGENT_CLIPS
    "senden-frage|Senden?|Send?"
    "gesendet|Gesendet.|Sent."
    "als-nachricht|Als Nachricht gesendet.|Sent as a message."
    "nicht-zustellbar|Nicht zustellbar.|Could not be delivered."
    "liegt-im-panel|Liegt jetzt im Panel.|It is in the panel now."
    "erlaubt|Erlaubt.|Allowed."
    "abgelehnt|Abgelehnt.|Denied."
    "pausiert|Pausiert.|Paused."
    "aus-der-pause|Aus der Pause.|"
    "nichts-neues|Nichts Neues.|"
    "verworfen|Verworfen.|Discarded."
    "probe|So klingt diese Stimme beim Vorlesen.|")

function(zv_add_agent_clips target)
    find_program(ZV_ESPEAK_NG espeak-ng REQUIRED)
    find_program(ZV_FLITE flite REQUIRED)
    set(dir ${CMAKE_CURRENT_BINARY_DIR}/agent-clips)
    file(MAKE_DIRECTORY ${dir})
    set(outputs)
    foreach(row IN LISTS ZV_AGENT_CLIPS)
        string(REPLACE "|" ";" fields "${row}")
        list(GET fields 0 key)
        list(GET fields 1 german)
        list(LENGTH fields count)
        set(english "")
        if(count GREATER 2)
            list(GET fields 2 english)
        endif()
        set(speech de "${german}")
        if(NOT english STREQUAL "")
            list(APPEND speech en "${english}")
        endif()
        while(speech)
            list(POP_FRONT speech language text)
            set(name agent-ansage-w1-${language}-${key})
            if(language STREQUAL "de")
                set(speak ${ZV_ESPEAK_NG} -v de+f3 -w ${dir}/${name}.wav "${text}")
            else()
                set(speak ${ZV_FLITE} -voice slt -t "${text}" -o ${dir}/${name}.wav)
            endif()
            add_custom_command(
                OUTPUT ${dir}/${name}.pcm
                COMMAND ${speak}
                COMMAND zv_clip_pcm ${dir}/${name}.wav ${dir}/${name}.pcm
                COMMAND ${CMAKE_COMMAND} -E rm -f ${dir}/${name}.wav
                DEPENDS zv_clip_pcm ${CMAKE_SOURCE_DIR}/cmake/ZvAgentClips.cmake
                COMMENT "Speaking the clip ${name}"
                VERBATIM)
            list(APPEND outputs ${dir}/${name}.pcm)
        endwhile()
    endforeach()
    qt_add_resources(${target} zv_agent_clips PREFIX /agent-clips BASE ${dir} FILES ${outputs})
endfunction()
