# Run with cmake -P: installs the build tree BUILD_DIR with prefix /usr into
# STAGE_DIR (as DESTDIR) and checks the installed layout.
# MANPAGE is the built manual page, empty when none was made.
foreach(var BUILD_DIR STAGE_DIR APP_ID PROJECT_VERSION BINDIR DATADIR MANDIR)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check-install.cmake: ${var} is not set")
    endif()
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/StageInstall.cmake")
velmora_stage_install()

set(root "${STAGE_DIR}/usr")
set(binary "${root}/${BINDIR}/velmora")
set(desktop "${root}/${DATADIR}/applications/${APP_ID}.desktop")
set(icon "${root}/${DATADIR}/icons/hicolor/scalable/apps/${APP_ID}.svg")
set(metainfo "${root}/${DATADIR}/metainfo/${APP_ID}.metainfo.xml")
set(mime "${root}/${DATADIR}/mime/packages/${APP_ID}.xml")

set(failures "")
foreach(path "${binary}" "${desktop}" "${icon}" "${metainfo}" "${mime}")
    if(NOT EXISTS "${path}")
        string(APPEND failures "  missing: ${path}\n")
    endif()
endforeach()
if(failures)
    file(GLOB_RECURSE installed RELATIVE "${STAGE_DIR}" "${STAGE_DIR}/*")
    string(REPLACE ";" "\n  " installed "${installed}")
    message(FATAL_ERROR "Installed layout is wrong:\n${failures}Installed files:\n  ${installed}")
endif()

# The installed binary must be executable.
execute_process(COMMAND test -x "${binary}" RESULT_VARIABLE not_executable)
if(NOT not_executable EQUAL 0)
    message(FATAL_ERROR "${binary} is not executable")
endif()

# The desktop file starts the installed binary with the lesson it is handed,
# names the installed icon and takes the lessons' media type.
file(STRINGS "${desktop}" exec_line REGEX "^Exec=")
file(STRINGS "${desktop}" icon_line REGEX "^Icon=")
# The entry and each of its actions start the installed program.
foreach(line IN LISTS exec_line)
    if(NOT line MATCHES "^Exec=velmora( |$)")
        string(APPEND failures "  desktop file: expected Exec=velmora ..., found '${line}'\n")
    endif()
endforeach()
if(NOT exec_line)
    string(APPEND failures "  desktop file: no Exec line\n")
endif()
# The entry itself is handed the lesson a file manager opens.
set(entry_exec "")
if(exec_line)
    list(GET exec_line 0 entry_exec)
endif()
if(NOT entry_exec STREQUAL "Exec=velmora %f")
    string(APPEND failures "  desktop file: expected Exec=velmora %f for the entry, found '${entry_exec}'\n")
endif()
file(STRINGS "${desktop}" mime_line REGEX "^MimeType=")
string(REPLACE "\\;" ";" mime_line "${mime_line}") # file(STRINGS) escapes the list separator
if(NOT mime_line STREQUAL "MimeType=application/x-velmora-lesson;")
    string(APPEND failures "  desktop file: expected MimeType=application/x-velmora-lesson;, found '${mime_line}'\n")
endif()
file(READ "${mime}" mime_info)
string(FIND "${mime_info}" "<mime-type type=\"application/x-velmora-lesson\">" at)
if(at EQUAL -1)
    string(APPEND failures "  the media type file does not define application/x-velmora-lesson\n")
endif()
if(NOT icon_line STREQUAL "Icon=${APP_ID}")
    string(APPEND failures "  desktop file: expected Icon=${APP_ID}, found '${icon_line}'\n")
endif()

# The metainfo names this component, launches the installed desktop file,
# provides the installed binary, has a content rating and lists the project's
# version as a release.
file(READ "${metainfo}" meta)
foreach(needle
        "<id>${APP_ID}</id>"
        "<launchable type=\"desktop-id\">${APP_ID}.desktop</launchable>"
        "<binary>velmora</binary>"
        "<mediatype>application/x-velmora-lesson</mediatype>"
        "<content_rating type=\"oars-1.1\""
        "<release version=\"${PROJECT_VERSION}\"")
    string(FIND "${meta}" "${needle}" at)
    if(at EQUAL -1)
        string(APPEND failures "  metainfo lacks: ${needle}\n")
    endif()
endforeach()

# The manual page, where help2man made one, is velmora(1), named after the
# command, and lists both options and the lesson file.
if(MANPAGE)
    set(manpage "${root}/${MANDIR}/man1/velmora.1.gz")
    if(NOT EXISTS "${manpage}")
        string(APPEND failures "  missing: ${manpage}\n")
    else()
        execute_process(COMMAND gzip -dc "${manpage}" OUTPUT_VARIABLE page RESULT_VARIABLE gzip_result)
        if(NOT gzip_result EQUAL 0)
            string(APPEND failures "  manual page is not gzip data\n")
        endif()
        foreach(needle ".TH VELMORA \"1\"" ".SH NAME\nvelmora \\-" "\\-\\-help" "\\-\\-version"
                       "[\\fI\\,file\\/\\fR]" ".velmora" "WAYLAND_DISPLAY")
            string(FIND "${page}" "${needle}" at)
            if(at EQUAL -1)
                string(APPEND failures "  manual page lacks: ${needle}\n")
            endif()
        endforeach()
    endif()
endif()

# The icon is an SVG document.
file(READ "${icon}" svg LIMIT 400)
string(FIND "${svg}" "<svg" at)
if(at EQUAL -1)
    string(APPEND failures "  icon is not an SVG document\n")
endif()

if(failures)
    message(FATAL_ERROR "Installed files are inconsistent:\n${failures}")
endif()
message(STATUS "Installed layout under ${STAGE_DIR} is complete")
