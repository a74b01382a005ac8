# quor_library(NAME DIR [PUBLIC deps...] [PRIVATE deps...]): a static library
# of every source in DIR and its sub-folders, public headers rooted at src/.
function(quor_library name dir)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS
       ${CMAKE_SOURCE_DIR}/${dir}/*.cpp ${CMAKE_SOURCE_DIR}/${dir}/*.c)
  add_library(quor_${name} STATIC ${sources})
  target_include_directories(quor_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(quor_${name} ${ARGN})
  target_compile_options(quor_${name} PRIVATE ${QUOR_WARNINGS})
endfunction()

# quor_tool(NAME SOURCES... LIBS lib...)
function(quor_tool name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/tools)
  target_compile_options(${name} PRIVATE ${QUOR_WARNINGS})
endfunction()
