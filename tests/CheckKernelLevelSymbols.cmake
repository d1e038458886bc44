# The meters' block functions are compiled once per instruction-set level; each
# level's object may define nothing outside its own namespace, or the linker
# could hand one of its copies (built for a wider level) to code that runs on any
# processor. Run with -DNM=... -DOBJECTS=<list> -DLEVELS=<namespace list>.
foreach(object IN LISTS OBJECTS)
    foreach(level IN LISTS LEVELS)
        if(object MATCHES "MeterBlocks${level}\\.cpp\\.o$")
            string(TOLOWER "x86_64_${level}" namespace)
            string(LENGTH "${namespace}" length)
            execute_process(COMMAND ${NM} --defined-only ${object} OUTPUT_VARIABLE symbols RESULT_VARIABLE result)
            if(NOT result EQUAL 0)
                message(FATAL_ERROR "nm failed on ${object}")
            endif()
            string(REPLACE "\n" ";" lines "${symbols}")
            foreach(line IN LISTS lines)
                # Global and weak definitions only; local ones cannot be shared.
                if(line MATCHES "^[0-9a-f]+ [TWVRDB] (.*)$")
                    set(name "${CMAKE_MATCH_1}")
                    # Mangled names: the outermost scope must be zdk::<level>.
                    if(NOT name MATCHES "^_Z[A-Z]*N[A-Z]*3zdk${length}${namespace}" AND NOT name MATCHES "^DW\\.ref\\.")
                        message(FATAL_ERROR "${object} defines ${name} outside zdk::${namespace}")
                    endif()
                endif()
            endforeach()
            set(checked TRUE)
        endif()
    endforeach()
endforeach()
if(NOT checked)
    message(STATUS "no per-level objects in this build")
endif()
