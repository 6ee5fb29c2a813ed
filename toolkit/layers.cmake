# The toolkit's folders, lowest first. A unit includes units of its own folder and of the
# folders before it, never of one after it. Run by CTest (toolkit_layers):
#   cmake -DROOT=<repository> -P toolkit/layers.cmake
cmake_minimum_required(VERSION 3.25)
set(layers adapters base core theme drawing motion controls forms material menus)

# Known upward includes, each "file -> included header", kept until the unit is untangled:
# the base control paints its fill and focus ring with the theme's colours and the drawing
# helpers, while the theme manager walks the controls it re-themes.
set(allowed
    "core/windows_control.cpp -> theme/colors.h"
    "core/windows_control.cpp -> theme/theme_manager.h"
    "core/windows_control.cpp -> drawing/graphics.h"
)

file(GLOB_RECURSE units RELATIVE ${ROOT}/toolkit ${ROOT}/toolkit/*.h ${ROOT}/toolkit/*.cpp)
set(faults "")
foreach(unit IN LISTS units)
    string(REGEX MATCH "^[^/]+" folder "${unit}")
    list(FIND layers "${folder}" rank)
    if(rank EQUAL -1 OR unit STREQUAL folder)
        string(APPEND faults "  ${unit}: not in a ranked folder\n")
        continue()
    endif()
    file(STRINGS ${ROOT}/toolkit/${unit} includes REGEX "^#include \"toolkit/")
    foreach(line IN LISTS includes)
        string(REGEX REPLACE "^#include \"toolkit/([^\"]+)\".*" "\\1" header "${line}")
        string(REGEX MATCH "^[^/]+" target "${header}")
        list(FIND layers "${target}" target_rank)
        if(target_rank EQUAL -1 OR header STREQUAL target)
            string(APPEND faults "  ${unit}: includes ${header}, not in a ranked folder\n")
        elseif(target_rank GREATER rank AND NOT "${unit} -> ${header}" IN_LIST allowed)
            string(APPEND faults "  ${unit}: includes ${header}, a higher folder\n")
        endif()
    endforeach()
endforeach()

if(faults)
    message(FATAL_ERROR "Toolkit includes against the folder order (${layers}):\n${faults}")
endif()
list(LENGTH units count)
message(STATUS "${count} toolkit units keep the folder order")
