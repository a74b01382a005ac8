# The demo's opening movie: a tune synthesised by quor-demo-sounds, pictures
# drawn by quor-demo-assets over it, encoded (VP8 and Vorbis in WebM) into
# qx_anim/OPENING.WEBM, the movie folder that the marker qx_anim.qrx names.
set(DEMO_MOVIE_SOUND ${CMAKE_BINARY_DIR}/games/demo_sound_sources/movie/OPENING.wav)
add_custom_command(
  OUTPUT ${DEMO_MOVIE_SOUND}
  COMMAND quor-demo-sounds ${CMAKE_BINARY_DIR}/games/demo_sound_sources movie/OPENING.wav
  DEPENDS quor-demo-sounds
  COMMENT "Demo game: synthesising the opening movie's tune")
add_custom_command(
  OUTPUT ${DEMO_OUT}/qx_anim/OPENING.WEBM
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_OUT}/qx_anim
  COMMAND quor-demo-assets --movie ${DEMO_OUT}/qx_anim/OPENING.WEBM ${DEMO_MOVIE_SOUND}
  DEPENDS quor-demo-assets ${DEMO_MOVIE_SOUND}
  COMMENT "Demo game: drawing and encoding the opening movie")
add_custom_command(
  OUTPUT ${DEMO_OUT}/qx_anim.qrx
  COMMAND ${CMAKE_COMMAND} -E touch ${DEMO_OUT}/qx_anim.qrx
  COMMENT "Demo game: movie folder marker")
list(APPEND DEMO_OUTPUTS ${DEMO_OUT}/qx_anim/OPENING.WEBM ${DEMO_OUT}/qx_anim.qrx)
