# Helpers shared by every module folder and every test folder.

# zentrask_add_library(NAME SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# Defines zentrask_NAME with the alias zentrask::NAME; src/ is the include root.
function(zentrask_add_library name)
    cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
    add_library(zentrask_${name} STATIC ${ARG_SOURCES})
    add_library(zentrask::${name} ALIAS zentrask_${name})
    target_include_directories(zentrask_${name} PUBLIC "${PROJECT_SOURCE_DIR}/src")
    target_link_libraries(zentrask_${name} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# Environment every test runs in: nothing may touch the real home folder.
set(ZENTRASK_TEST_ENVIRONMENT
    "HOME=${PROJECT_BINARY_DIR}/test-home"
    "XDG_CACHE_HOME=${PROJECT_BINARY_DIR}/test-home/cache"
    "XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/test-home/config"
    "QT_QPA_PLATFORM=offscreen")
# gtest_discover_tests hands its PROPERTIES on as separate words, so a list value loses all but
# its first item and the rest turn into property names, swallowing any property after them.
# Its tests get HOME alone, from which the XDG folders follow while they are unset.
set(ZENTRASK_DISCOVERED_TEST_ENVIRONMENT "HOME=${PROJECT_BINARY_DIR}/test-home")

# The time each test may take: the sanitizers run the same work several times slower, and CI
# may run them on a busy machine, where waits for the disk grow too (the differential engine
# test takes 14 s alone under the sanitizers, three times that on a loaded machine).
if(ZENTRASK_SANITIZE)
    set(ZENTRASK_TEST_TIMEOUT 360)
else()
    set(ZENTRASK_TEST_TIMEOUT 120)
endif()

# zentrask_add_gtest(NAME SOURCES ... LIBS ...)
function(zentrask_add_gtest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} zentrask::test_support GTest::gtest_main GTest::gmock)
    gtest_discover_tests(${name}
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${ZENTRASK_TEST_TIMEOUT} ENVIRONMENT "${ZENTRASK_DISCOVERED_TEST_ENVIRONMENT}")
endfunction()

# zentrask_add_qttest(NAME SOURCES ... LIBS ...): one Qt Test program, run on the offscreen platform.
function(zentrask_add_qttest name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    set_target_properties(${name} PROPERTIES AUTOMOC ON)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} zentrask::test_support Qt6::Test)
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${ZENTRASK_TEST_TIMEOUT}
        ENVIRONMENT "${ZENTRASK_TEST_ENVIRONMENT}")
endfunction()
