# Runs the layering check with every rule on over a small tree that breaks each rule once (beside
# includes the rules allow and one commented out) and expects exactly those lines reported.
#
#   cmake -DCHECK=<CheckLayering.cmake> -DPLANTED=<tree holding src/> -P CheckLayeringCatchesPlants.cmake

cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND "${CMAKE_COMMAND}" -DSOURCE_DIR=${PLANTED} -DALL_RULES=ON -P "${CHECK}"
                RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(result EQUAL 0)
    message(FATAL_ERROR "the check passed a tree that breaks the layering")
endif()

set(expected
    "src/board/Planted.h:4: includes \"stores/AppSettings.h\" (rule core-without-views)"
    "src/stores/Planted.cpp:2: includes \"shell/BoardController.h\" (rule core-without-shell)"
    "src/stores/Planted.cpp:3: includes \"focus/FocusView.h\" (rule stores-without-views)"
    "src/focus/Planted.cpp:4: includes \"canvas/BoardView.h\" (rule focus-without-board-view)"
    "src/focus/Planted.cpp:5: includes \"shell/BoardController.h\" (rule focus-without-shell)"
    "src/canvas/Planted.h:3: includes \"shell/MosaroWindow.h\" (rule canvas-without-shell)"
    "src/document/Planted.cpp:3: includes \"focus/FocusView.h\" (rule document-on-board-and-platform)"
    "src/shell/Planted.cpp:3: includes \"document/SceneSnapshot.h\" (rule history-in-document)")
foreach(line IN LISTS expected)
    string(FIND "${output}" "${line}" at)
    if(at EQUAL -1)
        message(FATAL_ERROR "not reported: ${line}")
    endif()
endforeach()
string(REGEX MATCHALL "src/[a-z]+/Planted\\.[a-z]+:[0-9]+:" reported "${output}")
list(LENGTH reported count)
list(LENGTH expected wanted)
if(NOT count EQUAL wanted)
    message(FATAL_ERROR "reported ${count} lines, expected ${wanted}")
endif()
