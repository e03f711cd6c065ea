# One place that gives every target of ours the language standard, warnings and sanitizers.
# Third-party targets never pass through here, so they stay out of our warnings.

# Sanitized debug executables are large (every test binary carries the whole engine): packed
# relative relocations and compressed debug sections halve them on disk, and the sanitizers'
# symbolizer reads compressed sections.
include(CheckLinkerFlag)
check_linker_flag(CXX "-Wl,-z,pack-relative-relocs" PROJECT_LINKER_PACKS_RELOCATIONS)
check_linker_flag(CXX "-Wl,--compress-debug-sections=zlib" PROJECT_LINKER_COMPRESSES_DEBUG)

function(project_apply_settings target)
    target_compile_features(${target} PUBLIC cxx_std_20)
    target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wshadow)
    # Narrowing conversions are kept explicit everywhere. Clang's -Wconversion also holds the sign
    # conversions, which GCC keeps apart; both compilers hold the same rule.
    target_compile_options(${target} PRIVATE -Wconversion)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        target_compile_options(${target} PRIVATE -Wno-sign-conversion)
    endif()
    if(WARNINGS_AS_ERRORS)
        target_compile_options(${target} PRIVATE -Werror)
    endif()
    if(PROJECT_LINKER_PACKS_RELOCATIONS)
        target_link_options(${target} PRIVATE -Wl,-z,pack-relative-relocs)
    endif()
    if(PROJECT_LINKER_COMPRESSES_DEBUG)
        target_link_options(${target} PRIVATE -Wl,--compress-debug-sections=zlib)
    endif()
    if(SANITIZERS)
        list(JOIN SANITIZERS "," sanitizer_list)
        target_compile_options(${target} PRIVATE -fsanitize=${sanitizer_list} -fno-omit-frame-pointer)
        target_link_options(${target} PRIVATE -fsanitize=${sanitizer_list})
        if("thread" IN_LIST SANITIZERS AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
            # GCC warns that ThreadSanitizer cannot see standalone fences, which Boost.Asio and the
            # lock-free queue use; their own tests cover them.
            target_compile_options(${target} PRIVATE -Wno-error=tsan -Wno-tsan)
        endif()
        if("undefined" IN_LIST SANITIZERS)
            target_compile_options(${target} PRIVATE -fno-sanitize-recover=undefined)
        endif()
    endif()
endfunction()

# project_library(<name> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# Headers live beside the sources; the repository root is the include root, so a header is included
# by its path: #include "engine/async/Task.h".
function(project_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
    set_property(GLOBAL APPEND PROPERTY PROJECT_TARGETS ${name})
    if(ARG_SOURCES)
        add_library(${name} STATIC ${ARG_SOURCES})
        target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
        project_apply_settings(${name})
    else()
        add_library(${name} INTERFACE)
        target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
        target_link_libraries(${name} INTERFACE ${ARG_PUBLIC_DEPS})
        target_compile_features(${name} INTERFACE cxx_std_20)
    endif()
endfunction()

# project_executable(<name> SOURCES ... [DEPS ...])
function(project_executable name)
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    project_apply_settings(${name})
    set_property(GLOBAL APPEND PROPERTY PROJECT_TARGETS ${name})
endfunction()

# project_test(<name> LABEL <label> SOURCES ... [DEPS ...])
# One test program per library; every test carries the ctest label of its home.
function(project_test name)
    cmake_parse_arguments(ARG "" "LABEL" "SOURCES;DEPS" ${ARGN})
    if(NOT ARG_LABEL)
        message(FATAL_ERROR "project_test(${name}) needs a LABEL")
    endif()
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main)
    project_apply_settings(${name})
    set_property(GLOBAL APPEND PROPERTY PROJECT_TARGETS ${name})
    # NO_PRETTY_VALUES: a test's ctest name is its GoogleTest name (cases are named by their suites'
    # name generators), never a printed parameter, which for a record is a dump of its bytes.
    gtest_discover_tests(${name}
        DISCOVERY_MODE PRE_TEST
        NO_PRETTY_VALUES
        PROPERTIES LABELS ${ARG_LABEL}
        ENVIRONMENT "SDL_VIDEODRIVER=dummy;SDL_AUDIODRIVER=dummy")
endfunction()

# project_fuzz_target(<name> SOURCES ... [DEPS ...])
# A libFuzzer entry point for a decoder of outside input. Built only by the fuzz preset (clang), which
# also instruments our libraries for coverage; scripts/fuzz runs every target for a bounded time.
function(project_fuzz_target name)
    if(NOT FUZZING)
        return()
    endif()
    cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
    project_apply_settings(${name})
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    set_property(GLOBAL APPEND PROPERTY PROJECT_FUZZ_TARGETS ${name})
endfunction()
