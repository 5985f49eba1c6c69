# Checks that the libraries under src/ include only downward: board and platform know nothing of
# the window side, stores and the document only board and platform, and the views (canvas, Focus)
# never the shell nor Focus the board canvas view. Only the document keeps the undo history: no
# other folder includes its headers. Each offending #include is reported with its file and line.
#
#   cmake -DSOURCE_DIR=<dir holding src/> [-DALL_RULES=ON] -P CheckLayering.cmake

cmake_minimum_required(VERSION 3.25)

# Each rule: the folders under src/ it applies to, and a regular expression of the include paths
# they must not use.
set(rules core-without-shell core-without-views stores-without-views focus-without-board-view canvas-without-shell
    focus-without-shell document-on-board-and-platform history-in-document)
set(core-without-shell_folders board platform stores)
set(core-without-shell_forbidden "^shell/")
set(core-without-views_folders board platform)
set(core-without-views_forbidden "^(stores|canvas|focus)/")
set(stores-without-views_folders stores)
set(stores-without-views_forbidden "^(canvas|focus)/")
set(focus-without-board-view_folders focus)
set(focus-without-board-view_forbidden "^canvas/BoardView\\.h$")
set(canvas-without-shell_folders canvas)
set(canvas-without-shell_forbidden "^shell/")
set(focus-without-shell_folders focus)
set(focus-without-shell_forbidden "^shell/")
set(document-on-board-and-platform_folders document)
set(document-on-board-and-platform_forbidden "^(stores|canvas|focus|shell|selfcheck|interaction_checks)/")
set(history-in-document_folders board platform stores canvas focus shell selfcheck interaction_checks)
set(history-in-document_forbidden "^document/(UndoHistory|HistoryEntry|SceneSnapshot)\\.h$")
# Rules not yet kept by the tree; removing a name here turns its rule on.
set(disabled_rules)

if(NOT SOURCE_DIR)
    message(FATAL_ERROR "CheckLayering: pass -DSOURCE_DIR=<dir holding src/>")
endif()
if(ALL_RULES)
    set(disabled_rules "")
endif()

set(include_regex "^[ \t]*#[ \t]*include[ \t]*[\"<]([^\">]+)[\">]")
set(violations 0)
foreach(name IN LISTS rules)
    set(forbidden "${${name}_forbidden}")
    if(name IN_LIST disabled_rules)
        message(STATUS "rule ${name}: off")
        continue()
    endif()
    foreach(folder IN LISTS ${name}_folders)
        file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${SOURCE_DIR}"
             "${SOURCE_DIR}/src/${folder}/*.h" "${SOURCE_DIR}/src/${folder}/*.cpp")
        foreach(file IN LISTS files)
            file(READ "${SOURCE_DIR}/${file}" content)
            # Brackets and semicolons would change how CMake splits the lines into a list.
            string(REPLACE ";" "," content "${content}")
            string(REPLACE "[" "(" content "${content}")
            string(REPLACE "]" ")" content "${content}")
            string(REPLACE "\n" ";" lines "${content}")
            set(number 0)
            foreach(line IN LISTS lines)
                math(EXPR number "${number} + 1")
                if(line MATCHES "${include_regex}")
                    set(path "${CMAKE_MATCH_1}")
                    if(path MATCHES "${forbidden}")
                        message("${file}:${number}: includes \"${path}\" (rule ${name})")
                        math(EXPR violations "${violations} + 1")
                    endif()
                endif()
            endforeach()
        endforeach()
    endforeach()
    message(STATUS "rule ${name}: checked")
endforeach()

if(violations GREATER 0)
    message(FATAL_ERROR "${violations} include(s) against the layering")
endif()
