# Compiler settings shared by every target of the project.
add_library(qm_options INTERFACE)
target_include_directories(qm_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(qm_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
# A program records only the shared libraries it calls: the platform libraries
# (GL, EGL, SDL, pango) reach the link through the engine, and a program that
# draws nothing must not load the GL driver at start-up.
target_link_options(qm_options INTERFACE LINKER:--as-needed)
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

# qm_module(NAME DIR [LIBS ...]): one static library from every source below DIR.
function(qm_module name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC qm_options ${ARGN})
endfunction()
