# The application icon: the SVG drawn in this folder, and PNG renderings of it at the usual
# hicolor sizes, made at build time by rsvg-convert. The PNGs land in
# ${CMAKE_BINARY_DIR}/icons/hicolor/<N>x<N>/apps/, laid out as the icon theme wants them, so
# the install rules and the program's compiled-in copy read the same files.
set(KX4_ICON_SVG ${CMAKE_CURRENT_LIST_DIR}/${KX4_APP_ID}.svg)
set(KX4_ICON_SIZES 16 22 24 32 48 64 128 256)
set(KX4_ICON_DIR ${CMAKE_BINARY_DIR}/icons)

find_program(RSVG_CONVERT rsvg-convert REQUIRED)

# Adds the rules that render the PNGs (in the calling directory, so that a target there can
# use them) and sets OUT to their paths.
function(kx4_render_icons out)
  set(pngs)
  foreach(size IN LISTS KX4_ICON_SIZES)
    set(png ${KX4_ICON_DIR}/hicolor/${size}x${size}/apps/${KX4_APP_ID}.png)
    add_custom_command(OUTPUT ${png}
      COMMAND ${CMAKE_COMMAND} -E make_directory ${KX4_ICON_DIR}/hicolor/${size}x${size}/apps
      COMMAND ${RSVG_CONVERT} -w ${size} -h ${size} -o ${png} ${KX4_ICON_SVG}
      DEPENDS ${KX4_ICON_SVG}
      COMMENT "Rendering the ${size}x${size} icon"
      VERBATIM)
    list(APPEND pngs ${png})
  endforeach()
  set(${out} ${pngs} PARENT_SCOPE)
endfunction()
