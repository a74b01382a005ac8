# The demo game's sounds, synthesised by quor-demo-sounds into the assets
# folder (never downloaded): voices in qx_cv, qx_cv2 and qx_cv3 and effects
# in qx_se and qx_se2 as Ogg Vorbis files, the loose music in qx_ogm (played
# when a game folder has no qx_bgm.qrx), and the archive music as WAVE
# sources in music/, which quor-build encodes into WADY with the loop points
# of games/demo/music/*.loop.

# The generator writes Ogg Vorbis through libvorbisenc.
target_link_libraries(quor-demo-sounds PRIVATE PkgConfig::VORBISENC)

set(DEMO_SOUND_FILES
  qx_cv/V_HA001.ogg qx_cv/V_HA001X.ogg qx_cv/V_HA002.ogg qx_cv3/V_HA002.ogg qx_cv2/V_HA003.ogg
  qx_cv/V_MI001.ogg qx_cv/V_MI001X.ogg qx_cv/V_MI002.ogg qx_cv/V_MI003.ogg qx_cv/CV_TEST.ogg
  qx_se/SE_BELL.ogg qx_se/SE_DOOR.ogg qx_se/SE_STEP.ogg qx_se2/SE_CHIME.ogg
  qx_se/SE_RAIN.ogg qx_se/SE_WIND.ogg
  qx_ogm/BGM01.OGG qx_ogm/BGM02.OGG qx_ogm/BGM03.OGG
  music/M01.wav music/M02.wav music/M03.wav)

set(DEMO_SOUND_OUTPUTS "")
foreach(file ${DEMO_SOUND_FILES})
  list(APPEND DEMO_SOUND_OUTPUTS ${DEMO_ASSETS}/${file})
endforeach()

add_custom_command(
  OUTPUT ${DEMO_SOUND_OUTPUTS}
  COMMAND quor-demo-sounds ${DEMO_ASSETS} ${DEMO_SOUND_FILES}
  DEPENDS quor-demo-sounds
  COMMENT "Demo game: synthesising music, voices and effects")

list(APPEND DEMO_ASSET_OUTPUTS ${DEMO_SOUND_OUTPUTS})
