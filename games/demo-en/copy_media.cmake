# Copies every file of the Japanese demo's game folder into the English one
# but its configuration, its scripts and the builder's records, then touches
# STAMP. Run as `cmake -DFROM=... -DTO=... -DSTAMP=... -P copy_media.cmake`.
file(GLOB_RECURSE files RELATIVE ${FROM} ${FROM}/*)
foreach(relative ${files})
  if(relative STREQUAL "_CONFIG.QRX" OR relative STREQUAL "qx_scr.qrx" OR relative MATCHES "^\\.quor-build/")
    continue()
  endif()
  get_filename_component(folder ${TO}/${relative} DIRECTORY)
  file(MAKE_DIRECTORY ${folder})
  file(COPY_FILE ${FROM}/${relative} ${TO}/${relative} ONLY_IF_DIFFERENT)
endforeach()
file(TOUCH ${STAMP})
