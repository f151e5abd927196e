# The application bundle, assembled in the build tree: a relocatable "Stelvane.app" folder with
# the two programs in bin/, what they load in lib/ (found through an $ORIGIN-relative run path),
# resources in share/ and the information file in Contents/.
set(STELVANE_BUNDLE_DIR ${PROJECT_BINARY_DIR}/Stelvane.app)

set_target_properties(stelvane stelvane-widget PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${STELVANE_BUNDLE_DIR}/bin
  BUILD_RPATH "\$ORIGIN/../lib"
  INSTALL_RPATH "\$ORIGIN/../lib")

file(MAKE_DIRECTORY ${STELVANE_BUNDLE_DIR}/lib)
configure_file(cmake/bundle/Info.plist.in ${STELVANE_BUNDLE_DIR}/Contents/Info.plist @ONLY
  FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The desktop entry runs the program where the bundle is installed: by default the build tree's
# own bundle; a package that puts the bundle elsewhere names the program's path there.
set(STELVANE_PROGRAM_PATH "${STELVANE_BUNDLE_DIR}/bin/stelvane" CACHE STRING
  "Absolute path of the installed program, for the desktop entry's Exec lines")
set(STELVANE_DESKTOP_ENTRY ${STELVANE_BUNDLE_DIR}/share/applications/global.orrowin.stelvane.mac.desktop)
add_custom_command(OUTPUT ${STELVANE_DESKTOP_ENTRY}
  COMMAND stelvane-desktop-entry ${CMAKE_CURRENT_SOURCE_DIR}/cmake/bundle/global.orrowin.stelvane.mac.desktop
    ${STELVANE_PROGRAM_PATH} ${STELVANE_DESKTOP_ENTRY}
  DEPENDS stelvane-desktop-entry ${CMAKE_CURRENT_SOURCE_DIR}/cmake/bundle/global.orrowin.stelvane.mac.desktop
  COMMENT "Writing the desktop entry"
  VERBATIM)
add_custom_target(stelvane_desktop_entry DEPENDS ${STELVANE_DESKTOP_ENTRY})
add_dependencies(stelvane stelvane_desktop_entry)
# The demo recording and the calibration of its level start, for --demo.
foreach(name demo-motion.txt demo-calibration.json)
  configure_file(${STELVANE_DATA_DIR}/${name} ${STELVANE_BUNDLE_DIR}/share/stelvane/${name} COPYONLY
    FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endforeach()
