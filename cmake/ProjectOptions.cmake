# Compiler settings shared by every target of the project.
add_library(qm_options INTERFACE)
target_include_directories(qm_options INTERFACE ${PROJECT_SOURCE_DIR})
target_compile_options(qm_options INTERFACE -Wall -Wextra -Wno-unused-parameter)
if(QM_WARNINGS_AS_ERRORS)
  target_compile_options(qm_options INTERFACE -Werror)
endif()
if(QM_SANITIZE)
  target_compile_options(qm_options INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(qm_options INTERFACE -fsanitize=address,undefined)
endif()

# qm_module(NAME DIR [LIBS ...]): one static library from every source below DIR.
function(qm_module name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp ${dir}/*.c)
  add_library(${name} STATIC ${srcs})
  target_link_libraries(${name} PUBLIC qm_options ${ARGN})
endfunction()
