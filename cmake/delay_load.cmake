# System DLLs that a start need not load: each gets a delay-import library made from the
# MinGW import library of the same name, so that the DLL is loaded at the first call into
# it. GNU ld cannot delay-load by option; dlltool writes such a library from a list of
# the DLL's functions, and the runtime's mingwex has the helper that resolves them.
#   delay_load_libraries(NAME...)
# makes an imported target for each NAME, which every target_link_libraries(... NAME)
# then links in place of -lNAME.
function(delay_load_libraries)
    find_program(DLLTOOL NAMES ${CMAKE_CXX_COMPILER_TARGET}-dlltool x86_64-w64-mingw32-dlltool
                 REQUIRED)
    find_program(NM NAMES x86_64-w64-mingw32-nm REQUIRED)
    set(dir ${CMAKE_BINARY_DIR}/delay_load)
    file(MAKE_DIRECTORY ${dir})
    foreach(name IN LISTS ARGN)
        find_library(import_${name} NAMES lib${name}.a REQUIRED NO_CACHE)
        execute_process(COMMAND ${NM} -g --defined-only ${import_${name}} OUTPUT_VARIABLE symbols
                        COMMAND_ERROR_IS_FATAL ANY)
        string(REGEX MATCHALL "__imp_[A-Za-z0-9_@?$]+" imports "${symbols}")
        list(TRANSFORM imports REPLACE "^__imp_" "")
        list(REMOVE_DUPLICATES imports)
        list(JOIN imports "\n    " exports)
        file(WRITE ${dir}/${name}.def "EXPORTS\n    ${exports}\n")
        execute_process(COMMAND ${DLLTOOL} --input-def ${dir}/${name}.def --dllname ${name}.dll
                                --output-delaylib ${dir}/lib${name}.a COMMAND_ERROR_IS_FATAL ANY)
        add_library(${name} STATIC IMPORTED GLOBAL)
        set_target_properties(${name} PROPERTIES IMPORTED_LOCATION ${dir}/lib${name}.a)
    endforeach()
endfunction()
