# Included by the install checks (run with cmake -P): installs the build tree
# BUILD_DIR with prefix /usr into STAGE_DIR (as DESTDIR), emptied first, and
# stops the check if the install fails. QUIET leaves out what it prints.
function(velmora_stage_install)
    cmake_parse_arguments(STAGE "QUIET" "" "" ${ARGN})
    set(quiet)
    if(STAGE_QUIET)
        set(quiet OUTPUT_QUIET)
    endif()
    file(REMOVE_RECURSE "${STAGE_DIR}")
    execute_process(
        COMMAND ${CMAKE_COMMAND} -E env "DESTDIR=${STAGE_DIR}"
                ${CMAKE_COMMAND} --install "${BUILD_DIR}" --prefix /usr
        ${quiet}
        RESULT_VARIABLE install_result)
    if(NOT install_result EQUAL 0)
        message(FATAL_ERROR "cmake --install failed: ${install_result}")
    endif()
endfunction()
