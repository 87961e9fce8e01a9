# Run with cmake -P: installs the build tree BUILD_DIR with prefix /usr into
# STAGE_DIR (as DESTDIR), builds the media-type and desktop databases there
# as the system's triggers do, and asks xdg-mime, with XDG_DATA_DIRS pointing
# at the installed tree, what a lesson is and which program opens it.
foreach(var BUILD_DIR STAGE_DIR APP_ID DATADIR XDG_MIME UPDATE_MIME_DATABASE UPDATE_DESKTOP_DATABASE)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check-mime.cmake: ${var} is not set")
    endif()
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/StageInstall.cmake")
velmora_stage_install(QUIET)

set(share "${STAGE_DIR}/usr/${DATADIR}")
execute_process(COMMAND ${UPDATE_MIME_DATABASE} -V "${share}/mime"
                RESULT_VARIABLE mime_result ERROR_VARIABLE mime_log OUTPUT_VARIABLE mime_out)
if(NOT mime_result EQUAL 0 OR mime_log MATCHES "(Warning|Error|Unknown)")
    message(FATAL_ERROR "update-mime-database: ${mime_result}\n${mime_out}${mime_log}")
endif()
execute_process(COMMAND ${UPDATE_DESKTOP_DATABASE} "${share}/applications"
                RESULT_VARIABLE desktop_result ERROR_VARIABLE desktop_log)
if(NOT desktop_result EQUAL 0)
    message(FATAL_ERROR "update-desktop-database: ${desktop_result}\n${desktop_log}")
endif()

# Files as a file manager meets them.
set(samples "${STAGE_DIR}/samples")
file(MAKE_DIRECTORY "${samples}")
set(lesson "Velmora_1 lesson 1\nn = 5\nM = 5\nL = 5\nR_max = 0.75\nR_min = 0.7\nP(1) = 0.5\nP(Sw) = 0.2\npause_ms = 200\n")
file(WRITE "${samples}/class.velmora" "${lesson}")
file(WRITE "${samples}/Class 2.VELMORA.velmora" "${lesson}")
file(WRITE "${samples}/lesson-without-suffix" "${lesson}")
file(WRITE "${samples}/notes.txt" "Velmora lesson on Monday\n")

# Only the installed tree and the system's own types; no desktop's own
# tools, no user's settings.
set(home "${STAGE_DIR}/home")
file(MAKE_DIRECTORY "${home}")
set(environment
    "XDG_DATA_DIRS=${share}:/usr/share" "XDG_DATA_HOME=${home}/share" "XDG_CONFIG_HOME=${home}/config"
    "XDG_CONFIG_DIRS=${home}/etc" "HOME=${home}")
set(unset --unset=XDG_CURRENT_DESKTOP --unset=DESKTOP_SESSION --unset=KDE_FULL_SESSION
          --unset=GNOME_DESKTOP_SESSION_ID --unset=XDG_SESSION_DESKTOP --unset=MATE_DESKTOP_SESSION_ID)

function(query expected)
    execute_process(COMMAND ${CMAKE_COMMAND} -E env ${unset} ${environment} ${XDG_MIME} query ${ARGN}
                    OUTPUT_VARIABLE answer ERROR_VARIABLE errors RESULT_VARIABLE result
                    OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT result EQUAL 0 OR NOT answer STREQUAL expected)
        set(failures "${failures}  xdg-mime query ${ARGN}: '${answer}' (status ${result}${errors}), expected '${expected}'\n"
            PARENT_SCOPE)
    endif()
endfunction()

set(failures "")
query(application/x-velmora-lesson filetype "${samples}/class.velmora")
query(application/x-velmora-lesson filetype "${samples}/Class 2.VELMORA.velmora")
query(application/x-velmora-lesson filetype "${samples}/lesson-without-suffix")
query(text/plain filetype "${samples}/notes.txt")
query(${APP_ID}.desktop default application/x-velmora-lesson)

if(failures)
    message(FATAL_ERROR "The lessons' media type is not installed as it should be:\n${failures}")
endif()
message(STATUS "xdg-mime takes *.velmora for application/x-velmora-lesson, opened by ${APP_ID}.desktop")
