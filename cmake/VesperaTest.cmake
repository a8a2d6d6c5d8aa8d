# vespera_add_test(NAME SOURCES file... LIBS lib...)
# Builds one Qt Test executable and registers it with CTest. GUI tests run on
# the offscreen platform; each test sets up its own VESPERA_ROOT and
# XDG_CONFIG_HOME (see tests/support/TestEnv.h). In the sanitized build,
# LeakSanitizer checks every test process at exit.
function(vespera_add_test name)
    cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${T_SOURCES})
    target_link_libraries(${name} PRIVATE Qt6::Test vespera_testsupport ${T_LIBS})
    add_test(NAME ${name} COMMAND ${name})
    if(NOT T_TIMEOUT)
        set(T_TIMEOUT 300)
    endif()
    set_tests_properties(${name} PROPERTIES
        TIMEOUT ${T_TIMEOUT}
        ENVIRONMENT "QT_QPA_PLATFORM=offscreen;ASAN_OPTIONS=detect_leaks=1")
endfunction()
