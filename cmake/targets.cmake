# A library from every source file in and below the current folder.
#
#   qh_library(name [USES our libraries...] [HIDES other libraries...] [PACKAGES pkg-config names...])
#
# What a library hides, and its packages, never reach the code that uses it.
function(qh_library name)
    cmake_parse_arguments(ARG "" "" "USES;HIDES;PACKAGES" ${ARGN})
    file(GLOB_RECURSE sources CONFIGURE_DEPENDS *.cpp)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC qh_common ${ARG_USES} PRIVATE ${ARG_HIDES})
    foreach(package ${ARG_PACKAGES})
        pkg_check_modules(${package} REQUIRED QUIET IMPORTED_TARGET GLOBAL ${package})
        target_link_libraries(${name} PRIVATE PkgConfig::${package})
    endforeach()
    target_precompile_headers(${name} REUSE_FROM qh_standard_headers)
    set_property(GLOBAL APPEND PROPERTY QH_LIBRARIES ${name})
endfunction()

find_package(fmt REQUIRED)
find_package(glm REQUIRED)

add_library(qh_common INTERFACE)
target_include_directories(qh_common INTERFACE ${CMAKE_SOURCE_DIR}/src)
target_compile_definitions(qh_common INTERFACE GLM_FORCE_CTOR_INIT GLM_FORCE_LEFT_HANDED)
target_compile_options(qh_common INTERFACE -pthread)
target_link_libraries(qh_common INTERFACE fmt::fmt glm::glm Threads::Threads)

# Holds none of our own headers, so that changing one rebuilds only what includes it.
file(CONFIGURE OUTPUT ${CMAKE_BINARY_DIR}/empty.cpp CONTENT "")
add_library(qh_standard_headers OBJECT ${CMAKE_BINARY_DIR}/empty.cpp)
target_link_libraries(qh_standard_headers PRIVATE qh_common)
target_precompile_headers(qh_standard_headers PRIVATE ${CMAKE_SOURCE_DIR}/cmake/precompiled.h)
