# Shared compile settings for every project target.
add_library(stelvane_options INTERFACE)
target_compile_options(stelvane_options INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wold-style-cast -Wnon-virtual-dtor
  -Woverloaded-virtual -Wformat=2 -Wfloat-conversion -Werror)

# Hardening for every build. glibc's fortified calls need the optimiser, so Debug goes without.
target_compile_options(stelvane_options INTERFACE
  -fstack-protector-strong -fstack-clash-protection -fcf-protection
  "$<$<NOT:$<CONFIG:Debug>>:-U_FORTIFY_SOURCE;-D_FORTIFY_SOURCE=2>")
target_link_options(stelvane_options INTERFACE LINKER:-z,relro,-z,now)

# mold links the sanitizer builds' programs, heavy with debug information, several times faster
# than the default linker; scripts/setup installs it, and without it the default one links.
find_program(STELVANE_MOLD mold)
if(STELVANE_MOLD)
  target_link_options(stelvane_options INTERFACE -fuse-ld=mold)
endif()

if(STELVANE_SANITIZE AND STELVANE_TSAN)
  message(FATAL_ERROR "STELVANE_SANITIZE and STELVANE_TSAN exclude each other")
endif()

if(STELVANE_SANITIZE)
  target_compile_options(stelvane_options INTERFACE
    -fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  target_link_options(stelvane_options INTERFACE -fsanitize=address,undefined)
endif()

if(STELVANE_TSAN)
  target_compile_options(stelvane_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(stelvane_options INTERFACE -fsanitize=thread)
endif()

# Every object is instrumented for coverage-guided fuzzing; only the fuzz targets link the
# fuzzer's own main. The g++ build is the warning gate: clang with libstdc++ 12 warns inside the
# standard headers, so here warnings stay warnings.
if(STELVANE_BUILD_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "STELVANE_BUILD_FUZZ needs clang (scripts/fuzz sets it up)")
  endif()
  target_compile_options(stelvane_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer
    -Wno-error)
  target_link_options(stelvane_options INTERFACE -fsanitize=address,undefined)
endif()

# stelvane_library(NAME SOURCES... [DEPS ...]): one static library per layer.
function(stelvane_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE stelvane_options)
  # Static libraries inherit the sanitizer link flags through their consumers.
  target_link_libraries(${name} INTERFACE stelvane_options)
endfunction()
