# The demo game's pictures, drawn by quor-demo-assets into PNG files in the
# assets folder's pictures/ (quor-build encodes and packs them), and the panic
# screen, a loose bitmap of the game folder, into its loose/.
set(DEMO_PICTURES
  BG_SKY BG_SKY_FALL BG_ROOM BG_STREET BG_HILL BG_HILL_MOON BG_HILL_TREE BG_HILL_LAMP
  BG_SCROLL_TALL BG_SCROLL_WIDE
  CH_A_BODY CH_B_BODY CH_C_BODY CH_A_EYES CH_B_EYES CH_C_EYES CH_EYES_CLOSED
  CH_SMILE CH_SAD CH_BLUSH FACE_A FACE_B
  OV_RAIN
  OBJ_BUTTERFLY OBJ_LETTER OBJ_STAR
  RULE_DIAG RULE_RADIAL RULE_BLINDS
  TITLE MAP_HILL MAP_HILL_LIT
  win_parts sys_tw sys_tw2 sys_np sys_clickw sys_sel sys_sel2
  sys_panel sys_panel_y1 sys_panel_y2 sys_panel_n1 sys_panel_n2 sys_panel_o1 sys_panel_o2
  sys_sv1 sys_sv2 sys_sv3 sys_sv4 sys_sv_on sys_ld1 sys_ld2 sys_ld_on
  sys_bl_base sys_bl_bar sys_bl_cur sys_bl_up1 sys_bl_up2 sys_bl_down1 sys_bl_down2 sys_bl_vr1 sys_bl_vr2)
# The title menu and the viewer: screens, plates, the digit strip, the scene
# page's pieces, two pictures only the gallery shows, and the thumbnails.
list(APPEND DEMO_PICTURES
  TITLE_MENU TITLE_MENU_LIT
  VW_GALLERY VW_GALLERY_LIT VW_GALLERY_ON VW_SCENES VW_SCENES_LIT VW_SCENES_ON
  VW_MUSIC VW_MUSIC_LIT VW_MUSIC_ON VW_DIGITS VW_PLATE VW_PLATE2 VW_SCENE_LOCK
  SYS_VW_PP VSC_BC01 VSC_SCENE VSC_FRAME CG_LETTER CG_PROMISE CG_STARS)
foreach(thumbnail BG_HILL BG_STREET BG_SKY CG_PROMISE BG_SCROLL_TALL BG_SCROLL_WIDE CG_STARS SC_HILL SC_STARS)
  list(APPEND DEMO_PICTURES THM1_${thumbnail} THM2_${thumbnail})
endforeach()
# The settings screen: the screen, its lit version, the slider knob, the hover version.
list(APPEND DEMO_PICTURES sys_cfg1 sys_cfg2 sys_cfg3 sys_cfg4)
# Quick buttons 1-10, 12 (quit) and 16, each as normal (A), hovered (B) and on (C).
foreach(button 01 02 03 04 05 06 07 08 09 10 12 16)
  list(APPEND DEMO_PICTURES SYS_QB${button}A SYS_QB${button}B SYS_QB${button}C)
endforeach()

set(DEMO_PICTURE_FILES "")
foreach(picture ${DEMO_PICTURES})
  list(APPEND DEMO_PICTURE_FILES ${DEMO_ASSETS}/pictures/${picture}.png)
endforeach()

add_custom_command(
  OUTPUT ${DEMO_PICTURE_FILES}
  COMMAND quor-demo-assets ${DEMO_ASSETS}/pictures ${DEMO_PICTURES}
  DEPENDS quor-demo-assets
  COMMENT "Demo game: drawing the pictures")

add_custom_command(
  OUTPUT ${DEMO_ASSETS}/loose/PANIC.BMP
  COMMAND quor-demo-assets ${DEMO_ASSETS}/loose PANIC.BMP
  DEPENDS quor-demo-assets
  COMMENT "Demo game: panic screen")

list(APPEND DEMO_ASSET_OUTPUTS ${DEMO_PICTURE_FILES} ${DEMO_ASSETS}/loose/PANIC.BMP)
