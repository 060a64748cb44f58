set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_EXPORT_COMPILE_COMMANDS ON)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR})

# Damage and spread must round alike on every client, so nothing may be fused or reordered.
add_compile_options(-ffp-contract=off -g1)
add_compile_options(-Wall -Wextra -Werror -Wno-missing-field-initializers -Wno-range-loop-construct)

if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # With Clang, the stable_sort of libstdc++ 12 trips over a deprecation of its own.
    add_compile_options(-Wno-deprecated-declarations)
    add_compile_options(-Wimplicit-fallthrough "SHELL:-Xclang -fno-pch-timestamp")
elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC 12 takes the inlined insides of std::optional for unset values where no path leaves them so.
    add_compile_options(-Wno-maybe-uninitialized)
    # The test macros are if-else statements inside, which GCC takes for a dangling else after a plain if.
    add_compile_options(-Wno-dangling-else)
endif()

if(QH_SANITIZE)
    add_compile_options(-O1 -fsanitize=address,undefined,fuzzer-no-link -fno-sanitize-recover=all -fno-omit-frame-pointer)
    add_link_options(-fsanitize=address,undefined)
elseif(QH_SANITIZE_THREAD)
    add_compile_options(-O1 -fsanitize=thread -fno-omit-frame-pointer)
    add_link_options(-fsanitize=thread)
else()
    add_compile_options(-O2)
endif()

if(QH_COVERAGE)
    # Counts for every line run, written by each process where LLVM_PROFILE_FILE says.
    add_compile_options(-fprofile-instr-generate -fcoverage-mapping)
    add_link_options(-fprofile-instr-generate)
endif()

find_program(CCACHE ccache)
if(CCACHE)
    set(CMAKE_CXX_COMPILER_LAUNCHER env CCACHE_DEPEND=1
        CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime ${CCACHE})
endif()

find_program(MOLD mold)
if(MOLD)
    add_link_options(-fuse-ld=mold)
endif()

# The optimised build is optimised across files at the link as well: the physics, the poses and the scene call each
# other's small functions all through a frame. The cache keeps a link from compiling again what did not change;
# `-DQH_LTO=OFF` links faster while working on one part.
if(QH_LTO AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang" AND MOLD
   AND NOT (QH_SANITIZE OR QH_SANITIZE_THREAD OR QH_COVERAGE))
    add_compile_options(-flto=thin)
    add_link_options(-flto=thin "-Wl,--thinlto-cache-dir=${CMAKE_BINARY_DIR}/lto-cache")
endif()

find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
