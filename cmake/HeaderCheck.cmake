# Every header of ours compiles on its own: for each header a generated source that includes only it,
# built with the warnings and the dependencies of the targets in the header's folder. The sources are
# part of the normal build, so a header that leans on what its includer happened to include first
# fails the build where it stands; ccache keeps the unchanged ones cheap.
#
# The header list comes from git at configure time (every preset configures before it builds); outside
# a git checkout the check is skipped.

option(HEADER_CHECK "Compile every header of ours on its own as part of the build" ON)

function(project_header_check)
    if(NOT HEADER_CHECK)
        return()
    endif()
    find_package(Git QUIET)
    if(NOT GIT_FOUND)
        return()
    endif()
    execute_process(
        COMMAND ${GIT_EXECUTABLE} ls-files --cached --others --exclude-standard -- "*.h"
        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR}
        OUTPUT_VARIABLE listed
        RESULT_VARIABLE listing
        ERROR_QUIET
        OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(NOT listing EQUAL 0)
        return()
    endif()
    string(REPLACE "\n" ";" headers "${listed}")

    # Each target's folder, relative to the source root.
    get_property(targets GLOBAL PROPERTY PROJECT_TARGETS)
    set(folders "")
    foreach(target IN LISTS targets)
        get_target_property(folder ${target} SOURCE_DIR)
        file(RELATIVE_PATH folder ${PROJECT_SOURCE_DIR} ${folder})
        list(APPEND folders ${folder})
        list(APPEND targets_in_${folder} ${target})
    endforeach()
    list(REMOVE_DUPLICATES folders)

    # A header belongs to the targets of the deepest folder above it.
    foreach(header IN LISTS headers)
        if(NOT EXISTS ${PROJECT_SOURCE_DIR}/${header})
            continue()
        endif()
        get_filename_component(folder ${header} DIRECTORY)
        while(NOT folder IN_LIST folders AND NOT folder STREQUAL "")
            get_filename_component(folder ${folder} DIRECTORY)
        endwhile()
        if(NOT folder IN_LIST folders)
            continue()
        endif()
        set(source ${CMAKE_BINARY_DIR}/header_check/${header}.cpp)
        set(text "#include \"${header}\"\n")
        if(EXISTS ${source})
            file(READ ${source} previous)
        else()
            set(previous "")
        endif()
        if(NOT previous STREQUAL text)
            file(WRITE ${source} "${text}")
        endif()
        list(APPEND sources_in_${folder} ${source})
    endforeach()

    foreach(folder IN LISTS folders)
        if(NOT sources_in_${folder})
            continue()
        endif()
        string(MAKE_C_IDENTIFIER "header_check_${folder}" check)
        add_library(${check} OBJECT ${sources_in_${folder}})
        target_include_directories(${check} PRIVATE ${PROJECT_SOURCE_DIR})
        foreach(target IN LISTS targets_in_${folder})
            get_target_property(type ${target} TYPE)
            if(type STREQUAL "STATIC_LIBRARY" OR type STREQUAL "INTERFACE_LIBRARY")
                target_link_libraries(${check} PRIVATE ${target})
            endif()
            if(NOT type STREQUAL "INTERFACE_LIBRARY")
                get_target_property(deps ${target} LINK_LIBRARIES)
                if(deps)
                    target_link_libraries(${check} PRIVATE ${deps})
                endif()
                # Test fixtures read the content folder and the like from their target's definitions.
                get_target_property(definitions ${target} COMPILE_DEFINITIONS)
                if(definitions)
                    target_compile_definitions(${check} PRIVATE ${definitions})
                endif()
            endif()
        endforeach()
        project_apply_settings(${check})
    endforeach()
endfunction()
