# Run with cmake -P: builds the Debian package of the build tree BUILD_DIR
# into STAGE_DIR and checks the dependencies that the program cannot do
# without: Qt's platform plugins (X11 and Wayland) and the layout font.
foreach(var BUILD_DIR STAGE_DIR)
    if(NOT DEFINED ${var})
        message(FATAL_ERROR "check-deb.cmake: ${var} is not set")
    endif()
endforeach()

file(REMOVE_RECURSE "${STAGE_DIR}")
file(MAKE_DIRECTORY "${STAGE_DIR}")
execute_process(
    COMMAND cpack -G DEB --config "${BUILD_DIR}/CPackConfig.cmake" -B "${STAGE_DIR}"
    RESULT_VARIABLE cpack_result OUTPUT_QUIET)
if(NOT cpack_result EQUAL 0)
    message(FATAL_ERROR "cpack failed: ${cpack_result}")
endif()
file(GLOB packages "${STAGE_DIR}/*.deb")
list(LENGTH packages count)
if(NOT count EQUAL 1)
    message(FATAL_ERROR "expected one package in ${STAGE_DIR}, found: ${packages}")
endif()

execute_process(COMMAND dpkg-deb --field ${packages} Depends
                OUTPUT_VARIABLE depends OUTPUT_STRIP_TRAILING_WHITESPACE RESULT_VARIABLE field_result)
if(NOT field_result EQUAL 0)
    message(FATAL_ERROR "dpkg-deb could not read the package's Depends")
endif()
set(failures "")
foreach(needed qt6-qpa-plugins qt6-wayland fonts-liberation2)
    if(NOT depends MATCHES "(^|, )${needed}( |,|$)")
        string(APPEND failures "  Depends lacks ${needed}\n")
    endif()
endforeach()
if(failures)
    message(FATAL_ERROR "The package's dependencies are incomplete:\n${failures}Depends: ${depends}")
endif()
message(STATUS "Depends: ${depends}")
