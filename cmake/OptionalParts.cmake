# Parts of the build that need tools a developer's machine may lack: an X
# server and the X11 libraries for the real-window tests, clang's libFuzzer for
# the fuzzers, Google Benchmark for the benchmarks. Each part has a cache
# variable with one of three values:
#   AUTO  added when its tools are found, otherwise left out with a message
#   ON    its tools are required: configuring fails without them
#   OFF   left out
# Whatever is left out, the model, text and simulation tests and the widget
# tests on the offscreen platform are always built.

# velmora_optional_part(<variable> <docstring>)
# Declares the cache variable, AUTO unless set.
function(velmora_optional_part variable docstring)
    set(${variable} AUTO CACHE STRING "${docstring}: AUTO (when its tools are found), ON (required) or OFF")
    set_property(CACHE ${variable} PROPERTY STRINGS AUTO ON OFF)
endfunction()

# velmora_optional_part_mode(<variable> <result>)
# <result> is AUTO, ON or OFF; CMake's other words for true and false are
# taken as ON and OFF.
function(velmora_optional_part_mode variable result)
    string(TOUPPER "${${variable}}" value)
    set(words_for_on ON YES TRUE Y 1)
    set(words_for_off OFF NO FALSE N 0)
    if(value STREQUAL "AUTO")
        set(mode AUTO)
    elseif(value IN_LIST words_for_on)
        set(mode ON)
    elseif(value IN_LIST words_for_off)
        set(mode OFF)
    else()
        message(FATAL_ERROR "${variable} is '${${variable}}'; it takes AUTO, ON or OFF")
    endif()
    set(${result} ${mode} PARENT_SCOPE)
endfunction()

# velmora_decide_optional_part(<variable> <part> <result> [MISSING <what>...])
# <part> names the part in messages; MISSING lists the tools that were not
# found. Sets <result> to TRUE when the part is to be added, says with a
# STATUS message what was left out and why, and stops when a part that is ON
# misses a tool.
function(velmora_decide_optional_part variable part result)
    cmake_parse_arguments(PARSE_ARGV 3 arg "" "" "MISSING")
    velmora_optional_part_mode(${variable} mode)
    if(mode STREQUAL "OFF")
        message(STATUS "${part}: left out (${variable}=${${variable}})")
        set(${result} FALSE PARENT_SCOPE)
    elseif(arg_MISSING)
        list(JOIN arg_MISSING ", " missing)
        if(mode STREQUAL "AUTO")
            message(STATUS "${part}: left out, not found: ${missing} "
                           "(scripts/install-deps installs them; ${variable}=ON makes them required)")
            set(${result} FALSE PARENT_SCOPE)
        else()
            message(FATAL_ERROR "${part} need ${missing}, which were not found (${variable}=${${variable}}). "
                                "scripts/install-deps installs them; ${variable}=AUTO leaves the part out instead.")
        endif()
    else()
        message(STATUS "${part}: added")
        set(${result} TRUE PARENT_SCOPE)
    endif()
endfunction()

# Every test belongs to one kind, named by its CTest label (ctest -L <label>).
# Call with cmake_language(DEFER CALL velmora_require_test_labels) near the top
# of a folder that adds tests: once the folder is done, configuring stops if one
# of its tests has no label of its own and the folder gives it none.
function(velmora_require_test_labels)
    get_property(folder_labels DIRECTORY PROPERTY LABELS)
    if(folder_labels)
        return()
    endif()
    get_property(tests DIRECTORY PROPERTY TESTS)
    set(unlabelled "")
    foreach(test IN LISTS tests)
        get_property(labels TEST ${test} PROPERTY LABELS)
        if(NOT labels)
            list(APPEND unlabelled ${test})
        endif()
    endforeach()
    if(unlabelled)
        list(JOIN unlabelled ", " unlabelled)
        message(FATAL_ERROR "${CMAKE_CURRENT_SOURCE_DIR}: tests without a CTest label "
                            "(unit, gui, xvfb, fuzz, packaging, ...): ${unlabelled}")
    endif()
endfunction()
