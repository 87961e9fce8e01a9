# velmora_find_libfuzzer(<cc_var> <cxx_var> <missing_var>)
# Looks for clang and clang++ (cache entries <cc_var> and <cxx_var>, which a
# user may point at another clang) and checks that clang++ links a libFuzzer
# target with the address and undefined-behaviour sanitizers, as the fuzzers
# are built. Appends what is missing to the list <missing_var>.
function(velmora_find_libfuzzer cc_var cxx_var missing_var)
    find_program(${cc_var} NAMES clang DOC "C compiler of the fuzzers")
    find_program(${cxx_var} NAMES clang++ DOC "C++ compiler of the fuzzers")
    set(missing ${${missing_var}})
    if(NOT ${cc_var} OR NOT ${cxx_var})
        list(APPEND missing "clang (clang)")
    elseif(NOT VELMORA_LIBFUZZER_LINKED_BY STREQUAL ${cxx_var})
        # Only a success is kept: a runtime installed later is found at the next configure.
        set(dir ${CMAKE_BINARY_DIR}/CMakeFiles/libfuzzer-check)
        file(WRITE ${dir}/check.cpp
             "#include <cstddef>\n#include <cstdint>\n"
             "extern \"C\" int LLVMFuzzerTestOneInput(const std::uint8_t *, std::size_t) { return 0; }\n")
        execute_process(COMMAND ${${cxx_var}} -fsanitize=fuzzer,address,undefined ${dir}/check.cpp -o ${dir}/check
                        RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
        file(WRITE ${dir}/check.log "${output}")
        if(result EQUAL 0)
            set(VELMORA_LIBFUZZER_LINKED_BY "${${cxx_var}}" CACHE INTERNAL "clang++ that linked a libFuzzer target")
        else()
            list(APPEND missing "clang's libFuzzer runtime (libclang-rt-dev), see ${dir}/check.log")
        endif()
    endif()
    set(${missing_var} ${missing} PARENT_SCOPE)
endfunction()
