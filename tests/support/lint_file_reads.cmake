# Fails when product code opens a file to read it by any way but the one bounded reader,
# readRegularFile (foundation/AtomicFile.h), outside the places listed below with their reason.
# Every file in the user's home or in another program's folder (configs, manifests, autostart
# entries, the stores of the app's own data folder) may be a named pipe, a device or a huge file:
# the reader answers those at once, where a plain open waits for a writer and a plain read of a
# device never ends. A new read of such a file goes through the reader; a read of something else
# (the kernel's /proc and /sys, a resource compiled into the program) is added here, with why.
set(patterns
    "(QIODevice|QIODeviceBase|QFile|QFileDevice)::Read(Only|Write)" "std::ifstream" "std::fstream" "fopen\\("
    "O_RDONLY" "O_RDWR" "QFile::copy" "QSettings")
string(JOIN "|" regex ${patterns})

# Each entry: a file below src/, the text of the line it allows, and why.
set(allowed
    "foundation/AtomicFile.cpp|O_RDONLY|the bounded reader itself"
    "foundation/AtomicFile.cpp|O_DIRECTORY|folders opened to sync them or to walk them for leftovers"
    "agent/wire/AgentSupportFiles.cpp|O_DIRECTORY|folders opened to check them"
    "agent/wire/AgentSupportFiles.cpp|O_NONBLOCK|the companion's own bounded read: regular files only, without waiting, capped"
    "agent/AgentSessionRegistry.cpp|O_NONBLOCK|the agent registry's own bounded read: regular files only, without waiting, capped"
    "bridge/BrowserBridge.cpp|O_DIRECTORY|the bridge's socket folder, opened to check it"
    "zelvan-agent/CommandLine.cpp|O_RDONLY|/proc: the companion reads its parent's command line and record"
    "agent/AgentIntegrationFiles.cpp|O_NONBLOCK|the installed companion copied into the data folder: a regular file of this program, opened without waiting"
    "history/AudioFileStore.cpp|O_NONBLOCK|a recording of the data folder copied to its kept name: a regular file, opened without waiting"
    "persistence/SqliteDatabase.cpp|O_RDWR|the history database created owner-only before SQLite opens it, links refused"
    "history/HistorySalvage.cpp|QFile::copy|the history database SQLite could not open, copied aside before it is reset: opened as a regular file by SQLite first"
    "platform/process/linux/PosixProcessSpawner.cpp|/dev/null|a child's standard input"
    "platform/process/linux/ProcProcessTable.cpp|ReadOnly|/proc: the kernel's process table"
    "platform/instance/linux/LocalSocketInstances.cpp|ReadOnly|/proc: the kernel's process table"
    "platform/events/linux/X11KeyEvents.cpp|ReadOnly|/proc: a process's name"
    "platform/eventtap/linux/X11EventTap.cpp|ReadOnly|/proc: a process's name"
    "bridge/BrowserPeerVerifier.cpp|std::ifstream|/proc: a peer's process record"
    "diagnostics/HangProbe.cpp|ReadOnly|/proc: this process's own status"
    "platform/systeminfo/linux/LinuxSystemInfo.cpp|ReadOnly|/proc and /etc/os-release, a few bytes of the system's"
    "platform/hid/linux/LinuxHid.cpp|ReadOnly|/sys: a device's report descriptor"
    "platform/lid/linux/AcpiLidSensor.cpp|ReadOnly|/proc/acpi: the lid's state"
    "platform/audio/qt/QtSinkHost.cpp|ReadOnly|an audio device of Qt's, no file"
    "platform/audio/TonePlayer.cpp|ReadOnly|the tones compiled into the program"
    "platform/audio/qt/QtTonePlayer.cpp|ReadOnly|the tones compiled into the program"
    "agent/AgentVorleser.cpp|ReadOnly|the spoken clips compiled into the program"
    "editing/EditOverrideService.cpp|ReadOnly|the overrides document compiled into the program"
    "fields/AppContextMap.cpp|ReadOnly|the context table compiled into the program"
    "app/QmlEngineSetup.cpp|ReadOnly|the QML modules and images compiled into the program"
    "platform/audiofile/sim/SimAudioFiles.cpp|ReadOnly|the simulated audio files of tests and demos"
    "platform/audiofile/ffmpeg/FfmpegAudioFiles.cpp|ReadOnly|a recording the decoder opened already, after the recording store found it a regular file"
    "shell/AppMover.cpp|ReadOnly|this program's own files, compared with a copy of them, only regular files"
    "shell/AppMover.cpp|QFile::copy|this program's own files, copied into the applications folder, only regular files"
)

file(GLOB_RECURSE files ${ROOT}/src/*.cpp ${ROOT}/src/*.h)
set(failures "")
foreach(f IN LISTS files)
    file(STRINGS ${f} lines REGEX "${regex}")
    file(RELATIVE_PATH relative ${ROOT}/src ${f})
    foreach(l IN LISTS lines)
        set(ok FALSE)
        foreach(entry IN LISTS allowed)
            string(REPLACE "|" ";" parts "${entry}")
            list(GET parts 0 where)
            list(GET parts 1 text)
            string(FIND "${l}" "${text}" at)
            if(relative STREQUAL where AND at GREATER -1)
                set(ok TRUE)
            endif()
        endforeach()
        if(NOT ok)
            string(APPEND failures "src/${relative}: ${l}\n")
        endif()
    endforeach()
endforeach()
if(failures)
    message(FATAL_ERROR "Files opened to read without the bounded reader (readRegularFile):\n${failures}")
endif()
