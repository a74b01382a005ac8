# Demo scripts: every scripts/*.S (UTF-8 sources) compiles on its own with
# quorc, so an edit recompiles only that script; the compiled scripts are
# then packed into the scripts archive. The game's configuration says whether
# message lines get their page wait.
file(GLOB DEMO_SCRIPT_SOURCES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/scripts/*.S)
set(DEMO_DEF ${CMAKE_CURRENT_SOURCE_DIR}/scripts/_DEF.S)
set(DEMO_SCRIPT_OUT ${DEMO_OUT}/scripts)
file(MAKE_DIRECTORY ${DEMO_SCRIPT_OUT})

set(demo_def_args)
set(demo_def_depends)
if(EXISTS ${DEMO_DEF})
  set(demo_def_args --def ${DEMO_DEF})
  set(demo_def_depends ${DEMO_DEF})
endif()

set(DEMO_COMPILED_SCRIPTS)
foreach(source ${DEMO_SCRIPT_SOURCES})
  get_filename_component(name ${source} NAME_WE)
  set(compiled ${DEMO_SCRIPT_OUT}/${name}.CMP)
  add_custom_command(
    OUTPUT ${compiled}
    COMMAND quorc --encoding utf8 --config ${DEMO_OUT}/_CONFIG.QRX ${demo_def_args} -o ${DEMO_SCRIPT_OUT} ${source}
    DEPENDS quorc ${source} ${demo_def_depends} ${DEMO_OUT}/_CONFIG.QRX
    COMMENT "Demo game: compiling ${name}")
  list(APPEND DEMO_COMPILED_SCRIPTS ${compiled})
endforeach()

add_custom_command(
  OUTPUT ${DEMO_OUT}/qx_scr.qrx
  COMMAND quor-arc pack --kind scripts -o ${DEMO_OUT}/qx_scr.qrx ${DEMO_COMPILED_SCRIPTS}
  DEPENDS quor-arc ${DEMO_COMPILED_SCRIPTS}
  COMMENT "Demo game: scripts archive")
list(APPEND DEMO_OUTPUTS ${DEMO_OUT}/qx_scr.qrx)
