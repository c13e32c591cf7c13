# Compiler settings shared by every target of the project.
add_library(qm_options INTERFACE)
target_include_directories(qm_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(qm_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
# A program records only the shared libraries it calls: the platform libraries
# (GL, EGL, SDL, pango) reach the link through the engine, and a program that
# draws nothing must not load the GL driver at start-up.
target_link_options(qm_options INTERFACE LINKER:--as-needed)
# A fast linker when one is installed (set-up installs mold): the sanitizer
# builds link dozens of programs, each with the whole game, and the system's
# default linker spends most of a cold build's link time on them.
# QM_LINKER=default keeps the compiler's own.
set(QM_LINKER "" CACHE STRING "Linker for -fuse-ld (mold, lld, default; empty: the fastest found)")
if(NOT QM_LINKER)
  include(CheckLinkerFlag)
  foreach(linker mold lld)
    check_linker_flag(CXX -fuse-ld=${linker} QM_HAS_LINKER_${linker})
    if(QM_HAS_LINKER_${linker})
      set(QM_LINKER ${linker} CACHE STRING "Linker for -fuse-ld (mold, lld, default; empty: the fastest found)" FORCE)
      break()
    endif()
  endforeach()
endif()
if(QM_LINKER AND NOT QM_LINKER STREQUAL "default")
  target_link_options(qm_options INTERFACE -fuse-ld=${QM_LINKER})
endif()
if(QM_WARNINGS_AS_ERRORS)
  target_compile_options(qm_options INTERFACE -Werror)
endif()
if(QM_SANITIZE AND QM_SANITIZE_THREAD)
  message(FATAL_ERROR "QM_SANITIZE and QM_SANITIZE_THREAD cannot be combined")
endif()
if(QM_SANITIZE_THREAD)
  target_compile_options(qm_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
  target_link_options(qm_options INTERFACE -fsanitize=thread)
endif()
if(QM_SANITIZE)
  target_compile_options(qm_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(qm_options INTERFACE -fsanitize=address,undefined)
endif()

if(QM_FUZZ)
  # Coverage feedback for libFuzzer in every library the fuzz targets link.
  target_compile_options(qm_options INTERFACE -fsanitize=fuzzer-no-link)
endif()

# Each target's files are compiled in batches of eight, one compiler run each
# (QM_UNITY): a cold sanitizer build otherwise spends about half of each
# library file's time reading the same headers again. So the files of one
# target share a namespace when batched: two files do not define one name,
# even in an anonymous namespace. A file must still include what it uses:
# tools/check-includes.py compiles files alone.
option(QM_UNITY "Compile each target's files in batches" ON)
set(CMAKE_UNITY_BUILD ${QM_UNITY})
set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)

# qm_compile_alone(TARGET FILE ...): FILEs (from the top of the checkout) of
# TARGET are compiled each alone, out of the batches: a file-local name of
# theirs is also a file-local name of another file of the target.
function(qm_compile_alone target)
  list(TRANSFORM ARGN PREPEND ${PROJECT_SOURCE_DIR}/)
  set_source_files_properties(${ARGN} TARGET_DIRECTORY ${target} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
endfunction()

# qm_reads_reply_lists_bounded(TARGET ...): the screens and records above the
# server client read a reply's list only through net/json/ReplyList.h, with a
# bound: in these targets counting or walking a JSONNode list any other way
# (JSONNode::size, JSONNode::members) is an error, in every build.
function(qm_reads_reply_lists_bounded)
  foreach(target IN LISTS ARGN)
    target_compile_definitions(${target} PRIVATE QM_REPLY_LISTS_BOUNDED)
    target_compile_options(${target} PRIVATE -Werror=deprecated-declarations)
  endforeach()
endfunction()

# qm_module(NAME DIR [LIBS ...]): one static library from every source below DIR.
function(qm_module name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC qm_options ${ARGN})
endfunction()
