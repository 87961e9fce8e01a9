# Qt's widget headers compiled once for the targets of a folder instead of
# once in each of their files, where most of a file's compile time went.
#
#   velmora_precompile_qt_headers(<name> LIBRARIES <library>...
#                                 FOR <library>... HEADERS <header>...)
#
# Call it near the top of a folder: once the folder is done, each target of
# the folder that links one of the FOR libraries directly uses HEADERS,
# precompiled once by the target <name>, which links LIBRARIES (so that the
# headers are compiled with the same definitions and options as in those
# targets).
#
# The sanitizer build sets CMAKE_DISABLE_PRECOMPILE_HEADERS: it compiles every
# file with only the headers the file includes itself, so that a file that
# lacks an include still stops a build (and for its instrumented code
# precompiled headers save no time).
function(velmora_precompile_qt_headers root)
    cmake_parse_arguments(PCH "" "" "LIBRARIES;FOR;HEADERS" ${ARGN})
    if(CMAKE_DISABLE_PRECOMPILE_HEADERS)
        return()
    endif()
    set(source "${CMAKE_CURRENT_BINARY_DIR}/${root}.cpp")
    file(CONFIGURE OUTPUT "${source}" CONTENT "// Compiles the precompiled Qt headers of this folder.\n")
    add_library(${root} OBJECT "${source}")
    target_link_libraries(${root} PRIVATE ${PCH_LIBRARIES})
    set_target_properties(${root} PROPERTIES AUTOMOC OFF AUTOUIC OFF AUTORCC OFF)
    target_precompile_headers(${root} PRIVATE ${PCH_HEADERS})
    cmake_language(EVAL CODE "cmake_language(DEFER CALL velmora_use_precompiled_qt_headers [[${root}]] [[${PCH_FOR}]])")
endfunction()

function(velmora_use_precompiled_qt_headers root for)
    get_property(targets DIRECTORY PROPERTY BUILDSYSTEM_TARGETS)
    foreach(target IN LISTS targets)
        if(target STREQUAL root)
            continue()
        endif()
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
            continue()
        endif()
        get_target_property(libraries ${target} LINK_LIBRARIES)
        if(NOT libraries)
            continue()
        endif()
        foreach(library IN LISTS for)
            if(library IN_LIST libraries)
                target_precompile_headers(${target} REUSE_FROM ${root})
                # A program's or a suite's file includes its own moc output,
                # which leaves the moc's file of the target empty: loading
                # the headers there would cost more than it saves.
                if(type STREQUAL "EXECUTABLE")
                    get_target_property(binary_dir ${target} BINARY_DIR)
                    set_source_files_properties("${binary_dir}/${target}_autogen/mocs_compilation.cpp"
                                                TARGET_DIRECTORY ${target} PROPERTIES SKIP_PRECOMPILE_HEADERS ON)
                endif()
                break()
            endif()
        endforeach()
    endforeach()
endfunction()
