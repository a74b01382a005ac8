# The demo game's sounds, synthesised by quor-demo-sounds (never downloaded):
#  - voices in the three voice folders qx_cv, qx_cv2, qx_cv3 and effects in
#    qx_se, qx_se2 as Ogg Vorbis files, with the marker files that locate
#    those folders;
#  - music as WAVE sources that quor-wady encodes into WADY entries and
#    quor-arc packs into the music archive qx_bgm.qrx;
#  - the same music as loose Ogg files in qx_ogm, played when a game folder
#    has no qx_bgm.qrx.

# The generator writes Ogg Vorbis through libvorbisenc.
target_link_libraries(quor-demo-sounds PRIVATE PkgConfig::VORBISENC)

set(DEMO_SOUND_FILES
  qx_cv/V_HA001.ogg qx_cv/V_HA001X.ogg qx_cv/V_HA002.ogg qx_cv3/V_HA002.ogg qx_cv2/V_HA003.ogg
  qx_cv/V_MI001.ogg qx_cv/V_MI001X.ogg qx_cv/V_MI002.ogg qx_cv/V_MI003.ogg qx_cv/CV_TEST.ogg
  qx_se/SE_BELL.ogg qx_se/SE_DOOR.ogg qx_se/SE_STEP.ogg qx_se2/SE_CHIME.ogg
  qx_se/SE_RAIN.ogg qx_se/SE_WIND.ogg
  qx_ogm/BGM01.OGG qx_ogm/BGM02.OGG qx_ogm/BGM03.OGG)

set(DEMO_SOUND_OUTPUTS "")
foreach(file ${DEMO_SOUND_FILES})
  list(APPEND DEMO_SOUND_OUTPUTS ${DEMO_OUT}/${file})
endforeach()

add_custom_command(
  OUTPUT ${DEMO_SOUND_OUTPUTS}
  COMMAND quor-demo-sounds ${DEMO_OUT} ${DEMO_SOUND_FILES}
  DEPENDS quor-demo-sounds
  COMMENT "Demo game: synthesising voices, effects and loose music")

# Markers: their place names the folder beside them; their content is not read.
set(DEMO_SOUND_MARKERS qx_cv.qrx qx_cv2.qrx qx_cv3.qrx qx_se.qrx qx_se2.qrx qx_ogm.qrx)
set(DEMO_MARKER_OUTPUTS "")
foreach(marker ${DEMO_SOUND_MARKERS})
  list(APPEND DEMO_MARKER_OUTPUTS ${DEMO_OUT}/${marker})
endforeach()
add_custom_command(
  OUTPUT ${DEMO_MARKER_OUTPUTS}
  COMMAND ${CMAKE_COMMAND} -E touch ${DEMO_MARKER_OUTPUTS}
  COMMENT "Demo game: sound folder markers")

# Archive music: each piece loops back to the end of its one-bar intro
# (2.0 s, 1.6 s at 22050 Hz); the ending theme plays once from the start.
set(DEMO_MUSIC_SOURCES ${CMAKE_BINARY_DIR}/games/demo_sound_sources)
set(DEMO_MUSIC M01:44100 M02:35280 M03:0)
set(DEMO_WADY_FILES "")
foreach(entry ${DEMO_MUSIC})
  string(REPLACE ":" ";" parts ${entry})
  list(GET parts 0 piece)
  list(GET parts 1 loop)
  add_custom_command(
    OUTPUT ${DEMO_MUSIC_SOURCES}/music/${piece}.wav
    COMMAND quor-demo-sounds ${DEMO_MUSIC_SOURCES} music/${piece}.wav
    DEPENDS quor-demo-sounds
    COMMENT "Demo game: synthesising music ${piece}")
  add_custom_command(
    OUTPUT ${DEMO_MUSIC_SOURCES}/${piece}.wady
    COMMAND quor-wady encode ${DEMO_MUSIC_SOURCES}/music/${piece}.wav ${DEMO_MUSIC_SOURCES}/${piece}.wady
            --loop ${loop}
    DEPENDS quor-wady ${DEMO_MUSIC_SOURCES}/music/${piece}.wav
    COMMENT "Demo game: encoding music ${piece}")
  list(APPEND DEMO_WADY_FILES ${DEMO_MUSIC_SOURCES}/${piece}.wady)
endforeach()

add_custom_command(
  OUTPUT ${DEMO_OUT}/qx_bgm.qrx
  COMMAND quor-arc pack --kind music -o ${DEMO_OUT}/qx_bgm.qrx ${DEMO_WADY_FILES}
  DEPENDS quor-arc ${DEMO_WADY_FILES}
  COMMENT "Demo game: music archive")

list(APPEND DEMO_OUTPUTS ${DEMO_SOUND_OUTPUTS} ${DEMO_MARKER_OUTPUTS} ${DEMO_OUT}/qx_bgm.qrx)
