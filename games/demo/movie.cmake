# The demo's opening movie: a tune synthesised by quor-demo-sounds, pictures
# drawn by quor-demo-assets over it, encoded (VP8 and Vorbis in WebM) into the
# assets' movies folder, which quor-build copies into qx_anim.
set(DEMO_MOVIE_SOURCES ${CMAKE_BINARY_DIR}/games/demo-movie-sources)
set(DEMO_MOVIE_SOUND ${DEMO_MOVIE_SOURCES}/movie/OPENING.wav)
add_custom_command(
  OUTPUT ${DEMO_MOVIE_SOUND}
  COMMAND quor-demo-sounds ${DEMO_MOVIE_SOURCES} movie/OPENING.wav
  DEPENDS quor-demo-sounds
  COMMENT "Demo game: synthesising the opening movie's tune")
add_custom_command(
  OUTPUT ${DEMO_ASSETS}/movies/OPENING.WEBM
  COMMAND ${CMAKE_COMMAND} -E make_directory ${DEMO_ASSETS}/movies
  COMMAND quor-demo-assets --movie ${DEMO_ASSETS}/movies/OPENING.WEBM ${DEMO_MOVIE_SOUND}
  DEPENDS quor-demo-assets ${DEMO_MOVIE_SOUND}
  COMMENT "Demo game: drawing and encoding the opening movie")
list(APPEND DEMO_ASSET_OUTPUTS ${DEMO_ASSETS}/movies/OPENING.WEBM)
